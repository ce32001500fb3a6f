/*
 * Qt Test cases for TLargeListBox, a browser that shows a window of rows over a TLargeStringList
 * instead of loading the whole list. Typing or SetText asks the list's Find for a position. The
 * browser then fetches only the visible rows with Get and sets the scroll bar over the whole list.
 * TVectorList is a sorted list in memory that uses the same case-free order and records every
 * index fetched and every Find call, so tests can check how little the browser asks for.
 * ShownBrowser and FitRows size the widget to an exact number of rows, and Type and ClickRow send
 * real key and mouse events.
 */
#include "controls/LargeListBox.h"

#include "core/LargeStringList.h"
#include "tests/controls/ControlsTests.h"

#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The letter-case-free sort key of the test lists: ASCII and the Cyrillic
// letters of code page 1251.
std::string CaseKey(const std::string& text) {
    std::string key = text;
    for (char& c : key) {
        auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF))
            b += 0x20;
        else if (b == 0xA8 || b == 0xA5)
            b = b == 0xA8 ? 0xB8 : 0xB4;
        c = static_cast<char>(b);
    }
    return key;
}

// Orders by the case-free key and breaks ties by raw bytes, so two spellings of one word still get
// a fixed order. This gives the strict ordering that std::sort and lower_bound need.
bool Before(const std::string& a, const std::string& b) {
    std::string ka = CaseKey(a), kb = CaseKey(b);
    return ka != kb ? ka < kb : a < b;
}

// A sorted list in memory that counts what the browser asks of it.
class TVectorList : public TLargeStringList {
public:
    explicit TVectorList(std::vector<std::string> words) : Words(std::move(words)) {
        std::sort(Words.begin(), Words.end(), Before);
    }

    int GetCount() const override { return static_cast<int>(Words.size()); }
    // Records every requested index, even one out of range, for which it returns an empty string.
    // GetText records nothing, so Fetched counts only Get calls.
    std::string Get(int index) const override {
        Fetched.push_back(index);
        return index >= 0 && index < GetCount() ? Words[index] : std::string();
    }
    // Returns the first position not before s, clamped to the last index, and 0 for an empty list.
    // Trace: "f" sorts after all 1000 entries, so lower_bound gives 1000 and the result is 999.
    int Find(const std::string& s) const override {
        ++Finds;
        if (Words.empty()) return 0;
        auto at = std::lower_bound(Words.begin(), Words.end(), s, Before) - Words.begin();
        return std::min(static_cast<int>(at), GetCount() - 1);
    }
    std::string GetText(int index) const override {
        return index >= 0 && index < GetCount() ? Words[index] : std::string();
    }

    std::vector<std::string> Words;
    mutable std::vector<int> Fetched;
    mutable int Finds = 0;
};

// "e" plus a four-digit number with leading zeros, for example 7 becomes "e0007", so string order
// matches number order.
std::string Entry(int k) {
    return QString("e%1").arg(k, 4, 10, QChar('0')).toStdString();
}

std::unique_ptr<TVectorList> NumberedList(int count) {
    std::vector<std::string> words;
    for (int k = 0; k < count; ++k)
        words.push_back(Entry(k));
    return std::make_unique<TVectorList>(std::move(words));
}

QStringList Entries(int first, int last) {
    QStringList entries;
    for (int k = first; k <= last; ++k)
        entries << QString::fromStdString(Entry(k));
    return entries;
}

QStringList Rows(const TLargeListBox& box) {
    QStringList rows;
    for (int k = 0; k < box.ListBox->count(); ++k)
        rows << box.ListBox->item(k)->text();
    return rows;
}

// Sizes the browser so that exactly the given number of rows fit.
void FitRows(TLargeListBox& box, int rows) {
    // The height is the frame around the client area plus the rows and half a row more. Exactly
    // that many whole rows fit, and the half row keeps rounding from adding or losing one.
    const int rowHeight = box.ListBox->ItemHeight();
    const int around = box.height() - box.ListBox->ClientHeight();
    box.resize(box.width(), around + rows * rowHeight + rowHeight / 2);
}

