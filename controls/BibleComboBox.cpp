/*
 * An editable combo box that keeps a history list in which each item carries raw code-page bytes
 * in its item data, a time stamp and a 16-bit index, and that can order the list by text, time or
 * index. FTimes and FIndexes run parallel to the items, so every insert, removal and swap changes
 * all three together, and TKeepEditText puts the edit field back around list changes. Back and
 * Next tool buttons step to the item with the nearest earlier or later time. Their click handlers
 * live in one TClickSlot child per button, tagged by owner, so the handler that was there before
 * can be chained and given back. Lists are saved and loaded as CR LF text, and keys typed into the
 * edit field pass through OnKeyPress, which may swap or drop them.
 */
#include "controls/BibleComboBox.h"

#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "platform/qt/QtText.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

// Cleared after the first failed save, so the "can't be saved" message appears at most once per
// process.
bool TBibleComboBox::ShowSaveError = true;
// When set, it takes the place of the modal message box in ShowPlainMessage.
std::function<void(const QString& text)> TBibleComboBox::ShowMessage;

namespace {

// FindClickSlot looks up this object name among the button's direct children, so a button has at
// most one slot however often SetClickHandler runs.
const char* const ClickSlotName = "lexoraClickHandler";

// Holds a tool button's one click handler; a child of the button.
class TClickSlot : public QObject {
public:
    using QObject::QObject;
    TNotifyEvent Handler;
    // Tells who set the handler: the combo box compares it with the addresses of its own FBackTag
    // and FNextTag.
    const void* Tag = nullptr;
};

TClickSlot* FindClickSlot(QToolButton* button) {
    // The static_cast rests on the name: only SetClickHandler creates children with this name, and
    // always as TClickSlot.
    return static_cast<TClickSlot*>(
        button->findChild<QObject*>(ClickSlotName, Qt::FindDirectChildrenOnly));
}

struct TCaret {
    int Start = 0;
    int Length = 0;
};

// The selection's start and length when text is selected, else the cursor position with length 0.
TCaret NoteCaret(const QLineEdit* edit) {
    if (edit->hasSelectedText()) return {edit->selectionStart(), edit->selectionLength()};
    return {edit->cursorPosition(), 0};
}

void PutCaret(QLineEdit* edit, TCaret caret) {
    if (caret.Length > 0)
        edit->setSelection(caret.Start, caret.Length);
    else
        edit->setCursorPosition(caret.Start);
}

// The combo box's own list changes (removing the current item, inserting into
// an empty list, clearing) rewrite the edit field; the history keeps it.
class TKeepEditText {
public:
    // Notes the text and caret on construction and restores them in the destructor, so the object
    // must live exactly as long as the list change it guards.
    explicit TKeepEditText(QComboBox* box)
        : FEdit(box->lineEdit()), FText(FEdit->text()), FCaret(NoteCaret(FEdit)) {}
    ~TKeepEditText() {
        // Skipped when the text is unchanged, so no needless setText moves the cursor or emits
        // signals.
        if (FEdit->text() != FText) FEdit->setText(FText);
        PutCaret(FEdit, FCaret);
    }
    TKeepEditText(const TKeepEditText&) = delete;
    TKeepEditText& operator=(const TKeepEditText&) = delete;

private:
    QLineEdit* FEdit;
    QString FText;
    TCaret FCaret;
};

bool IsSeparator(const QAction* action) {
    // A plain action titled "-" also counts, because MenuItemClick uses this test to tell the two
    // menu layouts apart.
    return action->isSeparator() || action->text() == QLatin1String("-");
}

// One binary search for all three orders: moveLow(mid) tells whether the key
// lies above the middle, notAbove(k) whether key <= key[k].
template <class MoveLow, class NotAbove>
int InsertionPosition(int count, MoveLow moveLow, NotAbove notAbove) {
    if (count == 0) return 0;
    // Narrows to two neighbours lo and hi. Example: times {1,3,5} and key 4 give mid 1; 4 > 3, so
    // lo becomes 1 with hi 2. notAbove(1) fails and notAbove(2) holds, so the answer is 2. Past
    // all items the answer is count.
    int lo = 0, hi = count - 1;
    do {
        int mid = (lo + hi) / 2;
        if (moveLow(mid))
            lo = mid;
        else
            hi = mid;
    } while (hi - lo >= 2);
    if (notAbove(lo)) return lo;
    if (notAbove(hi)) return hi;
    return hi + 1;
}

// " 5.00000000000000E-0001": sign position, 15 significant digits, E, signed 4-digit exponent.
std::string FormatTimeStamp(double value) {
    // Example 0.5: "%.14E" gives "5.00000000000000E-01", the exponent digits parse to 1, the tail
    // becomes "E-0001", and the result " 5.00000000000000E-0001" has 23 characters. NAN and INF
    // are right-aligned to that width.
    std::string text;
    if (std::isnan(value)) {
        text = "NAN";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-INF" : "INF";
    } else {
        char digits[64];
        std::snprintf(digits, sizeof digits, "%.14E", std::fabs(value));
        std::string_view all(digits);
        auto e = all.find('E');
        int exponent = 0;
        // Skips the E and its sign. from_chars reads only the digits, and the sign is copied back
        // from the character after the E.
        std::string_view expText = all.substr(e + 2);
        std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
        char tail[16];
        std::snprintf(tail, sizeof tail, "E%c%04d", all[e + 1], exponent);
        // Appended piece by piece: "-" + std::string trips a false -Wrestrict
        // inside std::string with g++ 12 at -O3.
        text = value < 0 ? "-" : " ";
        text.append(all.substr(0, e));
        text += tail;
    }
    if (text.size() < 23) text.insert(0, 23 - text.size(), ' ');
    return text;
}

bool ParseInteger(std::string_view token, int& value) {
    // std::from_chars accepts no leading '+', so one is dropped here; a second '+' after it is
    // rejected instead of being passed on.
    if (!token.empty() && token[0] == '+') token.remove_prefix(1);
    if (token.empty() || token[0] == '+') return false;
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    // The whole token must be the number: "12x" fails, although from_chars reads 12 from it.
    return error == std::errc() && end == token.data() + token.size();
}

bool ParseReal(std::string_view token, double& value) {
    if (!token.empty() && token[0] == '+') token.remove_prefix(1);
    if (token.empty() || token[0] == '+') return false;
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    return error == std::errc() && end == token.data() + token.size();
}

// Reads a history list file the way a text file is read: a line ends at CR
// (an LF right after it belongs to the line end), numbers are runs of bytes
// above 32 after skipping the bytes up to 32.
class THistoryReader {
public:
    explicit THistoryReader(std::string_view data) : FData(data) {}

