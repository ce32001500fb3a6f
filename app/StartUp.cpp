/*
 * Splits the command line into Qt's own options, the program's arguments and an action (help,
 * version or refusal), resolves the language argument against Languages.ini, and tells before Qt
 * starts whether a display can be reached at all. OpenApplication then builds the QApplication
 * from the Qt options alone, holding Qt's messages so that a failed platform gives one line of
 * ours and exit status 1. OpenedDisplay reads the platform Qt chose, so it only means something
 * after OpenApplication has returned.
 */
#include "app/StartUp.h"

#include "settings/FileLocations.h"
#include "settings/LanguageChoice.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace {

const char* const Usage =
    "Usage: lexora [QT-OPTION]... [LANGUAGE [MORE]]\n"
    "Check the spelling of the text other programs copy to the clipboard, in a\n"
    "window that comes to the front at each copy.\n"
    "\n"
    "  LANGUAGE       start with LANGUAGE, a section of Languages.ini or a locale\n"
    "                   tag (en_US, de, pt_BR), check the clipboard's text at once\n"
    "                   and close at the end of it; with MORE after it (any\n"
    "                   argument), only choose the language. Without LANGUAGE:\n"
    "                   the language used last, else the one of the locale\n"
    "                   (LC_ALL, LC_MESSAGES, LANG), else Bulgarian\n"
    "  -h, --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "  QT-OPTION      an option every Qt program takes, such as -platform NAME or\n"
    "                   -display DISPLAY\n"
    "\n"
    "A Lexora already running on the same display comes to the front instead and\n"
    "takes LANGUAGE (and checks the clipboard when LANGUAGE comes alone).\n"
    "\n"
    "Exit status:\n"
    " 0  the window was closed, or the running one took over,\n"
    " 1  no window could be opened (no display),\n"
    " 2  a wrong option or language.\n"
    "\n"
    "See lexora(1); lexora-check(1) checks files from the command line.\n";

// LEXORA_VERSION must expand to a string literal, since it is pasted into this one.
const char* const Version = "lexora (Lexora) " LEXORA_VERSION "\n";

// Qt's own options, those that take a value first.
const char* const QtValueOptions[] = {
    "platform",
    "platformpluginpath",
    "platformtheme",
    "plugin",
    "qwindowgeometry",
    "geometry",
    "qwindowtitle",
    "title",
    "qwindowicon",
    "icon",
    "session",
    "style",
    "stylesheet",
    "display",
    "name",
    "visual",
    "qmljsdebugger",
};
// These take no value, so ParseCommandLine never keeps the argument after one of them as its
// value.
const char* const QtFlagOptions[] = {"reverse",     "nograb",      "dograb",
                                     "widgetcount", "testability", "sync"};

// The name of a Qt option without its dashes and value, or "".
std::string QtOptionName(const std::string& arg) {
    // One or two dashes are accepted: "--platform=xcb" and "-platform" both give "platform", while
    // "-", plain words and unknown names give "".
    if (arg.size() < 2 || arg[0] != '-') return "";
    std::string name = arg.substr(arg.starts_with("--") ? 2 : 1);
    name = name.substr(0, name.find('='));
    for (const char* option : QtValueOptions)
        if (name == option) return name;
    for (const char* option : QtFlagOptions)
        if (name == option) return name;
    return "";
}

// Only asked after QtOptionName has matched a name, to decide whether the next argument belongs to
// the option.
bool TakesValue(const std::string& name) {
    for (const char* option : QtValueOptions)
        if (name == option) return true;
    return false;
}

// The value a Qt option was given on the command line.
std::optional<std::string> QtOptionValue(const TCommandLine& commandLine, const std::string& name) {
    // The first option with the name wins: {"-display", ":1"} gives ":1" and {"--display=:2"}
    // gives ":2"; a name with neither '=' nor a following entry falls through to nullopt.
    const std::vector<std::string>& options = commandLine.QtOptions;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (QtOptionName(options[i]) != name) continue;
        const std::size_t equals = options[i].find('=');
        if (equals != std::string::npos) return options[i].substr(equals + 1);
        if (i + 1 < options.size()) return options[i + 1];
    }
    return std::nullopt;
}

// An empty variable counts as unset, as it would for a platform looking for a display.
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    // Gives "DISPLAY=:0" or "DISPLAY unset", for the one line that explains a failed opening.
    return value && *value ? std::string(name) + "=" + value : std::string(name) + " unset";
}

// Qt's messages while the platform opens wait here: on success they go out
// as Qt would have written them, on failure one line of ours replaces them.
QStringList HeldMessages;
// The first of them, without Qt's category: the cause of a failure.
QString FirstMessage;

// Installed only while the application object is built; non-fatal messages are kept in
// HeldMessages rather than written.
void OpeningMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (HeldMessages.isEmpty()) FirstMessage = message;
        HeldMessages << qFormatLogMessage(type, context, message);
        return;
    }
    // Qt aborts after a fatal message; its only one while the application
    // object is made is that no platform could connect.
    std::fprintf(stderr, "lexora: cannot open a window on the display (%s, %s, %s)%s%s\n",
                 EnvironmentValue("DISPLAY").c_str(), EnvironmentValue("WAYLAND_DISPLAY").c_str(),
                 EnvironmentValue("QT_QPA_PLATFORM").c_str(), FirstMessage.isEmpty() ? "" : ": ",
                 qPrintable(FirstMessage.simplified()));
    std::fflush(stderr);
    // _exit ends the process before Qt aborts, so the status is 1 as the usage text says; it runs
    // no exit handlers, which is why stderr is flushed just before.
    _exit(1);
}

} // namespace

