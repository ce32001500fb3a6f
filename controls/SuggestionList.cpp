/*
 * Shows numbered suggestions and turns clicks, keys and Alt+digit shortcuts into two signals,
 * Chosen and Applied, each carrying a suggestion index. FCount, set by SetSuggestions, bounds
 * every index that is passed on, so the empty-text row and shortcuts past the last suggestion emit
 * nothing.
 */
#include "controls/SuggestionList.h"

#include <QKeyEvent>
#include <QShortcut>

namespace {

// Digits choose the first nine.
const int NumberedRows = 9;

} // namespace

TSuggestionList::TSuggestionList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Clicks go through Choose, which drops the empty-text row because its index equals FCount.
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Choose(row(item)); });
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int index = row(item);
        // A double click applies the suggestion without first making its row current.
        if (index < FCount) emit Applied(index);
    });
    // Alt+1 to Alt+9 are window-wide shortcuts that work while focus is elsewhere in the window; k
    // maps to row k, so Alt+3 chooses row 2.
    for (int k = 0; k < NumberedRows; ++k) {
        auto* shortcut =
            new QShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_1 + k)), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, k] { Choose(k); });
    }
}

void TSuggestionList::SetSuggestions(const QStringList& words, const QString& emptyText) {
    clear();
    FCount = static_cast<int>(words.size());
    for (int k = 0; k < FCount; ++k)
        addItem(k < NumberedRows ? QString("%1  %2").arg(k + 1).arg(words[k]) : words[k]);
    if (FCount == 0 && !emptyText.isEmpty()) {
        auto* item = new QListWidgetItem(emptyText, this);
        // NoItemFlags makes the placeholder row impossible to select.
        item->setFlags(Qt::NoItemFlags);
    }
    // Row 0 becomes current without being selected, so Enter chooses it while nothing is
    // highlighted.
    if (FCount > 0) setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void TSuggestionList::Choose(int index) {
    if (index < 0 || index >= FCount) return;
    setCurrentRow(index);
    emit Chosen(index);
}

void TSuggestionList::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const int index = currentRow();
        if (index >= 0 && index < FCount) {
            if (event->modifiers() & Qt::ControlModifier)
                emit Applied(index);
            else
                emit Chosen(index);
        }
        return;
    }
    // Plain digits 1 to 9 choose directly; with Alt the key is left to the window shortcuts.
    if (key >= Qt::Key_1 && key < Qt::Key_1 + NumberedRows &&
        !(event->modifiers() & Qt::AltModifier)) {
        Choose(key - Qt::Key_1);
        return;
    }
    // Other keys, such as the arrows, keep the list's own navigation.
    QListWidget::keyPressEvent(event);
}
