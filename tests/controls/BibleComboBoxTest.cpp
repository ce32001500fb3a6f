/*
 * Qt Test cases for TBibleComboBox, a history combo box whose items each carry a time stamp and a
 * 16-bit index. The cases cover the box's sort modes, its back and next buttons that step through
 * time, its popup menu, its copy block, its code page and its history file format. The helpers
 * build a box from blank-separated "text:time:index" strings and print it back in the same form,
 * so most checks compare one string. init points the static ShowMessage hook at Messages, turns
 * ShowSaveError back on and makes a fresh temporary folder. cleanup undoes all three, so every
 * slot starts from the same state.
 */
#include "controls/BibleComboBox.h"

#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "tests/TempDir.h"
#include "tests/controls/ControlsTests.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <sys/stat.h>

namespace {

// Items are written "text:time:index", blank-separated.
QStringList Fields(const QString& item) {
    // Only texts without a colon survive this split. f[0] is the text, f[1] the time and f[2] the
    // index.
    return item.split(':');
}

// Goes through Add, so each item is placed by the box's current sort mode and becomes the current
// item. Add takes index, text, time in that order.
void AddAll(TBibleComboBox& box, const QString& items) {
    for (const QString& item : items.split(' ', Qt::SkipEmptyParts)) {
        QStringList f = Fields(item);
        box.Add(f[2].toUShort(), f[0].toStdString(), f[1].toDouble());
    }
}

// Insert at count() appends in the order given and never sorts, which lets tests set up an
// unsorted list. Insert takes position, index, time, text, an order unlike Add's.
void InsertAll(TBibleComboBox& box, const QString& items) {
    for (const QString& item : items.split(' ', Qt::SkipEmptyParts)) {
        QStringList f = Fields(item);
        box.Insert(box.count(), f[2].toUShort(), f[1].toDouble(), f[0].toStdString());
    }
}

// The items with their time stamps and index numbers; "out of step" when the
// three lists differ in length.
QString Dump(const TBibleComboBox& box) {
    // Comparing both parallel lists with count() first keeps the loop below from reading past the
    // end of a list that fell behind.
    if (box.Times().size() != size_t(box.count()) || box.Indexes().size() != size_t(box.count()))
        return "out of step";
    // An empty box gives an empty string, which the tests compare with QString().
    QStringList items;
    for (int k = 0; k < box.count(); ++k)
        items << QString("%1:%2:%3")
                     .arg(QString::fromStdString(box.ItemText(k)))
                     .arg(box.Times()[k])
                     .arg(box.Indexes()[k]);
    return items.join(' ');
}

// The text the count menu command passes to ShowMessage, with the item count filled in.
QString CountMessage(int count) {
    return QString::fromUtf8("Списъкът съдържа %1 елемента.").arg(count);
}

} // namespace

// Fixture shared by all slots: Messages collects what the box reports through its static hook, and
// Dir gives each slot its own folder for history files.
class TBibleComboBoxTest : public QObject {
    Q_OBJECT

    QStringList Messages;
    // Created in init and deleted in cleanup, so files written by one slot never reach another.
    TTempDir* Dir = nullptr;

private slots:
    // ShowMessage and ShowSaveError are static and shared by every box.
    // SaveFailureIsShownOnceInAll turns ShowSaveError off, so it is set back to true before each
    // slot.
    void init() {
        Messages.clear();
        // The lambda captures this, so the hook must be reset in cleanup before this object goes
        // away.
        TBibleComboBox::ShowMessage = [this](const QString& text) { Messages << text; };
        TBibleComboBox::ShowSaveError = true;
        Dir = new TTempDir;
    }
    // Clearing the hook keeps later boxes from calling a lambda that still points at this test
    // object.
    void cleanup() {
        TBibleComboBox::ShowMessage = nullptr;
        delete Dir;
        Dir = nullptr;
    }

