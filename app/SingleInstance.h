#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLocalServer;

// One window per user and display: two clipboard watchers on one display
// would both stop at the same copy. A later launch hands its arguments to
// the running program over a local socket and ends; the running program
// comes to the front and takes them.
//
// A lock file beside the socket keeps two launches at the same moment from
// both deciding to run; a socket left by a program that was killed answers
// no connection and is replaced.
class TSingleInstance : public QObject {
    Q_OBJECT

public:
    // The socket's path for this user and a display name (":0", "wayland-0");
    // "" for none, which turns the instance check off.
    static QString SocketPath(const std::string& display);

    // An empty path: every call does nothing and reports that no other runs.
    explicit TSingleInstance(QString socketPath, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // Hands the arguments to a running program; true when it took them, and
    // this one should end. False with the lock held: this one runs, and
    // Listen follows. A running program may be busy loading a dictionary
    // before it answers (answerMs); one that never answers is taken as hung.
    bool PassToRunning(const std::vector<std::string>& args, int timeoutMs = 5000,
                       int answerMs = 30000);
    // Listens for later launches and lets go of the lock; false when it
    // cannot (the program then runs on its own).
    bool Listen();

    // A later launch's arguments, bytes as given to it.
    std::function<void(const std::vector<std::string>& args)> Received;

private:
    void ReadLaunch();

    QString FSocketPath;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer* FServer = nullptr;
};
