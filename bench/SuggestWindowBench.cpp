// The first suggestion in the window (Qt, offscreen by default): the time
// from a text put on the clipboard (which the window checks) to the stop at
// a misspelt word with its suggestions shown, right after the language is
// loaded (the suggester's pass over the list not yet begun), and from
// Continue to the next stop once the idle pass is done. Then the language
// is loaded again, its suggester now mapped from the cache that the window
// wrote when the pass ended, and the first stop timed again. Whether a
// first stop shows what the stop after the pass shows tells whether the far
// sound-alikes were there.
//
//   suggest-window-bench
#include "app/MainForm.h"
#include "bench/BenchData.h"
#include "controls/SuggestionList.h"
#include "core/DictionaryCache.h"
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
template <class TAction> double StopMs(TForm1& form, TAction action, QStringList& shown) {
    form.SuggestionList1->SetSuggestions({}, QString());
    const auto start = std::chrono::steady_clock::now();
    action();
    while (form.SuggestionList1->Count() == 0 && MsSince(start) < 5000)
        QApplication::processEvents();
    const double ms = MsSince(start);
    shown.clear();
    for (int i = 0; i < form.SuggestionList1->Count(); ++i)
        shown << form.SuggestionList1->item(i)->text();
    return ms;
}

void Idle(int ms) {
    const auto start = std::chrono::steady_clock::now();
    while (MsSince(start) < ms)
        QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path folder = UseStageCopy("suggest");
    SetDictionaryCacheDir((folder / "cache").string(), CacheWorthySize);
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
                    "next stop, after the pass | load again, cache mapped, ms | copy to the stop "
                    "|\n|---|---|---|---|---|---|\n");
        const struct {
            const char* Name;
            const char* Text;
        } cases[] = {{"Bulgarian", "Една грашка тук и още една грашка."},
                     {"Polish", "Jedna morzliwość tutaj i druga morzliwość."}};
        for (const auto& c : cases) {
            // The clipboard watch checks what another program copies.
            auto firstStop = [&](double& load, QStringList& shown) {
                const auto start = std::chrono::steady_clock::now();
                form.SetLanguage(c.Name);
                load = MsSince(start);
                form.Check().FChecking = false;
                return StopMs(
                    form, [&] { QApplication::clipboard()->setText(QString::fromUtf8(c.Text)); },
                    shown);
            };
            double load = 0;
            QStringList first;
            const double firstMs = firstStop(load, first);
            // The idle pass, which writes the cache, then the same stop again.
            Idle(5000);
            QStringList later;
            const double laterMs = StopMs(
                form, [&] { form.ContinueClick(); }, later);
            form.SetLanguage("English");
            double reload = 0;
            QStringList cached;
            const double cachedMs = firstStop(reload, cached);
            auto same = [&](const QStringList& shown) {
                return shown == later ? "the same" : "fewer or others";
            };
            std::printf(
                "| %s | %.0f | %.1f ms (%s) | %.1f ms (%lld shown) | %.0f | %.1f ms (%s) |\n",
                c.Name, load, firstMs, same(first), laterMs, static_cast<long long>(later.size()),
                reload, cachedMs, same(cached));
            std::fflush(stdout);
            // Between languages, the last one's pass is done.
            Idle(1000);
        }
        form.close();
        FreeDialogForms();
    }
    DoneMyIniFile();
    fs::remove_all(folder);
    return result;
}
