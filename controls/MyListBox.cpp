/*
 * Implements the owner-drawn list box: a private delegate paints every row at the box's fixed
 * ItemHeight in highlight or base colours, and the event overrides turn Qt's mouse and key input
 * into the OnClick, OnDblClick, OnKeyDown and OnKeyPress callbacks. A key goes first to OnKeyDown,
 * which can swallow it by zeroing the key, then to OnKeyPress as one byte in CodePage, which may
 * swallow or replace the character before the list's own handling. SelectRow calls no handler, so
 * the owner can move the selection without a click being reported.
 */
#include "controls/MyListBox.h"

#include "platform/qt/QtText.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// The standard row drawing of an owner-drawn list box.
class TRowDelegate : public QStyledItemDelegate {
public:
    // Parenting the delegate to the list makes Qt delete it together with the list.
    explicit TRowDelegate(TMyListBox* list) : QStyledItemDelegate(list), FList(list) {}

    // Every row gets the list's ItemHeight whatever its text; with uniform item sizes the view
    // lays all rows out from this one size.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), FList->ItemHeight()};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // A list box shows its selection in the highlight colours, focused or not.
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = FList->palette();
        painter->fillRect(
            option.rect,
            palette.brush(QPalette::Active, selected ? QPalette::Highlight : QPalette::Base));
        painter->setPen(
            palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text));
        // The text uses the widget's own font, while SetFont changes only FCanvasFont and the row
        // height.
        painter->setFont(FList->font());
        // Two pixels of left inset, and the text is kept on a single line.
        painter->drawText(option.rect.adjusted(2, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
    }

private:
    TMyListBox* FList;
};

} // namespace

// FCanvasFont starts as the widget's font, but FItemHeight keeps its default of 16 until SetFont
// is called.
TMyListBox::TMyListBox(QWidget* parent) : QListWidget(parent), FCanvasFont(font()) {
    setItemDelegate(new TRowDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void TMyListBox::SetFont(const QFont& font) {
    FCanvasFont = font;
    // One line of "gM" (a capital and a descender) plus one pixel; a font whose line measures 15
    // gives rows of 16. doItemsLayout makes the view ask sizeHint again for the new height.
    FItemHeight = QFontMetrics(font).size(Qt::TextSingleLine, QStringLiteral("gM")).height() + 1;
    doItemsLayout();
}

int TMyListBox::SelectedRow() const {
    QListWidgetItem* item = currentItem();
    // A current item that is not selected counts as none, so this returns -1.
    return item && item->isSelected() ? currentRow() : -1;
}

void TMyListBox::SelectRow(int row) {
    // ClearAndSelect leaves exactly one row selected; no OnClick fires, because only the event
    // overrides report clicks.
    if (row >= 0 && row < count())
        setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clear();
}

// Reports only when the key or drag left a selected row that differs from the one before: Down
// from row 3 to 4 reports, Down on the last row does not.
void TMyListBox::ReportClickIfMoved(int before) {
    int after = SelectedRow();
    if (after >= 0 && after != before && OnClick) OnClick(this);
}

void TMyListBox::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    // OnKeyDown sees the Qt key code first; setting it to 0 consumes the event, so neither
    // OnKeyPress nor the list sees it. Any other change to the key is ignored.
    if (OnKeyDown) {
        OnKeyDown(this, key);
        if (key == 0) {
            event->accept();
            return;
        }
    }
    const int before = SelectedRow();
    // Only keys that produce exactly one UTF-16 unit reach OnKeyPress. If the encoding yields no
    // bytes, the handler gets '\0' and the key is swallowed unless the handler sets another byte.
    if (OnKeyPress && event->text().size() == 1) {
        const std::string bytes = EncodeString(event->text(), CodePage);
        char typed = bytes.empty() ? '\0' : bytes[0];
        char changed = typed;
        OnKeyPress(this, changed);
        if (changed == '\0') {
            event->accept();
            return;
        }
        // A changed byte is decoded back and sent as a new key event with no key code, so the
        // list's keyboard search sees the new character.
        if (changed != typed) {
            QKeyEvent replacement(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                                  DecodeBytes(std::string(1, changed), CodePage));
            QListWidget::keyPressEvent(&replacement);
            ReportClickIfMoved(before);
            return;
        }
    }
    QListWidget::keyPressEvent(event);
    ReportClickIfMoved(before);
}

void TMyListBox::mousePressEvent(QMouseEvent* event) {
    // Only the left button picks a row.
    if (event->button() != Qt::LeftButton) {
        // Other buttons are accepted and dropped, so they neither select a row nor reach the base
        // class.
        event->accept();
        return;
    }
    // After the base class has selected, a press on any row reports OnClick, even on the row that
    // was already selected; a press below the last row does not.
    QListWidget::mousePressEvent(event);
    // A click on the selected row is reported too.
    if (indexAt(event->position().toPoint()).isValid() && SelectedRow() >= 0 && OnClick)
        OnClick(this);
}

void TMyListBox::mouseMoveEvent(QMouseEvent* event) {
    // Dragging with the left button held moves the selection, and each change of row is reported
    // as a click.
    const int before = SelectedRow();
    QListWidget::mouseMoveEvent(event);
    if (event->buttons() & Qt::LeftButton) ReportClickIfMoved(before);
}

void TMyListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // The press that began the double click has already selected the row before OnDblClick runs.
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && OnDblClick) OnDblClick(this);
}

void TMyListBox::contextMenuEvent(QContextMenuEvent* event) {
    // With no menu set, or one deleted since (the QPointer then reads null), a right click does
    // nothing.
    if (FPopupMenu) FPopupMenu->exec(event->globalPos());
}
