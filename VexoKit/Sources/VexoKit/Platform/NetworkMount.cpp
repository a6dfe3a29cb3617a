#include "VexoKit/Platform/NetworkMount.h"

#include <string.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "VexoKit/Platform/GioLibrary.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/PercentCodec.h"

namespace vexo::mounts {

namespace {

// Where the user part of an address ends and the host begins; npos when there is no user part.
struct Authority {
    std::size_t start = std::string::npos;
    std::size_t at = std::string::npos;
};

// The authority ends at the first "/", "?" or "#" after "://", as the standard has it; an "@" past it
// belongs to the path.
Authority authorityOf(std::string_view address, std::size_t* end = nullptr)
{
    Authority found;
    const std::size_t schemeEnd = address.find("://");
    if (schemeEnd == std::string_view::npos) {
        return found;
    }
    found.start = schemeEnd + 3;
    const std::size_t authorityEnd = std::min(address.find_first_of("/?#", found.start), address.size());
    found.at = address.substr(found.start, authorityEnd - found.start).rfind('@');
    if (end != nullptr) {
        *end = authorityEnd;
    }
    return found;
}

// The service's names for the schemes the typed address may use.
std::optional<std::string> gioScheme(const std::string& scheme)
{
    if (scheme == "smb" || scheme == "cifs") {
        return "smb";
    }
    if (scheme == "webdav" || scheme == "dav") {
        return "dav";
    }
    if (scheme == "afp" || scheme == "nfs" || scheme == "sftp" || scheme == "ftp") {
        return scheme;
    }
    return std::nullopt;
}

const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

struct MountSession {
    const gio::Functions* gio = nullptr;
    MountInteraction* interaction = nullptr;
    std::string typedUser;
    std::string typedPassword;
    bool typedPasswordUsed = false;
    bool finished = false;
    GError* error = nullptr;
};

void onAskPassword(GMountOperation* operation, const gchar* message, const gchar* defaultUser,
                   const gchar* defaultDomain, GAskPasswordFlags flags, gpointer data)
{
    auto* session = static_cast<MountSession*>(data);
    const gio::Functions& gio = *session->gio;
    const std::string user = session->typedUser.empty() ? orEmpty(defaultUser) : session->typedUser;
    // The password typed in the address answers the first question only: a wrong one asks the user.
    if (!session->typedPasswordUsed && !session->typedPassword.empty()) {
        session->typedPasswordUsed = true;
        gio.mountOperationSetUsername(operation, user.c_str());
        gio.mountOperationSetDomain(operation, orEmpty(defaultDomain));
        gio.mountOperationSetPassword(operation, session->typedPassword.c_str());
        gio.mountOperationSetPasswordSave(operation, G_PASSWORD_SAVE_NEVER);
        wipe(session->typedPassword);
        gio.mountOperationReply(operation, G_MOUNT_OPERATION_HANDLED);
        return;
    }
    session->typedPasswordUsed = true;
    wipe(session->typedPassword);

    PasswordRequest request;
    request.message = orEmpty(message);
    request.defaultUser = user;
    request.defaultDomain = orEmpty(defaultDomain);
    request.needsUsername = (flags & G_ASK_PASSWORD_NEED_USERNAME) != 0;
    request.needsDomain = (flags & G_ASK_PASSWORD_NEED_DOMAIN) != 0;
    request.needsPassword = (flags & G_ASK_PASSWORD_NEED_PASSWORD) != 0;
    request.anonymousSupported = (flags & G_ASK_PASSWORD_ANONYMOUS_SUPPORTED) != 0;
    request.savingSupported = (flags & G_ASK_PASSWORD_SAVING_SUPPORTED) != 0;
    PasswordAnswer answer = session->interaction->askPassword(request);
    if (answer.cancelled) {
        wipe(answer.password);
        gio.mountOperationReply(operation, G_MOUNT_OPERATION_ABORTED);
        return;
    }
    // Fields the service did not ask for keep what it proposed.
    if (!request.needsUsername) {
        answer.username = request.defaultUser;
    }
    if (!request.needsDomain) {
        answer.domain = request.defaultDomain;
    }
    if (answer.anonymous && request.anonymousSupported) {
        gio.mountOperationSetAnonymous(operation, TRUE);
    } else {
        gio.mountOperationSetAnonymous(operation, FALSE);
        gio.mountOperationSetUsername(operation, answer.username.c_str());
        gio.mountOperationSetDomain(operation, answer.domain.c_str());
        gio.mountOperationSetPassword(operation, answer.password.c_str());
    }
    wipe(answer.password);
    // Kept by GVfs in the Secret Service when asked; nothing is stored here.
    gio.mountOperationSetPasswordSave(operation, answer.remember && request.savingSupported
                                                     ? G_PASSWORD_SAVE_PERMANENTLY
                                                     : G_PASSWORD_SAVE_NEVER);
    gio.mountOperationReply(operation, G_MOUNT_OPERATION_HANDLED);
}

void onAskQuestion(GMountOperation* operation, const gchar* message, GStrv choices, gpointer data)
{
    auto* session = static_cast<MountSession*>(data);
    QuestionRequest request;
    request.message = orEmpty(message);
    for (GStrv choice = choices; choice != nullptr && *choice != nullptr; ++choice) {
        request.choices.emplace_back(*choice);
    }
    const std::optional<int> chosen = session->interaction->askQuestion(request);
    if (!chosen || *chosen < 0 || static_cast<std::size_t>(*chosen) >= request.choices.size()) {
        session->gio->mountOperationReply(operation, G_MOUNT_OPERATION_ABORTED);
        return;
    }
    session->gio->mountOperationSetChoice(operation, *chosen);
    session->gio->mountOperationReply(operation, G_MOUNT_OPERATION_HANDLED);
}

void onMounted(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* session = static_cast<MountSession*>(data);
    session->gio->fileMountEnclosingVolumeFinish(reinterpret_cast<GFile*>(source), result, &session->error);
    session->finished = true;
}

// The volume service's callbacks run on a private main context of the calling thread, never on a loop of
// the caller's.
class PrivateContext {
public:
    explicit PrivateContext(const gio::Functions& gio) : gio_(gio), context_(gio.mainContextNew())
    {
        gio_.mainContextPushThreadDefault(context_);
    }
    ~PrivateContext()
    {
        gio_.mainContextPopThreadDefault(context_);
        gio_.mainContextUnref(context_);
    }
    PrivateContext(const PrivateContext&) = delete;
    PrivateContext& operator=(const PrivateContext&) = delete;

