#include "app/SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <cctype>
#include <unistd.h>

namespace {

// What a running program answers once it has read a launch's arguments.
const char Taken = '+';
// A launch's arguments are a few names; more is no launch of ours.
constexpr qint64 MostMessageBytes = 1 << 16;

QByteArray Message(const std::vector<std::string>& args) {
    QList<QByteArray> list;
    for (const std::string& arg : args)
        list.append(QByteArray(arg.data(), static_cast<qsizetype>(arg.size())));
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << list;
    return bytes;
}

} // namespace

QString TSingleInstance::SocketPath(const std::string& display) {
    if (display.empty()) return {};
    // ":0" and ":0.0" are one display to a window; the screen is no part of it.
    std::string name = display;
    const std::size_t colon = name.rfind(':');
    if (colon != std::string::npos) {
        const std::size_t dot = name.find('.', colon);
        if (dot != std::string::npos) name.erase(dot);
    }
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') c = '_';
    // The user's runtime folder is the user's alone; the shared temporary
    // folder is the fallback, with the user id in the name.
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/lexora-%1-%2").arg(getuid()).arg(QString::fromStdString(name));
}

TSingleInstance::TSingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), FSocketPath(std::move(socketPath)) {}

TSingleInstance::~TSingleInstance() = default;

bool TSingleInstance::PassToRunning(const std::vector<std::string>& args, int timeoutMs,
                                    int answerMs) {
    if (FSocketPath.isEmpty()) return false;
    // A lock that cannot be had (another launch deciding just now, or a
    // folder that takes no file) leaves the decision to the socket alone.
    FLock = std::make_unique<QLockFile>(FSocketPath + QStringLiteral(".lock"));
    FLock->setStaleLockTime(0);
    if (!FLock->tryLock(timeoutMs)) FLock.reset();

    QLocalSocket socket;
    socket.connectToServer(FSocketPath);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(Message(args));
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    while (socket.bytesAvailable() == 0)
        if (!socket.waitForReadyRead(answerMs)) return false;
    char answer = 0;
    return socket.getChar(&answer) && answer == Taken;
}

bool TSingleInstance::Listen() {
    if (FSocketPath.isEmpty()) return false;
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    // The connection failed, so a socket there is one a killed program left.
    QLocalServer::removeServer(FSocketPath);
    const bool listening = FServer->listen(FSocketPath);
    if (listening)
        connect(FServer, &QLocalServer::newConnection, this, &TSingleInstance::ReadLaunch);
    FLock.reset();
    return listening;
}

void TSingleInstance::ReadLaunch() {
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const QPointer<QLocalSocket> guard(socket);
        auto read = [this, guard] {
            if (!guard) return;
            if (guard->bytesAvailable() > MostMessageBytes) {
                guard->abort();
                return;
            }
            QDataStream in(guard.data());
            in.startTransaction();
            QList<QByteArray> list;
            in >> list;
            if (!in.commitTransaction()) return;
            guard->putChar(Taken);
            guard->flush();
            guard->disconnectFromServer();
            std::vector<std::string> args;
            for (const QByteArray& arg : std::as_const(list))
                args.emplace_back(arg.constData(), static_cast<std::size_t>(arg.size()));
            // Taken after the answer, outside the socket's signal: the
            // launch's command may open a dialog with a loop of its own.
            QTimer::singleShot(0, this, [this, args] {
                if (Received) Received(args);
            });
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        read();
    }
}
