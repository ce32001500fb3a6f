#pragma once

#include <QListWidget>

class QKeyEvent;

// The suggestions for the word the check stopped at, numbered from 1. A
// click, Enter on the current row, a digit key (or Alt+digit anywhere in the
// window) chooses one; a double click or Ctrl+Enter applies it at once.
// With no suggestions it shows a text that cannot be chosen.
class TSuggestionList : public QListWidget {
    Q_OBJECT

public:
    explicit TSuggestionList(QWidget* parent = nullptr);

    void SetSuggestions(const QStringList& words, const QString& emptyText);
    // The number of suggestions shown (not counting the empty text).
    int Count() const { return FCount; }

signals:
    void Chosen(int index);
    void Applied(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Choose(int index);

    int FCount = 0;
};
