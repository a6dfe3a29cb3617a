// Connecting to network servers end to end: the model, the credentials dialog (answered offscreen) and
// the volume service's own GVfs daemons on the test's private session bus, against loopback FTP
// (pyftpdlib) and WebDAV (rclone) servers with passwords. A typed address's password must end up
// nowhere: not in the recent list, a toast, the logs, nor any command line or environment of ours.
#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "Support/AppTestModel.h"
#include "TestSupport/TestDir.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Bindings/Ports/QtNetworkMountPort.h"
#include "VexoTreskApp/Views/Sheets/ConnectToServer/NetworkCredentialsDialog.h"

namespace {

using vexo::app::NetworkCredentialsDialog;
using vexo::app::test::AppTestModel;
using vexo::mounts::MountOutcome;
using vexo::mounts::MountResult;

// Thirty seconds: the bound on waiting for a WebDAV server to accept connections and for each
// mount outcome.
constexpr std::chrono::milliseconds kMountWait{30000};

// Serves the users read from its standard input, "name password" per line, so no password is in an
// argument list.
const char* const kFtpServerScript = R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
authorizer = DummyAuthorizer()
for line in sys.stdin:
    name, password = line.rstrip("\n").split(" ", 1)
    authorizer.add_user(name, password, sys.argv[1], perm="elr")
handler = FTPHandler
handler.authorizer = authorizer
server = FTPServer(("127.0.0.1", 0), handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
)";

// "pw" plus 12 characters drawn from a 33-character alphabet, so each password is new per run and
// most unlikely to occur by chance in a file, toast or process, which the searches below rely on.
std::string randomSecret()
{
    std::random_device device;
    std::string secret = "pw";
    for (int i = 0; i < 12; ++i) {
        // `device() % 33` picks an index 0-32, exactly the characters of the literal, never its
        // terminating NUL.
        secret += "abcdefghijkmnopqrstuvwxyz23456789"[device() % 33];
    }
    return secret;
}

// X_OK asks whether this process may execute the file at that path.
bool gvfsToolInstalled(const char* path) { return ::access(path, X_OK) == 0; }

// Why these tests cannot run here, or empty when they can.
std::string missingPiece()
{
    // The GVfs daemons and the volume service talk over the session bus, so without one none of
    // these tests can run.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
        return "no session bus";
    }
    for (const char* program : {"/usr/libexec/gvfsd", "/usr/libexec/gvfsd-ftp", "/usr/libexec/gvfsd-dav",
                                "/usr/bin/rclone", "/usr/bin/python3", "/usr/bin/gio"}) {
        if (!gvfsToolInstalled(program)) {
            return std::string(program) + " is not installed";
        }
    }
    // Exits nonzero when the module cannot be imported, which is how a missing pyftpdlib is
    // detected.
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")})
        != 0) {
        return "python3-pyftpdlib is not installed";
    }
    // An empty string means every piece is present; SKIP_WITHOUT_GVFS skips a test with the
    // returned reason otherwise.
    return {};
}

// One connection attempt of at most 200 ms; callers poll it through waitFor until the server is
// up.
bool acceptsConnections(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    return socket.waitForConnected(200);
}

// Listening on port 0 makes the system choose an unused loopback port; the probe releases it when
// destroyed, before rclone is told to bind it.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A server child that is stopped at the end.
struct ServerProcess {
    // The child and the port it serves on; the port stays 0 until it is known.
    QProcess process;
    quint16 port = 0;
    // Kills any child still running, so a server that failed half way is stopped once its
    // unique_ptr is dropped.
    ~ServerProcess() { stop(); }
    void stop()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};

