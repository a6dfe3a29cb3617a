/*
 * Returns a GSettings string only after finding the schema in the default source and checking that
 * the key exists with string type, so an absent schema, an absent key or a key of another type
 * gives nothing.
 */
#include "VexoKit/Platform/DesktopSettings.h"

#include <gio/gio.h>

namespace vexo::desktopsettings {

std::optional<std::string> string(const std::string& schema, const std::string& key)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) {
        return std::nullopt;
    }
    // TRUE makes the lookup also search the parent sources of the default source.
    GSettingsSchema* found = g_settings_schema_source_lookup(source, schema.c_str(), TRUE);
    if (!found) {
        return std::nullopt;
    }
    std::optional<std::string> value;
    if (g_settings_schema_has_key(found, key.c_str())) {
        GSettingsSchemaKey* schemaKey = g_settings_schema_get_key(found, key.c_str());
        if (g_variant_type_equal(g_settings_schema_key_get_value_type(schemaKey), G_VARIANT_TYPE_STRING)) {
            GSettings* settings = g_settings_new_full(found, nullptr, nullptr);
            gchar* text = g_settings_get_string(settings, key.c_str());
            // A null result from GSettings becomes an empty string, so an installed string key
            // always yields a value.
            value = text ? std::string(text) : std::string();
            g_free(text);
            g_object_unref(settings);
        }
        g_settings_schema_key_unref(schemaKey);
    }
    g_settings_schema_unref(found);
    return value;
}

} // namespace vexo::desktopsettings
