// The running instance's side of the channel: a local server in the private folder that takes one request
// per connection from processes of its own user, read as it arrives and dropped when it is malformed, too
// large or not complete within the time limit. Connections past a small number being read are closed at
// once, and a server that stopped listening (Qt closes it when accept fails, as when descriptors run out)
// listens again.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>

#include <sys/types.h>
#include <unistd.h>

#include "VexoTreskApp/App/SingleInstanceRequest.h"

class QLocalSocket;

namespace vexo::app {

class SingleInstanceServer : public QObject {
public:
    using Handler = std::function<void(const SingleInstanceRequest&)>;

    static constexpr std::chrono::milliseconds kReadLimit{5000};
    // At most 1 MiB each: what a crowd of senders can make this process hold.
    static constexpr int kMaxOpenConnections = 16;
    static constexpr std::chrono::milliseconds kWatchInterval{1000};

    // Requests from processes of `allowedUser` only (this process's effective user by default), each complete
    // within `readLimit` of its connection. Every `watchInterval` the server checks that it still listens.
    explicit SingleInstanceServer(Handler handler, uid_t allowedUser = geteuid(),
                                  std::chrono::milliseconds readLimit = kReadLimit,
                                  std::chrono::milliseconds watchInterval = kWatchInterval, QObject* parent = nullptr);
    ~SingleInstanceServer() override;

    // Listens at the path, replacing a socket left by an instance that ended (the caller holds the lock);
    // the error text otherwise.
    bool listen(const std::string& socketPath, std::string& error);

    // Connections being read now.
    int pendingConnections() const { return pending_; }
    // Whether the socket listens now.
    bool isListening() const { return server_.isListening(); }

private:
    void acceptConnections();
    void serve(QLocalSocket* socket);
    void watch();
    bool socketFileIsOurs() const;

    Handler handler_;
    uid_t allowedUser_;
    std::chrono::milliseconds readLimit_;
    QLocalServer server_;
    QTimer watchTimer_;
    std::string socketPath_;
    ino_t socketInode_ = 0;
    bool lost_ = false;
    int pending_ = 0;
};

} // namespace vexo::app
