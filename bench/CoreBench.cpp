// Benchmarks of the spelling core: loading and writing dictionaries, the
// lookups of Contains over real texts, and the scan of the text check.

#include "bench/Baseline.h"
#include "bench/BenchData.h"

#include "core/LangUnit.h"
#include "core/TextCheck.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "tests/core/FakeCheckHost.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace {

// 10 MiB (10,485,760 bytes): the size of the English and Bulgarian texts, and the least length of
// the scan's text.
const std::size_t TextSize = 10 << 20;

// Scratch files live in memory (/dev/shm), so write-back measures our work
// and not the disk.
std::string ScratchDir() {
    // The static initialiser makes the folder once per process, and mkdtemp fills in the XXXXXX so
    // each run gets its own; main removes it after the benchmarks.
    static const std::string dir = [] {
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/lexora-bench-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        return pattern;
    }();
    return dir;
}

// Path is the dictionary file the benchmarks read; Lang's DicFile is set to it.
struct TDictionary {
    std::unique_ptr<TLanguage> Lang;
    std::string Path;
};

// The language's dictionary files: the shipped one, the same lines
// shuffled, and the generated list under the English language.
const TDictionary& Dictionary(const std::string& name) {
    // Each name's entry is built once and kept for the process; std::map keeps references to its
    // elements valid across later inserts, so callers may keep the returned reference.
    static std::map<std::string, TDictionary> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    TDictionary d;
    // The language is the name up to the first '-', so "Bulgarian-shuffled" uses the Bulgarian
    // section; Generated2M uses English's letters and case maps with a generated list of two
    // million words.
    const std::string language = name.substr(0, name.find('-'));
    d.Lang = std::make_unique<TLanguage>(language == "Generated2M" ? "English" : language);
    const std::string shipped = d.Lang->DicFile;
    if (language == "Generated2M") {
        d.Path = ScratchDir() + "/Generated2M.dic";
        WriteBytes(d.Path, GeneratedWordList(2000000, 11));
    } else if (name.ends_with("-shuffled")) {
        d.Path = ScratchDir() + "/" + name + ".dic";
        // Seed 5 fixes the shuffle, so the shuffled file is the same on every run.
        WriteBytes(d.Path, ShuffledLines(ReadBytes(shipped), 5));
    } else {
        d.Path = shipped;
    }
    d.Lang->DicFile = d.Path;
    return cache.emplace(name, std::move(d)).first->second;
}

const TLangWordList& LoadedList(const std::string& name) {
    static std::map<std::string, std::unique_ptr<TLangWordList>> cache;
    // operator[] inserts an empty pointer the first time; the list is loaded then and reused by
    // every later benchmark of that name.
    auto& list = cache[name];
    if (!list) list = std::make_unique<TLangWordList>(*Dictionary(name).Lang, false);
    return *list;
}

// The texts in the language's code page.
const std::string& Text(const std::string& name) {
    static std::map<std::string, std::string> cache;
    auto& text = cache[name];
    // An empty string marks a text not made yet.
    if (!text.empty()) return text;
    // The English prose is turned from UTF-8 into code page 1252; every other name gets the
    // Bulgarian text built from the shipped Bulgarian list with seed 7, the seed bench-text also
    // uses.
    if (name == "English")
        text = TCodePage::Get(1252).FromUtf8(EnglishText(TextSize));
    else
        text = BulgarianText(ReadBytes(Dictionary("Bulgarian").Path), TextSize, 7);
    return text;
}

std::array<bool, 256> LetterTable(const TLanguage& lang) {
    // Each byte's IsLetter answer is taken ahead of time, so the word loop tests a byte with one
    // array index.
    std::array<bool, 256> letter{};
    for (int b = 0; b < 256; ++b)
        letter[b] = lang.IsLetter(static_cast<unsigned char>(b));
    return letter;
}

