/*
 * Checks the clipboard viewer chain through TClipboardViewer and the SetClipboardViewer,
 * ChangeClipboardChain, GetClipboardViewer and SendMessage calls. TFakeViewer joins at the head of
 * the chain, logs its name on each WM_DRAWCLIPBOARD and passes the message down, and on
 * WM_CHANGECBCHAIN either relinks or forwards the message. Each test builds a chain, removes
 * viewers in a chosen order, changes the clipboard and compares the shared log of names, which
 * lists them in the order they were notified. A test must make every viewer it joined leave, so
 * that GetClipboardViewer ends at 0 for the next one.
 */
#include "platform/qt/ClipboardViewer.h"

#include "tests/platform_qt/PlatformQtTests.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>

#include <map>
#include <memory>

namespace {

// A viewer that keeps the chain's rules as every well-behaved viewer does:
// pass each notification on, relink when the next viewer leaves.
class TFakeViewer : public TClipboardViewer {
public:
    TFakeViewer(QString name, QStringList& log) : FName(std::move(name)), FLog(log) {}

    // SetClipboardViewer returns the viewer that was first until now, and it becomes this one's
    // next, so joining A, B, C in that order gives the chain C -> B -> A.
    void Join() { FNextViewer = SetClipboardViewer(Handle()); }
    // Passes its own next viewer along, so the viewer linked to this one can relink past it in
    // WMCHANGECBCHAIN.
    void Leave() { ChangeClipboardChain(Handle(), FNextViewer); }

    void WMDRAWCLIPBOARD(TMessage& Msg) override {
        FLog << FName;
        if (FNextViewer != 0) SendMessage(FNextViewer, WM_DRAWCLIPBOARD, Msg.WParam, Msg.LParam);
    }
    void WMCHANGECBCHAIN(TMessage& Msg) override {
        // Example: in the chain C -> B -> A, A leaves with next 0. C is not linked to A, so it
        // forwards to B. B's next is A, so B takes 0 and the chain now ends at B.
        if (Msg.WParam == FNextViewer)
            FNextViewer = static_cast<HWND>(Msg.LParam);
        else if (FNextViewer != 0)
            SendMessage(FNextViewer, WM_CHANGECBCHAIN, Msg.WParam, Msg.LParam);
    }

    // Public so the tests can read the link; 0 marks the end of the chain.
    HWND FNextViewer = 0;

private:
    QString FName;
    QStringList& FLog;
};

// The tests read the log right after this call without running the event loop, so the notification
// must reach the chain during the write.
void ChangeClipboard() {
    QGuiApplication::clipboard()->setText(QStringLiteral("changed"));
}

} // namespace

class TClipboardViewerTest : public QObject {
    Q_OBJECT

private slots:
    // A test that failed half-way leaves no viewer behind for the next one.
    void init() { ChangeClipboardChain(GetClipboardViewer(), 0); }

    void joiningLinksAndNotifiesTheNewViewer() {
        QStringList log;
        TFakeViewer a("A", log), b("B", log);
        a.Join();
        QCOMPARE(a.FNextViewer, HWND(0));
        QCOMPARE(log, QStringList{"A"});
        b.Join();
        QCOMPARE(b.FNextViewer, a.Handle());
        QCOMPARE(GetClipboardViewer(), b.Handle());
        // Sent before the new viewer knows its next one, so not passed on.
        QCOMPARE(log, (QStringList{"A", "B"}));
        b.Leave();
        a.Leave();
        QCOMPARE(GetClipboardViewer(), HWND(0));
    }

    // Chain C -> B -> A; the named viewers leave in order, then the clipboard changes.
    void leavingRelinksTheChain_data() {
        QTest::addColumn<QString>("leaving");
        QTest::addColumn<QStringList>("notified");
        QTest::newRow("none") << "" << QStringList{"C", "B", "A"};
        QTest::newRow("middle leaves") << "B" << QStringList{"C", "A"};
        QTest::newRow("first leaves") << "C" << QStringList{"B", "A"};
        QTest::newRow("last leaves, further down the chain") << "A" << QStringList{"C", "B"};
        QTest::newRow("middle, then the next one") << "BA" << QStringList{"C"};
        QTest::newRow("first, then the new first") << "CB" << QStringList{"A"};
        QTest::newRow("everybody") << "ACB" << QStringList{};
    }
    void leavingRelinksTheChain() {
        QFETCH(QString, leaving);
        QFETCH(QStringList, notified);
        QStringList log;
        std::map<QChar, std::unique_ptr<TFakeViewer>> viewers;
        // A is created and joined first, so C ends up at the head. The map keys the viewers by
        // name so that each letter of "leaving" can find its viewer.
        for (QChar name : QString("ABC")) {
            viewers[name] = std::make_unique<TFakeViewer>(QString(name), log);
            viewers[name]->Join();
        }
        for (QChar name : leaving)
            viewers[name]->Leave();
        // Joining logged notifications of its own; only the ones from the change below count.
        log.clear();
        ChangeClipboard();
        QCOMPARE(log, notified);
        // The last viewer left passes nothing on.
        for (auto& [name, viewer] : viewers)
            if (!leaving.contains(name) && log.endsWith(QString(name)))
                QCOMPARE(viewer->FNextViewer, HWND(0));
        // The viewers still in the chain leave, so the next test starts with none.
        for (auto& [name, viewer] : viewers)
            if (!leaving.contains(name)) viewer->Leave();
        QCOMPARE(GetClipboardViewer(), HWND(0));
    }

    // The program's own write notifies during the write, in the code page's text.
    void plainTextWriteNotifiesAtOnce() {
        QStringList log;
        TFakeViewer a("A", log);
        a.Join();
        log.clear();
        // The notification must come before SetClipboardText returns, and the CR LF pair in the
        // bytes reads back from the Qt clipboard as a single "\n".
        SetClipboardText("\xC0\xE1\r\n\xE2", 204);
        QCOMPARE(log, QStringList{"A"});
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8("Аб\nв"));
        a.Leave();
    }

    // A joins and is then destroyed without leaving, so the chain's head is a handle with no
    // window behind it.
    void staleHandleReachesNothing() {
        QStringList log;
        HWND gone;
        {
            TFakeViewer a("A", log);
            gone = a.Handle();
            a.Join();
        }
        log.clear();
        // A message sent to the gone handle returns 0 instead of reaching the destroyed viewer.
        QCOMPARE(SendMessage(gone, WM_DRAWCLIPBOARD, 0, 0), LRESULT(0));
        ChangeClipboard();
        TFakeViewer b("B", log);
        // B gets a new nonzero handle rather than the stale one, so nothing meant for A reaches B.
        QVERIFY(b.Handle() != gone);
        QVERIFY(b.Handle() != 0);
        QCOMPARE(log, QStringList{});
    }
};

std::unique_ptr<QObject> CreateClipboardViewerTest() {
    return std::make_unique<TClipboardViewerTest>();
}

#include "ClipboardViewerTest.moc"
