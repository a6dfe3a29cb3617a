// The language in force: the user's stored choice or the system's languages, and the notice of a change.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "VexoKit/Localization/VexoLanguage.h"

// Posted on vexo::NotificationCenter::defaultCenter(), synchronously on the thread that changed the
// language, with the new VexoLanguage as the notification's object.
inline constexpr char vexoLanguageDidChange[] = "com.vexora.languageDidChange";

namespace VexoLanguages {

// The key in the application's own defaults (vexo::DefaultsStore::standard()); the same in every suite
// application. Its value is a language tag or "system".
inline constexpr char defaultsKey[] = "com.vexora.preferredLanguage";
inline constexpr char systemPreferenceCode[] = "system";

// Read afresh on every call; nothing here is cached.
// The stored language, or systemResolved() when following the system or when the stored tag is unknown.
VexoLanguage current();
// The stored text, trimmed; "system" when missing or blank.
std::string storedPreferenceCode();
// Whether storedPreferenceCode() is "system" in any letter case. An unknown stored tag is not "system".
bool isFollowingSystem();

// Stores the language as the user's choice (unless applyFollowSystem's body is running), preloads its
// language pack and posts vexoLanguageDidChange with it.
void setCurrent(VexoLanguage language);
// Stores "system", preloads the system-resolved language's pack and posts vexoLanguageDidChange with it.
void setFollowSystem();
// setFollowSystem(), then runs body while setCurrent() leaves the stored "system" alone, so an application
// can apply the resolved language to its own state without turning it into an explicit choice.
void applyFollowSystem(const std::function<void()>& body);

} // namespace VexoLanguages

// Whether the user picked a language or follows the system.
class VexoLanguageSelection {
public:
    // explicit_ stands for the case `explicit`, a reserved word here.
    enum class Kind : std::uint8_t { explicit_, system };

    static VexoLanguageSelection makeExplicit(VexoLanguage language) { return {Kind::explicit_, language}; }
    static VexoLanguageSelection system() { return {Kind::system, VexoLanguage::en}; }
    // system() when following the system, else makeExplicit(VexoLanguages::current()).
    static VexoLanguageSelection current();

    Kind kind() const { return kind_; }
    // The chosen language; nothing for system().
    std::optional<VexoLanguage> explicitLanguage() const
    {
        return kind_ == Kind::explicit_ ? std::optional<VexoLanguage>(language_) : std::nullopt;
    }
    // The explicit language, or systemResolved() for system().
    VexoLanguage resolvedLanguage() const;

    friend bool operator==(const VexoLanguageSelection& a, const VexoLanguageSelection& b)
    {
        return a.kind_ == b.kind_ && (a.kind_ == Kind::system || a.language_ == b.language_);
    }

private:
    VexoLanguageSelection(Kind kind, VexoLanguage language) : kind_(kind), language_(language) {}
    Kind kind_;
    VexoLanguage language_;
};

template <>
struct std::hash<VexoLanguageSelection> {
    std::size_t operator()(const VexoLanguageSelection& selection) const noexcept
    {
        const auto language = selection.explicitLanguage();
        return static_cast<std::size_t>(selection.kind()) * 64u
            + (language ? static_cast<std::size_t>(*language) + 1u : 0u);
    }
};
