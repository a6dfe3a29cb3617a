// A stand-in for other programs on the session bus in tests: owns the names it is given, answers
// org.freedesktop.Application.Activate on each name's object path and org.freedesktop.FileManager1's
// ShowItems and ShowFolders, and appends one line per call to a record file.
//   vexo-bus-fake --record FILE NAME...
// Prints "ready" once every name is owned; ends on SIGTERM or when its standard input closes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gio/gio.h>
#include <glib-unix.h>
#include <unistd.h>

namespace {

// Both interfaces are registered on every object path, so each owned name answers Activate as well
// as ShowItems and ShowFolders; the file-manager methods take a list of URIs and a startup id and
// return nothing.
const char kIntrospection[] = R"(<node>
  <interface name="org.freedesktop.Application">
    <method name="Activate"><arg type="a{sv}" direction="in"/></method>
  </interface>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
    <method name="ShowFolders"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
  </interface>
</node>)";

std::string recordPath;
// Counts names not yet acquired; main sets it before owning any name, and onNameAcquired counts it
// down so "ready" is printed only after the last one.
int pendingNames = 0;
GMainLoop* loop = nullptr;

void record(const std::string& line)
{
    // The file is opened and closed for each line so every record is on disk as soon as the call
    // is answered; if the file cannot be opened, the line is dropped.
    if (FILE* file = std::fopen(recordPath.c_str(), "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

void onMethodCall(GDBusConnection*, const gchar*, const gchar* objectPath, const gchar*, const gchar* method,
                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer)
{
    std::string line = std::string(method) + " " + objectPath;
    if (std::strcmp(method, "ShowItems") == 0 || std::strcmp(method, "ShowFolders") == 0) {
        GVariantIter* uris = nullptr;
        const gchar* startup = nullptr;
        // "&s" borrows the startup string from parameters, while the array comes back as an
        // iterator that must be freed after the loop.
        g_variant_get(parameters, "(as&s)", &uris, &startup);
        const gchar* uri = nullptr;
        while (g_variant_iter_next(uris, "&s", &uri)) {
            line += std::string(" ") + uri;
        }
        g_variant_iter_free(uris);
    }
    record(line);
    // Every call gets an empty reply, matching the methods' lack of out arguments.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

void onNameAcquired(GDBusConnection*, const gchar*, gpointer)
{
    if (--pendingNames == 0) {
        std::printf("ready\n");
        std::fflush(stdout);
    }
}

void onNameLost(GDBusConnection*, const gchar* name, gpointer)
{
    std::fprintf(stderr, "vexo-bus-fake: could not own %s\n", name);
    // Losing any single name stops the whole fake, because with DO_NOT_QUEUE a name already held
    // elsewhere is reported here rather than waited for.
    g_main_loop_quit(loop);
}

gboolean onQuit(gpointer)
{
    g_main_loop_quit(loop);
    return G_SOURCE_REMOVE;
}

gboolean onStdin(gint, GIOCondition, gpointer)
{
    char buffer[64];
    // Reading drains standard input so the G_IO_IN source does not fire again at once; end of file
    // or an error means the parent has gone, and the loop ends.
    if (read(0, buffer, sizeof buffer) <= 0) {
        g_main_loop_quit(loop);
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

std::string objectPathFor(const std::string& name)
{
    // Dots become slashes and hyphens become underscores, since object paths allow no hyphens:
    // "a.b-c" becomes "/a/b_c".
    std::string path = "/";
    for (const char c : name) {
        path += c == '.' ? '/' : c == '-' ? '_' : c;
    }
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc) {
            recordPath = argv[++i];
        } else {
            names.emplace_back(argv[i]);
        }
    }
    // Exit code 2 marks a usage error and 1 marks a bus failure.
    if (recordPath.empty() || names.empty()) {
        std::fprintf(stderr, "usage: vexo-bus-fake --record FILE NAME...\n");
        return 2;
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        std::fprintf(stderr, "vexo-bus-fake: %s\n", error->message);
        return 1;
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable = {onMethodCall, nullptr, nullptr, {}};
    loop = g_main_loop_new(nullptr, FALSE);
    pendingNames = static_cast<int>(names.size());
    for (const auto& name : names) {
        const std::string path = name == "org.freedesktop.FileManager1" ? "/org/freedesktop/FileManager1"
                                                                         : objectPathFor(name);
        // The interfaces array from the parsed XML ends with a null pointer.
        for (int i = 0; node->interfaces[i] != nullptr; ++i) {
            g_dbus_connection_register_object(bus, path.c_str(), node->interfaces[i], &vtable, nullptr, nullptr,
                                              nullptr);
        }
        // Names are owned after their objects are registered, so a caller that sees the name can
        // already reach the object path.
        g_bus_own_name_on_connection(bus, name.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, onNameAcquired,
                                     onNameLost, nullptr, nullptr);
    }
    g_unix_signal_add(SIGTERM, onQuit, nullptr);
    // HUP is watched as well as IN so that a closed pipe also wakes onStdin.
    g_unix_fd_add(0, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), onStdin, nullptr);
    g_main_loop_run(loop);
    g_dbus_node_info_unref(node);
    g_main_loop_unref(loop);
    g_object_unref(bus);
    return 0;
}
