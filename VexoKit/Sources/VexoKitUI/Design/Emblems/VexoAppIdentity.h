// The suite applications the kit can draw an emblem for, and how a name or the running program maps to one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VexoKit/Platform/Bundle.h"
#include "VexoKit/Platform/Json.h"

// Declaration order is the order of allCases(): indices 0 to 30 are the productivity emblems,
// 31 to 48 the media emblems, 49 to 81 the system and network emblems.
enum class VexoAppIdentity : std::uint8_t {
    vexoArvel, clemvar, fabrel, gostrin, harvemt, ilvaran,
    vexoJenna, vexoKorm, vexoLisk, vexoMurel, vexoNorrel, vexoOstin,
    vexoPaveth, vexoQuarm, vexoRillo, vexoSemb, vexoTulvar, vexoUrvin,
    vexoVelmo, vexoWendel, vexoXarim, vexoYelsh, vexoZaber, vexoAlbrin,
    vexoBastel, vexoCorvin, vexoTresk, vexoDelmar, vexoEskarn, vexoFirrel,
    vexoGorrin, vexoHelvin, vexoIsmer, vexoJorvel, vexoKandrel, vexoLathem,
    vexoMonvel, vexoNestrin, vexoOrmel, vexoPellin, vexoQuistel, vexoRandel,
    vexoSelvar, vexoTorvin, vexoUlmar, vexoVarnel, vexoWistrel, vexoXorvel,
    vexoYarrin, vexoZelmin, vexoAskerel, vexoBrivel, vexoCarnith, vexoDravel,
    vexoElvarin, vexoFolmer, vexoGantrel, vexoHarnel, vexoIvrel, vexoJestrin,
    vexoKelvar, vexoLormin, vexoMaskel, vexoNivrel, vexoOskarel, vexoPrestel,
    vexoQuenrel, vexoRostel, vexoSarvin, vexoTessel, vexoUstrel, vexoVandrel,
    vexoWarvel, vexoXentrel, vexoYostel, vexoZarvin, vexoAbbrel, vexoBostrel,
    vexoCendrel, vexoDorrin, vexoEstrel, vexoFenrel,
};

namespace VexoAppIdentities {

inline constexpr std::size_t kCount = 82;

// An older name of vexoGantrel; not a case of its own.
inline constexpr VexoAppIdentity vexoGalder = VexoAppIdentity::vexoGantrel;

const std::vector<VexoAppIdentity>& allCases();
std::size_t index(VexoAppIdentity identity);

// The case name in lower case: "vexotresk".
std::string rawValue(VexoAppIdentity identity);
std::string id(VexoAppIdentity identity);
// The case name as written in code: "vexoTresk".
std::string caseName(VexoAppIdentity identity);
// Exact raw value, letter case counting.
std::optional<VexoAppIdentity> fromRawValue(std::string_view raw);

vexo::json::Value toJson(VexoAppIdentity identity);
// Anything but the string of a raw value fails with vexo::json::TypeError.
VexoAppIdentity fromJson(const vexo::json::Value& value);

// A bundle identifier or an application name ("com.vexora.vexotresk", "VexoTresk", "Vexo Tresk") to its
// identity: the last dot-separated piece, lower-cased, letters, marks and digits only, through the aliases.
std::optional<VexoAppIdentity> resolve(std::string_view name);

// The executable's file name.
std::string currentProcessName();

// The running program: its bundle identifier, display name, name, then the process name, first that resolves.
std::optional<VexoAppIdentity> current(const vexo::Bundle& bundle = vexo::Bundle::main(),
                                       const std::string& processName = currentProcessName());

} // namespace VexoAppIdentities
