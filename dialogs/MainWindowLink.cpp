#include "dialogs/MainWindowLink.h"

#include <QWidget>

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

void SetMainWindowLink(TMainWindowLink* link) {
    CurrentLink = link;
}

TMainWindowLink* MainWindowLink() {
    return CurrentLink;
}
