/*
 * Converts the settings record and its column flags to and from JSON. Writing always emits every
 * key. Reading starts from a default TreskSettings and overwrites only the keys that are present
 * and not null, in a fixed order, so the first bad value in that order is the one reported. The
 * column flags are the exception: they are read all or nothing.
 */
#include "VexoTreskCore/Models/TreskSettings.h"

#include <string>

namespace {

using vexo::json::Value;

// The indices here are used by forEachColumn, so each key must stay at the position of its member
// there.
constexpr const char* kColumnKeys[] = {"showDateModified", "showDateCreated", "showType",
                                       "showSize",         "showExtension",   "showPosix"};

// The parameter is auto&, so one walk serves both the const record in toJson, where the visitor
// takes bool by value, and the record being filled in fromJson, where it takes bool&.
template <typename Visit>
void forEachColumn(Visit&& visit, auto& columns)
{
    visit(kColumnKeys[0], columns.showDateModified);
    visit(kColumnKeys[1], columns.showDateCreated);
    visit(kColumnKeys[2], columns.showType);
    visit(kColumnKeys[3], columns.showSize);
    visit(kColumnKeys[4], columns.showExtension);
    visit(kColumnKeys[5], columns.showPosix);
}

void requireObject(const Value& value, const char* what)
{
    if (!value.is_object()) {
        throw vexo::json::TypeError(std::string(what) + ": expected an object, found " + value.type_name());
    }
}

// The value of a key that is present and not null.
const Value* present(const Value& object, const char* key)
{
    const auto it = object.find(key);
    // A key holding JSON null is treated the same as a missing key, so writing null resets a
    // setting to its default.
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

void readBool(const Value& object, const char* key, bool& member)
{
    // When the key is absent the member keeps the default it already holds. A present value that
    // is not a boolean throws.
    if (const Value* value = present(object, key)) {
        member = vexo::json::asBool(*value, key);
    }
}

template <RawValueEnum E>
void readEnum(const Value& object, const char* key, E& member)
{
    // enumFromJson throws when the value is not a raw value of E, so an unknown enumeration text
    // fails the whole settings read instead of falling back to the default.
    if (const Value* value = present(object, key)) {
        member = enumFromJson<E>(*value, key);
    }
}

} // namespace

Value ExplorerColumnVisibility::toJson() const
{
    Value json = Value::object();
    forEachColumn([&](const char* key, bool flag) { json[key] = flag; }, *this);
    return json;
}

ExplorerColumnVisibility ExplorerColumnVisibility::fromJson(const Value& value)
{
    requireObject(value, "columns");
    ExplorerColumnVisibility columns;
    // Every column key goes through requireBool, so a columns object missing even one flag throws.
    // It is never merged with the defaults.
    forEachColumn([&](const char* key, bool& flag) { flag = vexo::json::requireBool(value, key); }, columns);
    return columns;
}

Value TreskSettings::toJson() const
{
    Value json = Value::object();
    json["language"] = VexoLanguages::toJson(language);
    json["defaultLayout"] = enumToJson(defaultLayout);
    json["defaultViewMode"] = enumToJson(defaultViewMode);
    json["showHiddenFiles"] = showHiddenFiles;
    json["showFileExtensions"] = showFileExtensions;
    json["foldersAlwaysFirst"] = foldersAlwaysFirst;
    json["showRelativeSizeBars"] = showRelativeSizeBars;
    json["showGitBadges"] = showGitBadges;
    json["autoCalculateFolderSizes"] = autoCalculateFolderSizes;
    json["browseArchivesAsFolders"] = browseArchivesAsFolders;
    json["treatPackagesAsFolders"] = treatPackagesAsFolders;
    json["enterKeyBehavior"] = enumToJson(enterKeyBehavior);
    json["conflictPolicy"] = enumToJson(conflictPolicy);
    json["askOnConflict"] = askOnConflict;
    json["confirmBeforeDelete"] = confirmBeforeDelete;
    json["hideDockIcon"] = hideDockIcon;
    json["startInMenuBarOnly"] = startInMenuBarOnly;
    json["showInspectorByDefault"] = showInspectorByDefault;
    json["gridIconSize"] = gridIconSize;
    json["showItemCheckboxes"] = showItemCheckboxes;
    json["defaultGroupBy"] = enumToJson(defaultGroupBy);
    json["compactRowDensity"] = compactRowDensity;
    json["columns"] = columns.toJson();
    return json;
}

TreskSettings TreskSettings::fromJson(const Value& value)
{
    // The check comes before the default record is built, so a non-object never causes the
    // language lookup.
    requireObject(value, "settings");
    // The default record takes the kit's current language once, before any key is read.
    TreskSettings settings;
    // Language is read through present and VexoLanguages::fromJson rather than readEnum.
    if (const Value* language = present(value, "language")) {
        settings.language = VexoLanguages::fromJson(*language);
    }
    readEnum(value, "defaultLayout", settings.defaultLayout);
    readEnum(value, "defaultViewMode", settings.defaultViewMode);
    readBool(value, "showHiddenFiles", settings.showHiddenFiles);
    readBool(value, "showFileExtensions", settings.showFileExtensions);
    readBool(value, "foldersAlwaysFirst", settings.foldersAlwaysFirst);
    readBool(value, "showRelativeSizeBars", settings.showRelativeSizeBars);
    readBool(value, "showGitBadges", settings.showGitBadges);
    readBool(value, "autoCalculateFolderSizes", settings.autoCalculateFolderSizes);
    readBool(value, "browseArchivesAsFolders", settings.browseArchivesAsFolders);
    readBool(value, "treatPackagesAsFolders", settings.treatPackagesAsFolders);
    readEnum(value, "enterKeyBehavior", settings.enterKeyBehavior);
    readEnum(value, "conflictPolicy", settings.conflictPolicy);
    readBool(value, "askOnConflict", settings.askOnConflict);
    readBool(value, "confirmBeforeDelete", settings.confirmBeforeDelete);
    readBool(value, "hideDockIcon", settings.hideDockIcon);
    readBool(value, "startInMenuBarOnly", settings.startInMenuBarOnly);
    readBool(value, "showInspectorByDefault", settings.showInspectorByDefault);
    // The only numeric setting. It is read with the kit's optionalDouble instead of present, and
    // no range is enforced, so zero or a negative size is kept as given.
    if (const auto size = vexo::json::optionalDouble(value, "gridIconSize")) {
        settings.gridIconSize = *size;
    }
    readBool(value, "showItemCheckboxes", settings.showItemCheckboxes);
    readEnum(value, "defaultGroupBy", settings.defaultGroupBy);
    readBool(value, "compactRowDensity", settings.compactRowDensity);
    // Only a present columns object replaces the defaults, and it replaces all six flags at once.
    if (const Value* columns = present(value, "columns")) {
        settings.columns = ExplorerColumnVisibility::fromJson(*columns);
    }
    return settings;
}
