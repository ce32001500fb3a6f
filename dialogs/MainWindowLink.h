#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

// What the dialogs need of the main window: its caption, where it stands and
// where its Add button lies. The application sets one; tests set their own.
class TMainWindowLink {
public:
    virtual ~TMainWindowLink() = default;
    virtual QString Caption() const = 0;
    // Outer top-left corner of the window on the screen, frame included.
    virtual QPoint Position() const = 0;
    // The Add button's bounds, relative to the button's parent.
    virtual QRect AddButtonBounds() const = 0;
    // The window manager's frame around the window; none without one.
    virtual QMargins FrameMargins() const { return {}; }
};

// The link over the real main window and its Add button.
class TWidgetMainWindowLink : public TMainWindowLink {
public:
    TWidgetMainWindowLink(const QWidget* window, const QWidget* addButton)
        : FWindow(window), FAddButton(addButton) {}
    QString Caption() const override;
    QPoint Position() const override;
    QRect AddButtonBounds() const override;
    QMargins FrameMargins() const override;

private:
    const QWidget* FWindow;
    const QWidget* FAddButton;
};

// The link is not owned; pass nullptr before the main window goes.
void SetMainWindowLink(TMainWindowLink* link);
// nullptr while no main window is linked.
TMainWindowLink* MainWindowLink();