// Starts the script with the served root as its argument, feeds it the users on standard input and
// reads back the port it bound. Returns nullptr when the child does not start within 5 s, prints
// nothing within 10 s, or prints no usable port.
std::unique_ptr<ServerProcess> startFtp(const std::string& root,
                                        const std::vector<std::pair<std::string, std::string>>& users)
{
    auto server = std::make_unique<ServerProcess>();
    server->process.start(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral("-c"), QString::fromUtf8(kFtpServerScript), QString::fromStdString(root)});
    if (!server->process.waitForStarted(5000)) {
        return nullptr;
    }
    for (const auto& [name, password] : users) {
        server->process.write(QByteArray::fromStdString(name + " " + password + "\n"));
    }
    // Closing standard input ends the script's loop over it; without this the server never starts
    // and no port line is printed.
    server->process.closeWriteChannel();
    if (!server->process.waitForReadyRead(10000)) {
        return nullptr;
    }
    // A line such as "40123\n" trims to 40123; anything that is not a number gives 0, which the
    // next line turns into nullptr.
    server->port = static_cast<quint16>(server->process.readLine().trimmed().toUInt());
    return server->port != 0 ? std::move(server) : nullptr;
}

// Serves `root` over WebDAV on a chosen loopback port, with `name` and the SHA-1 of `password` as
// the only login entry in `htpasswd`.
std::unique_ptr<ServerProcess> startWebDav(const std::string& root, const std::string& htpasswd,
                                           const std::string& name, const std::string& password)
{
    // rclone reads SHA-1 entries of an htpasswd file: the password itself is in no file or argument.
    std::ofstream(htpasswd) << name << ":{SHA}"
                            << QCryptographicHash::hash(QByteArray::fromStdString(password),
                                                        QCryptographicHash::Sha1)
                                   .toBase64()
                                   .toStdString()
                            << "\n";
    auto server = std::make_unique<ServerProcess>();
    // Chosen before start because rclone is given a fixed address to bind rather than reporting
    // one back.
    server->port = freeLoopbackPort();
    server->process.start(QStringLiteral("/usr/bin/rclone"),
                          {QStringLiteral("serve"), QStringLiteral("webdav"), QString::fromStdString(root),
                           QStringLiteral("--addr"), QStringLiteral("127.0.0.1:%1").arg(server->port),
                           QStringLiteral("--htpasswd"), QString::fromStdString(htpasswd)});
    // Readiness is judged by the port accepting a connection, polled until kMountWait.
    if (!server->process.waitForStarted(5000)
        || !AppTestModel::waitFor([&server] { return acceptsConnections(server->port); }, kMountWait)) {
        return nullptr;
    }
    return server;
}

// The text of gio's mount list, searched by the tests for mounted addresses and passwords; if gio
// fails or exceeds 10 s, only what it printed so far is returned.
QString gioMounts()
{
    QProcess gio;
    gio.start(QStringLiteral("/usr/bin/gio"), {QStringLiteral("mount"), QStringLiteral("-l")});
    gio.waitForFinished(10000);
    return QString::fromUtf8(gio.readAllStandardOutput());
}

// Unmounts through gio so a mount does not outlive its test; the exit status is not checked.
void unmount(const QString& uri)
{
    QProcess::execute(QStringLiteral("/usr/bin/gio"), {QStringLiteral("mount"), QStringLiteral("-u"), uri});
}

// The mount port the application uses, with each outcome kept for the test.
class RecordingMountPort : public vexo::viewmodel::NetworkMountPort {
public:
    // Records the address exactly as handed to the port, without any password, then forwards both
    // to the real port and records each result before passing it on to the model's completion.
    void mount(const std::string& url, std::string typedPassword,
               std::function<void(MountResult)> completion) override
    {
        urls.push_back(url);
        // The wrapped completion captures `this`, so the recorder must outlive every mount still
        // in progress.
        inner->mount(url, std::move(typedPassword), [this, completion](MountResult result) {
            results.push_back(result);
            completion(result);
        });
    }

    // The real port; the fixture gives it the window its dialogs belong to and the language of its
    // texts.
    std::shared_ptr<vexo::app::QtNetworkMountPort> inner = std::make_shared<vexo::app::QtNetworkMountPort>();
    std::vector<std::string> urls;
    std::vector<MountResult> results;
};

// Answers each credentials dialog that shows, in order, from a script; what each asked is kept.
class DialogAnswerer {
public:
    // What one dialog showed: its message, its user field's text or empty when it has none, and
    // whether it asked for a password.
    struct Asked {
        QString message;
        QString user;
        bool hasPasswordField = false;
    };
    // A password to type and Connect, or nothing to Cancel.
    std::deque<std::optional<std::string>> script;
    std::vector<Asked> asked;

