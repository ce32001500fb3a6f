// The first suggestion in the window (Qt, offscreen by default): the time
// from a text put on the clipboard (which the window checks) to the stop at
// a misspelt word with its suggestions shown, right after the language is
// loaded (the suggester's pass over the list not yet begun), and from
// Continue to the next stop once the idle pass is done.
//
//   suggest-window-bench
#include "app/MainForm.h"
#include "bench/BenchData.h"
#include "controls/SuggestionList.h"
#include "dialogs/DialogForms.h"
#include "platform/qt/RichEditAdapter.h"

#include <QApplication>
#include <QClipboard>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Runs what starts or goes on with the check and the window's events until
// suggestions are shown (5 s at most); the time in ms and how many.
template <class TAction> double StopMs(TForm1& form, TAction action, int& shown) {
    form.SuggestionList1->SetSuggestions({}, QString());
    const auto start = std::chrono::steady_clock::now();
    action();
    while (form.SuggestionList1->Count() == 0 && MsSince(start) < 5000)
        QApplication::processEvents();
    shown = form.SuggestionList1->Count();
    return MsSince(start);
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path folder = UseStageCopy("suggest");
    int result = 0;
    {
        QApplication application(argc, argv);
        TForm1 form({"English", "x"});
        CreateDialogForms(&form);
        form.ErrorBox = [&result](const std::string& text) {
            std::fprintf(stderr, "error: %s\n", text.c_str());
            result = 1;
        };
        form.show();
        QApplication::processEvents();
        std::printf("| language | load ms | copy to the stop, pass not begun | Continue to the "
                    "next stop, after the pass |\n|---|---|---|---|\n");
        const struct {
            const char* Name;
            const char* Text;
        } cases[] = {{"Bulgarian", "Една грашка тук и още една грашка."},
                     {"Polish", "Jeden samohód tutaj i drugi samohód."}};
        for (const auto& c : cases) {
            auto start = std::chrono::steady_clock::now();
            form.SetLanguage(c.Name);
            const double load = MsSince(start);
            // The clipboard watch checks what another program copies.
            form.Check().FChecking = false;
            int shownFirst = 0;
            const double first = StopMs(
                form, [&] { QApplication::clipboard()->setText(QString::fromUtf8(c.Text)); },
                shownFirst);
            // The idle pass, then the same stop again.
            start = std::chrono::steady_clock::now();
            while (MsSince(start) < 5000)
                QApplication::processEvents();
            int shownLater = 0;
            const double later = StopMs(
                form, [&] { form.ContinueClick(); }, shownLater);
            std::printf("| %s | %.0f | %.1f ms (%d shown) | %.1f ms (%d shown) |\n", c.Name, load,
                        first, shownFirst, later, shownLater);
            std::fflush(stdout);
        }
        form.close();
        FreeDialogForms();
    }
    DoneMyIniFile();
    fs::remove_all(folder);
    return result;
}
