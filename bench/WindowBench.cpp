// lexora_bench_window: the main window on long texts, driven in process on a
// real X server (run it under xvfb-run; the clipboard is the X clipboard, and
// the end-of-document copy is read back by xclip as another program would).
//
//   lexora_bench_window commands MIB [SAMPLES [line]]
//       English text of MIB MiB, LF line ends (none with "line"), an unknown
//       word every ~100 words. Times Start (paste and first stop), then
//       Continue, Replace and Add in turn, each from the click until the
//       window has repainted (and the processor time of each), at ten places
//       spread over the text; then Continue past the last stop to "End of
//       document." and, from its OK, until the copy is on the clipboard and
//       until xclip has read all of it.
//   lexora_bench_window paste MIB [line|html|part]
//       Start on such a text that another program (xclip) copied, with line
//       breaks or, with "line", as one line, or with "html" as HTML (a
//       paragraph a line): to the first stop and to the repaint, and the
//       longest time the bar went without a repaint. With "part", the text
//       pasted (Ctrl+V) over a word of a short text: to the repaint.
//   lexora_bench_window start LANGUAGE
//       One start: from main until the window has painted itself once, with
//       the language's dictionary (compiled cache in a folder of its own).
//   bench/window.sh runs both and prints the figures of the README.

#include "app/MainForm.h"
#include "bench/BenchData.h"
#include "controls/LargeListBox.h"
#include "core/DictionaryCache.h"
#include "core/LangUnit.h"
#include "dialogs/DialogForms.h"
#include "dialogs/MsgForm.h"
#include "platform/qt/RichEditAdapter.h"
#include "settings/MyIniFile.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;
const TClock::time_point ProgramStart = TClock::now();

double MsSince(TClock::time_point t) {
    return std::chrono::duration<double, std::milli>(TClock::now() - t).count();
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void Report(const char* what, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, std::size_t(q * ms.size()))]; };
    std::printf("%-28s n=%4zu  median %8.2f ms  p90 %8.2f ms  max %8.2f ms\n", what, ms.size(),
                at(0.5), at(0.9), ms.back());
}

// A folder of the program's own: Languages.ini with an extra one-word
// language beside the staged ones, and copies of the dictionaries used, so
// that Add writes nothing into the staged folder.
void MakeProgramFolder(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    if (fs::exists(dir / "Languages.ini")) return;
    fs::create_directories(dir);
    const std::string stage = StageDir() + "/";
    for (const char* name : {"English.dic", "Bulgarian.dic", "Translation.ini"})
        fs::copy_file(stage + name, dir / name, fs::copy_options::overwrite_existing);
    std::string languages = ReadBytes(stage + "Languages.ini");
    // The one-word language is Bulgarian with a dictionary of one word.
    const std::size_t from = languages.find("[Bulgarian]");
    std::size_t to = languages.find("\n[", from + 1);
    std::string section = languages.substr(from, to == std::string::npos ? to : to + 1 - from);
    section.replace(0, 11, "[OneWord]");
    const std::size_t dic = section.find("DicFile=");
    section.replace(dic, section.find_first_of("\r\n", dic) - dic, "DicFile=OneWord.dic");
    WriteBytes((dir / "Languages.ini").string(), languages + "\r\n" + section);
    WriteBytes((dir / "OneWord.dic").string(), "\xE4\xE0\r\n");
}

