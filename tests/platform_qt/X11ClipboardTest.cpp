/*
 * Tests for ChooseQtPlatform and HandOverClipboard. TEnvironment changes environment variables for
 * one case and restores them afterwards. A table of WAYLAND_DISPLAY, DISPLAY, QT_QPA_PLATFORM and
 * argument combinations gives the platform expected afterwards. Another case runs a private Xvfb
 * server where a probe program puts text on the clipboard and exits, and xclip must still read
 * that text.
 */
#include "platform/qt/X11Clipboard.h"

#include "tests/platform_qt/PlatformQtTests.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Sets or clears environment variables for the life of the object.
class TEnvironment {
public:
    // Restores in reverse order, so a variable set twice ends in its first saved state: A unset,
    // Set("A","1"), Set("A","2") restores "1" and then unsets A.
    ~TEnvironment() {
        for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it) {
            if (it->WasSet)
                qputenv(it->Name.constData(), it->Value);
            else
                qunsetenv(it->Name.constData());
        }
    }
    void Set(const char* name, const char* value) {
        // WasSet is kept apart from Value because qgetenv returns an empty array both for an unset
        // variable and for an empty one.
        FSaved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        // A null value unsets the variable instead of setting it empty.
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

private:
    struct TSaved {
        QByteArray Name;
        bool WasSet;
        QByteArray Value;
    };
    std::vector<TSaved> FSaved;
};

} // namespace

class TX11ClipboardTest : public QObject {
    Q_OBJECT

private slots:
    // Rows expect "xcb" only when both Wayland and DISPLAY are present, QT_QPA_PLATFORM is unset,
    // and no "-platform" or "--platform" argument appears; the "English" argument checks that
    // other arguments do not block the choice.
    void choosesX11OnlyWhenNobodyChose_data() {
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("chosen");
        QTest::newRow("Wayland with XWayland")
            << QByteArray("wayland-0") << QByteArray(":0") << QByteArray() << QStringList{"English"}
            << QByteArray("xcb");
        QTest::newRow("Wayland without X11") << QByteArray("wayland-0") << QByteArray()
                                             << QByteArray() << QStringList{} << QByteArray();
        QTest::newRow("plain X11")
            << QByteArray() << QByteArray(":0") << QByteArray() << QStringList{} << QByteArray();
        QTest::newRow("platform set by the user")
            << QByteArray("wayland-0") << QByteArray(":0") << QByteArray("wayland") << QStringList{}
            << QByteArray("wayland");
        QTest::newRow("platform argument")
            << QByteArray("wayland-0") << QByteArray(":0") << QByteArray()
            << QStringList{"-platform", "wayland"} << QByteArray();
        QTest::newRow("platform argument with two dashes")
            << QByteArray("wayland-0") << QByteArray(":0") << QByteArray()
            << QStringList{"English", "--platform", "wayland"} << QByteArray();
    }
    void choosesX11OnlyWhenNobodyChose() {
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, platform);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, chosen);
        TEnvironment environment;
        // An empty column value means the variable is absent, not set to an empty string.
        environment.Set("WAYLAND_DISPLAY", wayland.isEmpty() ? nullptr : wayland.constData());
        environment.Set("DISPLAY", display.isEmpty() ? nullptr : display.constData());
        environment.Set("QT_QPA_PLATFORM", platform.isEmpty() ? nullptr : platform.constData());
        // The first entry fills the program-name slot, and argv points into the arrays owned by
        // storage.
        std::vector<QByteArray> storage{"lexora"};
        for (const QString& argument : arguments)
            storage.push_back(argument.toUtf8());
        std::vector<char*> argv;
        for (QByteArray& argument : storage)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        // argc counts only storage, so the trailing null pointer in argv is not included.
        bool changed = ChooseQtPlatform(static_cast<int>(storage.size()), argv.data());
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), chosen);
        // The function should report a change only when it set the variable itself; the user-set
        // row keeps "wayland" but expects false.
        QCOMPARE(changed, platform.isEmpty() && !chosen.isEmpty());
    }

    void handsNothingOverOffX11() {
        // The test expects this process not to be running on X11, so nothing is handed over even
        // with text present.
        QGuiApplication::clipboard()->setText("text");
        QVERIFY(!HandOverClipboard());
    }

    // The text stays on an X11 clipboard after the program that put it there ended.
    void clipboardOutlivesTheProgram() {
        QProcess server;
        // With -displayfd 1, Xvfb picks a free display and writes its number to standard output,
        // so no fixed number can collide with a running server.
        server.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        QVERIFY2(server.waitForStarted(10000), "Xvfb does not start");
        QByteArray number;
        // Reads until a full line arrives or ten seconds pass with no output.
        while (!number.contains('\n') && server.waitForReadyRead(10000))
            number += server.readAllStandardOutput();
        QVERIFY2(number.contains('\n'), "Xvfb gives no display");
        // Output "5\n" becomes ":5".
        QString display = ":" + QString::fromLatin1(number.trimmed());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        // Non-ASCII letters and a newline check that the encoding and multiple lines survive the
        // transfer.
        const QString text = QString::fromUtf8("Проверка Ω check\nsecond line");

        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(HANDOVER_PROBE, {text});
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitCode(), 0);

        QProcess reader;
        reader.setProcessEnvironment(environment);
        // The probe has already exited at this point, so xclip only succeeds if something other
        // than the probe still holds the text.
        reader.start("xclip", {"-selection", "clipboard", "-o"});
        QVERIFY(reader.waitForFinished(10000));
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()), text);

        // The holder ends with the display.
        server.terminate();
        QVERIFY(server.waitForFinished(10000));
    }
};

std::unique_ptr<QObject> CreateX11ClipboardTest() {
    return std::make_unique<TX11ClipboardTest>();
}

#include "X11ClipboardTest.moc"
