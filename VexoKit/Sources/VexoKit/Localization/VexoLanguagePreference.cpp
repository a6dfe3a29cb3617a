/*
 * Reads and writes the user's interface-language choice in the application defaults and announces
 * each change. current() and isFollowingSystem() both read through storedPreferenceCode(), so a
 * missing or blank value counts as "system". setCurrent and setFollowSystem store a value, then
 * preload that language's catalog in the shared localization store and post the change notice.
 * applyFollowSystem stores "system" and raises a shared counter while its body runs, so setCurrent
 * calls made meanwhile still preload and post but leave the stored "system" in place.
 */
#include "VexoKit/Localization/VexoLanguagePreference.h"

#include <algorithm>
#include <mutex>

#include "VexoKit/Localization/VexoLocalizationStore.h"
#include "VexoKit/Platform/DefaultsStore.h"
#include "VexoKit/Platform/NotificationCenter.h"
#include "VexoKit/Platform/Utf8.h"

namespace VexoLanguages {

namespace {

// While applyFollowSystem's body runs, setCurrent must not overwrite the stored "system".
struct PersistenceGuard {
    std::mutex lock;
    // Counts applyFollowSystem bodies running at once, nested or on other threads; setCurrent
    // writes the defaults only while it is zero.
    std::int64_t suppressDepth = 0;

    static PersistenceGuard& shared()
    {
        static PersistenceGuard guard;
        return guard;
    }
};

bool equalsSystemIgnoringCase(const std::string& text)
{
    // sizeof includes the terminating null, so the length compared is 6; only ASCII letters are
    // folded, so "SYSTEM" and "System" match.
    if (text.size() != sizeof systemPreferenceCode - 1) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != systemPreferenceCode[i]) {
            return false;
        }
    }
    return true;
}

void announce(VexoLanguage language)
{
    // The catalog is loaded before the synchronous post, so observers that look up texts on
    // receiving the notice find it already cached.
    VexoLocalizationStore::shared().preloadIfNeeded(language);
    vexo::NotificationCenter::defaultCenter().post(vexoLanguageDidChange, language);
}

} // namespace

std::string storedPreferenceCode()
{
    const auto stored = vexo::DefaultsStore::standard().string(defaultsKey);
    std::string code = stored ? vexo::utf8::trimmed(*stored) : std::string();
    return code.empty() ? std::string(systemPreferenceCode) : code;
}

bool isFollowingSystem() { return equalsSystemIgnoringCase(storedPreferenceCode()); }

VexoLanguage current()
{
    const std::string code = storedPreferenceCode();
    if (equalsSystemIgnoringCase(code)) {
        return systemResolved();
    }
    // match() is lenient, so a stored "de_CH" still gives de; an unknown tag falls through to the
    // system language.
    if (auto stored = match(code)) {
        return *stored;
    }
    return systemResolved();
}

void setCurrent(VexoLanguage language)
{
    {
        PersistenceGuard& guard = PersistenceGuard::shared();
        std::lock_guard lock(guard.lock);
        // Written under the lock so that a body starting meanwhile cannot see its "system" replaced.
        if (guard.suppressDepth < 1) {
            vexo::DefaultsStore::standard().set(defaultsKey, rawValue(language));
        }
    }
    announce(language);
}

void setFollowSystem()
{
    // Not subject to suppressDepth, so a nested applyFollowSystem still stores "system".
    vexo::DefaultsStore::standard().set(defaultsKey, systemPreferenceCode);
    announce(systemResolved());
}

void applyFollowSystem(const std::function<void()>& body)
{
    setFollowSystem();
    PersistenceGuard& guard = PersistenceGuard::shared();
    {
        std::lock_guard lock(guard.lock);
        ++guard.suppressDepth;
    }
    // The destructor lowers the counter even when body throws; the max with 0 keeps it from going
    // negative.
    struct Release {
        PersistenceGuard& guard;
        ~Release()
        {
            std::lock_guard lock(guard.lock);
            guard.suppressDepth = std::max<std::int64_t>(0, guard.suppressDepth - 1);
        }
    } release{guard};
    // An empty body still leaves "system" stored and the notice posted.
    if (body) {
        body();
    }
}

} // namespace VexoLanguages

VexoLanguageSelection VexoLanguageSelection::current()
{
    // isFollowingSystem is tested first, so an unknown stored tag, which is not "system", gives
    // makeExplicit of the system-resolved language.
    return VexoLanguages::isFollowingSystem() ? system() : makeExplicit(VexoLanguages::current());
}

VexoLanguage VexoLanguageSelection::resolvedLanguage() const
{
    // For the system kind language_ is ignored and the system's languages are read anew on each
    // call.
    return kind_ == Kind::explicit_ ? language_ : VexoLanguages::systemResolved();
}