// Lower-case English words of the dictionary, and every ~100 words one that
// it lacks.
std::string TextWithStops(const TLangWordList& list, std::size_t bytes, int& stops) {
    std::vector<std::string> words;
    for (int i = 0; i < list.GetCount(); ++i) {
        const std::string w = list.Get(i);
        if (w.size() >= 2 && w.size() <= 10 &&
            std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
            words.push_back(w);
    }
    std::mt19937 random(3);
    std::string text;
    text.reserve(bytes + 64);
    stops = 0;
    for (int n = 1; text.size() < bytes; ++n) {
        if (n % 100 == 0) {
            std::string unknown = "zq";
            for (int k = 0; k < 6; ++k)
                unknown += static_cast<char>('a' + random() % 26);
            if (!list.Contains(unknown)) {
                text += unknown;
                ++stops;
            }
        } else {
            text += words[random() % words.size()];
        }
        text += n % 12 == 0 ? '\n' : ' ';
    }
    return text;
}

// Runs the event loop for a while, as between a user's commands.
void Idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Clicks OK of the message dialog once it shows, and notes the moment.
void AnswerEndMessage(TClock::time_point& pressed) {
    QTimer::singleShot(1, [&pressed] {
        if (MsgForm1 && MsgForm1->isVisible()) {
            pressed = TClock::now();
            MsgForm1->Button1->click();
        } else {
            AnswerEndMessage(pressed);
        }
    });
}

// Shows the window, checking no copies, and makes a text of MIB MiB of its
// dictionary's words with stops.
std::string ShownWithText(TForm1& form, double mib, int& stops) {
    CreateDialogForms(&form);
    form.SetAutoCheck(false);
    form.show();
    QApplication::processEvents();
    return TextWithStops(*form.WordList(), static_cast<std::size_t>(mib * 1024 * 1024), stops);
}

int Commands(double mib, int samplesPerPlace, bool lines) {
    TForm1 form({"English", "bench"});
    int stops = 0;
    std::string text = ShownWithText(form, mib, stops);
    if (!lines) std::replace(text.begin(), text.end(), '\n', ' ');
    std::printf("text: %.1f MiB%s, %d stops\n", text.size() / 1048576.0,
                lines ? "" : " in one line", stops);
    QApplication::clipboard()->setText(QString::fromLatin1(text.data(), qsizetype(text.size())));

    // Beside the time to the repaint, the processor time the window's thread
    // spent on it, which waiting for a busy machine's CPUs does not swell.
    std::vector<double> cpuContinues, cpuReplaces, cpuAdds;
    std::vector<double>* cpu = nullptr;
    auto timed = [&cpu](auto&& action) {
        const auto t = TClock::now();
        const double c = ThreadCpuMs();
        action();
        QApplication::processEvents(); // the repaint
        if (cpu) cpu->push_back(ThreadCpuMs() - c);
        return MsSince(t);
    };
    Report("Start (paste, first stop)", {timed([&] { form.StartClick(); })});

    // The user reads the first stop meanwhile: the editor lays out the rest
    // of the text in the background, as it does between commands.
    {
        const auto t = TClock::now();
        QAbstractTextDocumentLayout* layout = form.RichEdit1->document()->documentLayout();
        double height = -1;
        auto settled = TClock::now();
        while (MsSince(settled) < 300) {
            Idle(50);
            if (layout->documentSize().height() != height) {
                height = layout->documentSize().height();
                settled = TClock::now();
            }
        }
        std::printf("background layout: %.0f ms\n", MsSince(t) - 300);
    }
    std::vector<double> continues, replaces, adds;
    const int length = static_cast<int>(form.Text().size());
    for (int place = 0; place < 10; ++place) {
        form.SetSelStart(length / 10 * place);
        form.ContinueClick();
        for (int i = 0; i < 3 * samplesPerPlace; ++i) {
            if (i % 3 == 0) {
                cpu = &cpuContinues;
                continues.push_back(timed([&] { form.ContinueClick(); }));
            } else if (i % 3 == 1) {
                form.LargeListBox1->SetText("replaced");
                cpu = &cpuReplaces;
                replaces.push_back(timed([&] { form.ReplaceClick(); }));
            } else {
                cpu = &cpuAdds;
                adds.push_back(timed([&] { form.AddClick(); }));
            }
        }
    }
    Report("Continue", continues);
    Report("Replace", replaces);
    Report("Add", adds);
    Report("Continue, processor time", cpuContinues);
    Report("Replace, processor time", cpuReplaces);
    Report("Add, processor time", cpuAdds);

    // Past the last unknown word: the next Continue reaches the end.
    const std::string& now = form.Text();
    form.SetSelStart(static_cast<int>(now.rfind("zq")) + 8);
    TClock::time_point pressed;
    AnswerEndMessage(pressed);
    form.ContinueClick();
    const double copied = MsSince(pressed);
    // The document's text less its soft joins, which the copy leaves out.
    std::size_t expected = form.RichEdit1->toPlainText().toUtf8().size();
    for (QTextBlock block = form.RichEdit1->document()->firstBlock(); block.isValid();
         block = block.next())
        expected -= TRichEdit::StartsSoftly(block) ? 1 : 0;

    QProcess xclip;
    QEventLoop loop;
    QObject::connect(&xclip, &QProcess::finished, &loop, &QEventLoop::quit);
    xclip.start("xclip", {"-o", "-selection", "clipboard"});
    loop.exec();
    const double read = MsSince(pressed);
    const QByteArray out = xclip.readAllStandardOutput();
    std::printf("End of document: OK to copy on the clipboard %.1f ms, to read by xclip %.1f ms "
                "(%lld of %zu bytes)\n",
                copied, read, static_cast<long long>(out.size()), expected);
    form.close();
    return out.size() == static_cast<qsizetype>(expected) ? 0 : 1;
}

// Start on a text another program copied: MIB MiB of dictionary words with
// line breaks every 12 words, or none ("line"), an unknown word every ~100.
int Paste(double mib, const std::string& shape) {
    TForm1 form({"English", "bench"});
    int stops = 0;
    std::string text = ShownWithText(form, mib, stops);
    const bool lines = shape != "line";
    if (!lines) std::replace(text.begin(), text.end(), '\n', ' ');
    std::string copied = text;
    if (shape == "html") {
        copied = "<html><body><p>";
        for (char c : text)
            c == '\n' ? copied += "</p>\n<p>" : copied += c;
        copied += "</p></body></html>";
    }
    const bool x11 = QGuiApplication::platformName() == "xcb";
    if (x11) {
        const std::string file =
            std::filesystem::temp_directory_path() / ("lexora-paste-" + std::to_string(::getpid()));
        WriteBytes(file, copied);
        // xclip stays to serve the clipboard; nothing may wait for its output.
        const std::string command = "xclip -selection clipboard" +
                                    std::string(shape == "html" ? " -t text/html" : "") + " -i '" +
                                    file + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return 1;
        std::filesystem::remove(file);
        while (QApplication::clipboard()->ownsClipboard() ||
               !(QApplication::clipboard()->mimeData()->hasText() ||
                 QApplication::clipboard()->mimeData()->hasHtml()))
            QApplication::processEvents();
    } else {
        QApplication::clipboard()->setText(
            QString::fromLatin1(text.data(), qsizetype(text.size())));
    }
    const auto t = TClock::now();
    double shown = -1;
    QObject::connect(form.ProgressBar1, &QProgressBar::valueChanged, &form, [&] {
        if (shown < 0) shown = MsSince(t);
    });
    // The longest the window went without repainting the bar, once shown.
    struct TPaintGaps : QObject {
        TClock::time_point Last;
        double Longest = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                const auto now = TClock::now();
                if (Last != TClock::time_point()) Longest = std::max(Longest, MsSince(Last));
                Last = now;
            }
            return false;
        }
    } gaps;
    form.ProgressBar1->installEventFilter(&gaps);
    if (shape == "part") {
        form.RichEdit1->setPlainText("before middle after");
        form.RichEdit1->SetSelStart(7);
        form.RichEdit1->SetSelLength(6);
        const auto p = TClock::now();
        form.RichEdit1->paste();
        QApplication::processEvents();
        std::printf("%.1f MiB %s over a word: repainted %.0f ms, longest without a repaint %.0f "
                    "ms, same text %s\n",
                    text.size() / 1048576.0, lines ? "in lines" : "", MsSince(p), gaps.Longest,
                    form.Text().size() ==
                            text.size() + std::count(text.begin(), text.end(), '\n') + 13
                        ? "yes"
                        : "NO");
        form.close();
        return 0;
    }
    form.StartClick();
    const double stopped = MsSince(t);
    if (gaps.Last != TClock::time_point())
        gaps.Longest = std::max(gaps.Longest, MsSince(gaps.Last));
    form.ProgressBar1->removeEventFilter(&gaps);
    QApplication::processEvents();
    std::string expected;
    for (char c : text)
        c == '\n' ? expected += "\r\n" : expected += c;
    std::printf("%.1f MiB %s: progress shown at %.0f ms, first stop %.0f ms, repainted %.0f ms, "
                "longest without a repaint %.0f ms, same text %s\n",
                copied.size() / 1048576.0, shape.empty() ? "lines" : shape.c_str(), shown, stopped,
                MsSince(t), gaps.Longest, form.Text() == expected ? "yes" : "NO");
    form.close();
    return 0;
}

