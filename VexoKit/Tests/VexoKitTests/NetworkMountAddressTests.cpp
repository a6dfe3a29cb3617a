// How a typed server address becomes the volume service's URI: schemes renamed, passwords taken out (and
// handed over decoded), web addresses left to the desktop; and the mount folder GVfs uses.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport/EnvironmentOverride.h"
#include "VexoKit/Platform/NetworkMount.h"

namespace {

struct MountAddressCase {
    const char* address;
    // Empty: not mounted by the service.
    const char* uri;
    const char* stripped;
    const char* password;
};

const MountAddressCase kMountAddressCases[] = {
    {"smb://nas/share", "smb://nas/share", "smb://nas/share", ""},
    {"cifs://nas/share", "smb://nas/share", "cifs://nas/share", ""},
    {"CIFS://NAS/Share", "smb://NAS/Share", "CIFS://NAS/Share", ""},
    {"webdav://dav.example/docs", "dav://dav.example/docs", "webdav://dav.example/docs", ""},
    {"WebDAV://me:pw@dav.example", "dav://me@dav.example", "WebDAV://me@dav.example", "pw"},
    {"afp://mac.local/Media", "afp://mac.local/Media", "afp://mac.local/Media", ""},
    {"nfs://filer/export", "nfs://filer/export", "nfs://filer/export", ""},
    {"sftp://ops:@jump:2222/home", "sftp://ops@jump:2222/home", "sftp://ops@jump:2222/home", ""},
    {"ftp://me:s3cr%40t@files/pub", "ftp://me@files/pub", "ftp://me@files/pub", "s3cr@t"},
    // Only the user part of the authority counts: "@" and ":" in the path are the path's.
    {"smb://me:pa:ss@nas/a@b:c", "smb://me@nas/a@b:c", "smb://me@nas/a@b:c", "pa:ss"},
    {"smb://nas/a:b@c", "smb://nas/a:b@c", "smb://nas/a:b@c", ""},
    {"smb://d%3Bme:x@nas", "smb://d%3Bme@nas", "smb://d%3Bme@nas", "x"},
    {"https://me:pw@portal.example", "", "https://me@portal.example", "pw"},
    {"http://portal.example", "", "http://portal.example", ""},
};

} // namespace

TEST(NetworkMountAddress, SchemesAreRenamedForTheServiceAndPasswordsTakenOut)
{
    for (const MountAddressCase& each : kMountAddressCases) {
        const std::optional<std::string> uri = vexo::mounts::gioMountURI(each.address);
        if (*each.uri == '\0') {
            EXPECT_EQ(uri, std::nullopt) << each.address;
            EXPECT_FALSE(vexo::mounts::isMountableAddress(each.address));
        } else {
            EXPECT_EQ(uri.value_or("(none)"), each.uri) << each.address;
            EXPECT_TRUE(vexo::mounts::isMountableAddress(each.address));
        }
        EXPECT_EQ(vexo::mounts::withoutPassword(each.address), each.stripped) << each.address;
        EXPECT_EQ(vexo::mounts::passwordIn(each.address), each.password) << each.address;
    }
}

TEST(NetworkMountAddress, AnAtPastTheAuthorityWithAColonBeforeItReadsAsAPassword)
{
    struct Case {
        const char* address;
        bool passwordPastAuthority;
    };
    const Case cases[] = {
        {"ftp://bob:2024/BobPw@127.0.0.1:2121/", true},
        {"ftp://bob:12?pw@127.0.0.1/", true},
        {"ftp://bob:12#pw@127.0.0.1/", true},
        {"smb://nas/a:b@c", true},
        {"smb://me:pa:ss@nas/a@b:c", true},
        // Nothing past the authority, or no colon before the "@": the standard reading is the only one.
        {"ftp://bob:pw@127.0.0.1:2121/", false},
        {"ftp://bob:p%2Fw%3F%23%40@127.0.0.1/", false},
        {"ftp://bob:p@ss@127.0.0.1/", false},
        {"smb://nas/share/me@example", false},
        {"smb://me@nas/share@2", false},
        {"smb://nas:445/share", false},
        {"nas/share", false},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(vexo::mounts::hasPasswordPastAuthority(each.address), each.passwordPastAuthority) << each.address;
    }
}

TEST(NetworkMountAddress, WipingLeavesAnEmptyTextAndTheMountFolderFollowsTheRuntimeFolder)
{
    std::string secret = "a password longer than the short-string buffer";
    vexo::mounts::wipe(secret);
    EXPECT_TRUE(secret.empty());
    std::string shortSecret = "pw";
    vexo::mounts::wipe(shortSecret);
    EXPECT_TRUE(shortSecret.empty());

    {
        const vexo::test::EnvironmentOverride runtime("XDG_RUNTIME_DIR", "/run/user/4242");
        EXPECT_EQ(vexo::mounts::gvfsMountFolder(), "/run/user/4242/gvfs");
    }
    {
        const vexo::test::EnvironmentOverride runtime("XDG_RUNTIME_DIR", "/tmp/runtime-x");
        EXPECT_EQ(vexo::mounts::gvfsMountFolder(), "/tmp/runtime-x/gvfs");
    }
}
