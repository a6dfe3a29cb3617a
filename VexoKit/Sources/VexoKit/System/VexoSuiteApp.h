// The registry of the suite's fifty applications: names, identifiers, symbols, and whether and where each
// one is installed and running on this machine (asked anew on every call).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VexoKit/Platform/Json.h"
#include "VexoKit/Utilities/RawValueEnum.h"

// Declaration order is the order of allCases().
enum class VexoSuiteApp : std::uint8_t {
    vexoCarnith, vexoAskerel, vexoBrivel, vexoKelvar, vexoZelmin, vexoVelmo, vexoTulvar, vexoUrvin,
    vexoQuenrel, vexoJestrin, vexoPrestel, vexoOskarel, vexoJorvel, vexoDravel, vexoSemb, vexoWendel,
    vexoSelvar, vexoMonvel, vexoMaskel, vexoRostel, vexoNivrel, vexoLormin, vexoOstin, vexoNorrel,
    vexoPellin, vexoTorvin, vexoUlmar, vexoVarnel, vexoRandel, vexoIvrel, vexoQuistel, vexoAlbrin,
    vexoBastel, vexoSarvin, vexoTessel, vexoUstrel, vexoVandrel, vexoXentrel, vexoWarvel, vexoCorvin,
    vexoYostel, vexoZarvin, vexoWistrel, vexoAbbrel, vexoBostrel, vexoCendrel, vexoDorrin, vexoTresk,
    vexoEstrel, vexoDelmar,
};

template <>
struct RawValueTable<VexoSuiteApp> {
    static constexpr std::pair<VexoSuiteApp, std::string_view> entries[] = {
        {VexoSuiteApp::vexoCarnith, "VexoCarnith"},
        {VexoSuiteApp::vexoAskerel, "VexoAskerel"},
        {VexoSuiteApp::vexoBrivel, "VexoBrivel"},
        {VexoSuiteApp::vexoKelvar, "VexoKelvar"},
        {VexoSuiteApp::vexoZelmin, "VexoZelmin"},
        {VexoSuiteApp::vexoVelmo, "VexoVelmo"},
        {VexoSuiteApp::vexoTulvar, "VexoTulvar"},
        {VexoSuiteApp::vexoUrvin, "VexoUrvin"},
        {VexoSuiteApp::vexoQuenrel, "VexoQuenrel"},
        {VexoSuiteApp::vexoJestrin, "VexoJestrin"},
        {VexoSuiteApp::vexoPrestel, "VexoPrestel"},
        {VexoSuiteApp::vexoOskarel, "VexoOskarel"},
        {VexoSuiteApp::vexoJorvel, "VexoJorvel"},
        {VexoSuiteApp::vexoDravel, "VexoDravel"},
        {VexoSuiteApp::vexoSemb, "VexoSemb"},
        {VexoSuiteApp::vexoWendel, "VexoWendel"},
        {VexoSuiteApp::vexoSelvar, "VexoSelvar"},
        {VexoSuiteApp::vexoMonvel, "VexoMonvel"},
        {VexoSuiteApp::vexoMaskel, "VexoMaskel"},
        {VexoSuiteApp::vexoRostel, "VexoRostel"},
        {VexoSuiteApp::vexoNivrel, "VexoNivrel"},
        {VexoSuiteApp::vexoLormin, "VexoLormin"},
        {VexoSuiteApp::vexoOstin, "VexoOstin"},
        {VexoSuiteApp::vexoNorrel, "VexoNorrel"},
        {VexoSuiteApp::vexoPellin, "VexoPellin"},
        {VexoSuiteApp::vexoTorvin, "VexoTorvin"},
        {VexoSuiteApp::vexoUlmar, "VexoUlmar"},
        {VexoSuiteApp::vexoVarnel, "VexoVarnel"},
        {VexoSuiteApp::vexoRandel, "VexoRandel"},
        {VexoSuiteApp::vexoIvrel, "VexoIvrel"},
        {VexoSuiteApp::vexoQuistel, "VexoQuistel"},
        {VexoSuiteApp::vexoAlbrin, "VexoAlbrin"},
        {VexoSuiteApp::vexoBastel, "VexoBastel"},
        {VexoSuiteApp::vexoSarvin, "VexoSarvin"},
        {VexoSuiteApp::vexoTessel, "VexoTessel"},
        {VexoSuiteApp::vexoUstrel, "VexoUstrel"},
        {VexoSuiteApp::vexoVandrel, "VexoVandrel"},
        {VexoSuiteApp::vexoXentrel, "VexoXentrel"},
        {VexoSuiteApp::vexoWarvel, "VexoWarvel"},
        {VexoSuiteApp::vexoCorvin, "VexoCorvin"},
        {VexoSuiteApp::vexoYostel, "VexoYostel"},
        {VexoSuiteApp::vexoZarvin, "VexoZarvin"},
        {VexoSuiteApp::vexoWistrel, "VexoWistrel"},
        {VexoSuiteApp::vexoAbbrel, "VexoAbbrel"},
        {VexoSuiteApp::vexoBostrel, "VexoBostrel"},
        {VexoSuiteApp::vexoCendrel, "VexoCendrel"},
        {VexoSuiteApp::vexoDorrin, "VexoDorrin"},
        {VexoSuiteApp::vexoTresk, "VexoTresk"},
        {VexoSuiteApp::vexoEstrel, "VexoEstrel"},
        {VexoSuiteApp::vexoDelmar, "VexoDelmar"},
    };
};

namespace VexoSuiteApps {

// The suite's reverse-DNS prefix, the same in every suite application.
inline constexpr char kSuitePrefix[] = "com.vexora";

const std::vector<VexoSuiteApp>& allCases();

// "VexoTresk": the product name, exactly; fromRawValue compares letter case too.
std::string rawValue(VexoSuiteApp app);
std::optional<VexoSuiteApp> fromRawValue(std::string_view raw);
std::string id(VexoSuiteApp app);
// The prefix, ".", and the whole raw value in lower case: "com.vexora.vexotresk". Also the desktop entry's
// id and the application's well-known name on the session bus.
std::string bundleIdentifier(VexoSuiteApp app);
// The symbol name shown on the app's cards and tiles.
std::string symbolName(VexoSuiteApp app);

// The app's desktop entry, "<bundleIdentifier>.desktop", in $XDG_DATA_HOME/applications, then in the
// "applications" folder of each $XDG_DATA_DIRS entry: the first path where anything exists. Existence
// only: the entry is not read, and the user's copy shadows the system's.
std::optional<std::string> installedURL(VexoSuiteApp app);
bool isInstalled(VexoSuiteApp app);

// A running instance: a session-bus name equal to bundleIdentifier (letter case ignored), else one of this
// user's processes whose command or executable name equals the raw value (letter case ignored).
bool isRunning(VexoSuiteApp app);

// Brings a running instance forward (Activate on the bus, or its X11 window raised) and gives true; else
// starts the installed desktop entry: true once the program was started, false when the entry cannot be
// loaded or its program cannot be started; false when the app is neither running nor installed.
bool launch(VexoSuiteApp app);

// JSON form: the raw value; any other text fails with vexo::json::TypeError.
vexo::json::Value toJson(VexoSuiteApp app);
VexoSuiteApp fromJson(const vexo::json::Value& value, std::string_view context = "app");

} // namespace VexoSuiteApps