void Load(benchmark::State& state, const std::string& name) {
    const TDictionary& d = Dictionary(name);
    std::size_t count = 0;
    for (auto _ : state) {
        // Each iteration loads the whole list anew; the items processed are the words loaded.
        TLangWordList list(*d.Lang, false);
        count = static_cast<std::size_t>(list.GetCount());
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
    state.counters["words"] = static_cast<double>(count);
}

void BaselineReadSort(benchmark::State& state, const std::string& name) {
    const TDictionary& d = Dictionary(name);
    std::size_t count = 0;
    for (auto _ : state) {
        std::string bytes;
        std::string error;
        // Reading and sorting happen on every iteration, the baseline's counterpart of Load.
        ReadWholeFile(d.Path, bytes, error);
        TBaselineSorted sorted(std::move(bytes));
        count = sorted.Count();
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

void WriteBack(benchmark::State& state, const std::string& name) {
    const TDictionary& d = Dictionary(name);
    TLanguage lang = *d.Lang;
    // The dictionary is copied into the scratch folder, and DicFile and DicSaveFile both name the
    // copy, so WriteBack rewrites that file and never the stage's.
    lang.DicFile = ScratchDir() + "/" + name + "-written.dic";
    lang.DicSaveFile = lang.DicFile;
    std::filesystem::copy_file(d.Path, lang.DicFile,
                               std::filesystem::copy_options::overwrite_existing);
    TLangWordList list(lang);
    for (auto _ : state)
        list.WriteBack();
    state.SetItemsProcessed(state.iterations() * list.GetCount());
    // The bytes per iteration are the size of the written file after the last write.
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(lang.DicFile)));
}

void Tokenize(benchmark::State& state, const std::string& text) {
    const std::string& t = Text(text);
    const auto letter = LetterTable(*Dictionary(text).Lang);
    std::string word;
    std::size_t words = 0;
    for (auto _ : state) {
        // DoNotOptimize on the buffer keeps the word copy from being optimised away, so the time
        // is the scan alone.
        words = ForEachWord(t, letter, word,
                            [](const std::string& w) { benchmark::DoNotOptimize(w.data()); });
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t.size()));
}

// Tokenizing and looking up every word: what the checker does per word.
template <class TContains>
void RunCheck(benchmark::State& state, const std::string& text, TContains contains) {
    const std::string& t = Text(text);
    const auto letter = LetterTable(*Dictionary(text).Lang);
    std::string word;
    std::size_t words = 0;
    std::size_t unknown = 0;
    for (auto _ : state) {
        // unknown is reset on each pass, so the counter reports the unknown words of one pass over
        // the text, not a sum over all passes.
        unknown = 0;
        words = ForEachWord(t, letter, word,
                            [&](const std::string& w) { unknown += contains(w) ? 0 : 1; });
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t.size()));
    state.counters["unknown"] = static_cast<double>(unknown);
}

// The lookups alone, in the order of the text's words, which are taken out
// beforehand: each distinct word once, and the text as indexes into them,
// so the loop reads little besides the lookups' own memory.
template <class TContains>
void RunContains(benchmark::State& state, const std::string& text, TContains contains) {
    const std::string& t = Text(text);
    const auto letter = LetterTable(*Dictionary(text).Lang);
    std::vector<std::string> distinct;
    std::unordered_map<std::string, std::uint32_t> number;
    std::vector<std::uint32_t> sequence;
    std::string word;
    ForEachWord(t, letter, word, [&](const std::string& w) {
        // try_emplace offers the next free number, which is kept only when the word is new, and
        // the comparison with distinct.size() detects that; for "the cat the", distinct is the,
        // cat and sequence is 0, 1, 0.
        auto it = number.try_emplace(w, static_cast<std::uint32_t>(distinct.size())).first;
        if (it->second == distinct.size()) distinct.push_back(w);
        sequence.push_back(it->second);
    });
    std::size_t unknown = 0;
    for (auto _ : state) {
        unknown = 0;
        for (const std::uint32_t k : sequence)
            unknown += contains(distinct[k]) ? 0 : 1;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * sequence.size()));
    state.counters["unknown"] = static_cast<double>(unknown);
    state.counters["distinct"] = static_cast<double>(distinct.size());
}

// Set is declared before Checker, so it is built first; Checker holds references to Set and to the
// cached language's case maps, so an instance must stay where it was built.
template <class TSet> struct TBaselineFor {
    explicit TBaselineFor(const std::string& name)
        : Set(ReadBytes(Dictionary(name).Path)),
          Checker(Set, Dictionary(name).Lang->LoMap, Dictionary(name).Lang->UpMap) {}
    TSet Set;
    TBaselineChecker<TSet> Checker;
};

// Each TSet has its own cache, and each entry sits behind a unique_ptr so the address Checker
// refers to never moves; Checker is returned non-const because Contains reuses its buffer.
template <class TSet> TBaselineChecker<TSet>& Baseline(const std::string& name) {
    static std::map<std::string, std::unique_ptr<TBaselineFor<TSet>>> cache;
    auto& b = cache[name];
    if (!b) b = std::make_unique<TBaselineFor<TSet>>(name);
    return b->Checker;
}

