/*
 * Checks the bookmark store against a temporary folder. Each case builds a Fixture with a uniquely
 * named defaults suite and an AccessLog whose start and stop callbacks the store receives. It then
 * drives saving, resolving, access and removal calls and checks the returned paths, the raw value
 * kept under kKey and the order of logged start and stop requests. Paths given in any spelling are
 * expected back in one normalized form, and the stored value is read whole, so one bad entry makes
 * all of it count as empty.
 */
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/DefaultsStore.h"
#include "VexoKit/Platform/Uuid.h"
#include "VexoKit/System/VexoSecurityBookmarks.h"

namespace {

constexpr const char* kKey = "com.vexora.bookmarks";

// Points HOME at a test folder for its lifetime and puts the earlier value back on destruction, so
// tilde paths resolve inside the test folder.
class ScopedHome {
public:
    explicit ScopedHome(const std::string& home) : old_(std::getenv("HOME")) { setenv("HOME", home.c_str(), 1); }
    ~ScopedHome() { setenv("HOME", old_.c_str(), 1); }

private:
    std::string old_;
};

// Counts and records what the store asks of the platform.
struct AccessLog {
    std::vector<std::string> started;
    std::vector<std::string> stopped;
    bool startSucceeds = true;
    // Called before the path is appended to stopped, so a test can look at the store's state at
    // the moment a stop is requested.
    std::function<void(const std::string&)> onStop;

    // Both callbacks capture this, so the AccessLog must outlive any store holding them; start
    // reports startSucceeds back to the store.
    VexoScopedAccess access()
    {
        return {
            [this](const std::string& path) {
                started.push_back(path);
                return startSucceeds;
            },
            [this](const std::string& path) {
                if (onStop) {
                    onStop(path);
                }
                stopped.push_back(path);
            },
        };
    }
};

// Members are built in declaration order, so defaults and log exist before store receives them;
// the uuid gives each fixture its own defaults suite, so no test sees another's bookmarks.
struct Fixture {
    vexo::test::TestDir dir;
    vexo::DefaultsStore defaults{"BookmarkTests-" + vexo::uuid::make()};
    AccessLog log;
    VexoSecurityBookmarkStore store{kKey, defaults, log.access()};
};

using Paths = std::vector<std::string>;

} // namespace

TEST(VexoSecurityBookmarks, SavesUnderTheStandardPathAndFindsItByTheTildeForm)
{
    Fixture f;
    // HOME must point at the test folder before any tilde path is looked up, so that
    // ~/Projects/app names the folder just made.
    ScopedHome home(f.dir.path());
    const std::string app = f.dir.makeFolder("Projects/app");

    // The spelling with .., ./ and a trailing slash is expected to be stored as the single
    // normalized path app.
    f.store.saveBookmark(f.dir / "Projects/x/../app/./");

    EXPECT_EQ(f.store.savedPaths(), Paths{app});
    EXPECT_TRUE(f.store.hasBookmark("~/Projects/app"));
    EXPECT_TRUE(f.store.hasBookmark("~/Projects/app/"));
    EXPECT_FALSE(f.store.hasBookmark("~/Projects"));
    EXPECT_EQ(f.store.resolveBookmark("~/Projects/./app"), app);
}

TEST(VexoSecurityBookmarks, NothingIsStoredWhenNoBookmarkCanBeMade)
{
    Fixture f;
    // Both a missing item and a name holding a byte that is not valid UTF-8 throw, and neither may
    // leave even an empty value under kKey.
    EXPECT_THROW(f.store.saveBookmark(f.dir / "missing"), std::system_error);
    f.dir.makeFile("bad-\xff-name");
    EXPECT_THROW(f.store.saveBookmark(f.dir / "bad-\xff-name"), std::system_error);
    EXPECT_TRUE(f.store.savedPaths().empty());
    EXPECT_FALSE(f.defaults.value(kKey).has_value());
}

TEST(VexoSecurityBookmarks, StoredValuesOfAnotherShapeReadAsEmptyAndAreReplacedWhole)
{
    Fixture f;
    const std::string folder = f.dir.makeFolder("a");
    f.store.saveBookmark(folder);
    // The stored value is an object mapping each saved path to its bookmark data; this one good
    // entry is reused inside the bad shapes below.
    const auto valid = f.defaults.value(kKey)->at(folder);
    const vexo::json::Value shapes[] = {
        "text",
        vexo::json::Value::array({valid}),
        vexo::json::Value{{"/a", 5}},
        vexo::json::Value{{"/a", "not base64!"}},
        vexo::json::Value{{"/a", "QUJD="}},
        vexo::json::Value{{folder, valid}, {"/b", nullptr}},
    };
    // Each shape is written straight into defaults; even the last, which pairs a valid entry with
    // a null one, must read as empty to every query.
    for (const auto& shape : shapes) {
        f.defaults.set(kKey, shape);
        EXPECT_TRUE(f.store.savedPaths().empty()) << shape.dump();
        EXPECT_FALSE(f.store.hasBookmark(folder)) << shape.dump();
        EXPECT_TRUE(f.store.resolveAllBookmarks().empty()) << shape.dump();
    }
    // Saving over a bad shape replaces it entirely, leaving exactly the one new entry.
    f.store.saveBookmark(folder);
    EXPECT_EQ(f.defaults.value(kKey), (vexo::json::Value{{folder, valid}}));
}

