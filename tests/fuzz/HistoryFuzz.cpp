// The history list loader over an arbitrary file: it keeps what it can read,
// and what it kept saves and loads again unchanged.
#include "tests/fuzz/FuzzInput.h"
#include "tests/fuzz/FuzzTargets.h"

#include "controls/BibleComboBox.h"

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

void EnsureApplication() {
    if (QApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_history";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the process may end from inside the fuzzer.
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
}

std::string Items(const TBibleComboBox& box) {
    std::string out;
    for (int k = 0; k < box.count(); ++k)
        out += Printable(box.ItemText(k)) + ":" + std::to_string(box.Indexes()[k]) + " ";
    return out;
}

} // namespace

int FuzzHistoryList(const std::uint8_t* data, std::size_t size) {
    EnsureApplication();
    // No event loop runs here; objects the widgets leave for later deletion go now.
    struct TDeferredDeletes {
        ~TDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    } deferredDeletes;
    const std::string file(reinterpret_cast<const char*>(data), size);
    const std::string path = FuzzFolder() + "/history.txt";
    WriteFuzzFile(path, file);

    TBibleComboBox box;
    box.SetText("typed");
    box.LoadFromFile(path);
    const std::size_t count = static_cast<std::size_t>(box.count());
    FUZZ_CHECK(box.Times().size() == count && box.Indexes().size() == count,
               "items, time stamps and index numbers differ in number");
    FUZZ_CHECK(box.Text() == "typed", "loading changed the edit text");
    FUZZ_CHECK(box.currentIndex() == -1, "an item is selected after loading");
    double latest = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::string text = box.ItemText(static_cast<int>(k));
        FUZZ_CHECK(text.find('\r') == std::string::npos && text.find('\x1A') == std::string::npos,
                   "a text holds a line end or the end-of-file byte: " + Printable(text));
        if (box.Times()[k] > latest) latest = box.Times()[k];
    }
    FUZZ_CHECK(box.CurrentTime() == latest, "CurrentTime is not the latest time stamp");
    FUZZ_CHECK(box.NextTarget() == -1, "Next leads somewhere after loading");

    // What was read is written in the file's own form and reads back the same.
    const std::string saved = FuzzFolder() + "/saved.txt";
    box.SaveToFile(saved);
    TBibleComboBox again;
    again.LoadFromFile(saved);
    FUZZ_CHECK(again.Sorted() == box.Sorted(), "the order mode did not survive saving");
    FUZZ_CHECK(Items(again) == Items(box),
               "saved and loaded: " + Items(again) + "\nbefore: " + Items(box));
    for (std::size_t k = 0; k < count; ++k) {
        const double before = box.Times()[k];
        const double after = again.Times()[k];
        // Fifteen significant digits are kept.
        const bool same = std::isnan(before)
                              ? std::isnan(after)
                              : after == before ||
                                    std::fabs(after - before) <= std::fabs(before) * 1e-14 + 1e-300;
        FUZZ_CHECK(same, "time stamp " + std::to_string(k) + " came back changed");
    }
    const std::string resaved = FuzzFolder() + "/resaved.txt";
    again.SetText("typed");
    again.SaveToFile(resaved);
    FUZZ_CHECK(ReadFuzzFile(resaved) == ReadFuzzFile(saved),
               "a second save of the same list wrote other bytes");
    return 0;
}
