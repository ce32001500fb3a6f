// Puts its argument on the clipboard, hands it over as the program does at
// exit, and ends; exit code 0 when the hand-over succeeded.
#include "platform/qt/X11Clipboard.h"

#include <QApplication>
#include <QClipboard>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    QGuiApplication::clipboard()->setText(QString::fromUtf8(argv[1]));
    QCoreApplication::processEvents();
    return HandOverClipboard() ? 0 : 1;
}
