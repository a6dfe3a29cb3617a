/*
 * Model records for favourites, new-file templates and saved workspaces, each with a JSON writer
 * and a reader that rebuilds the record through its own constructor. Favourite and workspace ids
 * pass through canonicalUuid in the constructor, so those records never hold an id that is not a
 * UUID or that is in lower case. Template ids are kept as given. Each reader first checks that it
 * has an object, then reads every key with the JSON kit's require helpers, and the first bad key
 * ends the read with vexo::json::TypeError.
 */
#include "VexoTreskCore/Models/TreskFavorites.h"

#include <stdexcept>

#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/Uuid.h"

namespace {

using vexo::json::Value;

// A UUID in its stored form: validated, upper case, so that both letter cases name the same identity.
std::string canonicalUuid(std::string text)
{
    // The text is validated before it is upper-cased, so the error message quotes the id exactly
    // as it was received.
    if (!vexo::uuid::isValid(text)) {
        throw std::invalid_argument("not a UUID: " + text);
    }
    // An id in lower case and the same id in upper case become one string, so the defaulted
    // operator== and any lookup by id treat them as equal.
    return vexo::pathtext::asciiUppercased(text);
}

std::string uuidFromJson(const Value& object, const char* key)
{
    std::string text = vexo::json::requireString(object, key);
    if (!vexo::uuid::isValid(text)) {
        throw vexo::json::TypeError(std::string(key) + ": not a UUID");
    }
    return vexo::pathtext::asciiUppercased(text);
}

// Runs before any key is looked up, so a value that is not an object fails with a message naming
// the record kind and the type that was found.
void requireObject(const Value& value, const char* what)
{
    if (!value.is_object()) {
        throw vexo::json::TypeError(std::string(what) + ": expected an object, found " + value.type_name());
    }
}

} // namespace

// canonicalUuid can throw std::invalid_argument here before any member is set. The other strings
// are stored as given, empty ones included.
FavoritePlace::FavoritePlace(std::string id, std::string name, std::string path, std::string symbolName)
    : id_(canonicalUuid(std::move(id)))
    , name_(std::move(name))
    , path_(std::move(path))
    , symbolName_(std::move(symbolName))
{
}

Value FavoritePlace::toJson() const
{
    // The id is written in upper case, which uuidFromJson accepts, so toJson followed by fromJson
    // gives back an equal record.
    return Value{{"id", id_}, {"name", name_}, {"path", path_}, {"symbolName", symbolName_}};
}

FavoritePlace FavoritePlace::fromJson(const Value& value)
{
    requireObject(value, "favorite");
    // uuidFromJson rejects a bad id before the constructor runs, so that failure is a TypeError,
    // not std::invalid_argument. The arguments are evaluated in an unspecified order, so when
    // several keys are bad, which one the error names is not fixed.
    return FavoritePlace(uuidFromJson(value, "id"), vexo::json::requireString(value, "name"),
                         vexo::json::requireString(value, "path"), vexo::json::requireString(value, "symbolName"));
}

// Unlike the other two records, the id is neither validated nor changed in case.
FileTemplate::FileTemplate(std::string id, std::string name, std::string defaultFilename, std::string fileExtension,
                           std::string content, std::string symbolName)
    : id_(std::move(id))
    , name_(std::move(name))
    , defaultFilename_(std::move(defaultFilename))
    , fileExtension_(std::move(fileExtension))
    , content_(std::move(content))
    , symbolName_(std::move(symbolName))
{
}

