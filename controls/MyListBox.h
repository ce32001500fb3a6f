#pragma once

#include "controls/BibleComboBox.h"

#include <QFont>
#include <QListWidget>
#include <QMenu>
#include <QPointer>

#include <functional>

// A key before the list's own handling (Qt::Key values); 0 swallows it.
using TKeyEvent = std::function<void(QObject* sender, int& key)>;

// A list box with owner-drawn rows of one fixed height: 16 pixels until Font
// is written, then the height of "gM" in that font plus 1. Rows are drawn in
// the list box's own font, two pixels from the left, centred vertically.
// OnClick reports a row the user picked, by mouse or key, as a list box does.
class TMyListBox : public QListWidget {
    Q_OBJECT

public:
    explicit TMyListBox(QWidget* parent = nullptr);

    // The drawing surface's font.
    const QFont& Font() const { return FCanvasFont; }
    void SetFont(const QFont& font);
    int ItemHeight() const { return FItemHeight; }
    int ClientHeight() const { return contentsRect().height(); }

    // The selected row, -1 when none.
    int SelectedRow() const;
    // Selects a row without reporting a click; a row outside the list selects none.
    void SelectRow(int row);

    QMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QMenu* menu) { FPopupMenu = menu; }
    int HelpContext = 0;
    // Code page of the bytes OnKeyPress hands out.
    int CodePage = 1252;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ReportClickIfMoved(int before);

    QFont FCanvasFont;
    int FItemHeight = 16;
    QPointer<QMenu> FPopupMenu;
};