    void runUntil(const bool& finished)
    {
        while (!finished) {
            gio_.mainContextIteration(context_, TRUE);
        }
    }

private:
    const gio::Functions& gio_;
    GMainContext* context_;
};

} // namespace

void wipe(std::string& secret)
{
    // Within the capacity, so nothing is reallocated and the old bytes are all overwritten.
    secret.resize(secret.capacity());
    ::explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

std::string withoutPassword(const std::string& address)
{
    const Authority authority = authorityOf(address);
    if (authority.at == std::string::npos) {
        return address;
    }
    const std::size_t colon = std::string_view(address).substr(authority.start, authority.at).find(':');
    if (colon == std::string_view::npos) {
        return address;
    }
    std::string stripped = address;
    stripped.erase(authority.start + colon, authority.at - colon);
    return stripped;
}

bool hasPasswordPastAuthority(const std::string& address)
{
    std::size_t end = std::string::npos;
    const Authority authority = authorityOf(address, &end);
    if (authority.start == std::string::npos) {
        return false;
    }
    const std::size_t lastAt = address.rfind('@');
    if (lastAt == std::string::npos || lastAt < end) {
        return false;
    }
    return std::string_view(address).substr(authority.start, lastAt - authority.start).find(':')
        != std::string_view::npos;
}

std::string passwordIn(const std::string& address)
{
    const Authority authority = authorityOf(address);
    if (authority.at == std::string::npos) {
        return {};
    }
    const std::string_view user = std::string_view(address).substr(authority.start, authority.at);
    const std::size_t colon = user.find(':');
    if (colon == std::string_view::npos) {
        return {};
    }
    return vexo::percent::decode(user.substr(colon + 1)).value_or(std::string(user.substr(colon + 1)));
}

std::optional<std::string> gioMountURI(const std::string& address)
{
    const std::size_t schemeEnd = address.find("://");
    if (schemeEnd == std::string::npos) {
        return std::nullopt;
    }
    const std::optional<std::string> scheme = gioScheme(vexo::pathtext::asciiLowercased(address.substr(0, schemeEnd)));
    if (!scheme) {
        return std::nullopt;
    }
    return *scheme + withoutPassword(address).substr(schemeEnd);
}

bool isMountableAddress(const std::string& address) { return gioMountURI(address).has_value(); }

std::string gvfsMountFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0') {
        return std::string(runtime) + "/gvfs";
    }
    const gio::Functions* gio = gio::library();
    return gio != nullptr ? std::string(gio->getUserRuntimeDir()) + "/gvfs" : std::string("/run/user/gvfs");
}

