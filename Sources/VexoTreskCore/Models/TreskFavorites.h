// What the user builds up and the state file keeps: quick-access favourites, new-file templates (the ten
// built-in ones and the user's own) and saved workspaces, with their JSON forms.
#pragma once

#include <string>
#include <vector>

#include "VexoKit/Platform/Date.h"
#include "VexoKit/Platform/Json.h"
#include "VexoTreskCore/Models/BrowsingEnums.h"

// One entry of the sidebar's quick-access list.
class FavoritePlace {
public:
    // `id` is a UUID text in either letter case (kept in upper case); anything else throws
    // std::invalid_argument, as such an entry could not be read back from the state file.
    FavoritePlace(std::string id, std::string name, std::string path, std::string symbolName);

    const std::string& id() const { return id_; }
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    const std::string& symbolName() const { return symbolName_; }
    // The place as the records hold file URLs: its path.
    const std::string& url() const { return path_; }

    void setName(std::string value) { name_ = std::move(value); }
    void setPath(std::string value) { path_ = std::move(value); }
    void setSymbolName(std::string value) { symbolName_ = std::move(value); }

    // {"id", "name", "path", "symbolName"}, the id in upper case.
    vexo::json::Value toJson() const;
    // Every key required as a text, "id" a UUID; others ignored. Throws vexo::json::TypeError.
    static FavoritePlace fromJson(const vexo::json::Value& value);

    friend bool operator==(const FavoritePlace&, const FavoritePlace&) = default;

private:
    std::string id_;
    std::string name_;
    std::string path_;
    std::string symbolName_;
};

// A recipe for a new file. Built-in templates are identified by their extension.
class FileTemplate {
public:
    FileTemplate(std::string id, std::string name, std::string defaultFilename, std::string fileExtension,
                 std::string content, std::string symbolName);

    const std::string& id() const { return id_; }
    const std::string& name() const { return name_; }
    // Extension included.
    const std::string& defaultFilename() const { return defaultFilename_; }
    // Without the dot.
    const std::string& fileExtension() const { return fileExtension_; }
    const std::string& content() const { return content_; }
    const std::string& symbolName() const { return symbolName_; }

    void setName(std::string value) { name_ = std::move(value); }
    void setDefaultFilename(std::string value) { defaultFilename_ = std::move(value); }
    void setFileExtension(std::string value) { fileExtension_ = std::move(value); }
    void setContent(std::string value) { content_ = std::move(value); }
    void setSymbolName(std::string value) { symbolName_ = std::move(value); }

    // The ten templates every installation offers, made once and never changed. Not translated.
    static const std::vector<FileTemplate>& builtInTemplates();

    // {"content", "defaultFilename", "fileExtension", "id", "name", "symbolName"}.
    vexo::json::Value toJson() const;
    // Every key required as a text; others ignored. Throws vexo::json::TypeError.
    static FileTemplate fromJson(const vexo::json::Value& value);

    friend bool operator==(const FileTemplate&, const FileTemplate&) = default;

private:
    std::string id_;
    std::string name_;
    std::string defaultFilename_;
    std::string fileExtension_;
    std::string content_;
    std::string symbolName_;
};

// A named snapshot of the pane layout and of the local folders open in each visible pane's tabs.
class SavedWorkspace {
public:
    // `id` as for FavoritePlace.
    SavedWorkspace(std::string id, std::string name, PaneLayoutMode layoutMode,
                   std::vector<std::vector<std::string>> panePaths, vexo::Date createdAt);

    const std::string& id() const { return id_; }
    const std::string& name() const { return name_; }
    PaneLayoutMode layoutMode() const { return layoutMode_; }
    // One list per visible pane, in pane order; each holds that pane's local-folder tab paths in tab order
    // and may be empty.
    const std::vector<std::vector<std::string>>& panePaths() const { return panePaths_; }
    vexo::Date createdAt() const { return createdAt_; }

    void setName(std::string value) { name_ = std::move(value); }
    void setLayoutMode(PaneLayoutMode value) { layoutMode_ = value; }
    void setPanePaths(std::vector<std::vector<std::string>> value) { panePaths_ = std::move(value); }
    void setCreatedAt(vexo::Date value) { createdAt_ = value; }

    // {"createdAt": seconds since 2001-01-01, "id", "layoutMode": raw value, "name", "panePaths"}.
    vexo::json::Value toJson() const;
    // Every key required with its type; others ignored. Throws vexo::json::TypeError.
    static SavedWorkspace fromJson(const vexo::json::Value& value);

    friend bool operator==(const SavedWorkspace&, const SavedWorkspace&) = default;

private:
    std::string id_;
    std::string name_;
    PaneLayoutMode layoutMode_;
    std::vector<std::vector<std::string>> panePaths_;
    vexo::Date createdAt_;
};