    // Rows give a sort mode, the items added first, one more added item and the order expected. By
    // time, a new item goes in front of the first item whose time is equal or later, so equal
    // times stack up newest first. By index, the indexes compare as unsigned 16-bit values. By
    // text, bytes compare as they are, so capitals come before small letters and a prefix comes
    // first. Any other mode puts new items at the top. In every mode, an item whose text matches
    // the new one, ignoring letter case, is removed first.
    void AddKeepsOrder_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("after");
        QTest::newRow("by time, growing times go to the end") << int(byTime) << "A:1:0 B:2:0"
                                                              << "C:3:0"
                                                              << "A:1:0 B:2:0 C:3:0";
        QTest::newRow("by time, a present text moves to the end")
            << int(byTime) << "A:1:0 B:2:0 C:3:0"
            << "A:4:9"
            << "B:2:0 C:3:0 A:4:9";
        QTest::newRow("by time, a present text moves between") << int(byTime) << "A:1:0 B:5:0 C:9:0"
                                                               << "A:7:0"
                                                               << "B:5:0 A:7:0 C:9:0";
        QTest::newRow("by time, an earlier time goes first") << int(byTime) << "A:2:0 B:3:0"
                                                             << "C:1:0"
                                                             << "C:1:0 A:2:0 B:3:0";
        QTest::newRow("by time, an equal time goes in front") << int(byTime) << "A:1:0 B:5:0"
                                                              << "C:5:0"
                                                              << "A:1:0 C:5:0 B:5:0";
        // Trace: A:5 goes in, then B:5 goes in front of A, then C:5 goes in front of B, giving C B
        // A.
        QTest::newRow("by time, in front of every equal time") << int(byTime) << "A:5:0 B:5:0"
                                                               << "C:5:0"
                                                               << "C:5:0 B:5:0 A:5:0";
        QTest::newRow("by index, an equal index goes in front") << int(byIndex) << "A:1:3 B:2:7"
                                                                << "C:3:7"
                                                                << "A:1:3 C:3:7 B:2:7";
        // 40000 would be negative as a signed 16-bit value. The expected place between 1 and 65535
        // shows that the order is unsigned.
        QTest::newRow("by index, unsigned 16-bit order") << int(byIndex) << "A:1:1 B:2:65535"
                                                         << "C:3:40000"
                                                         << "A:1:1 C:3:40000 B:2:65535";
        QTest::newRow("by index, a present text moves") << int(byIndex) << "A:1:1 B:2:2 C:3:3"
                                                        << "A:4:5"
                                                        << "B:2:2 C:3:3 A:4:5";
        QTest::newRow("by text, a case change replaces the item")
            << int(byText) << "Apple:1:0 banana:2:0"
            << "apple:3:1"
            << "apple:3:1 banana:2:0";
        QTest::newRow("by text, a case change moves the item")
            << int(byText) << "Bear:1:0 apple:2:0 cat:3:0"
            << "bear:4:0"
            << "apple:2:0 bear:4:0 cat:3:0";
        QTest::newRow("by text, byte order") << int(byText) << "apple:1:0"
                                             << "Zebra:2:0"
                                             << "Zebra:2:0 apple:1:0";
        QTest::newRow("by text, a prefix first") << int(byText) << "abc:1:0"
                                                 << "ab:2:0"
                                                 << "ab:2:0 abc:1:0";
        QTest::newRow("by text, after every item") << int(byText) << "a:1:0 b:2:0"
                                                   << "c:3:0"
                                                   << "a:1:0 b:2:0 c:3:0";
        QTest::newRow("other mode, new items first") << 3 << "A:1:0 B:2:0"
                                                     << "C:3:0"
                                                     << "C:3:0 B:2:0 A:1:0";
        // Mode 200 is outside the named modes. "a" replaces "A" because the search for a present
        // text ignores letter case.
        QTest::newRow("other mode, a present text moves first") << 200 << "A:1:0 B:2:0"
                                                                << "a:5:5"
                                                                << "a:5:5 B:2:0";
    }
    // Besides the order, the added item must become current: the edit text, the selected item and
    // CurrentTime all follow it.
    void AddKeepsOrder() {
        QFETCH(int, mode);
        QFETCH(QString, before);
        QFETCH(QString, added);
        QFETCH(QString, after);
        TBibleComboBox box;
        // The cast also carries 3 and 200, values with no name, so TSorted must hold them
        // unchanged.
        box.SetSorted(static_cast<TSorted>(mode));
        AddAll(box, before);
        AddAll(box, added);
        QCOMPARE(Dump(box), after);

        QStringList f = Fields(added);
        QCOMPARE(box.Text(), f[0].toStdString());
        QCOMPARE(box.ItemText(box.currentIndex()), f[0].toStdString());
        QCOMPARE(box.CurrentTime(), f[1].toDouble());
    }

    // An empty text is ignored entirely. CurrentTime stays 2, the time of the last item added
    // before it.
    void AddOfEmptyTextChangesNothing() {
        TBibleComboBox box;
        AddAll(box, "A:1:0 B:2:0");
        box.SetText("typed");
        box.Add(7, "", 9);
        QCOMPARE(Dump(box), QString("A:1:0 B:2:0"));
        QCOMPARE(box.Text(), std::string("typed"));
        QCOMPARE(box.CurrentTime(), 2.0);
    }

    // Add replaces the edit text but restores the selection taken before. Start 1 and length 2
    // survive even though "xyz" became "apple".
    void AddPutsCaretBack() {
        TBibleComboBox box;
        box.lineEdit()->setText("xyz");
        box.lineEdit()->setSelection(1, 2);
        box.Add(0, "apple", 1);
        QCOMPARE(box.lineEdit()->text(), QString("apple"));
        QCOMPARE(box.lineEdit()->selectionStart(), 1);
        QCOMPARE(box.lineEdit()->selectionLength(), 2);
    }

    // Inserting into an empty combo box must not select the item, which would
    // overwrite the typed text.
    void InsertHasNoOtherEffect() {
        TBibleComboBox box;
        box.SetText("typed");
        box.Insert(0, 1, 1, "first");
        QCOMPARE(box.currentIndex(), -1);
        QCOMPARE(box.Text(), std::string("typed"));

        // Once item 0 is selected, inserting at position 0 moves the selection to 1, which is
        // still the same item, and the typed text stays.
        box.setCurrentIndex(0);
        box.SetText("typed");
        box.Insert(0, 2, 2, "second");
        QCOMPARE(box.currentIndex(), 1);
        QCOMPARE(box.Text(), std::string("typed"));
        QCOMPARE(Dump(box), QString("second:2:2 first:1:1"));

        // With two items, positions -1 and 3 fall outside 0..count, so both calls are ignored.
        // Position count itself appends, as InsertAll uses.
        box.Insert(-1, 3, 3, "below");
        box.Insert(3, 4, 4, "beyond");
        QCOMPARE(Dump(box), QString("second:2:2 first:1:1"));
    }

    // Clear empties the items but does not recompute CurrentTime or the targets. Time 3 and back
    // target 1 remain from C and B. ClickOnMissingItemIsIgnored covers clicking such a target.
    void ClearKeepsEditTextAndTargets() {
        TBibleComboBox box;
        AddAll(box, "A:1:0 B:2:0 C:3:0");
        box.SetText("typed");
        box.Clear();
        QCOMPARE(Dump(box), QString());
        QCOMPARE(box.Text(), std::string("typed"));
        QCOMPARE(box.CurrentTime(), 3.0);
        QCOMPARE(box.BackTarget(), 1);
    }

    // Items are inserted unsorted as b:3:1 a:1:2 c:2:0 B:4:2. By text gives byte order "B" < "a" <
    // "b" < "c". By time sorts the stamps upward. By index sorts 0, 1, 2, 2. Mode 9 leaves the
    // order untouched.
    void ChangingTheOrderSorts_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("after");
        QTest::newRow("by text") << int(byText) << "B:4:2 a:1:2 b:3:1 c:2:0";
        QTest::newRow("by time") << int(byTime) << "a:1:2 c:2:0 b:3:1 B:4:2";
        QTest::newRow("by index, equal keys not kept in order")
            << int(byIndex) << "c:2:0 b:3:1 a:1:2 B:4:2";
        QTest::newRow("other mode, no sort") << 9 << "b:3:1 a:1:2 c:2:0 B:4:2";
    }
    // After sorting, the selection is found by searching for the edit text "C" without regard to
    // case, and the edit text then takes the item's own spelling "c".
    void ChangingTheOrderSorts() {
        QFETCH(int, mode);
        QFETCH(QString, after);
        TBibleComboBox box;
        InsertAll(box, "b:3:1 a:1:2 c:2:0 B:4:2");
        box.SetText("C");
        box.SetSorted(static_cast<TSorted>(mode));
        QCOMPARE(int(box.Sorted()), mode);
        QCOMPARE(Dump(box), after);
        // The selection follows the edit text, whatever its letter case.
        QCOMPARE(box.ItemText(box.currentIndex()), std::string("c"));
        QCOMPARE(box.Text(), std::string("c"));
    }

    // When no item matches the edit text, the earlier selection of item 0 is dropped to -1 and the
    // text is kept.
    void ChangingTheOrderWithoutMatchKeepsText() {
        TBibleComboBox box;
        InsertAll(box, "b:3:1 a:1:2");
        box.setCurrentIndex(0);
        box.SetText("none");
        box.SetSorted(byText);
        QCOMPARE(box.currentIndex(), -1);
        QCOMPARE(box.Text(), std::string("none"));
    }

    // Back is the item with the latest time below the current one, and next is the item with the
    // earliest time above it. Equal times count as neither, and among equal candidates the first
    // in the list wins. Times at or below 0, or from 1e20 on, are never chosen. Trace for row one:
    // times 3 5 5 7 1 with row 1 (time 5) selected. Below 5 lie 3 and 1, and the nearest is 3 at
    // row 0. Above 5 lies only 7, at row 3.
    void BackAndNextTargets_data() {
        QTest::addColumn<QString>("times");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("back");
        QTest::addColumn<int>("next");
        QTest::newRow("equal time stamps are neither") << "3 5 5 7 1" << 1 << 0 << 3;
        QTest::newRow("nearest, not first in the list") << "1 9 5 3" << 3 << 0 << 2;
        QTest::newRow("first of equal earlier stamps") << "4 4 9" << 2 << 0 << -1;
        QTest::newRow("first of equal later stamps") << "1 6 6" << 0 << -1 << 1;
        QTest::newRow("stamps at or below zero never found") << "0 -2 5" << 2 << -1 << -1;
        QTest::newRow("stamps from 1e20 on never found") << "1 1e20 3e20" << 0 << -1 << -1;
    }
    void BackAndNextTargets() {
        QFETCH(QString, times);
        QFETCH(int, selected);
        QFETCH(int, back);
        QFETCH(int, next);
        TBibleComboBox box;
        QToolButton backButton, nextButton;
        box.SetBackButton(&backButton);
        box.SetNextButton(&nextButton);
        // Each item's text is its time as written, with index 0, appended unsorted.
        for (const QString& time : times.split(' '))
            box.Insert(box.count(), 0, time.toDouble(), time.toStdString());
        box.setCurrentIndex(selected);
        // Change recomputes CurrentTime and both targets after setCurrentIndex. The test calls it
        // explicitly rather than relying on setCurrentIndex alone.
        box.Change();
        QCOMPARE(box.CurrentTime(), box.Times()[selected]);
        QCOMPARE(box.BackTarget(), back);
        QCOMPARE(box.NextTarget(), next);
        // A button is enabled exactly when its target was found.
        QCOMPARE(backButton.isEnabled(), back >= 0);
        QCOMPARE(nextButton.isEnabled(), next >= 0);
    }

    // Each click selects the target, still runs the handler the button had before with the button
    // as sender, and raises OnChange once. Four clicks therefore give four changes.
    void BackAndNextStepThroughTime() {
        TBibleComboBox box;
        QToolButton backButton, nextButton;
        QList<QObject*> backSenders, nextSenders;
        SetClickHandler(&backButton, [&](QObject* sender) { backSenders << sender; });
        SetClickHandler(&nextButton, [&](QObject* sender) { nextSenders << sender; });
        int changes = 0;
        box.OnChange = [&](QObject*) { ++changes; };
        box.SetBackButton(&backButton);
        box.SetNextButton(&nextButton);
        AddAll(box, "A:1:0 B:2:0 C:3:0");
        QVERIFY(backButton.isEnabled());
        // After A, B and C are added, C (time 3) is current, so back finds B and next finds
        // nothing.
        QVERIFY(!nextButton.isEnabled());

        backButton.click();
        QCOMPARE(box.Text(), std::string("B"));
        QCOMPARE(box.CurrentTime(), 2.0);
        QCOMPARE(backSenders, QList<QObject*>{&backButton});
        QCOMPARE(changes, 1);
        QVERIFY(backButton.isEnabled() && nextButton.isEnabled());

        backButton.click();
        QCOMPARE(box.Text(), std::string("A"));
        QVERIFY(!backButton.isEnabled());

        nextButton.click();
        nextButton.click();
        QCOMPARE(box.Text(), std::string("C"));
        QCOMPARE(nextSenders.size(), 2);
        QVERIFY(!nextButton.isEnabled());
        QCOMPARE(changes, 4);
    }

    // A button assigned again must not make its click call itself.
    void ButtonAssignedAgainNeverCallsItself() {
        // Counts runs of the button's own handler, which must be exactly one per click in each
        // case below.
        int original = 0;
        QToolButton button;
        SetClickHandler(&button, [&](QObject*) { ++original; });
        {
            TBibleComboBox box;
            box.SetBackButton(&button);
            // Assigning the same button twice must not wrap the box's handler around itself.
            box.SetBackButton(&button);
            AddAll(box, "A:1:0 B:2:0");
            button.click();
            QCOMPARE(original, 1);
            QCOMPARE(box.Text(), std::string("A"));
        }
        {
            TBibleComboBox box;
            box.SetBackButton(&button);
            // When one button is both back and next, the later assignment decides its role: the
            // click moves from A to B.
            box.SetNextButton(&button);
            AddAll(box, "A:1:0 B:2:0");
            // Selecting A and calling Change makes B the next target.
            box.setCurrentIndex(0);
            box.Change();
            button.click();
            QCOMPARE(original, 2);
            QCOMPARE(box.Text(), std::string("B"));
        }
        {
            // A button passed between two combo boxes and back.
            TBibleComboBox first, second;
            AddAll(first, "A:1:0 B:2:0");
            AddAll(second, "X:1:0 Y:2:0");
            first.SetBackButton(&button);
            second.SetBackButton(&button);
            first.SetBackButton(&button);
            // Enabled by hand, so the click is delivered whatever state the reassignments left the
            // button in. Only the first box may act on it.
            button.setEnabled(true);
            button.click();
            QCOMPARE(first.Text(), std::string("A"));
            QCOMPARE(second.Text(), std::string("X"));
        }
    }

    // After Clear or on a new combo box the targets point at nothing.
    void ClickOnMissingItemIsIgnored() {
        // A new box starts with back target 0 and an enabled button even though there are no
        // items. Clicking then selects nothing and disables the button.
        TBibleComboBox box;
        QToolButton backButton;
        box.SetBackButton(&backButton);
        QVERIFY(backButton.isEnabled());
        backButton.click();
        QCOMPARE(box.currentIndex(), -1);
        QVERIFY(!backButton.isEnabled());

        AddAll(box, "A:1:0 B:2:0");
        box.Clear();
        box.SetText("typed");
        // Clear kept back target 0 from when B was current and A came before it.
        QCOMPARE(box.BackTarget(), 0);
        backButton.setEnabled(true);
        backButton.click();
        QCOMPARE(box.Text(), std::string("typed"));
        QVERIFY(!backButton.isEnabled());
    }

    // On destruction the box gives the button back the handler it replaced, so this click reaches
    // only that handler.
    void DestroyedComboBoxGivesButtonItsHandlerBack() {
        int original = 0;
        QToolButton button;
        SetClickHandler(&button, [&](QObject*) { ++original; });
        {
            TBibleComboBox box;
            box.SetNextButton(&button);
        }
        button.click();
        QCOMPARE(original, 1);
    }

    // Rows vary the third menu entry. It acts as the by-index command only when it is an action
    // with a caption other than "-". In that case a separator follows it, so clear and count sit
    // one place further down.
    void PopupMenuCommands_data() {
        QTest::addColumn<QString>("third");
        QTest::newRow("with the by-index entry") << "by index";
        QTest::newRow("with a separator") << "";
        QTest::newRow("with a dash caption") << "-";
    }
    void PopupMenuCommands() {
        QFETCH(QString, third);
        const bool withIndex = !third.isEmpty() && third != "-";
        QMenu menu;
        QAction* byTextItem = menu.addAction("by text");
        QAction* byTimeItem = menu.addAction("by time");
        QAction* thirdItem = third.isEmpty() ? menu.addSeparator() : menu.addAction(third);
        if (withIndex) menu.addSeparator();
        QAction* clearItem = menu.addAction("clear");
        QAction* countItem = menu.addAction("count");

        TBibleComboBox box;
        QToolButton backButton;
        box.SetBackButton(&backButton);
        AddAll(box, "b:2:0 a:1:1");
        // Set twice so that a second call must not connect the commands again. Messages below
        // would show a duplicate count message if it did.
        box.SetPopupMenu(&menu);
        box.SetPopupMenu(&menu);

        byTextItem->trigger();
        QCOMPARE(box.Sorted(), byText);
        QCOMPARE(Dump(box), QString("a:1:1 b:2:0"));
        // The check mark follows the current mode, and choosing by time below removes it from by
        // text.
        QVERIFY(byTextItem->isChecked());

        byTimeItem->trigger();
        QCOMPARE(box.Sorted(), byTime);
        QVERIFY(!byTextItem->isChecked());
        QVERIFY(byTimeItem->isChecked());

        thirdItem->trigger();
        // A separator or a "-" entry leaves the mode at by time and is never checked.
        QCOMPARE(box.Sorted(), withIndex ? byIndex : byTime);
        QCOMPARE(thirdItem->isChecked(), withIndex);

        countItem->trigger();
        // Count reports the number of items through ShowMessage: 2 here, and 0 after clear.
        QCOMPARE(Messages, QStringList{CountMessage(2)});

        box.SetText("typed");
        // The clear command empties the items, keeps the edit text and leaves the back button
        // disabled.
        clearItem->trigger();
        QCOMPARE(Dump(box), QString());
        QCOMPARE(box.Text(), std::string("typed"));
        QVERIFY(!backButton.isEnabled());

        countItem->trigger();
        QCOMPARE(Messages, (QStringList{CountMessage(2), CountMessage(0)}));
    }

    // The plain QLineEdit first shows that Ctrl+C does reach the clipboard here. Only then does
    // "sentinel" surviving the box's Ctrl+C and Ctrl+Insert show a block rather than a clipboard
    // that never changes.
    void CopyNeverReachesClipboard() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        QLineEdit plain;
        plain.setText("plain");
        plain.selectAll();
        clipboard->setText("sentinel");
        QTest::keyClick(&plain, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QString("plain")); // the check below can fail

        TBibleComboBox box;
        box.show();
        box.SetText("secret");
        box.lineEdit()->selectAll();
        clipboard->setText("sentinel");
        QTest::keyClick(box.lineEdit(), Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(box.lineEdit(), Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QString("sentinel"));

        // The caller owns the returned menu. Captions are compared after dropping the shortcut
        // after a tab and the '&' marks: Copy must be disabled while Cut stays enabled.
        std::unique_ptr<QMenu> menu(box.CreateEditContextMenu());
        QStringList enabled;
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->isEnabled())
                enabled << action->text().section('\t', 0, 0).remove('&');
        QVERIFY2(!enabled.contains("Copy"), qPrintable(enabled.join(", ")));
        QVERIFY2(enabled.contains("Cut"), qPrintable(enabled.join(", ")));

        // Ordinary typing still works after the blocked copy keys.
        QTest::keyClicks(box.lineEdit(), "x");
        QCOMPARE(box.Text(), std::string("x"));
    }

    // Keys sent to the window, as a keyboard sends them, reach the combo box
    // (the edit field's focus proxy) and not the edit field's event filter.
    void RealKeysMeetTheCopyBlockAndOnKeyPress_data() {
        // Rows give a key, its modifiers, the expected edit text and clipboard. "secret" is fully
        // selected before each key, so a typed key replaces it and Ctrl+X cuts all of it.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clipboard");
        QTest::newRow("Ctrl+C copies nothing")
            << int(Qt::Key_C) << int(Qt::ControlModifier) << "secret"
            << "sentinel";
        QTest::newRow("Ctrl+Insert copies nothing")
            << int(Qt::Key_Insert) << int(Qt::ControlModifier) << "secret"
            << "sentinel";
        QTest::newRow("OnKeyPress replaces a key") << int(Qt::Key_A) << int(Qt::NoModifier) << "b"
                                                   << "sentinel";
        QTest::newRow("OnKeyPress swallows a key")
            << int(Qt::Key_Z) << int(Qt::NoModifier) << "secret"
            << "sentinel";
        QTest::newRow("other keys type") << int(Qt::Key_Q) << int(Qt::NoModifier) << "q"
                                         << "sentinel";
        QTest::newRow("Ctrl+X cuts as usual") << int(Qt::Key_X) << int(Qt::ControlModifier) << ""
                                              << "secret";
    }

    void RealKeysMeetTheCopyBlockAndOnKeyPress() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, clipboard);
        TBibleComboBox box;
        std::string seen;
        // OnKeyPress gets each typed character by reference. Changing it types the new character,
        // and setting it to '\0' drops the key.
        box.OnKeyPress = [&seen](QObject*, char& typed) {
            seen += typed;
            if (typed == 'a') typed = 'b';
            if (typed == 'z') typed = '\0';
        };
        box.show();
        box.activateWindow();
        // Waiting for the active window ensures that the key sent to the window handle reaches the
        // focused widget.
        QVERIFY(QTest::qWaitForWindowActive(&box));
        box.setFocus();
        box.SetText("secret");
        box.lineEdit()->selectAll();
        QGuiApplication::clipboard()->setText("sentinel");
        // Sent to the window handle, so Qt routes the key through focus as it does with a real
        // keyboard.
        QTest::keyClick(box.windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(box.lineEdit()->text(), text);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        // Only plain keys are checked to reach OnKeyPress, exactly once each.
        if (modifiers == Qt::NoModifier) QCOMPARE(seen.size(), std::size_t(1));
    }

    // The code page decides only how the stored bytes are shown: itemText and the line edit show
    // them decoded, while ItemText and Text return the bytes unchanged.
    void KeepsBytesOfItsCodePage() {
        TBibleComboBox box;
        box.SetCodePage(1251);
        box.Add(0, "\xE0\xE1\xE2", 1);
        box.SetText("\xDF");
        QCOMPARE(box.itemText(0), QString::fromUtf8("абв"));
        QCOMPARE(box.lineEdit()->text(), QString::fromUtf8("Я"));
        // The exact-text search ignores letter case in the code page's letters.
        box.Add(1, "\xC0\xC1\xC2", 2);
        QCOMPARE(Dump(box), QString("\xC0\xC1\xC2:2:1"));

        box.SetText("\xDF");
        // Changing the code page decodes the present item and the edit text again, without
        // touching their bytes.
        box.SetCodePage(1252);
        QCOMPARE(box.itemText(0), QString::fromUtf8("ÀÁÂ"));
        QCOMPARE(box.ItemText(0), std::string("\xC0\xC1\xC2"));
        QCOMPARE(box.lineEdit()->text(), QString::fromUtf8("ß"));
        QCOMPARE(box.Text(), std::string("\xDF"));
    }

    // The file has CRLF line ends. Line one holds the sort mode and line two the edit text. Each
    // item then takes two lines: its time in exponent form with 15 significant digits, a sign
    // place and a four-digit exponent, a blank and its index; then its text. Items are written in
    // list order. Trace: 0.5 becomes " 5.00000000000000E-0001", with a blank where a minus sign
    // would go.
    void SaveWritesTheFormat() {
        TBibleComboBox box;
        InsertAll(box, "apple:0.5:3");
        box.Insert(1, 65535, -1234.5678, "Zebra");
        box.Insert(2, 0, 0, "");
        box.Insert(3, 7, 45000.123456789012345, "\xE0\xE1 b");
        box.SetText("typed \xFF");
        const std::string file = Dir->File("history.txt");
        box.SaveToFile(file);
        QCOMPARE(TTempDir::Read(file), std::string("1\r\n"
                                                   "typed \xFF\r\n"
                                                   " 5.00000000000000E-0001 3\r\n"
                                                   "apple\r\n"
                                                   "-1.23456780000000E+0003 65535\r\n"
                                                   "Zebra\r\n"
                                                   " 0.00000000000000E+0000 0\r\n"
                                                   "\r\n"
                                                   " 4.50001234567890E+0004 7\r\n"
                                                   "\xE0\xE1 b\r\n"));
    }

    // A longer file already in place is replaced entirely. Only the mode line (2 for by index) and
    // an empty edit text line remain.
    void SaveOfEmptyListWritesTwoLines() {
        TBibleComboBox box;
        box.SetSorted(byIndex);
        const std::string file = Dir->Write("history.txt", std::string(5000, 'x'));
        box.SaveToFile(file);
        QCOMPARE(TTempDir::Read(file), std::string("2\r\n\r\n"));
    }

    // Loading restores the mode and the items, with each time rounded to 15 significant digits as
    // written. It does not restore the edit text: "other" stays and nothing is selected.
    // CurrentTime becomes the latest time, 45001.5, so back is enabled and next is not.
    void SaveAndLoadRoundTrip() {
        TBibleComboBox saved;
        saved.SetSorted(byText);
        AddAll(saved, "pear:45000.123456789012345:3 apple:0.1:65535 Fig:45001.5:0");
        saved.SetText("edit text");
        const std::string file = Dir->File("history.txt");
        saved.SaveToFile(file);

        TBibleComboBox loaded;
        QToolButton backButton, nextButton;
        loaded.SetBackButton(&backButton);
        loaded.SetNextButton(&nextButton);
        loaded.SetText("other");
        loaded.LoadFromFile(file);
        QCOMPARE(loaded.Sorted(), byText);
        QCOMPARE(Dump(loaded), Dump(saved));
        for (int k = 0; k < loaded.count(); ++k)
            QCOMPARE(loaded.Times()[k], QString::number(saved.Times()[k], 'e', 14).toDouble());
        QCOMPARE(loaded.Text(), std::string("other"));
        QCOMPARE(loaded.currentIndex(), -1);
        QCOMPARE(loaded.CurrentTime(), 45001.5);
        QVERIFY(backButton.isEnabled());
        QVERIFY(!nextButton.isEnabled());
    }

    // Rows give the file bytes, the mode, the items and CurrentTime expected after loading.
    // Reading stops at the first record it can't parse and keeps the records before it. Only CRLF
    // ends a line, so an LF stays inside a text. Byte 26 ends the file, even inside a line.
    // Numbers may follow blanks and line ends, and may carry a plus sign or a small e. An index
    // keeps its low 16 bits, so 65537 becomes 1. A first line that is not a number leaves mode 0
    // and no items. CurrentTime is the latest time above zero, and 0 when no time is above zero.
    void LoadReadsWhatItCan_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("items");
        QTest::addColumn<double>("latest");
        QTest::newRow("empty file") << QByteArray() << 0 << "" << 0.0;
        QTest::newRow("first line not a number")
            << QByteArray("x\r\ntext\r\n1 1\r\na\r\n") << 0 << "" << 0.0;
        QTest::newRow("mode alone") << QByteArray("2") << 2 << "" << 0.0;
        QTest::newRow("no records") << QByteArray("2\r\nedit\r\n") << 2 << "" << 0.0;
        QTest::newRow("record without text line keeps earlier ones")
            << QByteArray("1\r\n\r\n 1.0E+0000 1\r\na\r\n 2.0E+0000 2\r\n") << 1 << "a:1:1" << 1.0;
        QTest::newRow("record cut in its time line")
            << QByteArray("1\r\n\r\n 1.0E+0000 1\r\na\r\n 2.0E+00") << 1 << "a:1:1" << 1.0;
        QTest::newRow("time stamp not a number")
            << QByteArray("0\r\n\r\n1 1\r\na\r\nx 2\r\nb\r\n3 3\r\nc\r\n") << 0 << "a:1:1" << 1.0;
        QTest::newRow("index not a number")
            << QByteArray("0\r\n\r\n1 1\r\na\r\n2 two\r\nb\r\n") << 0 << "a:1:1" << 1.0;
        QTest::newRow("hexadecimal is not a number")
            << QByteArray("0\r\n\r\n0x10 1\r\na\r\n") << 0 << "" << 0.0;
        QTest::newRow("byte 26 ends the file") << QByteArray("0\r\n\r\n1 1\r\na\r\n\x1A"
                                                             "2 2\r\nb\r\n")
                                               << 0 << "a:1:1" << 1.0;
        QTest::newRow("byte 26 inside a text line") << QByteArray("0\r\n\r\n1 1\r\nab\x1A"
                                                                  "cd\r\n")
                                                    << 0 << "ab:1:1" << 1.0;
        QTest::newRow("blank lines at the end add nothing")
            << QByteArray("0\r\n\r\n1 1\r\na\r\n\r\n\r\n") << 0 << "a:1:1" << 1.0;
        QTest::newRow("last line without line end")
            << QByteArray("0\r\n\r\n1 1\r\na") << 0 << "a:1:1" << 1.0;
        QTest::newRow("LF alone ends no line") << QByteArray("0\n\n1 1\na\n") << 0 << "" << 0.0;
        QTest::newRow("a text keeps its blanks and LFs")
            << QByteArray("0\r\n\r\n1 1\r\n a\nb \r\n") << 0 << " a\nb :1:1" << 1.0;
        QTest::newRow("numbers after blanks and line ends")
            << QByteArray("  0\r\n\r\n\r\n 1\r\n 1\r\na\r\n") << 0 << "a:1:1" << 1.0;
        QTest::newRow("plus signs and a small e")
            << QByteArray("0\r\n\r\n+2.5e0 +3\r\na\r\n") << 0 << "a:2.5:3" << 2.5;
        QTest::newRow("index keeps its low 16 bits")
            << QByteArray("0\r\n\r\n1 65537\r\na\r\n") << 0 << "a:1:1" << 1.0;
        QTest::newRow("latest time above zero is current")
            << QByteArray("0\r\n\r\n-5 1\r\na\r\n0 2\r\nb\r\n") << 0 << "a:-5:1 b:0:2" << 0.0;
        QTest::newRow("mode above 2 stays, no sort")
            << QByteArray("7\r\n\r\n3 1\r\nb\r\n2 2\r\na\r\n") << 7 << "b:3:1 a:2:2" << 3.0;
    }
    // The box starts in by-text mode with an item at time 9. Loading replaces both, keeps the
    // typed text, clears the selection and leaves next disabled, since nothing lies after the
    // latest time.
    void LoadReadsWhatItCan() {
        QFETCH(QByteArray, file);
        QFETCH(int, mode);
        QFETCH(QString, items);
        QFETCH(double, latest);
        TBibleComboBox box;
        QToolButton nextButton;
        box.SetNextButton(&nextButton);
        box.SetSorted(byText);
        AddAll(box, "old:9:9");
        box.SetText("typed");
        box.LoadFromFile(Dir->Write("history.txt", file.toStdString()));
        QCOMPARE(int(box.Sorted()), mode);
        QCOMPARE(Dump(box), items);
        QCOMPARE(box.currentIndex(), -1);
        QCOMPARE(box.Text(), std::string("typed"));
        QCOMPARE(box.CurrentTime(), latest);
        QVERIFY(!nextButton.isEnabled());
    }

    // Mode 5 read from the file is kept, so Add puts the new item first, as any unnamed mode does.
    void LoadedOtherModeAddsFirst() {
        TBibleComboBox box;
        box.LoadFromFile(Dir->Write("history.txt", "5\r\n\r\n1 1\r\nb\r\n"));
        box.Add(0, "z", 7);
        QCOMPARE(Dump(box), QString("z:7:0 b:1:1"));
    }

    // A missing file still empties the list, but unlike a read file it leaves CurrentTime at 2 and
    // back target 0.
    void LoadOfMissingFileLeavesTheRest() {
        TBibleComboBox box;
        AddAll(box, "A:1:0 B:2:0");
        box.LoadFromFile(Dir->File("missing.txt"));
        QCOMPARE(Dump(box), QString());
        QCOMPARE(box.CurrentTime(), 2.0);
        QCOMPARE(box.BackTarget(), 0);
    }

    // A missing parent folder is created one level deep only. A two-level path and a bare relative
    // name both raise EFileError, create nothing and show no message.
    void SaveCreatesOneFolderLevel() {
        TBibleComboBox box;
        AddAll(box, "A:1:0");
        box.SaveToFile(Dir->File("new/history.txt"));
        QCOMPARE(TTempDir::Read(Dir->File("new/history.txt")).substr(0, 3), std::string("1\r\n"));

        for (const std::string& file : {Dir->File("a/b/history.txt"), std::string("history.txt")}) {
            bool raised = false;
            try {
                box.SaveToFile(file);
            } catch (const EFileError&) {
                raised = true;
            }
            QVERIFY2(raised, file.c_str());
        }
        QVERIFY(!FileExists(Dir->File("a")));
        QVERIFY(!FileExists("history.txt"));
        QVERIFY(Messages.isEmpty());
    }

    // A folder stands where the file should be: it cannot be created.
    void SaveFailureIsShownOnceInAll() {
        // Three failed saves by two boxes show one message. The static ShowSaveError flag is false
        // after the first one.
        mkdir(Dir->File("taken").c_str(), 0777);
        TBibleComboBox first, second;
        first.SaveToFile(Dir->File("taken"));
        second.SaveToFile(Dir->File("taken"));
        first.SaveToFile(Dir->File("taken"));
        QCOMPARE(Messages, QStringList{"The list can't be saved."});
        QVERIFY(!TBibleComboBox::ShowSaveError);
    }
};

// Factory used by the shared test main, which runs each test object in turn.
std::unique_ptr<QObject> CreateBibleComboBoxTest() {
    return std::make_unique<TBibleComboBoxTest>();
}

#include "BibleComboBoxTest.moc"
