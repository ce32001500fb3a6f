#include "platform/qt/X11Clipboard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Runs in the holder between fork and exec. It outlives the program, so it
// keeps none of the program's open files, and its own session keeps it alive
// when the program's terminal goes.
void DetachHolder() {
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        long last = std::min(sysconf(_SC_OPEN_MAX), 65536L);
        for (int fd = 3; fd < last; ++fd)
            fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    setsid();
}

} // namespace

bool ChooseQtPlatform(int argc, char** argv) {
    if (IsSet("QT_QPA_PLATFORM")) return false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "-platform") == 0 || std::strcmp(arg, "--platform") == 0 ||
            std::strncmp(arg, "-platform=", 10) == 0 || std::strncmp(arg, "--platform=", 11) == 0)
            return false;
    }
    if (!IsSet("WAYLAND_DISPLAY") || !IsSet("DISPLAY")) return false;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}

bool HandOverClipboard() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !clipboard->ownsClipboard()) return false;
    QString text = clipboard->text(QClipboard::Clipboard);
    if (text.isEmpty()) return false;

    // xclip reads the text, takes the clipboard and forks into the background.
    QProcess holder;
    holder.setProgram(QStringLiteral("xclip"));
    holder.setArguments(
        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")});
    holder.setStandardOutputFile(QProcess::nullDevice());
    holder.setStandardErrorFile(QProcess::nullDevice());
    holder.setChildProcessModifier(DetachHolder);
    holder.start(QIODevice::WriteOnly);
    if (!holder.waitForStarted(5000)) return false;
    QByteArray bytes = text.toUtf8();
    holder.write(bytes);
    while (holder.bytesToWrite() > 0 && holder.waitForBytesWritten(10000)) {
    }
    holder.closeWriteChannel();
    if (!holder.waitForFinished(10000) || holder.exitStatus() != QProcess::NormalExit ||
        holder.exitCode() != 0) {
        holder.kill();
        holder.waitForFinished(1000);
        return false;
    }

    // The selection passes to the holder asynchronously; wait until it has it.
    QDeadlineTimer deadline(5000);
    while (clipboard->ownsClipboard() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return !clipboard->ownsClipboard();
}
