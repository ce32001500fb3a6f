/*
 * Installs handlers for SIGTERM, SIGHUP and SIGINT that write each signal's number as one byte
 * into a non-blocking pipe. A socket notifier on the pipe's read end calls Deliver from the event
 * loop, which drains the pipe and runs the callback once per byte. The handler finds the write end
 * through a global, so the constructor refuses a second instance. The destructor restores the
 * saved handlers before it clears that global and closes the pipe.
 */
#include "platform/qt/TerminationSignals.h"

#include <QPointer>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr std::array<int, 3> Signals = {SIGTERM, SIGHUP, SIGINT};

volatile sig_atomic_t SignalPipe = -1;
std::array<struct sigaction, Signals.size()> Previous;

extern "C" void OnTerminationSignal(int signal) {
    // write may change errno, and the interrupted code may be about to read it.
    int savedErrno = errno;
    unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds enough requests; this one may be dropped.
    ssize_t written = write(SignalPipe, &number, 1);
    (void)written;
    errno = savedErrno;
}

} // namespace

TTerminationSignals::TTerminationSignals(TCallback callback, QObject* parent)
    : QObject(parent), FCallback(std::move(callback)) {
    if (SignalPipe != -1) throw std::logic_error("termination signals are already watched");
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("cannot create the signal pipe");
    FReadFd = fds[0];
    FWriteFd = fds[1];
    SignalPipe = FWriteFd;

    FNotifier = new QSocketNotifier(FReadFd, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TTerminationSignals::Deliver);

    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < Signals.size(); ++i)
        sigaction(Signals[i], &action, &Previous[i]);
}

TTerminationSignals::~TTerminationSignals() {
    for (size_t i = 0; i < Signals.size(); ++i)
        sigaction(Signals[i], &Previous[i], nullptr);
    SignalPipe = -1;
    delete FNotifier;
    close(FReadFd);
    close(FWriteFd);
}

void TTerminationSignals::Deliver() {
    std::vector<unsigned char> received;
    unsigned char numbers[64];
    ssize_t count;
    // The read end is non-blocking, so the loop ends with -1 once the pipe is empty instead of
    // waiting.
    while ((count = read(FReadFd, numbers, sizeof numbers)) > 0)
        received.insert(received.end(), numbers, numbers + count);
    // The callback may close the window that owns this object.
    QPointer<TTerminationSignals> self(this);
    // A copy, because a callback that destroys this object also destroys FCallback.
    TCallback callback = FCallback;
    for (unsigned char number : received) {
        if (!self) break;
        callback(number);
    }
}
