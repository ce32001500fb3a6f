/*
 * Shows a large string list through a window of rows: an edit combo box on top, and below it a
 * list box holding only the rows that fit, beside a scroll bar whose value is the first entry
 * shown (FTopIndex). Typing fires ComboChange, and SyncToText then looks the text up, moves the
 * window so the entry found sits in the second row, and selects it when it matches ignoring case.
 * FillRows fetches just the visible texts, decoded in FCodePage, and reselects FItemIndex. Changes
 * of font, code page, size or scroll position all end in FillRows.
 */
#include "controls/LargeListBox.h"

#include "core/LargeStringList.h"
#include "platform/CodePage.h"
#include "platform/SystemLowerCase.h"
#include "platform/qt/QtText.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Lowers a copy by the system's rules, so typed text and the entry found compare regardless of
// case.
std::string SystemLower(std::string text) {
    CharLowerBuffA(text.data(), text.size());
    return text;
}

} // namespace

TLargeListBox::TLargeListBox(QWidget* parent)
    : QFrame(parent), ComboBox(new TBibleComboBox(this)),
      ScrollBar(new QScrollBar(Qt::Vertical, this)), ListBox(new TMyListBox(this)) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Placeholder range; VisibleRows sets the real maximum and page step once a list is known.
    ScrollBar->setRange(0, 100);
    ScrollBar->setValue(0);
    ScrollBar->setSingleStep(1);
    ScrollBar->setPageStep(1);
    // Without focus the scroll bar never takes keys from the edit field or the list.
    ScrollBar->setFocusPolicy(Qt::NoFocus);

    ComboBox->OnChange = [this](QObject* sender) { ComboChange(sender); };
    ComboBox->OnKeyPress = [this](QObject* sender, char& key) { ForwardKeyPress(sender, key); };
    ComboBox->OnDropDown = [this](QObject*) { FDroppedDown = true; };
    connect(ScrollBar, &QScrollBar::valueChanged, this, [this] { ScrollBarChange(); });
    ListBox->OnClick = [this](QObject* sender) { ListClick(sender); };
    ListBox->OnKeyPress = [this](QObject* sender, char& key) { ForwardKeyPress(sender, key); };
    ListBox->OnKeyDown = [this](QObject* sender, int& key) { ListKeyDown(sender, key); };
    // Focusing the frame puts the caret into the edit field.
    setFocusProxy(ComboBox);
    LayoutParts();
}

TLargeListBox::~TLargeListBox() {
    // The parts go first, so none of their events reaches a browser half gone.
    ScrollBar->disconnect(this);
    delete ComboBox;
    delete ScrollBar;
    delete ListBox;
}

std::string TLargeListBox::Text() const {
    return ComboBox->Text();
}

void TLargeListBox::SetText(const std::string& text) {
    // Compared before writing, because SetEditText is not reported as a change; ComboChange runs
    // only when the text really differs.
    const bool differs = ComboBox->Text() != text;
    SetEditText(text);
    update();
    if (differs) ComboChange(this);
}

void TLargeListBox::SetList(TLargeStringList* list) {
    FList = list;
    // An empty list is treated like none.
    if (list && list->GetCount() > 0) {
        SyncToText();
    } else {
        // No row may lead a click to a list that is gone.
        ListBox->clear();
    }
}

void TLargeListBox::SetCodePage(int codePage) {
    FCodePage = codePage;
    ComboBox->SetCodePage(codePage);
    ListBox->CodePage = codePage;
    // Row texts are decoded with FCodePage, so they are fetched again.
    FillRows();
}

void TLargeListBox::SetCharSet(std::uint8_t charSet) {
    SetCodePage(CodePageOfCharSet(charSet));
}

QFont TLargeListBox::Font() const {
    return ComboBox->font();
}

void TLargeListBox::SetFont(const QFont& font) {
    ComboBox->setFont(font);
    ListBox->SetFont(font);
    LayoutParts();
    FillRows();
}

void TLargeListBox::SetEditFont(const QFont& font) {
    ComboBox->setFont(font);
    LayoutParts();
    FillRows();
}

int TLargeListBox::VisibleRows() {
    // For example, a client height of 170 with rows of 16 gives 10 rows; with 100 entries the
    // scroll bar then reaches 90 and pages by 9, keeping one row in view.
    const int rows = std::max(0, ListBox->ClientHeight() / ListBox->ItemHeight());
    if (FList) {
        const int count = FList->GetCount();
        // A list that fits offers nothing to scroll.
        ScrollBar->setMaximum(std::max(0, count - rows));
        if (rows > 1) ScrollBar->setPageStep(rows - 1);
    }
    return rows;
}

void TLargeListBox::FillRows() {
    int rows = 0;
    if (FList) {
        const int visible = VisibleRows();
        // Near the end the window is cut short: top 95, 10 visible, 100 entries gives last 99 and
        // 5 rows.
        const int last = std::min(FTopIndex + visible - 1, FList->GetCount() - 1);
        rows = std::max(0, last - FTopIndex + 1);
    }
    // The row items are reused; only their texts are fetched anew.
    while (ListBox->count() > rows)
        delete ListBox->takeItem(ListBox->count() - 1);
    for (int k = 0; k < rows; ++k) {
        const QString text = DecodeBytes(FList->Get(FTopIndex + k), FCodePage);
        if (k < ListBox->count())
            ListBox->item(k)->setText(text);
        else
            ListBox->addItem(text);
    }
    SelectCurrentRow();
}