TEST(VexoSecurityBookmarks, ResolvesWhileTheItemExistsSortedByPath)
{
    Fixture f;
    const std::string a = f.dir.makeFolder("a");
    const std::string b = f.dir.makeFile("b.txt", "b");
    const std::string c = f.dir.makeFolder("c");
    // Saved out of order on purpose: resolveAllBookmarks returns paths sorted, not in save order.
    for (const auto& path : {c, a, b}) {
        f.store.saveBookmark(path);
    }
    EXPECT_EQ(f.store.resolveAllBookmarks(), (Paths{a, b, c}));

    // Once the file is gone its bookmark no longer resolves, yet savedPaths still lists it, so
    // resolving does not drop stored entries.
    std::remove(b.c_str());
    EXPECT_EQ(f.store.resolveAllBookmarks(), (Paths{a, c}));
    EXPECT_FALSE(f.store.resolveBookmark(b).has_value());
    EXPECT_FALSE(f.store.resolveBookmark(f.dir / "never-saved").has_value());
    EXPECT_EQ(f.store.savedPaths(), (Paths{a, b, c}));
}

TEST(VexoSecurityBookmarks, AReplacedItemIsStaleAndItsDataIsRenewed)
{
    Fixture f;
    const std::string file = f.dir.makeFile("doc.txt", "first");
    const std::string oldData = VexoBookmarkData::make(file);
    f.store.saveBookmark(file);
    const auto storedBefore = f.defaults.value(kKey);

    // A safe-save: the new version is renamed over the old one, so the path now names another file.
    const std::string replacement = f.dir.makeFile("doc.txt.new", "second");
    ASSERT_EQ(std::rename(replacement.c_str(), file.c_str()), 0);
    ASSERT_TRUE(VexoBookmarkData::resolve(oldData)->isStale);

    // Resolving a stale bookmark still returns the path and writes renewed data; the second
    // resolve finds fresh data and leaves storage untouched.
    EXPECT_EQ(f.store.resolveBookmark(file), file);
    const auto storedAfter = f.defaults.value(kKey);
    EXPECT_NE(storedAfter, storedBefore);
    EXPECT_EQ(f.store.resolveBookmark(file), file);
    EXPECT_EQ(f.defaults.value(kKey), storedAfter);
    EXPECT_FALSE(VexoBookmarkData::resolve(VexoBookmarkData::make(file))->isStale);
}

TEST(VexoSecurityBookmarks, MalformedBookmarkDataDoesNotResolve)
{
    vexo::test::TestDir dir;
    const std::string good = VexoBookmarkData::make(dir.path());
    // Each case breaks the good data in one way: empty, cut short, a relative or missing path, a
    // non-numeric or absent field, another header, or the path removed from the end.
    const std::string cases[] = {
        "",
        "VXBM1\n",
        "VXBM1\n1 2\nrelative/path",
        "VXBM1\nx 2\n" + dir.path(),
        "VXBM1\n1\n" + dir.path(),
        "VXBM2\n1 2\n" + dir.path(),
        "VXBM1\n1 2\n" + dir.path() + "/missing",
        good.substr(0, good.size() - dir.path().size()),
    };
    for (const auto& data : cases) {
        EXPECT_FALSE(VexoBookmarkData::resolve(data).has_value()) << data;
    }
    EXPECT_EQ(VexoBookmarkData::resolve(good)->path, dir.path());
}

TEST(VexoSecurityBookmarks, StartingAccessOpensOnceAndRemembersIt)
{
    Fixture f;
    const std::string a = f.dir.makeFolder("a");
    f.store.saveBookmark(a);

    EXPECT_EQ(f.store.startAccessing(a), a);
    // The same folder named through a/../a resolves to a and, being open already, does not call
    // start again.
    EXPECT_EQ(f.store.startAccessing(f.dir / "a/../a"), a);
    EXPECT_EQ(f.log.started, Paths{a});
    EXPECT_EQ(f.store.activeScopedURLs(), (std::map<std::string, std::string>{{a, a}}));

    // A path with no bookmark yields nothing and leaves both the platform log and the active map
    // alone.
    EXPECT_FALSE(f.store.startAccessing(f.dir / "unsaved").has_value());
    EXPECT_EQ(f.log.started, Paths{a});
    EXPECT_EQ(f.store.activeScopedURLs().size(), 1u);

    // The trailing-slash spelling closes the access; the plain call after it finds nothing open,
    // so stop is logged once.
    f.store.stopAccessing(a + "/");
    f.store.stopAccessing(a);
    EXPECT_EQ(f.log.stopped, Paths{a});
    EXPECT_TRUE(f.store.activeScopedURLs().empty());
}

