/*
 * Reads the caption, position and Add-button bounds from the main window's widgets, and keeps one
 * unowned process-wide link that the dialogs fetch.
 */
#include "dialogs/MainWindowLink.h"

#include <QWidget>
#include <QWindow>

namespace {
TMainWindowLink* CurrentLink = nullptr;
}

QString TWidgetMainWindowLink::Caption() const {
    return FWindow->windowTitle();
}

QPoint TWidgetMainWindowLink::Position() const {
    return FWindow->pos();
}

QRect TWidgetMainWindowLink::AddButtonBounds() const {
    return FAddButton->geometry();
}

QMargins TWidgetMainWindowLink::FrameMargins() const {
    const QWindow* window = FWindow->windowHandle();
    // Until a native window exists there are no frame margins to report.
    return window ? window->frameMargins() : QMargins();
}

void SetMainWindowLink(TMainWindowLink* link) {
    CurrentLink = link;
}

TMainWindowLink* MainWindowLink() {
    return CurrentLink;
}
