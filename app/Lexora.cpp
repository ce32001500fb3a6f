#include "app/MainForm.h"
#include "app/SingleInstance.h"
#include "app/StartUp.h"

#include "core/DictionaryCache.h"
#include "dialogs/DialogForms.h"
#include "dialogs/MainWindowLink.h"
#include "dialogs/WhichCase.h"
#include "platform/ProgramFile.h"
#include "platform/qt/DisplayLoss.h"
#include "platform/qt/TerminationSignals.h"
#include "platform/qt/X11Clipboard.h"
#include "settings/FileLocations.h"
#include "settings/MyIniFile.h"

#include <QApplication>
#include <QPushButton>
#include <QSessionManager>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Options and the language are settled before a display, a window or the
    // clipboard is touched: a wrong one must not open a window of its own.
    TCommandLine commandLine = ParseCommandLine(argc, argv);
    switch (commandLine.Action) {
    case TCommandLine::Help:
        std::fputs(LexoraUsage(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 2;
    case TCommandLine::Version:
        std::fputs(LexoraVersion(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 2;
    case TCommandLine::Refused:
        std::fprintf(stderr, "lexora: %s\n", commandLine.Error.c_str());
        return 2;
    case TCommandLine::Run:
        break;
    }
    // The settings exist before the first window and outlive the last one.
    InitMyIniFile(ProgramFilePath());
    SetDictionaryCacheDir(CacheDir(), CacheWorthySize);
    if (const std::string error = ResolveLanguageArgument(commandLine.Args); !error.empty()) {
        std::fprintf(stderr, "lexora: %s", error.c_str());
        DoneMyIniFile();
        return 2;
    }
    ChooseQtPlatform(argc, argv);
    if (const std::string missing = MissingDisplay(commandLine); !missing.empty()) {
        std::fprintf(stderr, "lexora: %s\n", missing.c_str());
        DoneMyIniFile();
        return 1;
    }
    int result = 0;
    {
        const std::unique_ptr<QApplication> app = OpenApplication(argv[0], commandLine);
        QApplication& application = *app;
        application.setApplicationName("Lexora");

        // A window already on this display takes the arguments instead.
        TSingleInstance instance(TSingleInstance::SocketPath(OpenedDisplay(commandLine)));
        if (instance.PassToRunning(commandLine.Args)) {
            DoneMyIniFile();
            return 0;
        }

        TForm1 form(commandLine.Args);
        CreateDialogForms(&form);
        InstallCaseChooser();
        TWidgetMainWindowLink link(&form, form.BitBtn4);
        SetMainWindowLink(&link);
        instance.Received = [&form](const std::vector<std::string>& args) {
            form.AnotherLaunch(args);
        };
        instance.Listen();

        // A termination request or the end of the desktop session closes the
        // window the normal way: settings, clipboard chain, dictionary. Open
        // modal dialogs end with the application's event loops.
        bool terminated = false;
        TTerminationSignals termination([&form, &terminated](int) {
            terminated = true;
            form.close();
            QApplication::exit(0);
        });
        QObject::connect(&application, &QApplication::aboutToQuit, &form,
                         [&form] { form.close(); });
        // The session manager asks before the desktop goes away: added words
        // reach the disk even if the display dies before the window closes.
        QObject::connect(&application, &QGuiApplication::commitDataRequest, &form,
                         [&form](QSessionManager&) { form.SaveDictionary(); });

        // A dead X server ends the process from inside the event loop.
        TDisplayLoss displayLoss([&form] { form.SaveWithoutDisplay(); });

        form.show();
        // A request that came while the start's error box was open has closed
        // the window already; a loop started now would never hear of it.
        if (!terminated) result = application.exec();

        // The checked text stays on the clipboard after the program ends.
        HandOverClipboard();
        SetMainWindowLink(nullptr);
        FreeDialogForms();
    }
    DoneMyIniFile();
    return result;
}
