// Mounting a network share through the desktop's volume service (GIO and its GVfs backends), in process, so
// a password never travels in an argument list, a pipe or a file. The service's questions (credentials, an
// unknown host key) go to the caller's interaction, which answers them while the mount waits.
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace vexo::mounts {

// The schemes the volume service mounts, after `gioMountURI` renamed them: smb, afp, nfs, sftp, ftp, dav.
bool isMountableAddress(const std::string& address);

// The address as the volume service names its scheme (cifs → smb, webdav → dav), without the password of
// its user part; nothing when the scheme is not one the service mounts here.
std::optional<std::string> gioMountURI(const std::string& address);

// The address without the password of its user part ("smb://me:secret@host" → "smb://me@host").
std::string withoutPassword(const std::string& address);
// Whether a ":" comes before an "@" that lies past the authority ("ftp://bob:20/24@host/"). The standard
// reads host "bob" and port 20 there, but the text most likely holds a password with a "/", "?" or "#"
// in it, which would then be shown, kept and handed on as part of the path.
bool hasPasswordPastAuthority(const std::string& address);

// The password of the address's user part, percent-decoded; empty when there is none.
std::string passwordIn(const std::string& address);

// Where GVfs shows its mounts as folders: the user's runtime folder + "/gvfs".
std::string gvfsMountFolder();

// Overwrites the text's bytes before it is cleared, so a password leaves nothing behind in freed memory.
void wipe(std::string& secret);

// The credentials the service asks for; only the fields its flags name are wanted.
struct PasswordRequest {
    std::string message;
    std::string defaultUser;
    std::string defaultDomain;
    bool needsUsername = false;
    bool needsDomain = false;
    bool needsPassword = false;
    bool anonymousSupported = false;
    // Whether the service can keep the password (GVfs keeps it in the Secret Service).
    bool savingSupported = false;
};

struct PasswordAnswer {
    // Cancel aborts the mount.
    bool cancelled = true;
    bool anonymous = false;
    std::string username;
    std::string domain;
    std::string password;
    bool remember = false;
};

// A question with choices, such as whether to trust an unknown host key.
struct QuestionRequest {
    std::string message;
    std::vector<std::string> choices;
};

// Answers the service's questions; called on the mounting thread, which waits for the answer.
class MountInteraction {
public:
    virtual ~MountInteraction() = default;
    virtual PasswordAnswer askPassword(const PasswordRequest& request) = 0;
    // The chosen index, or nothing to abort.
    virtual std::optional<int> askQuestion(const QuestionRequest& request) = 0;
};

enum class MountOutcome { mounted, alreadyMounted, cancelled, failed };

struct MountResult {
    MountOutcome outcome = MountOutcome::failed;
    // The service's message for a failure.
    std::string message;
};

// Mounts the location at `uri` (a GIO URI without a password) and blocks until the service answers; run
// it off the main thread, a dead host can take minutes. `typedPassword` answers the first password
// question only and is wiped after use; later questions go to `interaction`. A stop request cancels.
MountResult mountNetworkLocation(const std::string& uri, std::string typedPassword, MountInteraction& interaction,
                                 std::stop_token stop = {});

} // namespace vexo::mounts
