// The running instance's side of the channel: a local server in the private folder that takes one request
// per connection from processes of its own user, read as it arrives and dropped when it is malformed, too
// large or not complete within the time limit.
#pragma once

#include <QLocalServer>
#include <QObject>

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

    // Requests from processes of `allowedUser` only (this process's effective user by default), each complete
    // within `readLimit` of its connection.
    explicit SingleInstanceServer(Handler handler, uid_t allowedUser = geteuid(),
                                  std::chrono::milliseconds readLimit = kReadLimit, QObject* parent = nullptr);
    ~SingleInstanceServer() override;

    // Listens at the path, replacing a socket left by an instance that ended (the caller holds the lock);
    // the error text otherwise.
    bool listen(const std::string& socketPath, std::string& error);

    // Connections being read now.
    int pendingConnections() const { return pending_; }

private:
    void acceptConnections();
    void serve(QLocalSocket* socket);

    Handler handler_;
    uid_t allowedUser_;
    std::chrono::milliseconds readLimit_;
    QLocalServer server_;
    int pending_ = 0;
};

} // namespace vexo::app