TEST(VexoSecurityBookmarks, AFailedStartReturnsTheLocationButRecordsNothing)
{
    Fixture f;
    const std::string a = f.dir.makeFolder("a");
    f.store.saveBookmark(a);
    f.log.startSucceeds = false;

    // A refused start still returns the resolved location, but nothing enters activeScopedURLs, so
    // each call tries start again and stopAccessingAll has nothing to stop.
    EXPECT_EQ(f.store.startAccessing(a), a);
    EXPECT_EQ(f.store.startAccessing(a), a);
    EXPECT_EQ(f.log.started.size(), 2u);
    EXPECT_TRUE(f.store.activeScopedURLs().empty());
    f.store.stopAccessingAll();
    EXPECT_TRUE(f.log.stopped.empty());
}

TEST(VexoSecurityBookmarks, StartingEverythingSkipsOpenAccessesAndReturnsTheFullList)
{
    Fixture f;
    const std::string a = f.dir.makeFolder("a");
    const std::string b = f.dir.makeFolder("b");
    const std::string c = f.dir.makeFolder("c");
    for (const auto& path : {a, b, c}) {
        f.store.saveBookmark(path);
    }
    f.store.startAccessing(b);

    // b is already open, so only a and c are started after it; the return value still lists all
    // three saved paths.
    EXPECT_EQ(f.store.startAccessingAllSavedBookmarks(), (Paths{a, b, c}));
    EXPECT_EQ(f.log.started, (Paths{b, a, c}));
    EXPECT_EQ(f.store.activeScopedURLs().size(), 3u);

    f.store.stopAccessingAll();
    // stopAccessingAll stops in sorted path order, not in the order accesses were opened.
    EXPECT_EQ(f.log.stopped, (Paths{a, b, c}));
    EXPECT_TRUE(f.store.activeScopedURLs().empty());
}

TEST(VexoSecurityBookmarks, RemovingStopsAccessFirstAndDropsBothSpellings)
{
    Fixture f;
    const std::string a = f.dir.makeFolder("a");
    f.store.saveBookmark(a);
    // A second, unnormalized key holding the same data is written beside the canonical one.
    const std::string written = f.dir / "x/../a";
    auto stored = *f.defaults.value(kKey);
    stored[written] = stored[a];
    f.defaults.set(kKey, stored);
    f.store.startAccessing(a);
    bool savedWhileStopping = false;
    f.log.onStop = [&](const std::string&) { savedWhileStopping = f.store.hasBookmark(a); };

    // Removing by either spelling drops both keys; onStop saw the bookmark still saved, so access
    // ends before the entries are deleted.
    f.store.removeBookmark(written);

    EXPECT_EQ(f.log.stopped, Paths{a});
    EXPECT_TRUE(savedWhileStopping);
    EXPECT_TRUE(f.store.savedPaths().empty());
    EXPECT_TRUE(f.store.activeScopedURLs().empty());
}

TEST(VexoSecurityBookmarks, ScopedAccessEndsAfterTheBodyEvenWhenItThrows)
{
    Fixture f;
    // a is never saved: withScopedAccess starts and stops access on the given path without a
    // bookmark.
    const std::string a = f.dir.makeFolder("a");

    EXPECT_EQ(f.store.withScopedAccess(a, [] { return 42; }), 42);
    EXPECT_EQ(f.log.stopped, Paths{a});

    EXPECT_THROW(f.store.withScopedAccess(a, []() -> int { throw std::runtime_error("body failed"); }),
                 std::runtime_error);
    EXPECT_EQ(f.log.stopped, (Paths{a, a}));

    // With start refused the body still runs and start is tried a third time, but no stop follows
    // and nothing stays active.
    f.log.startSucceeds = false;
    f.store.withScopedAccess(a, [] {});
    EXPECT_EQ(f.log.stopped.size(), 2u);
    EXPECT_EQ(f.log.started.size(), 3u);
    EXPECT_TRUE(f.store.activeScopedURLs().empty());
}

TEST(VexoSecurityBookmarks, ThePlatformOpensAccessToExistingItemsOnly)
{
    vexo::test::TestDir dir;
    // The real platform callbacks, used without a store: start succeeds for an existing folder and
    // fails for a missing one.
    const auto access = VexoScopedAccess::platform();
    EXPECT_TRUE(access.start(dir.path()));
    EXPECT_FALSE(access.start(dir / "missing"));
}