    bool Eof() const { return FPos >= FData.size(); }
    // Tokens skip every byte up to 32, CR and LF included, so a number may sit on a later line.
    bool ReadInteger(int& value) { return ParseInteger(Token(), value); }
    bool ReadReal(double& value) { return ParseReal(Token(), value); }
    // The rest of the line; fails only at the end of the file.
    bool ReadLine(std::string& line) {
        if (Eof()) return false;
        size_t start = FPos;
        // Stops at the CR without passing it, so NextLine must follow to reach the next line; an
        // LF by itself does not end a line.
        while (FPos < FData.size() && FData[FPos] != '\r')
            ++FPos;
        line.assign(FData.substr(start, FPos - start));
        return true;
    }
    void NextLine() {
        while (FPos < FData.size() && FData[FPos] != '\r')
            ++FPos;
        // Passes the CR and then at most one LF right after it.
        if (FPos < FData.size()) ++FPos;
        if (FPos < FData.size() && FData[FPos] == '\n') ++FPos;
    }

private:
    std::string_view Token() {
        while (FPos < FData.size() && static_cast<unsigned char>(FData[FPos]) <= 32)
            ++FPos;
        size_t start = FPos;
        while (FPos < FData.size() && static_cast<unsigned char>(FData[FPos]) > 32)
            ++FPos;
        return FData.substr(start, FPos - start);
    }