MountResult mountNetworkLocation(const std::string& uri, std::string typedPassword, MountInteraction& interaction,
                                 std::stop_token stop)
{
    const gio::Functions* loaded = gio::library();
    if (loaded == nullptr) {
        wipe(typedPassword);
        return {MountOutcome::failed, std::string("The volume service cannot be reached: ") + gio::loadError()};
    }
    const gio::Functions& gio = *loaded;
    MountSession session;
    session.gio = &gio;
    session.interaction = &interaction;
    session.typedPassword = std::move(typedPassword);
    wipe(typedPassword);
    const Authority authority = authorityOf(uri);
    if (authority.at != std::string::npos) {
        const std::string_view user = std::string_view(uri).substr(authority.start, authority.at);
        session.typedUser = vexo::percent::decode(user).value_or(std::string(user));
    }

    MountResult result;
    {
        PrivateContext context(gio);
        GFile* file = gio.fileNewForUri(uri.c_str());
        GMountOperation* operation = gio.mountOperationNew();
        GCancellable* cancellable = gio.cancellableNew();
        gio.signalConnectData(operation, "ask-password", G_CALLBACK(onAskPassword), &session, nullptr, GConnectFlags{});
        gio.signalConnectData(operation, "ask-question", G_CALLBACK(onAskQuestion), &session, nullptr, GConnectFlags{});
        {
            // g_cancellable_cancel may be called from any thread.
            const std::stop_callback stopping(stop, [&gio, cancellable] { gio.cancellableCancel(cancellable); });
            gio.fileMountEnclosingVolume(file, G_MOUNT_MOUNT_NONE, operation, cancellable, onMounted, &session);
            context.runUntil(session.finished);
        }
        if (session.error == nullptr) {
            result = {MountOutcome::mounted, {}};
        } else {
            const bool ioError = session.error->domain == gio.ioErrorQuark();
            if (ioError && session.error->code == G_IO_ERROR_ALREADY_MOUNTED) {
                result = {MountOutcome::alreadyMounted, {}};
            } else if (ioError
                       && (session.error->code == G_IO_ERROR_FAILED_HANDLED || session.error->code == G_IO_ERROR_CANCELLED)) {
                result = {MountOutcome::cancelled, {}};
            } else {
                result = {MountOutcome::failed, orEmpty(session.error->message)};
            }
            gio.errorFree(session.error);
        }
        gio.objectUnref(cancellable);
        gio.objectUnref(operation);
        gio.objectUnref(file);
    }
    wipe(session.typedPassword);
    return result;
}

} // namespace vexo::mounts
