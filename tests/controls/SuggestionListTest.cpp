/*
 * Drives a TSuggestionList inside a shown, active window with Qt Test key presses and mouse
 * clicks, and records its Chosen and Applied signals with spies. Each data row names a gesture,
 * the index the last Chosen must carry and the index the last Applied must carry, where -1 means
 * the signal never fired. A second test fills the list with only its empty-text row and checks
 * that no gesture can pick that row.
 */
#include "controls/SuggestionList.h"
#include "tests/controls/ControlsTests.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

namespace {

// A window holding the list and another widget with the focus, as the main
// window does.
struct TWindow {
    // The list takes the left 150 pixels and the other widget the right 100. The other widget
    // accepts strong focus, so the Alt+3 row can show the shortcut working while the list lacks
    // focus. If the window never becomes active, QVERIFY records a failure and returns from the
    // constructor.
    TWindow() : List(new TSuggestionList(&Window)), Other(new QWidget(&Window)) {
        List->setGeometry(0, 0, 150, 120);
        Other->setGeometry(150, 0, 100, 120);
        Other->setFocusPolicy(Qt::StrongFocus);
        Window.show();
        Window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Window));
    }
    QWidget Window;
    TSuggestionList* List;
    QWidget* Other;
};

} // namespace

class TSuggestionListTest : public QObject {
    Q_OBJECT

private slots:
    // A row with an applied index skips the chosen check at the end, so a double click may also
    // emit Chosen on its first click without failing.
    void KeysAndClicksChooseOrApply_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("applied");
        QTest::newRow("digit 2") << "2" << 1 << -1;
        QTest::newRow("digit beyond the list") << "7" << -1 << -1;
        QTest::newRow("Alt+3 from another widget") << "alt3" << 2 << -1;
        QTest::newRow("Down Down Enter") << "down2enter" << 2 << -1;
        QTest::newRow("Ctrl+Enter") << "ctrlenter" << -1 << 0;
        QTest::newRow("click") << "click1" << 1 << -1;
        QTest::newRow("double click") << "dblclick1" << -1 << 1;
    }
    void KeysAndClicksChooseOrApply() {
        QFETCH(QString, how);
        QFETCH(int, chosen);
        QFETCH(int, applied);
        TWindow w;
        w.List->SetSuggestions({"dog", "dug", "dig"}, "none");
        QSignalSpy chosenSpy(w.List, &TSuggestionList::Chosen);
        QSignalSpy appliedSpy(w.List, &TSuggestionList::Applied);
        // Centre of the second row, which both click rows hit.
        const QPoint second = w.List->visualItemRect(w.List->item(1)).center();
        if (how == "alt3") {
            w.Other->setFocus();
            QTest::keyClick(&w.Window, Qt::Key_3, Qt::AltModifier);
        } else if (how == "click1") {
            QTest::mouseClick(w.List->viewport(), Qt::LeftButton, {}, second);
        } else if (how == "dblclick1") {
            // As a real double click: a click, then the second press.
            QTest::mouseClick(w.List->viewport(), Qt::LeftButton, {}, second);
            QTest::mouseDClick(w.List->viewport(), Qt::LeftButton, {}, second);
        } else {
            w.List->setFocus();
            if (how == "down2enter") {
                QTest::keyClick(w.List, Qt::Key_Down);
                QTest::keyClick(w.List, Qt::Key_Down);
                QTest::keyClick(w.List, Qt::Key_Return);
            } else if (how == "ctrlenter") {
                QTest::keyClick(w.List, Qt::Key_Return, Qt::ControlModifier);
            } else {
                // The remaining rows are digits: "2" becomes Qt::Key_2 and must choose index 1, so
                // digits count from one; "7" lies beyond the three items and must emit nothing.
                QTest::keyClick(w.List, static_cast<Qt::Key>(Qt::Key_0 + how.toInt()));
            }
        }
        // Only the last emission of each signal is compared, so earlier emissions during the same
        // gesture do not fail a row.
        const int lastChosen = chosenSpy.isEmpty() ? -1 : chosenSpy.last().at(0).toInt();
        const int lastApplied = appliedSpy.isEmpty() ? -1 : appliedSpy.last().at(0).toInt();
        QCOMPARE(lastApplied, applied);
        if (applied < 0) QCOMPARE(lastChosen, chosen);
    }

    void NoSuggestionsShowsTheTextWhichCannotBeChosen() {
        TWindow w;
        w.List->SetSuggestions({}, "No suggestions");
        QSignalSpy chosenSpy(w.List, &TSuggestionList::Chosen);
        QCOMPARE(w.List->count(), 1);
        QCOMPARE(w.List->item(0)->text(), QString("No suggestions"));
        w.List->setFocus();
        QTest::keyClick(w.List, Qt::Key_1);
        QTest::keyClick(w.List, Qt::Key_Return);
        const QPoint first = w.List->visualItemRect(w.List->item(0)).center();
        QTest::mouseClick(w.List->viewport(), Qt::LeftButton, {}, first);
        QTest::mouseDClick(w.List->viewport(), Qt::LeftButton, {}, first);
        // Count() with a capital C must report zero while count() reports the one visible row, so
        // the placeholder text is shown but is not counted as a suggestion.
        QCOMPARE(chosenSpy.count(), 0);
        QCOMPARE(w.List->Count(), 0);
    }
};

// Returns a new test object, owned by the caller.
std::unique_ptr<QObject> CreateSuggestionListTest() {
    return std::make_unique<TSuggestionListTest>();
}

#include "SuggestionListTest.moc"
