#pragma once

#include <memory>
#include <string>
#include <vector>

class QApplication;

// What the window program does before its window exists: its own options,
// the language its argument names, and whether a display can be opened. A
// wrong argument or a missing display ends the program with a message on
// standard error, before anything is shown or the clipboard is touched.

struct TCommandLine {
    enum TAction { Run, Help, Version, Refused };
    TAction Action = Run;
    // The program's own arguments (a language name, ...); Qt's options are
    // left to the application object.
    std::vector<std::string> Args;
    // Qt's options as given, for the application object.
    std::vector<std::string> QtOptions;
    // Why the command line is refused.
    std::string Error;
};

TCommandLine ParseCommandLine(int argc, char** argv);

const char* LexoraUsage();
const char* LexoraVersion();

// Replaces the first argument by the section of Languages.ini it names (a
// name in any letter case, or a locale tag); the message that lists the
// languages when it names none, else "".
std::string ResolveLanguageArgument(std::vector<std::string>& args);

// Why no window can open on the platform Qt will use, or "" when a display
// may be there: Qt's X11 and Wayland platforms need DISPLAY or
// WAYLAND_DISPLAY unless an option names the display.
std::string MissingDisplay(const TCommandLine& commandLine);

// The display the application opened, for the one-window check: X11's
// DISPLAY (or -display), Wayland's WAYLAND_DISPLAY; "" on a platform without
// a shared display (offscreen, minimal).
std::string OpenedDisplay(const TCommandLine& commandLine);

// Creates the application object with Qt's options. A platform that cannot
// connect (a display that is named but not there) ends the process with
// status 1 and one line on standard error, where Qt would abort.
std::unique_ptr<QApplication> OpenApplication(const char* program, const TCommandLine& commandLine);