    // A 20 ms timer finds dialogs while the test waits in the event loop, since the mount port
    // shows them on its own.
    DialogAnswerer()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answerShownDialog(); });
        timer_.start();
    }

private:
    void answerShownDialog()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            auto* credentials = dynamic_cast<NetworkCredentialsDialog*>(dialog);
            // Skips windows that are not credentials dialogs, are hidden, or were answered on an
            // earlier tick, so a dialog still closing is never answered twice; QPointer entries
            // turn null when their dialog is destroyed.
            if (credentials == nullptr || !credentials->isVisible() || answered_.contains(credentials)) {
                continue;
            }
            answered_.push_back(credentials);
            asked.push_back({credentials->messageLabel()->text(),
                             credentials->userField() ? credentials->userField()->text() : QString(),
                             credentials->passwordField() != nullptr});
            // An empty script answers with Cancel, so an unexpected extra dialog fails the mount
            // rather than hanging the test.
            std::optional<std::string> answer;
            if (!script.empty()) {
                answer = script.front();
                script.pop_front();
            }
            // A password answer is typed only into a dialog that has a password field; otherwise
            // the dialog is cancelled.
            if (answer && credentials->passwordField()) {
                credentials->passwordField()->setText(QString::fromStdString(*answer));
                credentials->connectButton()->click();
            } else {
                credentials->cancelButton()->click();
            }
        }
    }

    QTimer timer_;
    QList<QPointer<QDialog>> answered_;
};

// Members are built in declaration order: the recording port before the model that takes it, and
// the window before the providers that hand it out.
struct GvfsFixture {
    ::vexo::test::TestDir dir;
    std::shared_ptr<RecordingMountPort> port = std::make_shared<RecordingMountPort>();
    AppTestModel app{port};
    QWidget window;
    std::unique_ptr<vexo::app::TreskModelSignals> modelSignals;
    std::vector<std::string> toasts;
    DialogAnswerer answerer;

    GvfsFixture()
    {
        // A shown window for the mount port's dialogs to belong to.
        window.resize(800, 600);
        window.show();
        port->inner->setWindowProvider([this] { return &window; });
        port->inner->setLanguageProvider([] { return VexoLanguage::en; });
        modelSignals = std::make_unique<vexo::app::TreskModelSignals>(app.model());
        // Records the text of every toast as it is set, so a toast later replaced by another is
        // still in the list.
        QObject::connect(modelSignals.get(), &vexo::app::TreskModelSignals::studioChanged,
                         [this](vexo::viewmodel::StudioProperty property) {
                             if (property == vexo::viewmodel::StudioProperty::toastMessage
                                 && app.model().toastMessage->has_value()) {
                                 toasts.push_back(**app.model().toastMessage);
                             }
                         });
    }
    vexo::viewmodel::TreskStudioViewModel& model() { return app.model(); }
    // True once at least `count` outcomes are recorded, false after kMountWait; counts are
    // cumulative over the whole test.
    bool waitForOutcomes(std::size_t count)
    {
        return AppTestModel::waitFor([this, count] { return port->results.size() >= count; }, kMountWait);
    }
};

// Every file under `folder` whose bytes hold `secret`.
std::vector<std::string> filesHolding(const std::string& folder, const std::string& secret)
{
    std::vector<std::string> found;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error || !it->is_regular_file(error)) {
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.find(secret) != std::string::npos) {
            found.push_back(it->path().string());
        }
    }
    return found;
}

// The command lines and environments of this user's processes that hold `secret`.
std::vector<std::string> processesHolding(const std::string& secret)
{
    // Numeric names under /proc are processes; only those whose directory belongs to this user are
    // read, and their command line and environment bytes are searched raw, NUL separators
    // included.
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        struct stat info {};
        if (::stat(entry.path().c_str(), &info) != 0 || info.st_uid != ::getuid()) {
            continue;
        }
        for (const char* part : {"cmdline", "environ"}) {
            std::ifstream in(entry.path() / part, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (bytes.find(secret) != std::string::npos) {
                found.push_back(entry.path().string() + "/" + part);
            }
        }
    }
    return found;
}

