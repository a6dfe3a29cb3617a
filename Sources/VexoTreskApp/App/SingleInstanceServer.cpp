/*
 * The running instance's side of the channel: a QLocalServer on the socket path. It accepts
 * connections only from the allowed user and at most kMaxOpenConnections at once. It reads one
 * framed request per connection within readLimit, acknowledges it, then calls the handler. A timer
 * checks that the socket file is still the one it made, compared by inode, and listens again
 * otherwise. pending_ counts connections being served, and lost_ keeps the loss warning to once
 * per loss.
 */
#include "VexoTreskApp/App/SingleInstanceServer.h"

#include <QLocalSocket>
#include <QTimer>

#include <memory>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "VexoKit/System/VexoAppLogger.h"

namespace vexo::app {

namespace {

// SO_PEERCRED gives the credentials the peer had when it connected.
bool peerIsUser(const QLocalSocket& socket, uid_t user)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    const auto descriptor = static_cast<int>(socket.socketDescriptor());
    // The size check makes sure the whole credential record was filled in.
    return descriptor >= 0 && getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
        && size == sizeof credentials && credentials.uid == user;
}

} // namespace

SingleInstanceServer::SingleInstanceServer(Handler handler, uid_t allowedUser, std::chrono::milliseconds readLimit,
                                           std::chrono::milliseconds watchInterval, QObject* parent)
    : QObject(parent)
    , handler_(std::move(handler))
    , allowedUser_(allowedUser)
    , readLimit_(readLimit)
{
    // UserAccessOption limits the socket file to its owner.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    server_.setMaxPendingConnections(kMaxOpenConnections);
    QObject::connect(&server_, &QLocalServer::newConnection, this, [this] { acceptConnections(); });
    watchTimer_.setInterval(watchInterval);
    QObject::connect(&watchTimer_, &QTimer::timeout, this, [this] { watch(); });
}

SingleInstanceServer::~SingleInstanceServer() { server_.close(); }

bool SingleInstanceServer::listen(const std::string& socketPath, std::string& error)
{
    socketPath_ = socketPath;
    // The timer starts before listening, so a first listen that fails is retried by watch.
    watchTimer_.start();
    const QString path = QString::fromStdString(socketPath);
    server_.close();
    // removeServer deletes a socket file left by an earlier process, which would otherwise make
    // listen fail.
    QLocalServer::removeServer(path);
    if (!server_.listen(path)) {
        error = server_.errorString().toStdString();
        return false;
    }
    struct stat info{};
    // When lstat fails the inode stays 0, and the next check then listens again.
    socketInode_ = lstat(socketPath.c_str(), &info) == 0 ? info.st_ino : 0;
    return true;
}

bool SingleInstanceServer::socketFileIsOurs() const
{
    struct stat info{};
    // A file put in its place, even another socket, has a different inode and does not count.
    return lstat(socketPath_.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_ino == socketInode_;
}

void SingleInstanceServer::watch()
{
    // A removed or replaced socket file would leave later launches nothing to reach.
    if (server_.isListening() && socketFileIsOurs()) {
        return;
    }
    // The reason is taken before listen, which closes the server and replaces its error text.
    const std::string why = server_.isListening() ? "its socket file was removed"
                                                  : server_.errorString().toStdString();
    std::string error;
    if (listen(socketPath_, error)) {
        VexoAppLogger::shared("VexoTresk").log(VexoLogLevel::warn, "lifecycle",
                                               "single-instance channel listens again after it stopped ("
                                                   + why + ")");
        lost_ = false;
        return;
    }
    // Once per loss: the next checks try again quietly.
    if (!lost_) {
        VexoAppLogger::shared("VexoTresk").log(VexoLogLevel::warn, "lifecycle",
                                               "single-instance channel stopped listening (" + why
                                                   + ") and cannot listen again yet: " + error);
        lost_ = true;
    }
}

void SingleInstanceServer::acceptConnections()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        // Refused sockets are aborted unread; the cap here also covers connections still being
        // read.
        if (pending_ >= kMaxOpenConnections || !peerIsUser(*socket, allowedUser_)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void SingleInstanceServer::serve(QLocalSocket* socket)
{
    // pending_ goes down only in finish, which the finished flag lets run once whether the
    // timeout, a disconnect or a full read comes first.
    ++pending_;
    struct Reading {
        std::string buffer;
        std::optional<std::size_t> payloadLength;
        bool finished = false;
    };
    // Shared, so the state lives as long as any of the lambdas holding it.
    auto reading = std::make_shared<Reading>();
    auto finish = [this, socket, reading](bool acknowledge) {
        if (reading->finished) {
            return;
        }
        reading->finished = true;
        --pending_;
        if (acknowledge) {
            // The byte is flushed, and disconnectFromServer lets it go out before closing; abort
            // drops at once.
            socket->write(&SingleInstanceRequest::kAcknowledgement, 1);
            socket->flush();
            socket->disconnectFromServer();
        } else {
            socket->abort();
        }
        // The limit timer is the socket's child and is deleted with it.
        socket->deleteLater();
    };

    auto* limit = new QTimer(socket);
    limit->setSingleShot(true);
    QObject::connect(limit, &QTimer::timeout, this, [finish] { finish(false); });
    limit->start(readLimit_);

    QObject::connect(socket, &QLocalSocket::disconnected, this, [finish] { finish(false); });
    QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket, reading, finish] {
        if (reading->finished) {
            return;
        }
        const QByteArray bytes = socket->readAll();
        reading->buffer.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        if (!reading->payloadLength) {
            if (reading->buffer.size() < SingleInstanceRequest::kHeaderBytes) {
                return;
            }
            // The header is read only once; later chunks just append.
            reading->payloadLength = SingleInstanceRequest::payloadLength(reading->buffer.data());
            if (!reading->payloadLength) {
                finish(false);
                return;
            }
        }
        const std::size_t total = SingleInstanceRequest::kHeaderBytes + *reading->payloadLength;
        if (reading->buffer.size() < total) {
            return;
        }
        // Only one request per connection: a length of 10 makes 14 bytes in all, and 15 buffered
        // bytes are refused.
        if (reading->buffer.size() > total) {
            finish(false);
            return;
        }
        const auto request = SingleInstanceRequest::decode(reading->buffer.substr(SingleInstanceRequest::kHeaderBytes));
        if (!request) {
            finish(false);
            return;
        }
        // The acknowledgement is queued and pending_ freed before the handler runs.
        finish(true);
        handler_(*request);
    });
    // Bytes may have arrived before the connections above were made.
    if (socket->bytesAvailable() > 0) {
        // Emitting readyRead through a queued call runs the lambda above from the event loop for
        // bytes already waiting.
        QMetaObject::invokeMethod(socket, "readyRead", Qt::QueuedConnection);
    }
}

} // namespace vexo::app
