/*
 * Turns SIGTERM, SIGINT and SIGHUP into calls on the GUI thread. The handler writes the signal's
 * number as one byte into a non-blocking pipe made once per process, and a socket notifier on the
 * read end drains the pipe and passes each number to the callback.
 */
#include "VexoTreskApp/App/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace vexo::app {

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// Written by the handler, read by the notifier; one pair per process.
int gPipe[2] = {-1, -1};

extern "C" void writeSignalNumber(int number)
{
    // The handler can run between any two instructions of the interrupted code, and write may
    // change errno, which that code may be about to read.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    // A full pipe already holds a wake-up; dropping this one loses nothing.
    [[maybe_unused]] const ssize_t written = write(gPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent)
    , onSignal_(std::move(onSignal))
{
    // A later instance reuses the existing pipe; if pipe2 fails, notifier_ stays null, no handler
    // is installed and isInstalled reports false.
    if (gPipe[0] < 0 && pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    notifier_ = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        // The read end is non-blocking, so the loop stops once the pipe is empty; signals that
        // queued several bytes before one wake-up each reach the callback.
        while (read(gPipe[0], &byte, 1) == 1) {
            if (onSignal_) {
                onSignal_(byte);
            }
        }
    });
    struct sigaction action{};
    action.sa_handler = writeSignalNumber;
    sigemptyset(&action.sa_mask);
    // Slow system calls the signal interrupts resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals) {
        sigaction(number, &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier_) {
        return;
    }
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : kSignals) {
        sigaction(number, &action, nullptr);
    }
}

} // namespace vexo::app