// Skips the test with the reason missingPiece gives, or does nothing when every piece is
// installed.
#define SKIP_WITHOUT_GVFS()                                                                                           \
    if (const std::string missing = missingPiece(); !missing.empty()) {                                              \
        GTEST_SKIP() << missing;                                                                                       \
    }

} // namespace

TEST(NetworkMountGvfs, AWrongPasswordAsksAgainAndTheShareMountsOverFtp)
{
    SKIP_WITHOUT_GVFS();
    GvfsFixture fixture;
    const std::string password = randomSecret();
    auto ftp = startFtp(fixture.dir.makeFolder("ftp"), {{"alice", password}});
    ASSERT_NE(ftp, nullptr);
    const std::string address = "ftp://alice@127.0.0.1:" + std::to_string(ftp->port) + "/";

    // The wrong password first makes the service ask a second time; the right one then mounts the
    // share.
    fixture.answerer.script = {std::string("not-") + password, password};
    // No error means the model accepted the address; the outcome arrives later through the
    // recording port.
    EXPECT_EQ(fixture.model().connectToNetworkServer(address), std::nullopt);
    ASSERT_TRUE(fixture.waitForOutcomes(1));
    EXPECT_EQ(fixture.port->results.front().outcome, MountOutcome::mounted) << fixture.port->results.front().message;
    ASSERT_EQ(fixture.answerer.asked.size(), 2u) << "asked again after the wrong password";
    // The service's own question, naming the user of the address.
    EXPECT_TRUE(fixture.answerer.asked.front().message.contains(QStringLiteral("alice")))
        << fixture.answerer.asked.front().message.toStdString();
    EXPECT_TRUE(fixture.answerer.asked.front().hasPasswordField);
    EXPECT_TRUE(gioMounts().contains(QString::fromStdString(address))) << gioMounts().toStdString();
    // Exactly one toast in all: the address is announced, and the success adds none.
    EXPECT_EQ(fixture.toasts, std::vector<std::string>{"Connecting to " + address + "…"});

    // Mounting it again: the service says it is there, which is no failure.
    EXPECT_EQ(fixture.model().connectToNetworkServer(address), std::nullopt);
    ASSERT_TRUE(fixture.waitForOutcomes(2));
    EXPECT_EQ(fixture.port->results.back().outcome, MountOutcome::alreadyMounted);
    // Only connecting toasts, however often one timed out and came back.
    for (const std::string& toast : fixture.toasts) {
        EXPECT_EQ(toast, "Connecting to " + address + "…");
    }
    EXPECT_FALSE(*fixture.model().toastIsError);
    // Unmounted so the share does not stay mounted after the test.
    unmount(QString::fromStdString(address));
}

TEST(NetworkMountGvfs, CancelShowsNothingAndAStoppedServerGivesTheErrorToast)
{
    SKIP_WITHOUT_GVFS();
    GvfsFixture fixture;
    const std::string password = randomSecret();
    auto ftp = startFtp(fixture.dir.makeFolder("ftp"), {{"bob", password}});
    ASSERT_NE(ftp, nullptr);
    const std::string address = "ftp://bob@127.0.0.1:" + std::to_string(ftp->port) + "/";

    // One Cancel answer: the mount ends cancelled and nothing else is asked.
    fixture.answerer.script = {std::nullopt};
    fixture.model().connectToNetworkServer(address);
    ASSERT_TRUE(fixture.waitForOutcomes(1));
    EXPECT_EQ(fixture.port->results.front().outcome, MountOutcome::cancelled);
    EXPECT_EQ(fixture.answerer.asked.size(), 1u);
    EXPECT_EQ(fixture.toasts, std::vector<std::string>{"Connecting to " + address + "…"});
    EXPECT_FALSE(gioMounts().contains(QString::fromStdString(address)));

    // The server gone: the service's own message, after the address without its password.
    ftp->stop();
    // The address typed with the password; the toasts must show it without, as `address`.
    const std::string typed = "ftp://bob:" + password + "@127.0.0.1:" + std::to_string(ftp->port) + "/";
    fixture.model().connectToNetworkServer(typed);
    ASSERT_TRUE(fixture.waitForOutcomes(2));
    EXPECT_EQ(fixture.port->results.back().outcome, MountOutcome::failed);
    ASSERT_GE(fixture.toasts.size(), 2u);
    // The connecting toast precedes the error toast, which ends the list.
    EXPECT_EQ(fixture.toasts[fixture.toasts.size() - 2], "Connecting to " + address + "…");
    const std::string prefix = "Could not connect to " + address + ": ";
    EXPECT_EQ(fixture.toasts.back().substr(0, prefix.size()), prefix) << fixture.toasts.back();
    EXPECT_GT(fixture.toasts.back().size(), prefix.size()) << "the service's message follows";
    EXPECT_TRUE(*fixture.model().toastIsError);
    for (const std::string& toast : fixture.toasts) {
        EXPECT_EQ(toast.find(password), std::string::npos) << toast;
    }
}

