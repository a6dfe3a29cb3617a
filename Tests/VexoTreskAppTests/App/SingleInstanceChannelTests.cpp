// The single-instance channel on real sockets: the private folder's checks, the lock, the framed request
// with its limits, and a server that takes only complete, well-formed requests of its own user in time.
#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <optional>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <gtest/gtest.h>

#include "VexoKit/System/VexoMainThreadMark.h"
#include "Support/AppTestModel.h"
#include "TestSupport/TestDir.h"
#include "VexoTreskApp/App/SingleInstanceBurst.h"
#include "VexoTreskApp/App/SingleInstanceFolder.h"
#include "VexoTreskApp/App/SingleInstanceForwarder.h"
#include "VexoTreskApp/App/SingleInstanceRequest.h"
#include "VexoTreskApp/App/SingleInstanceServer.h"
#include "VexoKit/System/VexoAppLogger.h"

namespace {

using vexo::app::SingleInstanceFolder;
using vexo::app::SingleInstanceLock;
using vexo::app::SingleInstanceRequest;
using vexo::app::SingleInstanceServer;
using vexo::app::test::AppTestModel;

// Builds a frame's four-byte length prefix, most significant byte first: 300 is 0x0000012C and
// gives bytes 00 00 01 2C. Writing it by hand lets the tests announce lengths the encoder itself
// would refuse to produce.
std::string channelHeader(std::size_t length)
{
    std::string header;
    for (int shift = 24; shift >= 0; shift -= 8) {
        header.push_back(static_cast<char>((length >> shift) & 0xFF));
    }
    return header;
}

TEST(SingleInstanceRequest, RoundTripsItsURLsAndToken)
{
    SingleInstanceRequest request{{"file:///home/a%20b", "vexotresk://open?path=/tmp"}, "token-1"};
    // encode gives the header followed by the payload, and no value when a limit is exceeded.
    const auto framed = request.encode();
    ASSERT_TRUE(framed.has_value());
    const auto length = SingleInstanceRequest::payloadLength(framed->data());
    ASSERT_TRUE(length.has_value());
    // The length announced in the header plus kHeaderBytes must cover the frame exactly, with
    // nothing left over.
    EXPECT_EQ(*length + SingleInstanceRequest::kHeaderBytes, framed->size());
    // decode takes the payload alone, so the four header bytes are cut off first. Equality needs
    // the URLs in the same order and the same token.
    EXPECT_EQ(SingleInstanceRequest::decode(framed->substr(4)), request);
}

TEST(SingleInstanceRequest, HoldsItsLimitsAtBothEnds)
{
    SingleInstanceRequest many;
    // Exactly kMaxURLs still encode. One more is refused, and so is a single URL longer than the
    // whole payload limit.
    many.urls.assign(SingleInstanceRequest::kMaxURLs, "file:///x");
    EXPECT_TRUE(many.encode().has_value());
    many.urls.push_back("file:///x");
    EXPECT_FALSE(many.encode().has_value());

    SingleInstanceRequest huge;
    huge.urls.push_back("file:///" + std::string(SingleInstanceRequest::kMaxPayloadBytes, 'a'));
    EXPECT_FALSE(huge.encode().has_value());

    // On the reading side a header may announce kMaxPayloadBytes but not one byte more, so an
    // oversized frame is refused from its header alone.
    EXPECT_TRUE(SingleInstanceRequest::payloadLength(channelHeader(SingleInstanceRequest::kMaxPayloadBytes).data()));
    EXPECT_FALSE(SingleInstanceRequest::payloadLength(channelHeader(SingleInstanceRequest::kMaxPayloadBytes + 1).data()));
}

// Accepted payloads are a JSON object with exactly two keys: urls, an array of strings, and
// activationToken, a string. A wrong type, a missing or extra key, a top-level array or truncated
// text gives no value.
TEST(SingleInstanceRequest, DecodesOnlyTheExpectedShape)
{
    const struct {
        const char* payload;
        bool accepted;
    } cases[] = {
        {R"({"urls":[],"activationToken":""})", true},
        {R"({"urls":["a","b"],"activationToken":"t"})", true},
        {R"({"urls":"a","activationToken":""})", false},
        {R"({"urls":[1],"activationToken":""})", false},
        {R"({"urls":[],"activationToken":3})", false},
        {R"({"urls":[]})", false},
        {R"({"urls":[],"activationToken":"","more":1})", false},
        {R"([])", false},
        {R"({"urls":[],"activationToken":"")", false},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(SingleInstanceRequest::decode(item.payload).has_value(), item.accepted) << item.payload;
    }
}

TEST(SingleInstanceBurst, KeepsEachItemOnceAndAtMostFourWhateverArrives)
{
    vexo::app::SingleInstanceBurst burst;
    SingleInstanceRequest crowd{{}, "token-1"};
    for (std::size_t i = 0; i < SingleInstanceRequest::kMaxURLs; ++i) {
        // Even and odd items differ only by a trailing slash, and the test expects them to count
        // as one item.
        crowd.urls.push_back("file:///data/big" + std::string(i % 2 == 0 ? "" : "/"));
    }
    // 52 full requests, 52 times kMaxURLs URLs in all, still come out as one URL carrying the
    // token of those requests.
    for (int i = 0; i < 52; ++i) {
        burst.add(crowd);
    }
    auto ready = burst.takeReady();
    EXPECT_EQ(ready.urls, std::vector<std::string>{"file:///data/big"});
    EXPECT_EQ(ready.activationToken, "token-1");

    burst.add(SingleInstanceRequest{{"file:///a", "vexotresk://open?path=/b", "file:///data/big", "file:///c",
                                     "file:///d", "file:///e"},
                                    ""});
    // A request with no URLs is what sets reopen in the next batch.
    burst.add(SingleInstanceRequest{});
    ready = burst.takeReady();
    EXPECT_EQ(ready.urls, (std::vector<std::string>{"file:///a", "vexotresk://open?path=/b", "file:///c"}));
    EXPECT_TRUE(ready.reopen);
    // Taking again with nothing new added gives an empty batch.
    EXPECT_TRUE(burst.takeReady().empty());
    EXPECT_EQ(burst.finish(), 2u);

    burst.add(SingleInstanceRequest{{"file:///e"}, ""});
    EXPECT_EQ(burst.takeReady().urls, std::vector<std::string>{"file:///e"});
    EXPECT_EQ(burst.finish(), 0u);
}

TEST(SingleInstanceFolder, IsMadePrivateAndRefusedWhenOthersCouldReachIt)
{
    vexo::test::TestDir dir;
    std::string refusal;
    const std::string fresh = dir / "fresh";
    // prepare makes a missing folder and returns a value on success. On refusal it returns none
    // and puts the reason in refusal.
    const auto made = SingleInstanceFolder::prepare(fresh, refusal);
    ASSERT_TRUE(made.has_value()) << refusal;
    struct stat info{};
    ASSERT_EQ(stat(fresh.c_str(), &info), 0);
    // Only the permission bits are compared, and they must be exactly 0700.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(made->socketPath(), fresh + "/socket");

    dir.makeFolder("open", 0755);
    // chmod sets 0755 exactly, whatever the umask left of the mode given when the folder was made.
    chmod((dir / "open").c_str(), 0755);
    // Besides a folder others can reach, prepare refuses a symbolic link, even one to the good
    // folder fresh, and a regular file.
    EXPECT_FALSE(SingleInstanceFolder::prepare(dir / "open", refusal));
    EXPECT_NE(refusal.find("open to other users"), std::string::npos);

    dir.makeSymlink("link", fresh);
    EXPECT_FALSE(SingleInstanceFolder::prepare(dir / "link", refusal));
    EXPECT_NE(refusal.find("symbolic link"), std::string::npos);

    dir.makeFile("file");
    EXPECT_FALSE(SingleInstanceFolder::prepare(dir / "file", refusal));

    // Handing a folder to another uid needs root, so this case runs only as root.
    if (geteuid() == 0) {
        dir.makeFolder("foreign", 0700);
        ASSERT_EQ(chown((dir / "foreign").c_str(), 65534, 65534), 0);
        EXPECT_FALSE(SingleInstanceFolder::prepare(dir / "foreign", refusal));
        EXPECT_NE(refusal.find("another user"), std::string::npos);
    }
}

TEST(SingleInstanceFolder, DefaultsToTheRuntimeFolderElseOneInTheUsersOwnCacheFolder)
{
    vexo::test::TestDir dir;
    // The environment is saved to be put back at the end; a variable that was unset is saved as
    // empty.
    const std::string saved = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    const std::string savedCache = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
    setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
    // With an absolute runtime folder, the channel's folder is a fixed name directly inside it.
    EXPECT_EQ(SingleInstanceFolder::defaultPath(), "/run/user/7/com.vexora.vexotresk");

    // Another user can make anything in the shared temporary folder first; not in this user's cache.
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    // A relative or empty runtime folder is not used, and the name falls back under the cache
    // folder with the com.vexora.vexotresk- prefix. rfind(prefix, 0) == 0 is a starts-with test.
    for (const char* runtime : {"relative", ""}) {
        setenv("XDG_RUNTIME_DIR", runtime, 1);
        const std::string fallback = SingleInstanceFolder::defaultPath();
        EXPECT_EQ(fallback.rfind(dir / "cache/com.vexora.vexotresk-", 0), 0u) << fallback;
        EXPECT_NE(fallback.rfind("/tmp/com.vexora.vexotresk", 0), 0u) << fallback;
    }
    unsetenv("XDG_RUNTIME_DIR");
    const std::string fallback = SingleInstanceFolder::defaultPath();
    EXPECT_EQ(fallback.rfind(dir / "cache/com.vexora.vexotresk-", 0), 0u) << fallback;
    // The cache folder need not be there yet: it is made, and the channel's folder private.
    std::string refusal;
    ASSERT_TRUE(SingleInstanceFolder::prepare(fallback, refusal).has_value()) << refusal;
    struct stat info{};
    ASSERT_EQ(stat(fallback.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    if (savedCache.empty()) {
        unsetenv("XDG_CACHE_HOME");
    } else {
        setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
    }
}

TEST(SingleInstanceLock, IsHeldByOneHolderAtATime)
{
    vexo::test::TestDir dir;
    std::string refusal;
    const auto folder = SingleInstanceFolder::prepare(dir / "channel", refusal);
    ASSERT_TRUE(folder.has_value());
    {
        // first holds the lock until the end of this block. A second attempt on the same folder
        // fails meanwhile and leaves errno at EWOULDBLOCK.
        auto first = SingleInstanceLock::tryAcquire(*folder);
        ASSERT_TRUE(first.has_value());
        EXPECT_FALSE(SingleInstanceLock::tryAcquire(*folder).has_value());
        EXPECT_EQ(errno, EWOULDBLOCK);
    }
    // Once first is destroyed the lock is free, so a new holder gets it.
    EXPECT_TRUE(SingleInstanceLock::tryAcquire(*folder).has_value());
}

// A server in a private folder and the forwarder on a thread of its own, as a second process would run it.
class SingleInstanceChannel : public ::testing::Test {
protected:
    // Each test of the fixture gets its own private channel folder in a fresh temporary folder. A
    // failed assertion here stops the test before its body runs.
    void SetUp() override
    {
        std::string refusal;
        folder_ = SingleInstanceFolder::prepare(dir_ / "channel", refusal);
        ASSERT_TRUE(folder_.has_value()) << refusal;
    }

    // user is the only user id whose connections are served, and limit is how long a connection
    // may take to send its whole request. watch is shortened by some tests to see the socket file
    // restored quickly. Each accepted request is appended to received_.
    void startServer(uid_t user = geteuid(), std::chrono::milliseconds limit = SingleInstanceServer::kReadLimit,
                     std::chrono::milliseconds watch = SingleInstanceServer::kWatchInterval)
    {
        server_ = std::make_unique<SingleInstanceServer>(
            [this](const SingleInstanceRequest& request) { received_.push_back(request); }, user, limit, watch);
        std::string error;
        // listen reports failure with a reason in error, which the assertion prints.
        ASSERT_TRUE(server_->listen(folder_->socketPath(), error)) << error;
    }

    vexo::app::SingleInstanceForwarder::Outcome forwardInBackground(const SingleInstanceRequest& request)
    {
        vexo::app::SingleInstanceForwarder::Outcome outcome;
        std::atomic<bool> done{false};
        // forward blocks until it is acknowledged or gives up after 300 ms, so it runs on its own
        // thread while this one waits up to 8 s. outcome is read only after join, once the sender
        // has written it.
        std::thread sender([&] {
            outcome = vexo::app::SingleInstanceForwarder::forward(folder_->socketPath(), request,
                                                                  std::chrono::milliseconds(300));
            done = true;
        });
        AppTestModel::waitFor([&] { return done.load(); }, std::chrono::milliseconds(8000));
        sender.join();
        return outcome;
    }

    // Connects a raw socket and writes `bytes`; the descriptor stays open for the test.
    int connectRaw(const std::string& bytes)
    {
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = folder_->socketPath();
        // The address was zeroed, so the copied path stays terminated as long as it is shorter
        // than sun_path.
        std::copy(path.begin(), path.end(), address.sun_path);
        // The whole structure is passed as the address length; the zero bytes after the path end
        // it.
        EXPECT_EQ(connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        if (!bytes.empty()) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE,
            // which would end the test process.
            EXPECT_EQ(send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        }
        return socket;
    }

    // Whether the server closed the connection without a word.
    static bool closedWithoutAnswer(int socket)
    {
        char byte = 0;
        bool closed = false;
        AppTestModel::waitFor([&] {
            // Polls without blocking: 0 is an orderly close, and an error other than EAGAIN counts
            // as closed too. One byte means the server answered, which ends the wait with closed
            // false. If waitFor's limit passes first, closed also stays false.
            const ssize_t got = recv(socket, &byte, 1, MSG_DONTWAIT);
            closed = got == 0 || (got < 0 && errno != EAGAIN);
            return closed || got == 1;
        });
        return closed;
    }

    vexo::test::TestDir dir_;
    std::optional<SingleInstanceFolder> folder_;
    std::unique_ptr<SingleInstanceServer> server_;
    std::vector<SingleInstanceRequest> received_;
};

TEST_F(SingleInstanceChannel, AnAcknowledgedRequestReachesTheInstance)
{
    startServer();
    const SingleInstanceRequest request{{"file:///tmp/a", "vexotresk://open?path=/srv"}, "startup-7"};
    const auto outcome = forwardInBackground(request);
    EXPECT_TRUE(outcome.acknowledged) << outcome.failure;
    // The delivered request must equal the one sent, token included.
    ASSERT_TRUE(AppTestModel::waitFor([&] { return received_.size() == 1; }));
    EXPECT_EQ(received_[0], request);
}

TEST_F(SingleInstanceChannel, NoInstanceMeansAFailureWithItsReason)
{
    // No server was started, so nothing listens on the socket path and forward fails within its
    // 100 ms, giving a reason.
    const auto outcome = vexo::app::SingleInstanceForwarder::forward(folder_->socketPath(), {},
                                                                     std::chrono::milliseconds(100));
    EXPECT_FALSE(outcome.acknowledged);
    EXPECT_NE(outcome.failure.find("cannot reach the running instance"), std::string::npos) << outcome.failure;
}

TEST_F(SingleInstanceChannel, AnotherUsersRequestIsDropped)
{
    // The peer's credentials come from the kernel: here they name this process's user, not the allowed one.
    startServer(geteuid() + 1);
    // The forwarder must not get an acknowledgement.
    const auto outcome = forwardInBackground(SingleInstanceRequest{{"file:///tmp"}, ""});
    EXPECT_FALSE(outcome.acknowledged);
    // waitFor with a predicate that never holds is a plain wait of its whole limit. It gives the
    // server 100 ms in which a wrongly accepted request would have reached received_.
    AppTestModel::waitFor([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(received_.empty());
}

TEST_F(SingleInstanceChannel, OversizedMalformedAndTrailingRequestsAreDropped)
{
    startServer();
    const std::string valid = *SingleInstanceRequest{{"file:///tmp"}, ""}.encode();
    const std::string payload = R"({"urls":"x","activationToken":""})";
    // Three frames to reject: a header announcing one byte past the limit, a well-framed payload
    // whose urls is a string, and a valid frame followed by extra bytes.
    const std::string cases[] = {
        channelHeader(SingleInstanceRequest::kMaxPayloadBytes + 1) + "{",
        channelHeader(payload.size()) + payload,
        valid + "extra",
    };
    for (const std::string& bytes : cases) {
        const int socket = connectRaw(bytes);
        EXPECT_TRUE(closedWithoutAnswer(socket));
        close(socket);
    }
    EXPECT_TRUE(received_.empty());
    // Each dropped connection must also be released by the server, leaving none pending.
    EXPECT_EQ(server_->pendingConnections(), 0);
}

TEST_F(SingleInstanceChannel, ARequestSentInPiecesIsReadAsItArrives)
{
    startServer();
    const std::string framed = *SingleInstanceRequest{{"file:///a", "file:///b"}, ""}.encode();
    // Only two of the four header bytes go first, and the rest follow after a 50 ms pause. The
    // server must therefore keep a partial read until the frame is whole.
    const int socket = connectRaw(framed.substr(0, 2));
    AppTestModel::waitFor([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(send(socket, framed.data() + 2, framed.size() - 2, MSG_NOSIGNAL), static_cast<ssize_t>(framed.size() - 2));
    char answer = 0;
    ASSERT_TRUE(AppTestModel::waitFor([&] { return recv(socket, &answer, 1, MSG_DONTWAIT) == 1; }));
    EXPECT_EQ(answer, SingleInstanceRequest::kAcknowledgement);
    close(socket);
    // No further wait is made here: the callback is expected to have run by the time the
    // acknowledgement can be read.
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].urls.size(), 2u);
}

TEST_F(SingleInstanceChannel, ARequestNotCompleteInTimeIsDropped)
{
    startServer(geteuid(), std::chrono::milliseconds(200));
    // The header announces 40 payload bytes but only seven follow. The request never completes and
    // must be closed once the 200 ms read limit passes.
    const int socket = connectRaw(channelHeader(40) + "{\"urls\"");
    EXPECT_TRUE(closedWithoutAnswer(socket));
    close(socket);
    EXPECT_TRUE(received_.empty());
    EXPECT_EQ(server_->pendingConnections(), 0);
}

TEST_F(SingleInstanceChannel, ConnectionsPastTheCapAreClosedAtOnce)
{
    startServer();
    // 24 more connections than the server keeps open; each connects and sends nothing.
    constexpr int kConnections = SingleInstanceServer::kMaxOpenConnections + 24;
    std::vector<int> sockets;
    for (int i = 0; i < kConnections; ++i) {
        sockets.push_back(connectRaw(""));
    }
    // Long before the read limit ends the idle ones, the excess is closed and only the cap is held open.
    int closed = 0;
    EXPECT_TRUE(AppTestModel::waitFor(
        [&] {
            closed = 0;
            for (const int socket : sockets) {
                char byte = 0;
                // MSG_PEEK leaves any byte in place, and recv returning 0 means the server closed
                // that connection. The count starts again from zero on each poll.
                closed += recv(socket, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0 ? 1 : 0;
            }
            // The wait succeeds only when exactly the excess, 24, is closed while the rest stay
            // open.
            return closed == kConnections - SingleInstanceServer::kMaxOpenConnections;
        },
        std::chrono::milliseconds(3000)))
        << closed << " closed";
    EXPECT_EQ(server_->pendingConnections(), SingleInstanceServer::kMaxOpenConnections);
    for (const int socket : sockets) {
        close(socket);
    }
    // Closing the test's ends lets the server drop its held connections, which makes room for a
    // new one.
    ASSERT_TRUE(AppTestModel::waitFor([&] { return server_->pendingConnections() == 0; }));
    // Room again: a request gets through.
    const auto outcome = forwardInBackground(SingleInstanceRequest{{"file:///tmp/after"}, ""});
    EXPECT_TRUE(outcome.acknowledged) << outcome.failure;
}

TEST_F(SingleInstanceChannel, AServerWhoseSocketFileIsRemovedListensAgain)
{
    // A 50 ms watch interval lets the server notice the removed socket file quickly.
    startServer(geteuid(), SingleInstanceServer::kReadLimit, std::chrono::milliseconds(50));
    // Removing the file leaves the listening socket open but unreachable by path. The file must
    // come back, and a new request must be acknowledged.
    ASSERT_EQ(unlink(folder_->socketPath().c_str()), 0);
    ASSERT_TRUE(AppTestModel::waitFor([&] { return std::filesystem::exists(folder_->socketPath()); }));
    const auto outcome = forwardInBackground(SingleInstanceRequest{{"file:///tmp/again"}, ""});
    EXPECT_TRUE(outcome.acknowledged) << outcome.failure;
    ASSERT_TRUE(AppTestModel::waitFor([&] { return received_.size() == 1; }));
}

TEST_F(SingleInstanceChannel, RunningOutOfDescriptorsStopsTheServerOnlyUntilSomeAreFree)
{
    startServer(geteuid(), std::chrono::milliseconds(300), std::chrono::milliseconds(50));
    // A crowd in a process of its own connects as fast as it can and holds everything it gets.
    int go[2];
    // The pipe holds the crowd back until the descriptor limit below is in place.
    ASSERT_EQ(pipe(go), 0);
    const std::string path = folder_->socketPath();
    const pid_t crowd = fork();
    ASSERT_GE(crowd, 0);
    if (crowd == 0) {
        // The child keeps only the read end and exits with status 1 if the pipe closes without the
        // go byte.
        close(go[1]);
        char byte = 0;
        if (read(go[0], &byte, 1) != 1) {
            _exit(1);
        }
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::copy(path.begin(), path.end(), address.sun_path);
        // 200 sockets are opened and connected, with errors ignored, and none is closed. pause
        // keeps them held until the parent kills the child.
        for (int i = 0; i < 200; ++i) {
            const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (socket >= 0) {
                (void)connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
            }
        }
        pause();
        _exit(0);
    }
    close(go[0]);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    std::size_t open = 0;
    // Counts this process's open descriptors, including the one the iterator holds while listing.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++open;
    }
    rlimit tight = saved;
    // The soft limit leaves room for only a handful more descriptors, so the crowd's connections
    // soon make accepting fail.
    tight.rlim_cur = open + 4;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    // The go byte is sent only after the limit is set, and the write end is closed after it.
    ASSERT_EQ(write(go[1], "g", 1), 1);
    close(go[1]);
    // Accepting fails once the descriptors are gone, and the toolkit closes the server.
    const bool stopped = AppTestModel::waitFor([&] { return !server_->isListening(); }, std::chrono::milliseconds(5000));
    // The crowd is killed and the limit restored before the result is asserted. A failure then
    // does not leave the child running or the process short of descriptors.
    kill(crowd, SIGKILL);
    waitpid(crowd, nullptr, 0);
    setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(stopped) << "the server never ran out of descriptors";

    // Once the crowd's descriptors are gone, the server must listen again on its own within 5 s
    // and serve a new request.
    ASSERT_TRUE(AppTestModel::waitFor([&] { return server_->isListening(); }, std::chrono::milliseconds(5000)));
    const auto outcome = forwardInBackground(SingleInstanceRequest{{"file:///tmp/recovered"}, ""});
    EXPECT_TRUE(outcome.acknowledged) << outcome.failure;
    ASSERT_TRUE(AppTestModel::waitFor([&] { return !received_.empty(); }));
    EXPECT_EQ(received_.back().urls, std::vector<std::string>{"file:///tmp/recovered"});
    bool logged = false;
    const vexo::VexoMainThreadMark asTheTest(false);
    // Among the 50 most recent entries read at debug level, one must be the server's message that
    // it listens again.
    for (const VexoLogEntry& entry : VexoAppLogger::shared("VexoTresk").recentEntries(50, VexoLogLevel::debug)) {
        logged = logged || entry.message.starts_with("single-instance channel listens again");
    }
    EXPECT_TRUE(logged);
}

TEST_F(SingleInstanceChannel, ALaunchWaitsForTheAnswerWhileTheInstanceIsStillStarting)
{
    startServer();
    // The same slow instance is tried twice: first while the starting lock is held, then without
    // it.
    for (const bool starting : {true, false}) {
        // The starting lock has its own path, apart from the instance lock, and is taken only in
        // the starting round.
        std::optional<SingleInstanceLock> startingLock
            = starting ? SingleInstanceLock::tryAcquire(folder_->startingLockPath()) : std::nullopt;
        ASSERT_EQ(startingLock.has_value(), starting);
        vexo::app::SingleInstanceForwarder::Patience patience;
        patience.connect = std::chrono::milliseconds(300);
        patience.acknowledgement = std::chrono::milliseconds(1000);
        // isStarting asks whether anyone holds the starting lock. While it returns true, the
        // forwarder is expected to keep waiting past its 1000 ms acknowledgement limit.
        patience.isStarting = [path = folder_->startingLockPath()] { return SingleInstanceLock::isHeld(path); };
        std::atomic<bool> done{false};
        vexo::app::SingleInstanceForwarder::Outcome outcome;
        std::thread sender([&] {
            outcome = vexo::app::SingleInstanceForwarder::forward(folder_->socketPath(),
                                                                  SingleInstanceRequest{{"file:///tmp/slow"}, ""},
                                                                  patience);
            done = true;
        });
        // The instance is busy loading its state: its event loop does not run for several answer limits.
        const auto busyUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
        // This thread spins for 3 s without processing events, so the server cannot answer. done
        // ends the spin early when the sender gives up.
        while (std::chrono::steady_clock::now() < busyUntil && !done) {
            std::this_thread::yield();
        }
        // With the lock held, the sender must still be waiting after three acknowledgement limits.
        // Releasing the lock then lets it get its answer once events run again.
        if (starting) {
            EXPECT_FALSE(done.load()) << "gave up while the instance was starting: " << outcome.failure;
            startingLock.reset();
        } else {
            EXPECT_TRUE(done.load()) << "waited past its limit for an instance that is not starting";
        }
        AppTestModel::waitFor([&] { return done.load(); }, std::chrono::milliseconds(8000));
        sender.join();
        // Only the starting round ends acknowledged.
        EXPECT_EQ(outcome.acknowledged, starting) << outcome.failure;
        // Whatever the sender gave up on is still read once the loop runs; only the started case counts.
        AppTestModel::waitFor([] { return false; }, std::chrono::milliseconds(100));
        // received_ is emptied so the next round starts with nothing delivered.
        received_.clear();
    }
}

} // namespace
