/*
 * Builds the benchmarks' inputs: it finds the staged program folder and points the settings at it
 * or at a private copy, reads and writes whole files, and makes texts and word lists. The random
 * generators draw from a std::mt19937 seeded by the caller, so the same seed and size give the
 * same bytes on every run, which lets bench-text and the benchmarks share one input.
 * DictionaryLines is the one line splitter, and the Bulgarian text and the shuffled list both
 * build on it.
 */
#include "bench/BenchData.h"

#include "settings/MyIniFile.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <unistd.h>
#include <unordered_set>

std::string StageDir() {
    // An empty LEXORA_STAGE counts as unset, so the build's LEXORA_STAGE_DIR is used.
    const char* env = std::getenv("LEXORA_STAGE");
    return env && *env ? env : LEXORA_STAGE_DIR;
}

void UseStageDir() {
    InitMyIniFile(StageDir() + "/lexora-bench");
}

std::string UseStageCopy(const std::string& name) {
    namespace fs = std::filesystem;
    // The process id in the name keeps two runs at the same time from sharing a folder.
    const fs::path folder =
        fs::temp_directory_path() / ("lexora-" + name + "-" + std::to_string(getpid()));
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(StageDir())) {
        const fs::path& file = entry.path();
        // Dictionaries are linked rather than copied, so a large list costs nothing to stage,
        // while the .ini files are real copies so writes to them land here; any other file is left
        // out.
        if (file.extension() == ".dic")
            fs::create_symlink(file, folder / file.filename());
        else if (file.extension() == ".ini")
            fs::copy_file(file, folder / file.filename());
    }
    InitMyIniFile((folder / "lexora").string());
    return folder.string();
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.good()) throw std::runtime_error("cannot write " + path);
}

std::string EnglishText(std::size_t size) {
    std::vector<std::string> files;
    // Only regular files that are not links are read, in sorted name order, so the text is the
    // same on every run on the same machine.
    for (const auto& e : std::filesystem::directory_iterator("/usr/share/common-licenses")) {
        if (e.is_regular_file() && !e.is_symlink()) files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    std::string once;
    for (const std::string& f : files)
        once += ReadBytes(f);
    if (once.empty()) throw std::runtime_error("no texts in /usr/share/common-licenses");
    std::string text;
    text.reserve(size + once.size());
    // Example: with 300 bytes per pass and size 1000, four passes make 1200 bytes; the cut keeps
    // up to the last LF at index 999 or earlier, so the text ends on a whole line, and with no LF
    // in range it is cut at exactly size.
    while (text.size() < size)
        text += once;
    const std::size_t end = text.rfind('\n', size - 1);
    text.resize(end == std::string::npos ? size : end + 1);
    return text;
}

std::vector<std::string> DictionaryLines(const std::string& dictionary) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    const std::size_t n = dictionary.size();
    while (start < n) {
        // Trace: "a\r\nb\n\nc" gives "a", "b", "", "c": CR LF counts as one break, two LFs leave
        // an empty line, and a final break adds no empty line.
        std::size_t i = dictionary.find_first_of("\r\n", start);
        if (i == std::string::npos) i = n;
        lines.push_back(dictionary.substr(start, i - start));
        if (i < n && dictionary[i] == '\r') ++i;
        if (i < n && dictionary[i] == '\n') ++i;
        start = i;
    }
    return lines;
}

std::string BulgarianText(const std::string& dictionary, std::size_t size, unsigned seed) {
    std::vector<std::string> words = DictionaryLines(dictionary);
    // Proper names and abbreviations are in the list too; the prose uses the
    // lower-case entries and capitalises sentence starts itself.
    std::erase_if(words, [](const std::string& w) {
        // An empty entry tests as byte 0 and is dropped; only entries whose first byte is 0xE0 or
        // above are kept.
        const auto c = static_cast<unsigned char>(w.empty() ? 0 : w[0]);
        return !(c >= 0xE0);
    });
    std::mt19937 rng(seed);
    std::string text;
    text.reserve(size + 64);
    std::size_t inSentence = 0;
    std::size_t sentenceLength = 8;
    std::size_t lineLength = 0;
    // The loop stops after the first word that reaches size, so the text ends after a whole word
    // and may run slightly over size.
    while (text.size() < size) {
        std::string w = words[rng() % words.size()];
        // About one word in thirty has the letter at a random position doubled, e.g. "word" with k
        // = 1 becomes "woord".
        if (rng() % 30 == 0) {
            const std::size_t k = rng() % w.size();
            w.insert(k, 1, w[k]);
        }
        // Upper case of cp1251 Cyrillic is 0x20 below lower case.
        if (inSentence == 0) w[0] = static_cast<char>(static_cast<unsigned char>(w[0]) - 0x20);
        text += w;
        lineLength += w.size() + 1;
        // The first sentence has eight words and each later one 4 to 15 (4 + rng() % 12); a word
        // that doesn't end a sentence is followed by a comma about one time in nine.
        if (++inSentence == sentenceLength) {
            text += '.';
            inSentence = 0;
            sentenceLength = 4 + rng() % 12;
        } else if (rng() % 9 == 0) {
            text += ',';
        }
        // lineLength counts each word plus one separator, but not punctuation; once it passes 70,
        // the separator is LF instead of a space and the count restarts.
        if (lineLength > 70) {
            text += '\n';
            lineLength = 0;
        } else {
            text += ' ';
        }
    }
    return text;
}

std::string GeneratedWordList(std::size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    std::unordered_set<std::string> seen;
    // seen rejects repeats, so the loop runs until count distinct words exist; they keep the order
    // they were drawn in, unsorted.
    seen.reserve(count * 2);
    std::vector<std::string> words;
    words.reserve(count);
    const char* consonants = "bcdfghjklmnprstvwz";
    const char* vowels = "aeiouy";
    while (words.size() < count) {
        // Syllables, so the words share prefixes as a language's do.
        std::string w;
        // One to five syllables, each a consonant and a vowel, with a closing consonant one time
        // in three; e.g. "ba" and "tor" give "bator".
        const std::size_t syllables = 1 + rng() % 5;
        for (std::size_t s = 0; s < syllables; ++s) {
            w += consonants[rng() % 18];
            w += vowels[rng() % 6];
            if (rng() % 3 == 0) w += consonants[rng() % 18];
        }
        // One word in ten gets a capital first letter; that letter is always from the lower-case
        // consonant list, so shifting by 'a' - 'A' gives its capital.
        if (rng() % 10 == 0) w[0] = static_cast<char>(w[0] - 'a' + 'A');
        if (seen.insert(w).second) words.push_back(w);
    }
    std::string list;
    for (const std::string& w : words) {
        list += w;
        list += '\n';
    }
    return list;
}

std::string ShuffledLines(const std::string& dictionary, unsigned seed) {
    std::vector<std::string> lines = DictionaryLines(dictionary);
    // The seed fixes the order, so the shuffled list is the same on every run; lines end in CR LF
    // whatever the input used.
    std::shuffle(lines.begin(), lines.end(), std::mt19937(seed));
    std::string out;
    out.reserve(dictionary.size() + lines.size());
    for (const std::string& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}