TEST(NetworkMountGvfs, APasswordTypedInTheAddressMountsWithoutADialogAndIsKeptNowhere)
{
    SKIP_WITHOUT_GVFS();
    GvfsFixture fixture;
    const std::string password = randomSecret();
    auto ftp = startFtp(fixture.dir.makeFolder("ftp"), {{"carol", password}});
    ASSERT_NE(ftp, nullptr);
    // `shown` is the typed address without its password, what the port, the recent list and the
    // mount list should all hold.
    const std::string shown = "ftp://carol@127.0.0.1:" + std::to_string(ftp->port) + "/";
    const std::string typed = "ftp://carol:" + password + "@127.0.0.1:" + std::to_string(ftp->port) + "/";

    fixture.model().connectToNetworkServer(typed);
    ASSERT_TRUE(fixture.waitForOutcomes(1));
    EXPECT_EQ(fixture.port->results.front().outcome, MountOutcome::mounted) << fixture.port->results.front().message;
    EXPECT_TRUE(fixture.answerer.asked.empty()) << "the typed password answered the service";
    EXPECT_EQ(fixture.port->urls, std::vector<std::string>{shown});
    EXPECT_TRUE(gioMounts().contains(QString::fromStdString(shown)));

    EXPECT_EQ(*fixture.model().recentServerURLs, std::vector<std::string>{shown});
    for (const std::string& toast : fixture.toasts) {
        EXPECT_EQ(toast.find(password), std::string::npos) << toast;
    }
    // The test's data folder must be set; it is searched for the password like the running
    // processes below.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    EXPECT_EQ(filesHolding(dataHome, password), std::vector<std::string>{});
    EXPECT_EQ(processesHolding(password), std::vector<std::string>{});
    unmount(QString::fromStdString(shown));
}

TEST(NetworkMountGvfs, AWebDavShareMountsWithTheDialogsPassword)
{
    SKIP_WITHOUT_GVFS();
    GvfsFixture fixture;
    const std::string password = randomSecret();
    // The htpasswd file goes in the test's own folder, next to the served root.
    auto dav = startWebDav(fixture.dir.makeFolder("dav"), fixture.dir.path() + "/htpasswd", "dora", password);
    ASSERT_NE(dav, nullptr);
    const std::string typed = "webdav://dora@127.0.0.1:" + std::to_string(dav->port) + "/";
    // The "webdav" scheme typed becomes "dav" in the address the port receives, while the toast
    // keeps the typed address.
    const std::string uri = "dav://dora@127.0.0.1:" + std::to_string(dav->port) + "/";

    fixture.answerer.script = {password};
    fixture.model().connectToNetworkServer(typed);
    ASSERT_TRUE(fixture.waitForOutcomes(1));
    EXPECT_EQ(fixture.port->results.front().outcome, MountOutcome::mounted) << fixture.port->results.front().message;
    EXPECT_EQ(fixture.port->urls, std::vector<std::string>{uri});
    EXPECT_EQ(fixture.answerer.asked.size(), 1u);
    EXPECT_TRUE(gioMounts().contains(QString::fromStdString(uri))) << gioMounts().toStdString();
    EXPECT_EQ(fixture.toasts, std::vector<std::string>{"Connecting to " + typed + "…"});
    unmount(QString::fromStdString(uri));
}

