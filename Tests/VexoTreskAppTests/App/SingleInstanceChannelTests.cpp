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
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Support/AppTestModel.h"
#include "TestSupport/TestDir.h"
#include "VexoTreskApp/App/SingleInstanceFolder.h"
#include "VexoTreskApp/App/SingleInstanceForwarder.h"
#include "VexoTreskApp/App/SingleInstanceRequest.h"
#include "VexoTreskApp/App/SingleInstanceServer.h"

namespace {

using vexo::app::SingleInstanceFolder;
using vexo::app::SingleInstanceLock;
using vexo::app::SingleInstanceRequest;
using vexo::app::SingleInstanceServer;
using vexo::app::test::AppTestModel;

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
    const auto framed = request.encode();
    ASSERT_TRUE(framed.has_value());
    const auto length = SingleInstanceRequest::payloadLength(framed->data());
    ASSERT_TRUE(length.has_value());
    EXPECT_EQ(*length + SingleInstanceRequest::kHeaderBytes, framed->size());
    EXPECT_EQ(SingleInstanceRequest::decode(framed->substr(4)), request);
}

TEST(SingleInstanceRequest, HoldsItsLimitsAtBothEnds)
{
    SingleInstanceRequest many;
    many.urls.assign(SingleInstanceRequest::kMaxURLs, "file:///x");
    EXPECT_TRUE(many.encode().has_value());
    many.urls.push_back("file:///x");
    EXPECT_FALSE(many.encode().has_value());

    SingleInstanceRequest huge;
    huge.urls.push_back("file:///" + std::string(SingleInstanceRequest::kMaxPayloadBytes, 'a'));
    EXPECT_FALSE(huge.encode().has_value());

    EXPECT_TRUE(SingleInstanceRequest::payloadLength(channelHeader(SingleInstanceRequest::kMaxPayloadBytes).data()));
    EXPECT_FALSE(SingleInstanceRequest::payloadLength(channelHeader(SingleInstanceRequest::kMaxPayloadBytes + 1).data()));
}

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