std::unique_ptr<TLargeListBox> ShownBrowser(int rows) {
    auto box = std::make_unique<TLargeListBox>();
    box->resize(240, 400);
    box->show();
    FitRows(*box, rows);
    return box;
}

// Real key events, also for letters outside ASCII.
void TypeInto(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        // The key code is the upper-case character's code, while the event text carries the
        // character itself, so letters outside ASCII arrive as text.
        const auto key = Qt::Key(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Press, widget, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, key, QString(c), Qt::NoModifier);
    }
}

void Type(TLargeListBox& box, const QString& text) {
    TypeInto(box.ComboBox->lineEdit(), text);
}

void ClickRow(TLargeListBox& box, int row) {
    QRect rect = box.ListBox->visualItemRect(box.ListBox->item(row));
    QTest::mouseClick(box.ListBox->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace

class TLargeListBoxTest : public QObject {
    Q_OBJECT

private slots:
    // Rows give the typed text, the expected top row, the item found and the edit text shown, all
    // in a 1000-entry list showing 20 rows. A found position goes into the second row (top =
    // position - 1), limited to 0..980 so the window stays full. Trace for "e0500a": lower_bound
    // gives 501, so top is 500 and the item is -1 because nothing matches exactly. "e0995" would
    // give top 994, which is limited to 980. "E0500" matches ignoring case, and the edit text
    // takes the entry's spelling.
    void WindowAroundTypedText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("itemIndex");
        QTest::addColumn<QString>("shown");
        QTest::newRow("entry 500 in the second row") << "e0500" << 499 << 500 << "e0500";
        QTest::newRow("first entry in the first row") << "e0000" << 0 << 0 << "e0000";
        QTest::newRow("after the last entry") << "f" << 980 << -1 << "f";
        QTest::newRow("before the first entry") << "a" << 0 << -1 << "a";
        QTest::newRow("a text the list lacks") << "e0500a" << 500 << -1 << "e0500a";
        QTest::newRow("letter case only") << "E0500" << 499 << 500 << "e0500";
        QTest::newRow("near the end, last entry in the last row")
            << "e0995" << 980 << 995 << "e0995";
    }
    void WindowAroundTypedText() {
        QFETCH(QString, typed);
        QFETCH(int, top);
        QFETCH(int, itemIndex);
        QFETCH(QString, shown);
        auto list = NumberedList(1000);
        auto box = ShownBrowser(20);
        box->SetList(list.get());
        QCOMPARE(box->VisibleRows(), 20);

        Type(*box, typed);
        QCOMPARE(box->TopIndex(), top);
        QCOMPARE(box->ScrollBar->value(), top);
        QCOMPARE(Rows(*box), Entries(top, top + 19));
        QCOMPARE(box->ItemIndex(), itemIndex);
        // The selected row is the item index minus the top row, and -1 when no item matches.
        QCOMPARE(box->ListBox->SelectedRow(), itemIndex < 0 ? -1 : itemIndex - top);
        QCOMPARE(box->Text(), shown.toStdString());
    }

    // A keystroke costs one Find and fetches the visible rows only.
    void KeystrokeFetchesVisibleRowsOnly() {
        // After "e050", typing the final "0" costs one Find and fetches exactly rows 499 to 518 in
        // order.
        auto list = NumberedList(1000);
        auto box = ShownBrowser(20);
        box->SetList(list.get());
        Type(*box, "e050");
        list->Fetched.clear();
        list->Finds = 0;
        Type(*box, "0");
        QCOMPARE(list->Finds, 1);
        std::vector<int> expected;
        for (int k = 499; k < 519; ++k)
            expected.push_back(k);
        QCOMPARE(list->Fetched, expected);
    }

    void CaseOnlyMatchKeepsCaret() {
        auto list = NumberedList(1000);
        auto box = ShownBrowser(20);
        box->SetList(list.get());
        // "0500" matches nothing. Home and then "E" give "E0500", a match by case only. The text
        // takes the entry's spelling while the caret stays after the first character.
        Type(*box, "0500");
        QCOMPARE(box->ItemIndex(), -1);
        QTest::keyClick(box->ComboBox->lineEdit(), Qt::Key_Home);
        Type(*box, "E");
        QCOMPARE(box->Text(), std::string("e0500"));
        QCOMPARE(box->ComboBox->lineEdit()->cursorPosition(), 1);
        QCOMPARE(box->ItemIndex(), 500);
    }

    // SetText raises OnChange with the box as sender. The same text again does nothing and asks
    // the list for nothing. "E0300" differs in case, so it counts as a change, and the text then
    // takes the entry's spelling.
    void WritingTextMovesTheWindowOnce() {
        auto list = NumberedList(1000);
        auto box = ShownBrowser(20);
        box->SetList(list.get());
        QList<QObject*> changes;
        box->OnChange = [&](QObject* sender) { changes << sender; };
        box->SetText("e0300");
        QCOMPARE(box->ItemIndex(), 300);
        QCOMPARE(changes, QList<QObject*>{box.get()});

        list->Fetched.clear();
        list->Finds = 0;
        box->SetText("e0300");
        QCOMPARE(changes.size(), 1);
        QCOMPARE(list->Finds, 0);
        QVERIFY(list->Fetched.empty());

        // Letter case counts in the comparison, so this is a change.
        box->SetText("E0300");
        QCOMPARE(changes.size(), 2);
        QCOMPARE(box->Text(), std::string("e0300"));
    }

    // A list shorter than the window is shown whole from row 0, and the scroll bar has nothing to
    // scroll. A text set before SetList is matched once the list arrives.
    void ShortListShowsWhole() {
        TVectorList list({"c", "a", "b"});
        auto box = ShownBrowser(20);
        box->SetText("b");
        box->SetList(&list);
        QCOMPARE(box->TopIndex(), 0);
        QCOMPARE(Rows(*box), (QStringList{"a", "b", "c"}));
        QCOMPARE(box->ItemIndex(), 1);
        QCOMPARE(box->ListBox->SelectedRow(), 1);
        QCOMPARE(box->ScrollBar->maximum(), 0);
    }

    // The empty edit text equals the empty text the list gives for index 0.
    void EmptyListAndEmptyText() {
        // Find returns 0 for an empty list and GetText(0) gives "", so an empty edit text matches
        // item 0 even though no rows exist and none is selected.
        TVectorList list({});
        auto box = ShownBrowser(20);
        box->SetList(&list);
        box->SetText("x");
        QCOMPARE(box->ItemIndex(), -1);
        box->SetText("");
        QCOMPARE(box->ItemIndex(), 0);
        QCOMPARE(box->TopIndex(), 0);
        QCOMPARE(box->ListBox->count(), 0);
        QCOMPARE(box->ListBox->SelectedRow(), -1);
    }

    // Scrolling moves only the window. ItemIndex stays 500, and its row is -1 while out of view.
    // Back at top 490, the item shows in row 10 (500 - 490).
    void ScrollingAwayAndBack() {
        auto list = NumberedList(1000);
        auto box = ShownBrowser(20);
        box->SetList(list.get());
        Type(*box, "e0500");
        box->ScrollBar->setValue(700);
        QCOMPARE(box->TopIndex(), 700);
        QCOMPARE(Rows(*box), Entries(700, 719));
        QCOMPARE(box->ItemIndex(), 500);
        QCOMPARE(box->ListBox->SelectedRow(), -1);

        box->ScrollBar->triggerAction(QAbstractSlider::SliderToMinimum);
        box->ScrollBar->setValue(490);
        QCOMPARE(Rows(*box), Entries(490, 509));
        QCOMPARE(box->ListBox->SelectedRow(), 10);
        QCOMPARE(box->Text(), std::string("e0500"));
    }

    // Rows give the typed text, the row clicked, the key pressed, and the expected top and item.
    // Up on the first row or Down on the last row moves the window by one. Trace: top 499, row 0,
    // Up gives top 498 and item 498. At the ends of the list nothing moves. Inside the window only
    // the selection moves.
    void EdgeKeys_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("itemIndex");
        QTest::newRow("Up on the first row shows the entry above")
            << "e0500" << 0 << int(Qt::Key_Up) << 498 << 498;
        QTest::newRow("Down on the last row shows the entry below")
            << "e0500" << 19 << int(Qt::Key_Down) << 500 << 519;
        QTest::newRow("Up on the first row of the list")
            << "e0000" << 0 << int(Qt::Key_Up) << 0 << 0;
        QTest::newRow("Down on the last row of the list")
            << "f" << 19 << int(Qt::Key_Down) << 980 << 999;
        QTest::newRow("Down inside the window") << "e0500" << 5 << int(Qt::Key_Down) << 499 << 505;
        QTest::newRow("Up inside the window") << "e0500" << 5 << int(Qt::Key_Up) << 499 << 503;
    }
    void EdgeKeys() {
        QFETCH(QString, typed);
        QFETCH(int, row);
        QFETCH(int, key);
        QFETCH(int, top);
        QFETCH(int, itemIndex);
        auto list = NumberedList(1000);
        auto box = ShownBrowser(20);
        box->SetList(list.get());
        Type(*box, typed);
        const int before = box->TopIndex();
        // A click selects the row and writes its entry into the edit text.
        ClickRow(*box, row);
        QCOMPARE(box->ItemIndex(), before + row);
        QCOMPARE(box->Text(), Entry(before + row));

        QTest::keyClick(box->ListBox, Qt::Key(key));
        QCOMPARE(box->TopIndex(), top);
        QCOMPARE(box->ItemIndex(), itemIndex);
        QCOMPARE(box->ListBox->SelectedRow(), itemIndex - top);
        QCOMPARE(box->Text(), Entry(itemIndex));
        QCOMPARE(Rows(*box), Entries(top, top + 19));
    }

    // At the end of the list (top 980), growing to 30 rows pulls top back to 970 so the window
    // stays full. Shrinking to 10 rows keeps top 970.
    void ResizeBelowScrollPosition() {
        auto list = NumberedList(1000);
        auto box = ShownBrowser(20);
        box->SetList(list.get());
        box->ScrollBar->setValue(box->ScrollBar->maximum());
        QCOMPARE(Rows(*box), Entries(980, 999));

        FitRows(*box, 30);
        QCOMPARE(box->VisibleRows(), 30);
        QCOMPARE(box->TopIndex(), 970);
        QCOMPARE(Rows(*box), Entries(970, 999));

        FitRows(*box, 10);
        QCOMPARE(Rows(*box), Entries(970, 979));
    }

    // The first click on another row raises OnChangeItemIndex with the box as sender. A second
    // click on the selected row raises OnClick with ListBox as sender instead.
    void ClickReportsItemChangeOrClick() {
        auto list = NumberedList(1000);
        auto box = ShownBrowser(20);
        box->SetList(list.get());
        Type(*box, "e0500");
        QList<QObject*> itemChanges, clicks;
        box->OnChangeItemIndex = [&](QObject* sender) { itemChanges << sender; };
        box->OnClick = [&](QObject* sender) { clicks << sender; };

        ClickRow(*box, 3);
        QCOMPARE(box->ItemIndex(), 502);
        QCOMPARE(itemChanges, QList<QObject*>{box.get()});
        QVERIFY(clicks.isEmpty());

        ClickRow(*box, 3);
        QCOMPARE(itemChanges.size(), 1);
        QCOMPARE(clicks, QList<QObject*>{box->ListBox});
    }

    // Opening and closing the popup leaves DroppedDown true. The next edit reports the item change
    // with ComboBox as sender and clears that state.
    void DropDownThenEditReportsItemChange() {
        auto list = NumberedList(1000);
        auto box = ShownBrowser(20);
        box->SetList(list.get());
        QList<QObject*> itemChanges;
        box->OnChangeItemIndex = [&](QObject* sender) { itemChanges << sender; };
        box->ComboBox->showPopup();
        box->ComboBox->hidePopup();
        QVERIFY(box->DroppedDown());
        Type(*box, "x");
        QCOMPARE(itemChanges, QList<QObject*>{box->ComboBox});
        QVERIFY(!box->DroppedDown());
    }

    // OnKeyPress gets each key as one byte in the character set given to SetCharSet. 'x' set to 0
    // is dropped, and 'a' becomes 'b'. Keys typed in the edit field come from ComboBox and keys in
    // the list from ListBox.
    void KeyPressesAreForwarded() {
        auto list = NumberedList(1000);
        auto box = ShownBrowser(20);
        box->SetCharSet(204);
        box->SetList(list.get());
        QList<QObject*> senders;
        std::string keys;
        box->OnKeyPress = [&](QObject* sender, char& key) {
            senders << sender;
            keys += key;
            if (key == 'x') key = 0;
            if (key == 'a') key = 'b';
        };
        Type(*box, "axc");
        QCOMPARE(box->Text(), std::string("bc"));
        Type(*box, QString::fromUtf8("я"));
        QTest::keyClick(box->ListBox, Qt::Key_Q);
        QCOMPARE(keys, std::string("axc\xFFq"));
        QCOMPARE(senders, (QList<QObject*>{box->ComboBox, box->ComboBox, box->ComboBox,
                                           box->ComboBox, box->ListBox}));
    }

    // The Ukrainian Ghe with upturn has a lower case in code page 1251 only,
    // so the match shows that the system's code page decides.
    void CyrillicListInItsCodePage() {
        // TVectorList sorts these by CaseKey. Typed capitals then match an entry without regard to
        // case, and the edit text takes the entry's bytes.
        TVectorList list(
            {"zebra", "\xE0\xE1\xE2", "\xB4\xE0\xED\xEE\xEA", "\xFF\xE1\xFA\xEB\xEA\xE0"});
        auto box = ShownBrowser(20);
        box->SetCharSet(204);
        box->SetList(&list);
        Type(*box, QString::fromUtf8("ҐАНОК"));
        QCOMPARE(box->ItemIndex(), 1);
        QCOMPARE(box->Text(), std::string("\xB4\xE0\xED\xEE\xEA"));
        QCOMPARE(box->ComboBox->lineEdit()->text(), QString::fromUtf8("ґанок"));
        QCOMPARE(Rows(*box), (QStringList{"zebra", QString::fromUtf8("ґанок"),
                                          QString::fromUtf8("абв"), QString::fromUtf8("ябълка")}));
    }

    // Between freeing a list and showing the next, no row may reach the old one.
    void ReplacedListLeavesNoRowBehind() {
        // SetList(nullptr) empties the rows before the list is freed, so the click and resize that
        // follow touch nothing. SetText without a list keeps ItemIndex 500. The next list then
        // locates "e0007" at item 7 and shows rows 6 to 30 in the 25-row window.
        auto list = NumberedList(1000);
        auto box = ShownBrowser(20);
        box->SetList(list.get());
        Type(*box, "e0500");
        box->SetList(nullptr);
        list.reset();
        QCOMPARE(box->ListBox->count(), 0);
        QTest::mouseClick(box->ListBox->viewport(), Qt::LeftButton, {}, QPoint(10, 20));
        FitRows(*box, 25);
        box->SetText("e0007");
        QCOMPARE(box->ItemIndex(), 500);

        auto next = NumberedList(100);
        box->SetList(next.get());
        QCOMPARE(box->ItemIndex(), 7);
        QCOMPARE(Rows(*box), Entries(6, 30));
    }

    // SetEditFont changes only the edit field, so rows stay 16 pixels high. SetFont also changes
    // the rows, and the visible row count is then recomputed from the new row height and filled.
    void RowHeightFollowsWrittenFont() {
        auto list = NumberedList(1000);
        auto box = ShownBrowser(20);
        box->SetList(list.get());
        QCOMPARE(box->ListBox->ItemHeight(), 16);
        QFont big = box->Font();
        big.setPixelSize(30);
        box->SetEditFont(big);
        QCOMPARE(box->ListBox->ItemHeight(), 16);
        QCOMPARE(box->Font().pixelSize(), 30);

        box->SetFont(big);
        QVERIFY(box->ListBox->ItemHeight() > 30);
        QCOMPARE(box->VisibleRows(), box->ListBox->ClientHeight() / box->ListBox->ItemHeight());
        QCOMPARE(box->ListBox->count(), box->VisibleRows());
    }
};

std::unique_ptr<QObject> CreateLargeListBoxTest() {
    return std::make_unique<TLargeListBoxTest>();
}

#include "LargeListBoxTest.moc"