void TLargeListBox::SelectCurrentRow() {
    // The entry index becomes a row of the window, or -1 for none.
    ListBox->SelectRow(FItemIndex < 0 ? -1 : FItemIndex - FTopIndex);
}

void TLargeListBox::SyncToText() {
    if (!FList) return;
    const std::string typed = ComboBox->Text();
    const int found = FList->Find(typed);
    const int rest = std::max(VisibleRows() - 1, 0);
    const int count = FList->GetCount();
    // The entry found stands in the second row when it can.
    FTopIndex = found - 1;
    // With 100 entries, 10 rows and 95 found: top 94 would pass the end, so it becomes 90 and the
    // entry sits in row 5.
    if (FTopIndex + rest > count - 1) FTopIndex = count - 1 - rest;
    if (FTopIndex < 0) FTopIndex = 0;

    const std::string entry = FList->GetText(found);
    if (SystemLower(typed) == SystemLower(entry)) {
        SetEditText(entry);
        SetItemIndex(found);
    } else {
        SetItemIndex(-1);
    }
    {
        // The refill below covers what the scroll bar's change would do.
        QSignalBlocker block(ScrollBar);
        ScrollBar->setValue(FTopIndex);
    }
    // The value is read back because the scroll bar keeps it within its range.
    FTopIndex = ScrollBar->value();
    FillRows();
}

void TLargeListBox::SetItemIndex(int index) {
    // Recorded so that ListClick can tell whether this call already raised OnChangeItemIndex.
    FItemIndexFired = index != FItemIndex && OnChangeItemIndex;
    // The edit text is written before FItemIndex changes, so the handler sees both updated.
    if (index >= 0 && FList) SetEditText(FList->GetText(index));
    FItemIndex = index;
    SelectCurrentRow();
    if (FItemIndexFired) OnChangeItemIndex(this);
}

void TLargeListBox::SetEditText(const std::string& text) {
    QLineEdit* edit = ComboBox->lineEdit();
    // Writing the text would move the caret; it is put back and the selection cleared so typing
    // continues where it was.
    const int caret = edit->cursorPosition();
    ComboBox->SetText(text);
    edit->setCursorPosition(caret);
    edit->deselect();
}

void TLargeListBox::ComboChange(QObject* sender) {
    if (FList) {
        SyncToText();
        // Only a change made through the drop-down list counts as choosing an item; the flag set
        // by OnDropDown is cleared either way.
        if (FDroppedDown && OnChangeItemIndex) OnChangeItemIndex(sender);
        FDroppedDown = false;
    }
    if (OnChange) OnChange(sender);
}

void TLargeListBox::ScrollBarChange() {
    FTopIndex = ScrollBar->value();
    FillRows();
}

void TLargeListBox::ListClick(QObject* sender) {
    const int row = ListBox->SelectedRow();
    if (!FList || row < 0) return;
    SetItemIndex(row + FTopIndex);
    // A click that changed the selection is reported once, as OnChangeItemIndex, not also as
    // OnClick.
    if (OnClick && !FItemIndexFired) OnClick(sender);
}

void TLargeListBox::ListKeyDown(QObject*, int& key) {
    // At the edge rows the window moves one entry; the list then moves the
    // selection as usual, onto the entry beyond the old edge.
    const int row = ListBox->SelectedRow();
    if (key == Qt::Key_Up) {
        // Setting the value fires ScrollBarChange, which refills the rows at once.
        if (row == 0 && ScrollBar->value() > 0) ScrollBar->setValue(ScrollBar->value() - 1);
    } else if (key == Qt::Key_Down) {
        if (row >= 0 && row == ListBox->count() - 1 && ScrollBar->value() < ScrollBar->maximum())
            ScrollBar->setValue(ScrollBar->value() + 1);
    }
}

void TLargeListBox::ForwardKeyPress(QObject* sender, char& key) {
    if (OnKeyPress) OnKeyPress(sender, key);
}

void TLargeListBox::Resize() {
    if (OnResize) OnResize(this);
    FillRows();
}

void TLargeListBox::LayoutParts() {
    const QRect area = contentsRect();
    const int comboHeight = ComboBox->sizeHint().height();
    const int barWidth = ScrollBar->sizeHint().width();
    // Clamped so a frame shorter than the combo box gives the list no negative height.
    const int below = std::max(0, area.height() - comboHeight);
    ComboBox->setGeometry(area.x(), area.y(), area.width(), comboHeight);
    ScrollBar->setGeometry(area.x() + area.width() - barWidth, area.y() + comboHeight, barWidth,
                           below);
    ListBox->setGeometry(area.x(), area.y() + comboHeight, std::max(0, area.width() - barWidth),
                         below);
}

void TLargeListBox::resizeEvent(QResizeEvent* event) {
    // Parts are laid out before Resize so that FillRows counts rows from the new height.
    QFrame::resizeEvent(event);
    LayoutParts();
    Resize();
}