TEST(NetworkMountGvfs, PasswordsWithSlashQueryHashOrAtReachNoToastLogListOrMount)
{
    SKIP_WITHOUT_GVFS();
    GvfsFixture fixture;
    struct Case {
        std::string user;
        std::string password;
        // The password as written in the address.
        std::string written;
        bool mounts;
    };
    const std::string plain = randomSecret();
    const std::string escaped = randomSecret();
    const std::string at = randomSecret();
    const std::string slash = randomSecret();
    const std::string query = randomSecret();
    const std::string hash = randomSecret();
    // The escaped password holds "/?#@" written percent-encoded and mounts; a raw "@" in the
    // password also mounts; a raw "/", "?" or "#" is refused before any mount starts.
    const std::vector<Case> cases = {
        {"plain", plain, plain, true},
        {"escaped", escaped + "/?#@", escaped + "%2F%3F%23%40", true},
        {"atsign", at + "@" + at, at + "@" + at, true},
        {"slash", "2024/" + slash, "2024/" + slash, false},
        {"query", "2024?" + query, "2024?" + query, false},
        {"hash", "2024#" + hash, "2024#" + hash, false},
    };
    // Every user, refused ones included, exists on the server, so a refusal comes from the model
    // and not from the login.
    std::vector<std::pair<std::string, std::string>> users;
    for (const Case& each : cases) {
        users.emplace_back(each.user, each.password);
    }
    auto ftp = startFtp(fixture.dir.makeFolder("ftp"), users);
    ASSERT_NE(ftp, nullptr);
    const std::string host = "127.0.0.1:" + std::to_string(ftp->port) + "/";

    std::size_t mounted = 0;
    std::vector<std::string> shownAddresses;
    for (const Case& each : cases) {
        const std::string typed = "ftp://" + each.user + ":" + each.written + "@" + host;
        const std::optional<std::string> error = fixture.model().connectToNetworkServer(typed);
        // A refused address returns an error at once and starts no mount, so there is no outcome
        // to wait for.
        if (!each.mounts) {
            ASSERT_TRUE(error.has_value()) << typed;
            EXPECT_TRUE(error->starts_with("The address holds a password")) << *error;
            continue;
        }
        EXPECT_EQ(error, std::nullopt) << typed;
        // `mounted` counts accepted addresses, so the third accepted one waits for a third
        // recorded outcome.
        ASSERT_TRUE(fixture.waitForOutcomes(++mounted));
        EXPECT_EQ(fixture.port->results.back().outcome, MountOutcome::mounted)
            << each.user << ": " << fixture.port->results.back().message;
        // The address each mount should show: user and host with no password.
        shownAddresses.push_back("ftp://" + each.user + "@" + host);
    }
    EXPECT_TRUE(fixture.answerer.asked.empty()) << "every mounted address carried its own password";
    EXPECT_EQ(fixture.port->urls.size(), shownAddresses.size());
    const QString mounts = gioMounts();
    for (const std::string& address : shownAddresses) {
        EXPECT_TRUE(mounts.contains(QString::fromStdString(address))) << mounts.toStdString();
    }

    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    // Only the random part of each password is searched: "2024" is shared by three cases, and the
    // escaped password's random part is found whether it appears encoded or not.
    for (const std::string& secret : {plain, escaped, at, slash, query, hash}) {
        for (const std::string& toast : fixture.toasts) {
            EXPECT_EQ(toast.find(secret), std::string::npos) << toast;
        }
        for (const std::string& recent : *fixture.model().recentServerURLs) {
            EXPECT_EQ(recent.find(secret), std::string::npos) << recent;
        }
        for (const std::string& url : fixture.port->urls) {
            EXPECT_EQ(url.find(secret), std::string::npos) << url;
        }
        EXPECT_FALSE(mounts.contains(QString::fromStdString(secret))) << mounts.toStdString();
        EXPECT_EQ(filesHolding(dataHome, secret), std::vector<std::string>{});
        EXPECT_EQ(processesHolding(secret), std::vector<std::string>{});
    }
    for (const std::string& address : shownAddresses) {
        unmount(QString::fromStdString(address));
    }
}
