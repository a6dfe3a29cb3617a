// SIGTERM, SIGINT and SIGHUP end the event loop the ordinary way, so the state is saved as on any quit: the
// handler only writes the signal's number into a pipe, and the GUI thread reads it and quits.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace vexo::app {

class TerminationSignals : public QObject {
public:
    // Installs the handlers; `onSignal` runs on the GUI thread with the signal's number.
    explicit TerminationSignals(std::function<void(int)> onSignal, QObject* parent = nullptr);
    // Puts the default handlers back.
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Whether the handlers are in place.
    bool isInstalled() const { return notifier_ != nullptr; }

private:
    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace vexo::app
