/*
 * Arms a one-shot save callback that runs either when Qt's message handler sees the X11
 * broken-connection report or from an atexit hook. The callback sits in a heap slot that SaveOnce
 * empties before calling it, so the two paths together run it at most once.
 */
#include "platform/qt/DisplayLoss.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

std::function<void()>* Save = nullptr;
QtMessageHandler PreviousHandler = nullptr;

void SaveOnce() {
    if (!Save) return;
    // Moved out and cleared before the call, so a save that ends in exit() or comes back here
    // finds nothing left.
    std::function<void()> save = std::move(*Save);
    delete Save;
    Save = nullptr;
    save();
}

void AtExit() {
    SaveOnce();
}

// The xcb platform reports the broken connection just before its exit(1);
// everything is still alive then.
void Handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (PreviousHandler)
        PreviousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
    if (message.startsWith(QLatin1String("The X11 connection broke"))) SaveOnce();
}

} // namespace

TDisplayLoss::TDisplayLoss(std::function<void()> save) {
    static bool registered = false;
    if (!registered) std::atexit(AtExit);
    registered = true;
    delete Save;
    Save = new std::function<void()>(std::move(save));
    PreviousHandler = qInstallMessageHandler(Handler);
}

TDisplayLoss::~TDisplayLoss() {
    qInstallMessageHandler(PreviousHandler);
    delete Save;
    Save = nullptr;
}