int Start(const std::string& language) {
    TForm1 form({language, "bench"});
    CreateDialogForms(&form);
    form.SetAutoCheck(false);
    bool painted = false;
    // The first paint of the editor ends the start.
    struct TPaintWatch : QObject {
        bool* Painted;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) *Painted = true;
            return false;
        }
    } watch;
    watch.Painted = &painted;
    form.RichEdit1->viewport()->installEventFilter(&watch);
    form.show();
    while (!painted)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("%.1f\n", MsSince(ProgramStart));
    form.RichEdit1->viewport()->removeEventFilter(&watch);
    form.close();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!(mode == "commands" && argc >= 3) && !(mode == "start" && argc == 3) &&
        !(mode == "paste" && argc >= 3)) {
        std::fputs("usage: lexora_bench_window commands MIB [SAMPLES [line]] | "
                   "paste MIB [line|html|part] | start LANGUAGE\n",
                   stderr);
        return 2;
    }
    // A folder named by LEXORA_BENCH_FOLDER is kept, and with it the cache.
    const char* folder = std::getenv("LEXORA_BENCH_FOLDER");
    const bool kept = folder && *folder;
    const std::filesystem::path path =
        kept ? std::filesystem::path(folder)
             : std::filesystem::temp_directory_path() /
                   ("lexora-window-bench-" + std::to_string(::getpid()));
    MakeProgramFolder(path);
    const std::string dir = path.string() + "/";
    InitMyIniFile(dir + "lexora");
    SetDictionaryCacheDir(dir + "cache/", CacheWorthySize);
    int result;
    {
        QApplication application(argc, argv);
        if (mode == "commands")
            result = Commands(std::atof(argv[2]), argc > 3 ? std::atoi(argv[3]) : 10,
                              !(argc > 4 && std::string(argv[4]) == "line"));
        else if (mode == "paste")
            result = Paste(std::atof(argv[2]), argc > 3 ? argv[3] : "");
        else
            result = Start(argv[2]);
        FreeDialogForms();
    }
    DoneMyIniFile();
    if (!kept) std::filesystem::remove_all(path);
    return result;
}
