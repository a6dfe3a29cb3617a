/*
 * Answers the per-app questions the registry header declares by asking the machine anew on each
 * call; the only cached state is the list of cases. Installation is found as a desktop entry file
 * across the XDG data folders. A running instance is looked for first among session-bus names and
 * then among this user's processes. launch reuses that same search to choose between activating,
 * raising a window, or starting the entry. Names, identifiers and JSON forms come from the
 * raw-value table, and symbols come from a local table.
 */
#include "VexoKit/System/VexoSuiteApp.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <variant>

#include "VexoKit/Platform/DesktopLauncher.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/SessionBus.h"
#include "VexoKit/Platform/UserProcesses.h"

namespace VexoSuiteApps {

namespace {

// symbolName searches this table in order; an app with no pair here gets an empty symbol name.
constexpr std::pair<VexoSuiteApp, std::string_view> kSymbols[] = {
        {VexoSuiteApp::vexoCarnith, "xmark.octagon.fill"},
        {VexoSuiteApp::vexoAskerel, "memorychip.fill"},
        {VexoSuiteApp::vexoBrivel, "waveform.path.ecg"},
        {VexoSuiteApp::vexoKelvar, "antenna.radiowaves.left.and.right"},
        {VexoSuiteApp::vexoZelmin, "sparkles"},
        {VexoSuiteApp::vexoVelmo, "cup.and.saucer.fill"},
        {VexoSuiteApp::vexoTulvar, "timer"},
        {VexoSuiteApp::vexoUrvin, "checklist.checked"},
        {VexoSuiteApp::vexoQuenrel, "paperplane.fill"},
        {VexoSuiteApp::vexoJestrin, "arrow.left.arrow.right.circle.fill"},
        {VexoSuiteApp::vexoPrestel, "arrow.down.circle.fill"},
        {VexoSuiteApp::vexoOskarel, "arrow.down.to.line.circle.fill"},
        {VexoSuiteApp::vexoJorvel, "camera.aperture"},
        {VexoSuiteApp::vexoDravel, "bolt.batteryblock.fill"},
        {VexoSuiteApp::vexoSemb, "rectangle.topthird.inset.filled"},
        {VexoSuiteApp::vexoWendel, "slider.horizontal.2.square.on.square"},
        {VexoSuiteApp::vexoSelvar, "waveform.and.mic"},
        {VexoSuiteApp::vexoMonvel, "play.rectangle.on.rectangle.fill"},
        {VexoSuiteApp::vexoMaskel, "network.badge.shield.half.filled"},
        {VexoSuiteApp::vexoRostel, "terminal.fill"},
        {VexoSuiteApp::vexoNivrel, "shield.lefthalf.filled"},
        {VexoSuiteApp::vexoLormin, "lock.shield.fill"},
        {VexoSuiteApp::vexoOstin, "point.3.connected.trianglepath.dotted"},
        {VexoSuiteApp::vexoNorrel, "magnifyingglass.circle.fill"},
        {VexoSuiteApp::vexoPellin, "book.pages.fill"},
        {VexoSuiteApp::vexoTorvin, "waveform.path"},
        {VexoSuiteApp::vexoUlmar, "scribble.variable"},
        {VexoSuiteApp::vexoVarnel, "ruler.fill"},
        {VexoSuiteApp::vexoRandel, "music.note.list"},
        {VexoSuiteApp::vexoIvrel, "iphone.and.arrow.forward"},
        {VexoSuiteApp::vexoQuistel, "slider.horizontal.3"},
        {VexoSuiteApp::vexoAlbrin, "brain.head.profile"},
        {VexoSuiteApp::vexoBastel, "envelope.badge.shield.half.filled.fill"},
        {VexoSuiteApp::vexoSarvin, "cylinder.split.1x2.fill"},
        {VexoSuiteApp::vexoTessel, "server.rack"},
        {VexoSuiteApp::vexoUstrel, "key.viewfinder"},
        {VexoSuiteApp::vexoVandrel, "shippingbox.fill"},
        {VexoSuiteApp::vexoXentrel, "arrow.triangle.branch"},
        {VexoSuiteApp::vexoWarvel, "externaldrive.fill.badge.checkmark"},
        {VexoSuiteApp::vexoCorvin, "tablecells.fill"},
        {VexoSuiteApp::vexoYostel, "checkerboard.shield"},
        {VexoSuiteApp::vexoZarvin, "desktopcomputer.and.macbook"},
        {VexoSuiteApp::vexoWistrel, "camera.filters"},
        {VexoSuiteApp::vexoAbbrel, "iphone.gen3.radiowaves.left.and.right"},
        {VexoSuiteApp::vexoBostrel, "externaldrive.badge.timemachine"},
        {VexoSuiteApp::vexoCendrel, "stethoscope"},
        {VexoSuiteApp::vexoDorrin, "checkmark.shield.fill"},
        {VexoSuiteApp::vexoTresk, "folder.fill.badge.gearshape"},
        {VexoSuiteApp::vexoEstrel, "externaldrive.badge.checkmark"},
        {VexoSuiteApp::vexoDelmar, "bubble.left.and.bubble.right.fill"},
};

// Letter case folded for ASCII only: raw values and bus names are ASCII, and the user's locale must not
// decide what matches ("I" is not "ı").
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // Views of different lengths can never match, and this check also keeps the loop's index
    // inside both views.
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

// The user's data home comes first, so its entry shadows any copy in a system folder. An unset or
// empty XDG_DATA_DIRS falls back to "/usr/local/share:/usr/share". Entries are split on ':' and
// empty or relative ones are dropped, so "/opt/share::data:/usr/share" adds
// "/opt/share/applications" and "/usr/share/applications" after the data home.
std::vector<std::string> applicationFolders()
{
    std::vector<std::string> folders{vexo::paths::join(vexo::paths::dataHome(), "applications")};
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/usr/local/share:/usr/share";
    size_t start = 0;
    // Looping up to and including size() handles the last segment, which has no ':' after it; a
    // find that returns npos is clamped to size().
    while (start <= list.size()) {
        const size_t end = std::min(list.find(':', start), list.size());
        const std::string entry = list.substr(start, end - start);
        if (!entry.empty() && entry[0] == '/') {
            folders.push_back(vexo::paths::join(entry, "applications"));
        }
        start = end + 1;
    }
    return folders;
}

struct BusMatch {
    std::string name;
};
struct ProcessMatch {
    pid_t pid;
};
using RunningMatch = std::variant<std::monostate, BusMatch, ProcessMatch>;

// Bus names win over processes. Both lists are fetched fresh on each call, and the first hit in
// list order is returned, or monostate when nothing matches.
RunningMatch findRunning(VexoSuiteApp app)
{
    const std::string identifier = bundleIdentifier(app);
    for (const auto& name : vexo::sessionbus::listNames()) {
        if (equalsIgnoringCase(name, identifier)) {
            return BusMatch{name};
        }
    }
    const std::string raw = rawValue(app);
    for (const auto& process : vexo::processes::userProcesses()) {
        // A process counts when either its command or its executable name equals the raw value
        // ignoring case, e.g. "vexotresk" or "VEXOTRESK" for VexoTresk.
        if (equalsIgnoringCase(process.command, raw) || equalsIgnoringCase(process.executableName, raw)) {
            return ProcessMatch{process.pid};
        }
    }
    return {};
}

} // namespace

const std::vector<VexoSuiteApp>& allCases()
{
    // Built once on first use; a function-local static makes that first initialization safe across
    // threads, and every caller gets a reference to the same vector.
    static const std::vector<VexoSuiteApp> cases = ::allCases<VexoSuiteApp>();
    return cases;
}

std::string rawValue(VexoSuiteApp app) { return ::rawValue(app); }
std::optional<VexoSuiteApp> fromRawValue(std::string_view raw) { return ::fromRawValue<VexoSuiteApp>(raw); }
std::string id(VexoSuiteApp app) { return rawValue(app); }

std::string bundleIdentifier(VexoSuiteApp app)
{
    return std::string(kSuitePrefix) + "." + vexo::pathtext::asciiLowercased(rawValue(app));
}

std::string symbolName(VexoSuiteApp app)
{
    for (const auto& [candidate, symbol] : kSymbols) {
        if (candidate == app) {
            return std::string(symbol);
        }
    }
    return {};
}

std::optional<std::string> installedURL(VexoSuiteApp app)
{
    const std::string fileName = bundleIdentifier(app) + ".desktop";
    for (const auto& folder : applicationFolders()) {
        const std::string path = vexo::paths::join(folder, fileName);
        struct stat info{};
        // lstat does not follow symbolic links, so a link in an applications folder counts as
        // installed even when its target is gone; the first folder with a hit wins.
        if (::lstat(path.c_str(), &info) == 0) {
            return path;
        }
    }
    return std::nullopt;
}

bool isInstalled(VexoSuiteApp app) { return installedURL(app).has_value(); }

// Uses the same search as launch, so isRunning and launch agree on what counts as running;
// monostate means no match.
bool isRunning(VexoSuiteApp app) { return !std::holds_alternative<std::monostate>(findRunning(app)); }

// The search runs again here instead of reusing an earlier isRunning answer. Either kind of match
// returns true as soon as the activation or raise request has been made.
bool launch(VexoSuiteApp app)
{
    const RunningMatch match = findRunning(app);
    if (const auto* bus = std::get_if<BusMatch>(&match)) {
        vexo::desktop::activateApplication(bus->name);
        return true;
    }
    if (const auto* process = std::get_if<ProcessMatch>(&match)) {
        vexo::processes::raiseWindowOfProcess(process->pid);
        return true;
    }
    // Reached only when no instance is running. A missing entry gives false, and any launch
    // outcome other than started also gives false.
    const auto entry = installedURL(app);
    if (!entry) {
        return false;
    }
    return vexo::desktop::launchDesktopEntry(*entry) == vexo::desktop::LaunchOutcome::started;
}

vexo::json::Value toJson(VexoSuiteApp app) { return enumToJson(app); }

VexoSuiteApp fromJson(const vexo::json::Value& value, std::string_view context)
{
    return enumFromJson<VexoSuiteApp>(value, context);
}

} // namespace VexoSuiteApps