const std::vector<FileTemplate>& FileTemplate::builtInTemplates()
{
    // A function-local static, built once on the first call and returned by reference after that.
    // Callers must copy an entry before editing it, because the vector is const.
    static const std::vector<FileTemplate> templates = {
        {"txt", "Plain Text", "untitled.txt", "txt", "", "doc.text"},
        {"md", "Markdown", "README.md", "md", "# Title\n\n", "doc.richtext"},
        {"json", "JSON", "data.json", "json", "{\n  \n}\n", "curlybraces"},
        {"yaml", "YAML", "config.yaml", "yaml", "# Configuration\nversion: 1\n", "list.bullet.indent"},
        {"swift", "Swift Source", "NewFile.swift", "swift", "import Foundation\n\n", "swift"},
        {"ts", "TypeScript", "index.ts", "ts", "export {};\n", "chevron.left.forwardslash.chevron.right"},
        {"py", "Python Script", "script.py", "py",
         "#!/usr/bin/env python3\n\ndef main() -> None:\n    pass\n\nif __name__ == \"__main__\":\n    main()\n",
         "terminal"},
        {"sh", "Shell Script", "run.sh", "sh", "#!/usr/bin/env bash\nset -euo pipefail\n\n", "apple.terminal"},
        {"env", "Environment (.env)", ".env", "env", "APP_ENV=local\n", "key"},
        {"html", "HTML5 Page", "index.html", "html",
         "<!doctype html>\n<html lang=\"en\">\n<head>\n  <meta charset=\"utf-8\">\n  <title>Document</title>\n"
         "</head>\n<body>\n</body>\n</html>\n",
         "globe"},
    };
    return templates;
}

Value FileTemplate::toJson() const
{
    return Value{{"id", id_},
                 {"name", name_},
                 {"defaultFilename", defaultFilename_},
                 {"fileExtension", fileExtension_},
                 {"content", content_},
                 {"symbolName", symbolName_}};
}

FileTemplate FileTemplate::fromJson(const Value& value)
{
    requireObject(value, "template");
    return FileTemplate(vexo::json::requireString(value, "id"), vexo::json::requireString(value, "name"),
                        vexo::json::requireString(value, "defaultFilename"),
                        vexo::json::requireString(value, "fileExtension"), vexo::json::requireString(value, "content"),
                        vexo::json::requireString(value, "symbolName"));
}

SavedWorkspace::SavedWorkspace(std::string id, std::string name, PaneLayoutMode layoutMode,
                               std::vector<std::vector<std::string>> panePaths, vexo::Date createdAt)
    : id_(canonicalUuid(std::move(id)))
    , name_(std::move(name))
    , layoutMode_(layoutMode)
    , panePaths_(std::move(panePaths))
    , createdAt_(createdAt)
{
}

Value SavedWorkspace::toJson() const
{
    // Each pane's path list becomes an inner JSON array of strings, in pane order. An empty pane
    // stays an empty array.
    Value panes = Value::array();
    for (const auto& tabs : panePaths_) {
        panes.push_back(tabs);
    }
    return Value{{"id", id_},
                 {"name", name_},
                 {"layoutMode", enumToJson(layoutMode_)},
                 {"panePaths", std::move(panes)},
                 {"createdAt", createdAt_.secondsSinceReferenceDate}};
}

SavedWorkspace SavedWorkspace::fromJson(const Value& value)
{
    requireObject(value, "workspace");
    std::vector<std::vector<std::string>> panePaths;
    // The pane list is read in its own statement before the constructor call, so a malformed pane
    // is reported before any problem with the other keys.
    for (const Value& pane : vexo::json::requireArray(value, "panePaths")) {
        if (!pane.is_array()) {
            throw vexo::json::TypeError(std::string("panePaths: expected arrays, found ") + pane.type_name());
        }
        // The entry is added before its items are read, so a pane with no paths still yields an
        // empty list and the pane count is kept.
        std::vector<std::string>& tabs = panePaths.emplace_back();
        for (const Value& path : pane) {
            // The error names the "panePaths" key but not the index of the pane.
            tabs.push_back(vexo::json::asString(path, "panePaths"));
        }
    }
    return SavedWorkspace(uuidFromJson(value, "id"), vexo::json::requireString(value, "name"),
                          enumFromJson<PaneLayoutMode>(vexo::json::requireString(value, "layoutMode"), "layoutMode"),
                          std::move(panePaths), vexo::Date{vexo::json::requireDouble(value, "createdAt")});
}