TEST(SingleInstanceFolder, IsMadePrivateAndRefusedWhenOthersCouldReachIt)
{
    vexo::test::TestDir dir;
    std::string refusal;
    const std::string fresh = dir / "fresh";
    const auto made = SingleInstanceFolder::prepare(fresh, refusal);
    ASSERT_TRUE(made.has_value()) << refusal;
    struct stat info{};
    ASSERT_EQ(stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(made->socketPath(), fresh + "/socket");

    dir.makeFolder("open", 0755);
    chmod((dir / "open").c_str(), 0755);
    EXPECT_FALSE(SingleInstanceFolder::prepare(dir / "open", refusal));
    EXPECT_NE(refusal.find("open to other users"), std::string::npos);

    dir.makeSymlink("link", fresh);
    EXPECT_FALSE(SingleInstanceFolder::prepare(dir / "link", refusal));
    EXPECT_NE(refusal.find("symbolic link"), std::string::npos);

    dir.makeFile("file");
    EXPECT_FALSE(SingleInstanceFolder::prepare(dir / "file", refusal));

    if (geteuid() == 0) {
        dir.makeFolder("foreign", 0700);
        ASSERT_EQ(chown((dir / "foreign").c_str(), 65534, 65534), 0);
        EXPECT_FALSE(SingleInstanceFolder::prepare(dir / "foreign", refusal));
        EXPECT_NE(refusal.find("another user"), std::string::npos);
    }
}

TEST(SingleInstanceFolder, DefaultsToTheRuntimeFolderElseAPerUserTemporaryOne)
{
    const std::string saved = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
    EXPECT_EQ(SingleInstanceFolder::defaultPath(), "/run/user/7/com.vexora.vexotresk");
    setenv("XDG_RUNTIME_DIR", "relative", 1);
    const std::string fallback = SingleInstanceFolder::defaultPath();
    EXPECT_NE(fallback.find("/com.vexora.vexotresk-" + std::to_string(geteuid())), std::string::npos);
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

TEST(SingleInstanceLock, IsHeldByOneHolderAtATime)
{
    vexo::test::TestDir dir;
    std::string refusal;
    const auto folder = SingleInstanceFolder::prepare(dir / "channel", refusal);
    ASSERT_TRUE(folder.has_value());
    {
        auto first = SingleInstanceLock::tryAcquire(*folder);
        ASSERT_TRUE(first.has_value());
        EXPECT_FALSE(SingleInstanceLock::tryAcquire(*folder).has_value());
        EXPECT_EQ(errno, EWOULDBLOCK);
    }
    EXPECT_TRUE(SingleInstanceLock::tryAcquire(*folder).has_value());
}

// A server in a private folder and the forwarder on a thread of its own, as a second process would run it.
class SingleInstanceChannel : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string refusal;
        folder_ = SingleInstanceFolder::prepare(dir_ / "channel", refusal);
        ASSERT_TRUE(folder_.has_value()) << refusal;
    }

    void startServer(uid_t user = geteuid(), std::chrono::milliseconds limit = SingleInstanceServer::kReadLimit)
    {
        server_ = std::make_unique<SingleInstanceServer>(
            [this](const SingleInstanceRequest& request) { received_.push_back(request); }, user, limit);
        std::string error;
        ASSERT_TRUE(server_->listen(folder_->socketPath(), error)) << error;
    }

    vexo::app::SingleInstanceForwarder::Outcome forwardInBackground(const SingleInstanceRequest& request)
    {
        vexo::app::SingleInstanceForwarder::Outcome outcome;
        std::atomic<bool> done{false};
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
        std::copy(path.begin(), path.end(), address.sun_path);
        EXPECT_EQ(connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        if (!bytes.empty()) {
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
    ASSERT_TRUE(AppTestModel::waitFor([&] { return received_.size() == 1; }));
    EXPECT_EQ(received_[0], request);
}

TEST_F(SingleInstanceChannel, NoInstanceMeansAFailureWithItsReason)
{
    const auto outcome = vexo::app::SingleInstanceForwarder::forward(folder_->socketPath(), {},
                                                                     std::chrono::milliseconds(100));
    EXPECT_FALSE(outcome.acknowledged);
    EXPECT_NE(outcome.failure.find("cannot reach the running instance"), std::string::npos) << outcome.failure;
}

TEST_F(SingleInstanceChannel, AnotherUsersRequestIsDropped)
{
    // The peer's credentials come from the kernel: here they name this process's user, not the allowed one.
    startServer(geteuid() + 1);
    const auto outcome = forwardInBackground(SingleInstanceRequest{{"file:///tmp"}, ""});
    EXPECT_FALSE(outcome.acknowledged);
    AppTestModel::waitFor([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(received_.empty());
}

TEST_F(SingleInstanceChannel, OversizedMalformedAndTrailingRequestsAreDropped)
{
    startServer();
    const std::string valid = *SingleInstanceRequest{{"file:///tmp"}, ""}.encode();
    const std::string payload = R"({"urls":"x","activationToken":""})";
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
    EXPECT_EQ(server_->pendingConnections(), 0);
}

TEST_F(SingleInstanceChannel, ARequestSentInPiecesIsReadAsItArrives)
{
    startServer();
    const std::string framed = *SingleInstanceRequest{{"file:///a", "file:///b"}, ""}.encode();
    const int socket = connectRaw(framed.substr(0, 2));
    AppTestModel::waitFor([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(send(socket, framed.data() + 2, framed.size() - 2, MSG_NOSIGNAL), static_cast<ssize_t>(framed.size() - 2));
    char answer = 0;
    ASSERT_TRUE(AppTestModel::waitFor([&] { return recv(socket, &answer, 1, MSG_DONTWAIT) == 1; }));
    EXPECT_EQ(answer, SingleInstanceRequest::kAcknowledgement);
    close(socket);
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].urls.size(), 2u);
}

TEST_F(SingleInstanceChannel, ARequestNotCompleteInTimeIsDropped)
{
    startServer(geteuid(), std::chrono::milliseconds(200));
    const int socket = connectRaw(channelHeader(40) + "{\"urls\"");
    EXPECT_TRUE(closedWithoutAnswer(socket));
    close(socket);
    EXPECT_TRUE(received_.empty());
    EXPECT_EQ(server_->pendingConnections(), 0);
}

} // namespace
