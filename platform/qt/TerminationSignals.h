#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP and SIGINT into a call on the user-interface thread,
// so that a termination request can close the main window the normal way.
// The signal handler only writes the signal's number to a pipe; the callback
// runs from the event loop, once per signal received. One instance at a time;
// destroying it restores the handlers that were there before.
class TTerminationSignals : public QObject {
    Q_OBJECT

public:
    using TCallback = std::function<void(int signal)>;

    explicit TTerminationSignals(TCallback callback, QObject* parent = nullptr);
    ~TTerminationSignals() override;

private:
    void Deliver();

    TCallback FCallback;
    int FReadFd = -1;
    int FWriteFd = -1;
    QSocketNotifier* FNotifier = nullptr;
};
