#include "app/SingleInstance.h"

#include "tests/TempDir.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QTest>

#include <atomic>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// A later launch's hand-over, from a thread of its own: the running side
// needs this thread's event loop to answer.
class TLaunch {
public:
    TLaunch(const QString& path, std::vector<std::string> args)
        : FThread([this, path, args] {
              TSingleInstance launch(path);
              Taken = launch.PassToRunning(args, 2000, 5000);
              Done = true;
          }) {}
    ~TLaunch() { FThread.join(); }

    std::atomic<bool> Done = false;
    std::atomic<bool> Taken = false;

private:
    std::thread FThread;
};

// A socket file that nobody listens on, as a killed program leaves it.
bool LeaveStaleSocket(const QString& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    std::memcpy(address.sun_path, name.constData(), name.size());
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound;
}

} // namespace

class TSingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void SecondLaunchHandsItsArgumentsOver() {
        const TTempDir dir;
        const QString path = QString::fromStdString(dir.File("socket"));
        TSingleInstance running(path);
        QVERIFY(!running.PassToRunning({}));
        std::vector<std::vector<std::string>> received;
        running.Received = [&received](const std::vector<std::string>& args) {
            received.push_back(args);
        };
        QVERIFY(running.Listen());

        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"Bulgarian"}, std::vector<std::string>{"\xC1\xFA", "x"},
              std::vector<std::string>{}}) {
            TLaunch launch(path, args);
            QTRY_VERIFY(launch.Done);
            QVERIFY(launch.Taken);
            QTRY_COMPARE(received.size(), std::size_t(1));
            QCOMPARE(received.front(), args);
            received.clear();
        }
    }

    // A socket left by a killed program answers nothing: the launch runs,
    // takes the socket's place, and the next launch reaches it.
    void StaleSocketIsReplaced() {
        const TTempDir dir;
        const QString path = QString::fromStdString(dir.File("socket"));
        QVERIFY(LeaveStaleSocket(path));
        TSingleInstance running(path);
        QVERIFY(!running.PassToRunning({"English"}, 2000, 2000));
        int received = 0;
        running.Received = [&received](const std::vector<std::string>&) { ++received; };
        QVERIFY(running.Listen());
        TLaunch launch(path, {});
        QTRY_VERIFY(launch.Done);
        QVERIFY(launch.Taken);
        QTRY_COMPARE(received, 1);
    }

    // A program that takes the connection and never answers is hung: the
    // launch runs on its own instead of ending.
    void SilentProgramIsNoRunningOne() {
        const TTempDir dir;
        const QString path = QString::fromStdString(dir.File("socket"));
        QLocalServer silent;
        QVERIFY(silent.listen(path));
        TSingleInstance launch(path);
        QVERIFY(!launch.PassToRunning({"English"}, 2000, 300));
    }

    void SocketNamesTheUserAndTheDisplay() {
        QCOMPARE(TSingleInstance::SocketPath(":0"), TSingleInstance::SocketPath(":0.0"));
        QVERIFY(TSingleInstance::SocketPath(":0") != TSingleInstance::SocketPath(":1"));
        QVERIFY(TSingleInstance::SocketPath("host:10.0") !=
                TSingleInstance::SocketPath("other:10.0"));
        QVERIFY(TSingleInstance::SocketPath("wayland-0").contains(QString::number(getuid())));
        QVERIFY(!TSingleInstance::SocketPath("../../x").contains("../"));
        // No display, no check.
        TSingleInstance none(TSingleInstance::SocketPath(""));
        QVERIFY(!none.PassToRunning({"English"}));
        QVERIFY(!none.Listen());
    }
};

QTEST_GUILESS_MAIN(TSingleInstanceTest)
#include "SingleInstanceTest.moc"