    std::string_view FData;
    size_t FPos = 0;
};

bool IsFolder(const std::string& path) {
    struct stat info;
    // An empty path counts as no folder.
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Whether the file could be created or emptied: a folder in its place or a
// read-only file or folder stops it.
// A file that exists needs only to be writable itself: it is rewritten in
// place where the folder takes no new file.
bool CanCreate(const std::string& folder, const std::string& fileName) {
    struct stat info;
    // An existing path fails if it is a folder or a file without write permission; a new file
    // needs only the folder to be writable.
    if (stat(fileName.c_str(), &info) == 0)
        return !S_ISDIR(info.st_mode) && access(fileName.c_str(), W_OK) == 0;
    return access(folder.c_str(), W_OK) == 0;
}

void ShowPlainMessage(const QString& text) {
    if (TBibleComboBox::ShowMessage) {
        TBibleComboBox::ShowMessage(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text,
                    QMessageBox::Ok);
    box.exec();
}

} // namespace

TNotifyEvent ClickHandler(QToolButton* button) {
    // A null button, or one never given a handler, yields an empty handler.
    TClickSlot* slot = button ? FindClickSlot(button) : nullptr;
    return slot ? slot->Handler : TNotifyEvent();
}

const void* ClickHandlerTag(QToolButton* button) {
    TClickSlot* slot = button ? FindClickSlot(button) : nullptr;
    return slot ? slot->Tag : nullptr;
}

void SetClickHandler(QToolButton* button, TNotifyEvent handler, const void* tag) {
    TClickSlot* slot = FindClickSlot(button);
    // The slot and its connection are made once per button. Later calls only swap Handler and Tag,
    // so one click never runs two handlers.
    if (!slot) {
        slot = new TClickSlot(button);
        slot->setObjectName(ClickSlotName);
        QObject::connect(button, &QAbstractButton::clicked, slot, [slot, button] {
            // A copy: the handler may assign another one while it runs.
            TNotifyEvent run = slot->Handler;
            if (run) run(button);
        });
    }
    slot->Handler = std::move(handler);
    slot->Tag = tag;
}

TBibleComboBox::TBibleComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // With NoInsert, pressing Enter adds nothing; items come only through Add, Insert and
    // LoadFromFile.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    // The filter sends the edit field's own key presses and context menus through this class; see
    // eventFilter.
    lineEdit()->installEventFilter(this);
    // textEdited, unlike textChanged, fires only for user edits, so SetText does not trigger
    // Change.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { Change(); });
    connect(this, &QComboBox::activated, this, [this] { Change(); });
}

TBibleComboBox::~TBibleComboBox() {
    // Buttons outlive the combo box; give them back the handlers they had.
    if (FBackButton && ClickHandlerTag(FBackButton) == &FBackTag)
        SetClickHandler(FBackButton, FSavedBackClick);
    if (FNextButton && ClickHandlerTag(FNextButton) == &FNextTag)
        SetClickHandler(FNextButton, FSavedNextClick);
}

std::string TBibleComboBox::Text() const {
    const QString shown = lineEdit()->text();
    // While the field shows what SetText decoded, the stored bytes are returned, so bytes that do
    // not decode and encode back unchanged survive. Any edit makes it encode the shown text again.
    if (shown == FTextShown) return FTextBytes;
    return EncodeString(shown, FCodePage);
}

void TBibleComboBox::SetText(const std::string& text) {
    FTextBytes = text;
    FTextShown = DecodeBytes(text, FCodePage);
    if (lineEdit()->text() != FTextShown) lineEdit()->setText(FTextShown);
}

std::string TBibleComboBox::ItemText(int position) const {
    if (position < 0 || position >= count()) return {};
    // The bytes live in the Qt::UserRole data and the shown text is only their decoding, so a
    // change of code page decodes again without loss. An out-of-range position gives an empty
    // string.
    QByteArray bytes = itemData(position, Qt::UserRole).toByteArray();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

void TBibleComboBox::SetItemBytes(int position, const std::string& text) {
    setItemText(position, DecodeBytes(text, FCodePage));
    setItemData(position, QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                Qt::UserRole);
}

void TBibleComboBox::InsertItemBytes(int position, const std::string& text) {
    insertItem(position, DecodeBytes(text, FCodePage),
               QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

void TBibleComboBox::SelectItem(int position) {
    setCurrentIndex(position);
    // -1 clears the current index but leaves the edit text as it is.
    if (position >= 0) SetText(ItemText(position));
}

void TBibleComboBox::SetCodePage(int codePage) {
    std::string text = Text();
    TCaret caret = NoteCaret(lineEdit());
    FCodePage = codePage;
    // Only the shown texts change; the bytes in the item data stay as they were.
    for (int k = 0; k < count(); ++k)
        setItemText(k, DecodeBytes(ItemText(k), FCodePage));
    SetText(text);
    PutCaret(lineEdit(), caret);
}

int TBibleComboBox::FindExact(const std::string& text) const {
    // Qt::MatchFixedString without MatchCaseSensitive ignores case, so Add treats texts that
    // differ only in case as the same item.
    return findText(DecodeBytes(text, FCodePage), Qt::MatchFixedString);
}

int TBibleComboBox::TimePosition(double time) const {
    return InsertionPosition(
        count(), [&](int mid) { return time > FTimes[mid]; },
        [&](int k) { return time <= FTimes[k]; });
}

int TBibleComboBox::IndexPosition(std::uint16_t index) const {
    return InsertionPosition(
        count(), [&](int mid) { return index > FIndexes[mid]; },
        [&](int k) { return index <= FIndexes[k]; });
}

int TBibleComboBox::TextPosition(const std::string& text) const {
    // std::string compares as unsigned bytes, a prefix first.
    return InsertionPosition(
        count(), [&](int mid) { return !(text < ItemText(mid)); },
        [&](int k) { return text <= ItemText(k); });
}

void TBibleComboBox::Insert(int position, std::uint16_t index, double time,
                            const std::string& text) {
    // Positions outside 0..count are ignored.
    if (position < 0 || position > count()) return;
    int selected = currentIndex();
    TKeepEditText keep(this);
    FTimes.insert(FTimes.begin() + position, time);
    FIndexes.insert(FIndexes.begin() + position, index);
    InsertItemBytes(position, text);
    // An insert at or before the selected item shifts it down by one: selected 2 and position 1
    // give 3.
    int stays = selected >= position ? selected + 1 : selected;
    // After this, the keep object's destructor restores the edit text that the list change or
    // setCurrentIndex may have replaced.
    if (currentIndex() != stays) setCurrentIndex(stays);
}

void TBibleComboBox::Add(std::uint16_t index, const std::string& text, double time) {
    // Empty texts never enter the list.
    if (text.empty()) return;
    int found = FindExact(text);
    int target = 0;
    switch (FSorted) {
    case byText:
        target = TextPosition(text);
        break;
    case byTime:
        target = TimePosition(time);
        break;
    case byIndex:
        target = IndexPosition(index);
        break;
    }
    if (found == -1) {
        Insert(target, index, time, text);
    } else {
        // The target was found with the item still in the list.
        if (target > found) --target;
        int selected = currentIndex();
        TKeepEditText keep(this);
        removeItem(found);
        FTimes.erase(FTimes.begin() + found);
        FIndexes.erase(FIndexes.begin() + found);
        FTimes.insert(FTimes.begin() + target, time);
        FIndexes.insert(FIndexes.begin() + target, index);
        InsertItemBytes(target, text);
        // The moved item loses the selection; another selected item keeps it.
        if (selected == found) {
            selected = -1;
        } else if (selected >= 0) {
            // Example: selected 5, found 1, target 3. The removal makes it 4, and the insert at 3
            // makes it 5.
            if (selected > found) --selected;
            if (selected >= target) ++selected;
        }
        if (currentIndex() != selected) setCurrentIndex(selected);
    }
    // SelectItem writes the item text into the field and would move the caret, so the caret noted
    // here is put back.
    TCaret caret = NoteCaret(lineEdit());
    SelectItem(target);
    PutCaret(lineEdit(), caret);
    // Back and Next are then measured from the added item's time.
    FCurrentTime = time;
    UpdateButtons();
}

void TBibleComboBox::Clear() {
    TKeepEditText keep(this);
    clear();
    FTimes.clear();
    FIndexes.clear();
}

void TBibleComboBox::Change() {
    // OnChange runs before the new time is taken, so it still sees the old FCurrentTime.
    if (OnChange) OnChange(this);
    int selected = currentIndex();
    // With no current item (-1), or an index past FTimes, the time and the buttons stay as they
    // are.
    if (selected >= 0 && selected < static_cast<int>(FTimes.size())) {
        FCurrentTime = FTimes[selected];
        UpdateButtons();
    }
}

// Swaps contents rather than items, so the current index stays at its position while the item
// there changes; SetSorted selects by text again afterwards.
void TBibleComboBox::SwapItems(int a, int b) {
    std::string textA = ItemText(a);
    SetItemBytes(a, ItemText(b));
    SetItemBytes(b, textA);
    std::swap(FTimes[a], FTimes[b]);
    std::swap(FIndexes[a], FIndexes[b]);
}

void TBibleComboBox::SortBy(int key) {
    auto less = [&](int a, int b) {
        switch (key) {
        case byText:
            return ItemText(a) < ItemText(b);
        case byTime:
            return FTimes[a] < FTimes[b];
        default:
            return FIndexes[a] < FIndexes[b];
        }
    };
    TKeepEditText keep(this);
    const int n = count();
    // Selection sort: each pass swaps the smallest remaining item into place, with at most n-1
    // swaps and about n²/2 comparisons.
    for (int i = 0; i < n; ++i) {
        int m = i;
        for (int j = i + 1; j < n; ++j)
            if (less(j, m)) m = j;
        if (m > i) SwapItems(i, m);
    }
}

void TBibleComboBox::SetSorted(TSorted value) {
    // Noted before sorting, so the same entry can be selected again wherever it moved.
    std::string text = Text();
    if (FPopupMenu) {
        // Check marks live on the first three items whatever the layout.
        const QList<QAction*> items = FPopupMenu->actions();
        if (FSorted < 3 && FSorted < items.size()) items[FSorted]->setChecked(false);
        if (value < 3 && value < items.size()) {
            items[value]->setCheckable(true);
            items[value]->setChecked(true);
        }
    }
    FSorted = value;
    // A value past byIndex, such as a history file may hold, only records the mode and leaves the
    // order as it is.
    if (value <= byIndex) SortBy(value);
    if (count() > 0) {
        int found = FindExact(text);
        if (found >= 0) {
            SelectItem(found);
        } else {
            TKeepEditText keep(this);
            // With no matching item nothing is selected, but the edit text stays.
            setCurrentIndex(-1);
        }
    }
}

void TBibleComboBox::SetPopupMenu(QMenu* menu) {
    FPopupMenu = menu;
    if (!menu) return;
    // Unique: writing the same menu again must not run a command twice.
    for (QAction* action : menu->actions())
        connect(action, &QAction::triggered, this, &TBibleComboBox::MenuActionTriggered,
                Qt::UniqueConnection);
}

void TBibleComboBox::MenuActionTriggered() {
    // sender() is the QAction whose triggered signal arrived; a failed cast gives null, which
    // MenuItemClick ignores.
    MenuItemClick(qobject_cast<QAction*>(sender()));
}

void TBibleComboBox::MenuItemClick(QAction* sender) {
    if (!FPopupMenu || !sender) return;
    const QList<QAction*> items = FPopupMenu->actions();
    auto at = [&](qsizetype k) -> QAction* { return k < items.size() ? items[k] : nullptr; };
    if (sender == at(0)) {
        SetSorted(byText);
        return;
    }
    if (sender == at(1)) {
        SetSorted(byTime);
        return;
    }
    // A menu too short for either layout has no further commands.
    if (!at(2)) return;
    // There are two layouts. If item 2 is a separator, Clear is item 3 and the count is item 4.
    // Otherwise item 2 sorts by index, Clear is item 4 and the count is item 5.
    qsizetype clearAt = 3;
    if (!IsSeparator(at(2))) {
        if (sender == at(2)) {
            SetSorted(byIndex);
            return;
        }
        clearAt = 4;
    }
    if (sender == at(clearAt)) {
        Clear();
        // After Clear the targets are gone, so both buttons become disabled.
        UpdateButtons();
    } else if (sender == at(clearAt + 1)) {
        // The two fixed parts are code page 1251 text.
        static const std::string contains =
            "\xD1\xEF\xE8\xF1\xFA\xEA\xFA\xF2 \xF1\xFA\xE4\xFA\xF0\xE6\xE0";
        static const std::string elements = "\xE5\xEB\xE5\xEC\xE5\xED\xF2\xE0.";
        // The count goes between the two parts, and the whole is decoded in code page 1251, not in
        // FCodePage.
        ShowPlainMessage(
            DecodeBytes(contains + " " + std::to_string(count()) + " " + elements, 1251));
    }
}

int TBibleComboBox::FindBack(double time) const {
    int result = -1;
    // best starts at 0, so only positive times before 'time' can be back targets. The largest one
    // wins, and on a tie the first.
    double best = 0;
    for (int k = 0; k < static_cast<int>(FTimes.size()); ++k)
        if (FTimes[k] > best && FTimes[k] < time) {
            result = k;
            best = FTimes[k];
        }
    return result;
}

int TBibleComboBox::FindNext(double time) const {
    int result = -1;
    // Only times after 'time' and below 1e20 qualify; the smallest wins, and on a tie the first.
    double best = 1e20;
    for (int k = 0; k < static_cast<int>(FTimes.size()); ++k)
        if (FTimes[k] < best && FTimes[k] > time) {
            result = k;
            best = FTimes[k];
        }
    return result;
}

void TBibleComboBox::UpdateButtons() {
    // The targets are kept for the next click; StepTo checks them again, since the list can change
    // in between.
    FBackTarget = FindBack(FCurrentTime);
    FNextTarget = FindNext(FCurrentTime);
    if (FBackButton) FBackButton->setEnabled(FBackTarget >= 0);
    if (FNextButton) FNextButton->setEnabled(FNextTarget >= 0);
}

void TBibleComboBox::SetBackButton(QToolButton* button) {
    FBackButton = button;
    if (!button) return;
    // Our own handler is never saved: a click must not end up calling itself.
    const void* tag = ClickHandlerTag(button);
    // If the button already holds this box's Next handler, the saved Next handler moves over, so
    // the chain ends in a foreign handler and never in this box's own lambda.
    FSavedBackClick = tag == &FBackTag   ? FSavedBackClick
                      : tag == &FNextTag ? FSavedNextClick
                                         : ClickHandler(button);
    // Through the QPointer the lambda does nothing once this box is destroyed, should the button
    // still hold it.
    QPointer<TBibleComboBox> self(this);
    SetClickHandler(
        button,
        [self](QObject* sender) {
            if (self) self->BackClick(sender);
        },
        &FBackTag);
}

void TBibleComboBox::SetNextButton(QToolButton* button) {
    FNextButton = button;
    if (!button) return;
    // The same choice as in SetBackButton, with the roles of Back and Next swapped.
    const void* tag = ClickHandlerTag(button);
    FSavedNextClick = tag == &FNextTag   ? FSavedNextClick
                      : tag == &FBackTag ? FSavedBackClick
                                         : ClickHandler(button);
    QPointer<TBibleComboBox> self(this);
    SetClickHandler(
        button,
        [self](QObject* sender) {
            if (self) self->NextClick(sender);
        },
        &FNextTag);
}

void TBibleComboBox::BackClick(QObject* sender) {
    StepTo(FBackTarget, FSavedBackClick, sender);
}

void TBibleComboBox::NextClick(QObject* sender) {
    StepTo(FNextTarget, FSavedNextClick, sender);
}

void TBibleComboBox::StepTo(int target, const TNotifyEvent& saved, QObject* sender) {
    // A handler chain that leads back here (buttons passed between combo boxes) stops.
    if (FInStep) return;
    // The targets may be stale after Clear or a failed load: never address a missing item.
    if (target < 0 || target >= count()) {
        UpdateButtons();
        return;
    }
    FInStep = true;
    // The time is set before SelectItem and the saved handler run; Change then calls OnChange and
    // recomputes the buttons from the new time.
    FCurrentTime = FTimes[target];
    SelectItem(target);
    // A copy, as the handler may reassign the saved handler it came from while it runs.
    TNotifyEvent run = saved;
    if (run) run(sender);
    Change();
    FInStep = false;
}

void TBibleComboBox::SaveToFile(const std::string& fileName) {
    auto slash = fileName.rfind('/');
    // The folder keeps its trailing slash. A name without a slash yields an empty folder, which
    // fails the check below and throws.
    std::string folder = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
    // mkdir creates one level only, so a missing parent folder also ends in the throw.
    if (!IsFolder(folder) && (folder.empty() || mkdir(folder.c_str(), 0777) != 0))
        throw EFileError(FormatFileMessage("Cannot create folder %s", folder));
    if (!CanCreate(folder, fileName)) {
        if (ShowSaveError) ShowPlainMessage(QStringLiteral("The list can't be saved."));
        ShowSaveError = false;
        return;
    }
    // The layout LoadFromFile reads back: the sort mode, the edit text, then two lines per item
    // (its time stamp and index, then its bytes), each ending in CR LF.
    std::string data = std::to_string(static_cast<int>(FSorted)) + "\r\n" + Text() + "\r\n";
    for (int k = 0; k < count(); ++k)
        data += FormatTimeStamp(FTimes[k]) + " " + std::to_string(FIndexes[k]) + "\r\n" +
                ItemText(k) + "\r\n";
    std::string error;
    if (!ReplaceFileContents(fileName, data, error))
        throw EFileError(FormatFileMessage("Unable to write to %s", fileName));
}

void TBibleComboBox::LoadFromFile(const std::string& fileName) {
    // Cleared first, so a missing or unreadable file leaves an empty list and raises no error.
    Clear();
    std::string data, error;
    if (!ReadWholeFile(fileName, data, error)) return;
    // A 0x1A byte ends the data; anything after it is ignored.
    if (auto end = data.find('\x1A'); end != std::string::npos) data.resize(end);

    THistoryReader reader(data);
    double latest = 0;
    int mode = 0;
    std::string line;
    if (reader.ReadInteger(mode)) {
        reader.NextLine();
        // The cast through uint8 maps any integer into 0..255. SetSorted runs on the list that
        // Clear emptied, so the items below keep their file order.
        SetSorted(static_cast<TSorted>(static_cast<std::uint8_t>(mode)));
        if (reader.ReadLine(line)) {
            reader.NextLine();
            // Keeps the edit text while items are added and the selection is cleared.
            TKeepEditText keep(this);
            while (!reader.Eof()) {
                double time = 0;
                int index = 0;
                // The first malformed record ends the load; records read before it stay.
                if (!reader.ReadReal(time) || !reader.ReadInteger(index)) break;
                reader.NextLine();
                if (!reader.ReadLine(line)) break;
                reader.NextLine();
                InsertItemBytes(count(), line);
                FTimes.push_back(time);
                FIndexes.push_back(static_cast<std::uint16_t>(index));
                if (time > latest) latest = time;
            }
            setCurrentIndex(-1);
        }
    }
    // With the latest time as current, Next stays disabled and Back points at the next latest
    // item.
    FCurrentTime = latest;
    UpdateButtons();
}

void TBibleComboBox::showPopup() {
    // Runs before the list opens, so the handler can fill or change it first.
    if (OnDropDown) OnDropDown(this);
    QComboBox::showPopup();
}

QMenu* TBibleComboBox::CreateEditContextMenu() {
    // The caller owns the returned menu.
    QMenu* menu = lineEdit()->createStandardContextMenu();
    const QString copy = QCoreApplication::translate("QLineEdit", "&Copy");
    for (QAction* action : menu->actions())
        if (action->text().startsWith(copy)) action->setEnabled(false);
    return menu;
}

void TBibleComboBox::ShowContextMenu(const QPoint& globalPos) {
    if (FPopupMenu) {
        // When a history menu is set, it replaces the edit field's own menu.
        FPopupMenu->exec(globalPos);
        return;
    }
    std::unique_ptr<QMenu> menu(CreateEditContextMenu());
    menu->exec(globalPos);
}

void TBibleComboBox::contextMenuEvent(QContextMenuEvent* event) {
    ShowContextMenu(event->globalPos());
}

bool TBibleComboBox::FilterKeyPress(QKeyEvent* event) {
    // Only keys with exactly one character of text qualify; FForwardingKey stops the replacement
    // event below from being filtered a second time.
    if (FForwardingKey || !OnKeyPress || event->text().size() != 1) return false;
    const std::string bytes = EncodeString(event->text(), FCodePage);
    // The character as a single byte of FCodePage; one that encodes to nothing counts as '\0'.
    char key = bytes.empty() ? '\0' : bytes[0];
    const char typed = key;
    OnKeyPress(this, key);
    // An unchanged key gets normal handling, '\0' drops the key, and any other byte replaces it.
    if (key == typed) return false;
    if (key == '\0') return true;
    QKeyEvent replacement(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                          DecodeBytes(std::string(1, key), FCodePage));
    FForwardingKey = true;
    // Sent straight to the edit field; eventFilter lets it through because FForwardingKey is set.
    QCoreApplication::sendEvent(lineEdit(), &replacement);
    FForwardingKey = false;
    return true;
}

void TBibleComboBox::keyPressEvent(QKeyEvent* event) {
    // Real keys arrive here, at the edit field's focus proxy; the combo box
    // hands them to the edit field past its event filter.
    if (event->matches(QKeySequence::Copy)) {
        // Copying from the edit field never reaches the clipboard.
        event->accept();
        return;
    }
    if (FilterKeyPress(event)) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

bool TBibleComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit()) {
        if (event->type() == QEvent::KeyPress && !FForwardingKey) {
            // A key sent to the edit field itself takes the path of a real
            // key; accepted here, it does not come back to the combo box.
            keyPressEvent(static_cast<QKeyEvent*>(event));
            event->accept();
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            // A right click in the edit field shows the same menu as one on the combo box.
            ShowContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}
