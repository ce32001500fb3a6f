#include "app/MainForm.h"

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

#include <string>
#include <vector>

int main(int argc, char** argv) {
    // The settings exist before the first window and outlive the last one.
    InitMyIniFile(ProgramFilePath());
    SetDictionaryCacheDir(CacheDir(), CacheWorthySize);
    int result = 0;
    {
        ChooseQtPlatform(argc, argv);
        QApplication application(argc, argv);
        application.setApplicationName("Lexora");

        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i)
            args.emplace_back(argv[i]);

        TForm1 form(args);
        CreateDialogForms(&form);
        InstallCaseChooser();
        TWidgetMainWindowLink link(&form, form.BitBtn4);
        SetMainWindowLink(&link);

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
