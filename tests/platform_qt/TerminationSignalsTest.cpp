/*
 * Tests for TTerminationSignals. Raising SIGTERM, SIGHUP or SIGINT must not call the callback
 * inside the handler, but later from the event loop on the application thread. Once the watch is
 * destroyed, the earlier handler must be back in place, and a second watch made while one exists
 * must throw std::logic_error.
 */
#include "platform/qt/TerminationSignals.h"

#include "tests/platform_qt/PlatformQtTests.h"

#include <QCoreApplication>
#include <QThread>

#include <csignal>
#include <memory>
#include <stdexcept>

class TTerminationSignalsTest : public QObject {
    Q_OBJECT

private slots:
    void deliversTheSignalOnTheUiThread_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void deliversTheSignalOnTheUiThread() {
        QFETCH(int, signal);
        // Keeps the handler installed before the watch, so it can be compared once the watch is
        // gone.
        struct sigaction before = {};
        sigaction(signal, nullptr, &before);

        QList<int> received;
        bool onUiThread = false;
        {
            TTerminationSignals watch([&](int number) {
                received << number;
                onUiThread = QThread::currentThread() == qApp->thread();
            });
            QCOMPARE(raise(signal), 0);
            // Nothing runs inside the handler; the call waits for the event loop.
            QCOMPARE(received, QList<int>{});
            // QTRY_COMPARE keeps processing events until the callback has run exactly once with
            // the raised number.
            QTRY_COMPARE(received, QList<int>{signal});
            QVERIFY(onUiThread);
        }

        struct sigaction after = {};
        sigaction(signal, nullptr, &after);
        QVERIFY(after.sa_handler == before.sa_handler);
    }

    void oneWatchAtATime() {
        TTerminationSignals first([](int) {});
        // The first watch is still alive here, so constructing the second is expected to throw.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, TTerminationSignals([](int) {}));
    }
};

std::unique_ptr<QObject> CreateTerminationSignalsTest() {
    return std::make_unique<TTerminationSignalsTest>();
}

#include "TerminationSignalsTest.moc"