// After "--" every argument is the program's, as are "-" and words without a dash; help and
// version return at once and ignore the rest. Example: "-platform xcb de" gives QtOptions
// {"-platform", "xcb"} and Args {"de"}.
TCommandLine ParseCommandLine(int argc, char** argv) {
    TCommandLine result;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!options || arg.empty() || arg[0] != '-' || arg == "-") {
            result.Args.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options = false;
        } else if (arg == "-h" || arg == "--help") {
            result.Action = TCommandLine::Help;
            return result;
        } else if (arg == "--version") {
            result.Action = TCommandLine::Version;
            return result;
        } else if (const std::string name = QtOptionName(arg); !name.empty()) {
            result.QtOptions.push_back(arg);
            // A value joined by '=' needs no following argument; a bare "-style" as the last
            // argument is refused with "option -style needs a value".
            if (TakesValue(name) && arg.find('=') == std::string::npos) {
                if (i + 1 >= argc) {
                    result.Action = TCommandLine::Refused;
                    result.Error = "option " + arg + " needs a value";
                    return result;
                }
                // The value is stepped over, so "-title de" never makes "de" the language.
                result.QtOptions.push_back(argv[++i]);
            }
        } else {
            result.Action = TCommandLine::Refused;
            result.Error = "unknown option " + arg + " (try --help)";
            return result;
        }
    }
    return result;
}

const char* LexoraUsage() {
    return Usage;
}

const char* LexoraVersion() {
    return Version;
}

// Only the first argument is a language; on a match it is replaced by the section's own name and
// "" comes back. No arguments also give "".
std::string ResolveLanguageArgument(std::vector<std::string>& args) {
    if (args.empty()) return "";
    const std::string file = DataFileToRead("Languages.ini");
    const std::vector<TLanguageInfo> languages = ReadLanguages(file);
    const std::string name = FindLanguage(languages, args.front());
    if (!name.empty()) {
        args.front() = name;
        return "";
    }
    const std::string table = LanguageTable(languages, "  ");
    // An empty table means the file names no language, so no list follows the message.
    if (table.empty())
        return "no language \"" + args.front() + "\" in " + file + ", which names none\n";
    return "no language \"" + args.front() + "\" in " + file + "; the languages are:\n" + table;
}

// "" means a display may be reachable; a -display option or DISPLAY settles it at once, and the
// platform comes from -platform before QT_QPA_PLATFORM.
std::string MissingDisplay(const TCommandLine& commandLine) {
    if (QtOptionValue(commandLine, "display") || IsSet("DISPLAY")) return "";
    const std::optional<std::string> option = QtOptionValue(commandLine, "platform");
    const std::string platforms = option                     ? *option
                                  : IsSet("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM")
                                                             : "";
    if (platforms.empty()) {
        if (IsSet("WAYLAND_DISPLAY")) return "";
        return "cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are unset); "
               "start it in a desktop session, or under xvfb-run";
    }
    // A list of platforms is tried in order; any but X11 may do without DISPLAY.
    std::size_t start = 0;
    // Each ';'-separated entry is compared up to its ':'. "wayland;xcb" returns "" at "wayland";
    // "xcb" alone leaves the loop with start 4 past size 3 and reaches the message below.
    while (start <= platforms.size()) {
        std::size_t end = platforms.find(';', start);
        if (end == std::string::npos) end = platforms.size();
        const std::string entry = platforms.substr(start, end - start);
        if (entry.substr(0, entry.find(':')) != "xcb") return "";
        start = end + 1;
    }
    return "cannot open a window: no display (the X11 platform is chosen and DISPLAY is unset)";
}

// Reads QGuiApplication::platformName, so it must run after OpenApplication; platforms other than
// X11 and Wayland give "".
std::string OpenedDisplay(const TCommandLine& commandLine) {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        if (const std::optional<std::string> option = QtOptionValue(commandLine, "display"))
            return *option;
        return IsSet("DISPLAY") ? std::getenv("DISPLAY") : "";
    }
    if (platform.startsWith(QLatin1String("wayland")))
        return IsSet("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "wayland-0";
    return "";
}

std::unique_ptr<QApplication> OpenApplication(const char* program,
                                              const TCommandLine& commandLine) {
    // The application object keeps argc and argv for its whole life.
    static std::vector<std::string> strings;
    // Static because QApplication keeps argc and argv for its whole life; program name first, then
    // the Qt options, with a closing null pointer.
    static std::vector<char*> argv;
    static int argc = 0;
    strings.assign(1, program);
    strings.insert(strings.end(), commandLine.QtOptions.begin(), commandLine.QtOptions.end());
    // Rebuilt after strings is reassigned, since pointers into the old strings would no longer be
    // valid.
    argv.clear();
    for (std::string& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    argc = static_cast<int>(strings.size());

    HeldMessages.clear();
    FirstMessage.clear();
    // The previous handler comes back right after construction; the held messages then go out on
    // stderr in their original order.
    const QtMessageHandler previous = qInstallMessageHandler(OpeningMessages);
    auto application = std::make_unique<QApplication>(argc, argv.data());
    qInstallMessageHandler(previous);
    for (const QString& message : std::as_const(HeldMessages))
        std::fprintf(stderr, "%s\n", qPrintable(message));
    HeldMessages.clear();
    return application;
}
