#include "VexoTreskApp/App/SingleInstanceServer.h"

#include <QLocalSocket>
#include <QTimer>

#include <memory>
#include <optional>

#include <sys/socket.h>
#include <unistd.h>

namespace vexo::app {

namespace {

bool peerIsUser(const QLocalSocket& socket, uid_t user)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    const auto descriptor = static_cast<int>(socket.socketDescriptor());
    return descriptor >= 0 && getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
        && size == sizeof credentials && credentials.uid == user;
}

} // namespace

SingleInstanceServer::SingleInstanceServer(Handler handler, uid_t allowedUser, std::chrono::milliseconds readLimit,
                                           QObject* parent)
    : QObject(parent)
    , handler_(std::move(handler))
    , allowedUser_(allowedUser)
    , readLimit_(readLimit)
{
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(&server_, &QLocalServer::newConnection, this, [this] { acceptConnections(); });
}

SingleInstanceServer::~SingleInstanceServer() { server_.close(); }

bool SingleInstanceServer::listen(const std::string& socketPath, std::string& error)
{
    const QString path = QString::fromStdString(socketPath);
    QLocalServer::removeServer(path);
    if (!server_.listen(path)) {
        error = server_.errorString().toStdString();
        return false;
    }
    return true;
}

void SingleInstanceServer::acceptConnections()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        if (!peerIsUser(*socket, allowedUser_)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void SingleInstanceServer::serve(QLocalSocket* socket)
{
    ++pending_;
    struct Reading {
        std::string buffer;
        std::optional<std::size_t> payloadLength;
        bool finished = false;
    };
    auto reading = std::make_shared<Reading>();
    auto finish = [this, socket, reading](bool acknowledge) {
        if (reading->finished) {
            return;
        }
        reading->finished = true;
        --pending_;
        if (acknowledge) {
            socket->write(&SingleInstanceRequest::kAcknowledgement, 1);
            socket->flush();
            socket->disconnectFromServer();
        } else {
            socket->abort();
        }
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
        if (reading->buffer.size() > total) {
            finish(false);
            return;
        }
        const auto request = SingleInstanceRequest::decode(reading->buffer.substr(SingleInstanceRequest::kHeaderBytes));
        if (!request) {
            finish(false);
            return;
        }
        finish(true);
        handler_(*request);
    });
    // Bytes may have arrived before the connections above were made.
    if (socket->bytesAvailable() > 0) {
        QMetaObject::invokeMethod(socket, "readyRead", Qt::QueuedConnection);
    }
}

} // namespace vexo::app
