// Time of a language switch in the window, from the language menu's item to
// the window ready in the new language (the dictionary, the word browser, the
// suggester, the captions), with the Qt platform the environment names
// (offscreen by default). Three passes over the same switches: no cache kept,
// the first switch with an empty cache folder (it also writes the cache), and
// a later one that maps the cache.
#include "app/MainForm.h"
#include "bench/BenchData.h"
#include "core/DictionaryCache.h"
#include "dialogs/DialogForms.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct TTimes {
    double Wall, Cpu;
};

TTimes SwitchSeconds(TForm1& form, const std::string& name) {
    QAction* item = nullptr;
    for (std::size_t i = 0, n = 0; i < form.Sections().size(); ++i) {
        if (!form.Sections()[i].empty() && form.Sections()[i][0] == '$') continue;
        if (form.Sections()[i] == name) item = form.PopupMenu2->actions().at(int(n));
        ++n;
    }
    if (!item) {
        std::fprintf(stderr, "no language %s\n", name.c_str());
        std::exit(1);
    }
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    item->trigger();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            double(std::clock() - cpuStart) / CLOCKS_PER_SEC};
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path folder = UseStageCopy("switch");
    const fs::path cache = folder / "cache";
    fs::create_directories(cache);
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
        const char* const passes[] = {"no cache", "first, writes the cache", "cache mapped"};
        for (int pass = 0; pass < 3; ++pass) {
            SetDictionaryCacheDir(pass == 0 ? std::string() : cache.string() + "/",
                                  CacheWorthySize);
            for (const char* name : {"Polish", "Ukrainian", "Bulgarian"}) {
                SwitchSeconds(form, "English");
                const TTimes times = SwitchSeconds(form, name);
                std::printf("English -> %-9s %-24s wall %6.3f s  CPU %6.3f s\n", name, passes[pass],
                            times.Wall, times.Cpu);
                std::fflush(stdout);
            }
        }
        form.close();
        FreeDialogForms();
    }
    DoneMyIniFile();
    fs::remove_all(folder);
    return result;
}