// Six benchmarks per text: Check times cutting plus lookup, Contains the lookups alone, each for
// the dictionary, the sorted vector and the hash set. Lists and baselines are built on first run,
// before the timed loop, and then shared.
void RegisterLookups(const std::string& text) {
    benchmark::RegisterBenchmark(("Check/" + text + "/Lexora").c_str(), [text](auto& state) {
        const TLangWordList& list = LoadedList(text);
        RunCheck(state, text, [&](const std::string& w) { return list.Contains(w); });
    });
    benchmark::RegisterBenchmark(("Check/" + text + "/SortedVector").c_str(), [text](auto& state) {
        auto& b = Baseline<TBaselineSorted>(text);
        RunCheck(state, text, [&](const std::string& w) { return b.Contains(w); });
    });
    benchmark::RegisterBenchmark(("Check/" + text + "/UnorderedSet").c_str(), [text](auto& state) {
        auto& b = Baseline<TBaselineHash>(text);
        RunCheck(state, text, [&](const std::string& w) { return b.Contains(w); });
    });
    benchmark::RegisterBenchmark(("Contains/" + text + "/Lexora").c_str(), [text](auto& state) {
        const TLangWordList& list = LoadedList(text);
        RunContains(state, text, [&](const std::string& w) { return list.Contains(w); });
    });
    benchmark::RegisterBenchmark(
        ("Contains/" + text + "/SortedVector").c_str(), [text](auto& state) {
            auto& b = Baseline<TBaselineSorted>(text);
            RunContains(state, text, [&](const std::string& w) { return b.Contains(w); });
        });
    benchmark::RegisterBenchmark(
        ("Contains/" + text + "/UnorderedSet").c_str(), [text](auto& state) {
            auto& b = Baseline<TBaselineHash>(text);
            RunContains(state, text, [&](const std::string& w) { return b.Contains(w); });
        });
}

// CheckFromCaret over a 10 MB editor text whose words are all known (the
// English prose without the words the list lacks, CR LF line breaks), so
// the scan runs to the end of the text.
void Scan(benchmark::State& state) {
    const TDictionary& d = Dictionary("English");
    const TLangWordList& list = LoadedList("English");
    const auto letter = LetterTable(*d.Lang);
    const std::string& prose = Text("English");
    std::string text;
    text.reserve(prose.size() * 2);
    std::size_t i = 0;
    std::string word;
    // Walks the prose round and round until the text reaches TextSize; a run of letters goes in
    // only when the list contains it, and other bytes pass through with LF made CR LF, e.g. "qzx
    // the\n" adds " the\r\n".
    while (text.size() < TextSize) {
        const auto c = static_cast<unsigned char>(prose[i % prose.size()]);
        if (letter[c]) {
            word += static_cast<char>(c);
        } else {
            if (!word.empty() && list.Contains(word)) text += word;
            word.clear();
            if (c == '\n')
                text += "\r\n";
            else
                text += static_cast<char>(c);
        }
        ++i;
    }
    // The window's clipboard holds one copy of the text; the fake's record
    // of every write is for the tests.
    struct TScanHost : TFakeCheckHost {
        void CopyToClipboard() override { Clipboard = SelText(); }
    } host;
    host.EditorText = text;
    host.Language = d.Lang.get();
    host.WordList = const_cast<TLangWordList*>(&list);
    TTextCheck check(host);
    for (auto _ : state) {
        // Start and Selected at zero put the caret at the start of the text before each run.
        host.Start = 0;
        host.Selected = 0;
        check.CheckFromCaret();
        // FChecking still set after the call means the check stopped on a word before the end,
        // which this text is built to avoid.
        if (check.FChecking) state.SkipWithError("the scan stopped before the end");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

} // namespace

int main(int argc, char** argv) {
    // AppDir points at the stage first, since every TLanguage built later reads Languages.ini from
    // there.
    UseStageDir();
    // Each lambda captures its name by value, since the registrations outlive the loop variable.
    for (const std::string name :
         {"English", "English-shuffled", "Bulgarian", "Bulgarian-shuffled", "Generated2M"}) {
        benchmark::RegisterBenchmark(("Load/" + name).c_str(), [name](auto& state) {
            Load(state, name);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BaselineReadSort/" + name).c_str(), [name](auto& state) {
            BaselineReadSort(state, name);
        })->Unit(benchmark::kMillisecond);
    }
    for (const std::string name : {"English", "Bulgarian", "Generated2M"})
        benchmark::RegisterBenchmark(("WriteBack/" + name).c_str(), [name](auto& state) {
            WriteBack(state, name);
        })->Unit(benchmark::kMillisecond);
    for (const std::string text : {"English", "Bulgarian"}) {
        benchmark::RegisterBenchmark(("Tokenize/" + text).c_str(), [text](auto& state) {
            Tokenize(state, text);
        })->Unit(benchmark::kMillisecond);
        RegisterLookups(text);
    }
    benchmark::RegisterBenchmark("Scan/English", Scan)->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removes the scratch folder with the generated, shuffled and written dictionaries in it.
    std::filesystem::remove_all(ScratchDir());
    return 0;
}
