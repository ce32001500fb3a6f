// Builds the shipped data of the program folder from sources kept in UTF-8,
// and checks a staged folder the way the program will read it.
//
//   lexora_stage ini LANGUAGES SOURCE OUT [NAME...]
//       SOURCE (an INI file in UTF-8) with every section (or those named)
//       written in the code page of the language of the same name in LANGUAGES
//   lexora_stage dic LANGUAGES NAME WORDLIST OUT
//       a UTF-8 word list as the dictionary of the language NAME
//   lexora_stage check FOLDER
//       Languages.ini (with each language's Locale and Sample word),
//       Translation.ini, the dictionaries and the help page
//   lexora_stage verify LANGUAGES NAME WORDLIST DIC
//       every word of the list that the alphabet allows is in DIC unchanged
//   lexora_stage hunspell LANGUAGES NAME AFF DIC OUT [PARTS] [--max-words=N]
//       the full forms of an affix dictionary (.aff and .dic in their SET
//       encoding) as the dictionary of NAME; PARTS, the compound parts
//       (core/Compound.h), for an .aff that compounds. Over N words (5
//       million) the twofold suffixes are cut, then prefix with suffix,
//       then the language is refused.
//
// Exit status 0 on success, 1 when a check fails, 2 on an error.

#include "core/Affix.h"
#include "core/Compound.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iconv.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

class EStageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Characters below this bound are looked up in a table; the letters and the
// typographic apostrophe of every shipped code page lie below it.
constexpr char32_t TableLimit = 0x2200;

// UTF-8 to one code page, telling apart the characters the page lacks, which
// the code-page table itself turns into '?'.
class TEncoder {
public:
    explicit TEncoder(const TCodePage& codePage) : FCodePage(codePage), FTable(TableLimit) {
        for (char32_t c = 0; c < TableLimit; ++c)
            FTable[c] = ByteOf(c);
    }
    // With letters: a character the code page lacks takes the letter that
    // the text's word view puts for it (Romanian s with comma below as s
    // with cedilla in code page 1250), where that is one of letters.
    TEncoder(const TCodePage& codePage, const std::array<bool, 256>& letters) : TEncoder(codePage) {
        for (char32_t c = 0; c < TableLimit; ++c) {
            if (FTable[c] >= 0) continue;
            const unsigned char b = codePage.WordByte(c);
            if (letters[b]) FTable[c] = b;
        }
    }

    // Appends the bytes of utf8 to out; false (out then partly filled) when a
    // character has no byte in the code page or the UTF-8 is malformed.
    bool Append(std::string_view utf8, std::string& out) const {
        std::size_t i = 0;
        while (i < utf8.size()) {
            const auto lead = static_cast<unsigned char>(utf8[i]);
            if (lead < 0x80) {
                if (FTable[lead] < 0) return false;
                out += static_cast<char>(FTable[lead]);
                ++i;
                continue;
            }
            const int extra = lead >= 0xF5   ? 0
                              : lead >= 0xF0 ? 3
                              : lead >= 0xE0 ? 2
                              : lead >= 0xC2 ? 1
                                             : 0;
            if (extra == 0 || utf8.size() - i <= static_cast<std::size_t>(extra)) return false;
            char32_t c = lead & (0x3F >> extra);
            for (int k = 1; k <= extra; ++k) {
                const auto next = static_cast<unsigned char>(utf8[i + k]);
                if ((next & 0xC0) != 0x80) return false;
                c = (c << 6) | (next & 0x3F);
            }
            i += extra + 1;
            const int b = Byte(c);
            if (b < 0) return false;
            out += static_cast<char>(b);
        }
        return true;
    }

    std::string Encode(std::string_view utf8, const std::string& what) const {
        std::string out;
        if (!Append(utf8, out))
            throw EStageError(what + " has a character outside code page " +
                              std::to_string(FCodePage.Number()));
        return out;
    }

    // The byte of a character, or -1 when the code page lacks it.
    int Byte(char32_t c) const { return c < TableLimit ? FTable[c] : ByteOf(c); }

private:
    // U+FFFD stands for the page's undefined bytes, so it has no byte of its own.
    int ByteOf(char32_t c) const {
        if (c == U'\uFFFD') return -1;
        const char b = FCodePage.Encode(c);
        return b == '?' && c != U'?' ? -1 : static_cast<unsigned char>(b);
    }

    const TCodePage& FCodePage;
    std::vector<std::int16_t> FTable;
};

// What the staging and the check need of a language: its letters and its
// collation, built as the program builds them.
struct TAlphabet {
    std::string Up, Lo;
    std::array<bool, 256> IsLetter{};
    std::array<unsigned char, 256> LoMap{};
    std::array<int, 256> Weights{};

    TAlphabet(std::string up, std::string lo, bool loFirst, bool mixCases)
        : Up(std::move(up)), Lo(std::move(lo)) {
        const int nUp = static_cast<int>(Up.size()), nLo = static_cast<int>(Lo.size());
        for (int b = 0; b < 256; ++b) {
            Weights[b] = b;
            LoMap[b] = static_cast<unsigned char>(b);
        }
        int loWeight = loFirst ? 256 : mixCases ? 257 : 256 + nUp;
        int upWeight = !loFirst ? 256 : mixCases ? 257 : 256 + nLo;
        const int step = mixCases ? 2 : 1;
        for (int k = 0; k < nLo && k < nUp; ++k) {
            const auto l = static_cast<unsigned char>(Lo[k]);
            const auto u = static_cast<unsigned char>(Up[k]);
            IsLetter[l] = IsLetter[u] = true;
            LoMap[u] = l;
            Weights[l] = loWeight;
            loWeight += step;
            Weights[u] = upWeight;
            upWeight += step;
        }
    }

    bool IsWord(std::string_view s) const {
        if (s.empty()) return false;
        for (unsigned char c : s)
            if (!IsLetter[c]) return false;
        return true;
    }

    // Collation order, the same as the program's comparison of words.
    bool Less(std::string_view a, std::string_view b) const {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            const int wa = Weights[static_cast<unsigned char>(a[i])];
            const int wb = Weights[static_cast<unsigned char>(b[i])];
            if (wa != wb) return wa < wb;
        }
        return a.size() < b.size();
    }

    // Byte -> rank by weight: ranked strings sort by plain byte comparison in
    // collation order, which is far faster for a list of millions.
    std::array<unsigned char, 256> Ranks() const {
        std::array<unsigned char, 256> order{};
        for (int b = 0; b < 256; ++b)
            order[b] = static_cast<unsigned char>(b);
        std::sort(order.begin(), order.end(),
                  [this](unsigned char x, unsigned char y) { return Weights[x] < Weights[y]; });
        std::array<unsigned char, 256> rank{};
        for (int r = 0; r < 256; ++r)
            rank[order[r]] = static_cast<unsigned char>(r);
        return rank;
    }
};

struct TLanguageSource {
    std::string Name;
    int CodePage = 1252;
    TAlphabet Alphabet;
};

// A language as the UTF-8 source of Languages.ini defines it.
TLanguageSource ReadLanguageSource(const std::string& path, const std::string& name) {
    TIniFile ini(path);
    const std::string charSet = ini.ReadString(name, "CharSet", "");
    if (charSet.empty()) throw EStageError(path + ": no CharSet for language " + name);
    const int codePage =
        CodePageOfCharSet(static_cast<std::uint8_t>(ini.ReadInteger(name, "CharSet", 1) & 0xFF));
    const TEncoder encoder(TCodePage::Get(codePage));
    std::string up = encoder.Encode(ini.ReadString(name, "UpLetters", ""), name + " UpLetters");
    std::string lo = encoder.Encode(ini.ReadString(name, "LoLetters", ""), name + " LoLetters");
    if (lo.empty() || up.size() != lo.size())
        throw EStageError(path + ": " + name + " needs two alphabets of equal length");
    return {name, codePage,
            TAlphabet(std::move(up), std::move(lo), ini.ReadBool(name, "LoFirst", false),
                      ini.ReadBool(name, "MixCases", false))};
}

void WriteOut(const std::string& path, std::string_view data) {
    std::string error;
    if (!ReplaceFileContents(path, data, error))
        throw EStageError("Cannot create file " + path + ": " + error);
}

std::string ReadIn(const std::string& path) {
    std::string data, error;
    if (!ReadWholeFile(path, data, error))
        throw EStageError("Cannot open file " + path + ": " + error);
    return data;
}

// Calls onLine for each non-empty line of a word list, without its LF or CR LF.
template <class F> void ForEachListLine(std::string_view source, F onLine) {
    for (std::size_t pos = 0; pos < source.size();) {
        std::size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) end = source.size();
        std::string_view line = source.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) onLine(line);
    }
}

// Only the sections named in only, when it is not empty: a language whose
// dictionary could not be built is left out of the program folder.
int StageIni(const std::string& languagesPath, const std::string& sourcePath,
             const std::string& outPath, const std::vector<std::string>& only) {
    const TIniFile languages(languagesPath), source(sourcePath);
    std::vector<std::string> sections;
    source.ReadSections(sections);
    if (sections.empty()) throw EStageError(sourcePath + ": no sections");
    std::string out;
    for (const std::string& section : sections) {
        if (!only.empty() && std::find(only.begin(), only.end(), section) == only.end()) continue;
        if (languages.ReadString(section, "CharSet", "").empty())
            throw EStageError(sourcePath + ": section " + section + " is no language of " +
                              languagesPath);
        const auto charSet =
            static_cast<std::uint8_t>(languages.ReadInteger(section, "CharSet", 1) & 0xFF);
        const TEncoder encoder(TCodePage::ForCharSet(charSet));
        std::vector<std::string> entries;
        source.ReadSectionValues(section, entries);
        if (!out.empty()) out += "\r\n";
        out += "[" + encoder.Encode(section, section) + "]\r\n";
        for (const std::string& entry : entries)
            out += encoder.Encode(entry, section + ": " + entry) + "\r\n";
    }
    WriteOut(outPath, out);
    return 0;
}

// Words in the code page, each kept once as it comes (a dictionary's forms
// repeat many times over: "lo" after every verb of "fazê-lo"), then sorted
// as the program keeps them: in collation order.
class TWordSet {
public:
    explicit TWordSet(const TAlphabet& alphabet) : FAlphabet(&alphabet), FSlots(1024, 0) {}

    // Whether the word was new.
    bool Add(std::string_view word) {
        ++FAdded;
        // Offsets and lengths are 32-bit.
        if (FArena.size() + word.size() > UINT32_MAX) throw EStageError("more than 4 GiB of words");
        const std::size_t mask = FSlots.size() - 1;
        for (std::size_t i = Hash(word) & mask;; i = (i + 1) & mask) {
            const std::uint32_t slot = FSlots[i];
            if (slot == 0) {
                FSlots[i] = static_cast<std::uint32_t>(FSpans.size() + 1);
                break;
            }
            const auto& [start, length] = FSpans[slot - 1];
            if (std::string_view(FArena.data() + start, length) == word) return false;
        }
        FSpans.emplace_back(static_cast<std::uint32_t>(FArena.size()),
                            static_cast<std::uint32_t>(word.size()));
        FArena += word;
        if (FSpans.size() * 2 > FSlots.size()) Grow();
        return true;
    }
    bool Has(std::string_view word) const {
        const std::size_t mask = FSlots.size() - 1;
        for (std::size_t i = Hash(word) & mask;; i = (i + 1) & mask) {
            const std::uint32_t slot = FSlots[i];
            if (slot == 0) return false;
            const auto& [start, length] = FSpans[slot - 1];
            if (std::string_view(FArena.data() + start, length) == word) return true;
        }
    }
    std::size_t Size() const { return FSpans.size(); }
    std::size_t Added() const { return FAdded; }

    // The words in collation order; valid while the set lives, and no word
    // may be added after.
    std::vector<std::string_view> Sort() {
        // Ranked bytes sort by plain comparison in collation order, which is
        // far faster for a list of millions.
        const auto rank = FAlphabet->Ranks();
        std::array<unsigned char, 256> byteOfRank{};
        for (int b = 0; b < 256; ++b)
            byteOfRank[rank[b]] = static_cast<unsigned char>(b);
        for (char& c : FArena)
            c = static_cast<char>(rank[static_cast<unsigned char>(c)]);
        std::vector<std::string_view> words;
        words.reserve(FSpans.size());
        for (const auto& [start, length] : FSpans)
            words.emplace_back(FArena.data() + start, length);
        std::sort(words.begin(), words.end());
        for (char& c : FArena)
            c = static_cast<char>(byteOfRank[static_cast<unsigned char>(c)]);
        FSlots.clear();
        return words;
    }

private:
    static std::size_t Hash(std::string_view word) {
        std::uint64_t h = 0xCBF29CE484222325ull;
        for (unsigned char c : word)
            h = (h ^ c) * 0x100000001B3ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
    void Grow() {
        std::vector<std::uint32_t> slots(FSlots.size() * 2, 0);
        const std::size_t mask = slots.size() - 1;
        for (std::uint32_t k = 0; k < FSpans.size(); ++k) {
            const auto& [start, length] = FSpans[k];
            std::size_t i = Hash(std::string_view(FArena.data() + start, length)) & mask;
            while (slots[i] != 0)
                i = (i + 1) & mask;
            slots[i] = k + 1;
        }
        FSlots = std::move(slots);
    }

    const TAlphabet* FAlphabet;
    std::string FArena;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> FSpans;
    std::vector<std::uint32_t> FSlots;
    std::size_t FAdded = 0;
};

// Every word followed by CR LF.
void WriteWords(const std::string& path, const std::vector<std::string_view>& words) {
    std::size_t size = 0;
    for (std::string_view w : words)
        size += w.size() + 2;
    std::string out;
    out.reserve(size);
    for (std::string_view w : words) {
        out += w;
        out += "\r\n";
    }
    WriteOut(path, out);
}

// The dictionary holds what the check can meet in a text: runs of letters.
// An entry with another character the code page has (a hyphen) adds each
// of its runs; an entry with a character the code page lacks is dropped
// (by the caller), since any stand-in would make a false word. Where both
// apostrophes are letters, a word is kept with each of them, as texts use
// either.
class TRunCollector {
public:
    TRunCollector(const TAlphabet& alphabet, const TEncoder& encoder)
        : FAlphabet(&alphabet), Words(alphabet) {
        for (char32_t c : {U'\'', U'\u2019'}) {
            const int b = encoder.Byte(c);
            if (b >= 0 && alphabet.IsLetter[b]) FApostrophes += static_cast<char>(b);
        }
    }

    // A word in the code page.
    void Add(std::string_view word) {
        if (!FAlphabet->IsWord(word)) ++Split;
        std::size_t i = 0;
        while (i < word.size()) {
            while (i < word.size() && !FAlphabet->IsLetter[static_cast<unsigned char>(word[i])])
                ++i;
            const std::size_t start = i;
            while (i < word.size() && FAlphabet->IsLetter[static_cast<unsigned char>(word[i])])
                ++i;
            if (i == start) continue;
            const std::string_view run(word.data() + start, i - start);
            Words.Add(run);
            if (FApostrophes.size() == 2 &&
                run.find_first_of(FApostrophes) != std::string_view::npos) {
                for (char to : FApostrophes) {
                    FVariant.assign(run);
                    std::replace(FVariant.begin(), FVariant.end(),
                                 to == FApostrophes[0] ? FApostrophes[1] : FApostrophes[0], to);
                    if (FVariant != run) {
                        if (Words.Add(FVariant)) ++NewVariants;
                        ++Variants;
                    }
                }
            }
        }
    }

    // NewVariants: those that were no word of the set before.
    std::size_t Split = 0, Variants = 0, NewVariants = 0;

private:
    const TAlphabet* FAlphabet;
    std::string FApostrophes, FVariant;

public:
    TWordSet Words;
};

int StageDictionary(const std::string& languagesPath, const std::string& name,
                    const std::string& wordListPath, const std::string& outPath) {
    const TLanguageSource language = ReadLanguageSource(languagesPath, name);
    const TEncoder encoder(TCodePage::Get(language.CodePage));
    const std::string source = ReadIn(wordListPath);
    // Spans are 32-bit; apostrophe variants can at most double the text.
    if (source.size() > UINT32_MAX / 4) throw EStageError(wordListPath + ": too large");

    TRunCollector collector(language.Alphabet, encoder);
    std::size_t lines = 0, dropped = 0;
    std::string word;
    ForEachListLine(source, [&](std::string_view line) {
        ++lines;
        word.clear();
        if (!encoder.Append(line, word)) {
            ++dropped;
            return;
        }
        collector.Add(word);
    });
    const std::size_t collected = collector.Words.Added();
    if (collected == 0) throw EStageError(wordListPath + ": no words for " + name);
    // Sorted as the program keeps it, so loading it is the quick sort's best case.
    const std::vector<std::string_view> words = collector.Words.Sort();
    WriteWords(outPath, words);
    std::printf("%s: %zu words from %zu lines of %s (%zu dropped for characters outside code "
                "page %d, %zu split at non-letters, %zu apostrophe variants, %zu duplicates)\n",
                outPath.c_str(), words.size(), lines, wordListPath.c_str(), dropped,
                language.CodePage, collector.Split, collector.Variants, collected - words.size());
    return 0;
}

// The text of a file in the named encoding, as UTF-8.
std::string DecodeToUtf8(const std::string& text, std::string encoding, const std::string& path) {
    for (char& c : encoding)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (encoding == "UTF-8" || encoding == "UTF8") return text;
    // Names the .aff format allows that iconv spells otherwise.
    if (encoding.starts_with("MICROSOFT-")) encoding.erase(0, 10);
    if (encoding == "ISCII-DEVANAGARI") encoding = "ISCII-DEV";
    iconv_t cd = iconv_open("UTF-8", encoding.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw EStageError(path + ": unknown encoding " + encoding);
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1))
        throw EStageError(path + ": not " + encoding + " at byte " +
                          std::to_string(text.size() - inLeft));
    out.resize(out.size() - outLeft);
    return out;
}

// Words beyond which a language's forms are cut, or the language refused
// (--max-words).
constexpr std::size_t DefaultMaxWords = 5000000;

// What one expansion of an affix dictionary collects.
struct TAffixOutput {
    TAffixOutput(const TAlphabet& alphabet, const TEncoder& encoder)
        : Collector(alphabet, encoder), Parts(alphabet) {}

    TRunCollector Collector;
    TWordSet Parts;
    std::unordered_set<std::string> Forbidden;
    std::size_t Dropped = 0, Digits = 0, Phrases = 0, PartsNotWords = 0, Longest = 0;
};

// The expansion is tried in full first (but for the affixes that add the
// language's Elisions); a language that makes more than maxWords words
// (apostrophe variants not counted) is expanded again without twofold
// suffixes, then also without prefix and suffix together, and refused if
// that is still too much.
int StageAffixDictionary(const std::string& languagesPath, const std::string& name,
                         const std::string& affPath, const std::string& dicPath,
                         const std::string& outPath, const std::string& partsPath,
                         std::size_t maxWords) {
    const auto started = std::chrono::steady_clock::now();
    const TLanguageSource language = ReadLanguageSource(languagesPath, name);
    const TAlphabet& alphabet = language.Alphabet;
    // Spelt as the check meets the words in a text.
    const TEncoder encoder(TCodePage::Get(language.CodePage), alphabet.IsLetter);
    const std::string affRaw = ReadIn(affPath);
    const std::string encoding = TAffixDictionary::Encoding(affRaw);
    std::unique_ptr<TAffixDictionary> dictionary;
    try {
        dictionary = std::make_unique<TAffixDictionary>(
            DecodeToUtf8(affRaw, encoding, affPath),
            DecodeToUtf8(ReadIn(dicPath), encoding, dicPath), affPath, dicPath);
    } catch (const EAffixError& e) {
        throw EStageError(e.what());
    }
    // The word cut splits off the language's elisions (l'homme is known when
    // homme is), so the affixes that add them only multiply the forms.
    std::vector<std::string> elisions;
    {
        const std::string list = TIniFile(languagesPath).ReadString(name, "Elisions", "");
        for (std::size_t pos = 0; pos < list.size();) {
            std::size_t end = list.find(' ', pos);
            if (end == std::string::npos) end = list.size();
            if (end > pos) elisions.push_back(list.substr(pos, end - pos));
            pos = end + 1;
        }
    }
    const TCompoundSettings& compounds = dictionary->Compounds();
    if (!partsPath.empty() && !compounds.Compounds)
        throw EStageError(affPath + " names no compound flag, so " + name + " has no parts");

    std::unique_ptr<TAffixOutput> out;
    std::string word;
    auto onForm = [&](const TExpandedForm& form) {
        word.clear();
        if (!encoder.Append(form.Word, word)) {
            ++out->Dropped;
            return true;
        }
        if (form.Forbidden) {
            out->Forbidden.insert(word);
            return true;
        }
        if (form.Standalone) {
            // Digits never stand in a word of a text, and what follows them
            // ("1st", "2nd") is no word either; the words of a phrase ("Aie
            // Sorn") are checked one by one, and hunspell accepts them alone
            // no more than we do.
            if (word.find_first_of("0123456789") != std::string::npos)
                ++out->Digits;
            else if (word.find(' ') != std::string::npos)
                ++out->Phrases;
            else
                out->Collector.Add(word);
        }
        if (form.Positions && !partsPath.empty()) {
            // A part with a hyphen or a dot never meets a run of letters.
            if (!alphabet.IsWord(word)) {
                ++out->PartsNotWords;
            } else {
                out->Longest = std::max(out->Longest, word.size());
                for (char mark : {TCompoundRule::PartBegin, TCompoundRule::PartMiddle,
                                  TCompoundRule::PartEnd}) {
                    if (!(form.Positions & mark)) continue;
                    word += mark;
                    out->Parts.Add(word);
                    word.pop_back();
                }
            }
        }
        // The second apostrophe is a spelling, not a word of its own.
        return out->Collector.Words.Size() - out->Collector.NewVariants <= maxWords;
    };

    struct TCut {
        int MaxSuffixes;
        bool CrossProducts;
        const char* What;
    };
    const TCut cuts[] = {{2, true, ""},
                         {1, true, ", twofold suffixes cut"},
                         {1, false, ", twofold suffixes and prefix with suffix cut"}};
    TExpandResult result;
    const char* cut = "";
    for (const TCut& c : cuts) {
        out = std::make_unique<TAffixOutput>(alphabet, encoder);
        TExpandOptions options;
        options.Elisions = elisions;
        options.MaxSuffixes = c.MaxSuffixes;
        options.CrossProducts = c.CrossProducts;
        result = dictionary->Expand(options, onForm);
        cut = c.What;
        if (result.Complete) break;
        std::printf("%s: more than %zu words from %zu stems%s\n", name.c_str(), maxWords,
                    result.Stems, c.What);
    }
    if (!result.Complete)
        throw EStageError(name + ": more than " + std::to_string(maxWords) +
                          " words even without twofold suffixes and prefix with suffix; "
                          "not converted");

    const std::size_t collected = out->Collector.Words.Added();
    std::vector<std::string_view> words = out->Collector.Words.Sort();
    const std::size_t unique = words.size();
    std::erase_if(words,
                  [&](std::string_view w) { return out->Forbidden.count(std::string(w)) > 0; });
    if (words.empty()) throw EStageError(dicPath + ": no words for " + name);
    WriteWords(outPath, words);

    std::size_t partLines = 0;
    if (!partsPath.empty()) {
        for (const std::string& w : out->Forbidden)
            if (alphabet.IsWord(w)) out->Parts.Add(w + TCompoundRule::PartForbidden);
        out->Parts.Add(TCompoundRule::SettingsLine(compounds, out->Longest));
        std::string end, begin;
        for (const auto& [e, b] : dictionary->CompoundPatterns()) {
            end.clear();
            begin.clear();
            if (encoder.Append(e, end) && encoder.Append(b, begin))
                out->Parts.Add(TCompoundRule::PatternLine(end, begin));
        }
        if (compounds.CheckRep) {
            std::string from, to;
            for (const auto& [f, t] : dictionary->Replacements()) {
                from.clear();
                to.clear();
                // A pair the code page cannot write never matches a word.
                if (encoder.Append(f, from) && encoder.Append(t, to))
                    out->Parts.Add(TCompoundRule::ReplacementLine(from, to));
            }
        }
        const std::vector<std::string_view> lines = out->Parts.Sort();
        partLines = lines.size();
        WriteWords(partsPath, lines);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!dictionary->SkippedLines().empty())
        std::printf("%s: %zu lines left out for malformed flags, the first: %s\n", name.c_str(),
                    dictionary->SkippedLines().size(), dictionary->SkippedExample().c_str());
    std::printf(
        "%s: %zu words from %zu forms of %zu stems (%zu dropped for characters outside "
        "code page %d, %zu with digits, %zu phrases, %zu split at non-letters, %zu apostrophe "
        "variants, %zu duplicates, %zu removed as forbidden%s); %zu part lines (%zu "
        "parts not words, %zu forbidden forms); %.1f s\n",
        outPath.c_str(), words.size(), result.Forms, result.Stems, out->Dropped, language.CodePage,
        out->Digits, out->Phrases, out->Collector.Split, out->Collector.Variants,
        collected - unique, unique - words.size(), cut, partLines, out->PartsNotWords,
        out->Forbidden.size(), seconds);
    return 0;
}

// Every entry of the word list that is a word of the alphabet must be in the
// dictionary byte for byte; the entries that are not (a character outside the
// code page, or non-letters such as a hyphen or a digit) are counted and shown
// with the reason, since staging drops or splits exactly those.
int VerifyDictionary(const std::string& languagesPath, const std::string& name,
                     const std::string& wordListPath, const std::string& dicPath) {
    const TLanguageSource language = ReadLanguageSource(languagesPath, name);
    const TAlphabet& alphabet = language.Alphabet;
    const TEncoder encoder(TCodePage::Get(language.CodePage));
    const std::string source = ReadIn(wordListPath);
    const std::string dic = ReadIn(dicPath);
    std::vector<std::string_view> entries;
    for (std::size_t pos = 0; pos < dic.size();) {
        const std::size_t end = dic.find("\r\n", pos);
        if (end == std::string::npos) throw EStageError(dicPath + ": last line without CR LF");
        entries.emplace_back(dic.data() + pos, end - pos);
        pos = end + 2;
    }
    std::sort(entries.begin(), entries.end());

    std::size_t lines = 0, kept = 0, missing = 0;
    std::vector<std::string> outside, nonLetters;
    std::string word;
    ForEachListLine(source, [&](std::string_view line) {
        ++lines;
        word.clear();
        if (!encoder.Append(line, word)) {
            outside.emplace_back(line);
        } else if (!alphabet.IsWord(word)) {
            nonLetters.emplace_back(line);
        } else if (std::binary_search(entries.begin(), entries.end(), std::string_view(word))) {
            ++kept;
        } else if (++missing <= 5) {
            std::printf("MISSING %s: \"%.*s\" is a word of the alphabet but not in %s\n",
                        name.c_str(), static_cast<int>(line.size()), line.data(), dicPath.c_str());
        }
    });
    auto show = [](const char* why, const std::vector<std::string>& list) {
        std::printf("  %zu %s", list.size(), why);
        for (std::size_t k = 0; k < list.size() && k < 4; ++k)
            std::printf("%s\"%s\"", k ? ", " : ": ", list[k].c_str());
        std::printf("\n");
    };
    std::printf("%s: %zu of %zu entries kept as they are, %zu missing\n", name.c_str(), kept, lines,
                missing);
    show("not kept: a character outside the code page (dropped)", outside);
    show("not kept whole: non-letters inside (their runs of letters kept)", nonLetters);
    return missing == 0 && kept > 0 ? 0 : 1;
}

// The tool-bar buttons and the session commands first: their accelerators
// must differ within a language.
const char* const TranslationKeys[] = {"&Language",
                                       "&Start",
                                       "&Continue",
                                       "&Add",
                                       "&Delete",
                                       "&Replace",
                                       "&Help",
                                       "&Options",
                                       "&Ignore all",
                                       "Re&place all",
                                       "&Undo dictionary change",
                                       "ClpAuto",
                                       "Yes",
                                       "No",
                                       "OK",
                                       "Add",
                                       "Cancel",
                                       "WhichCase",
                                       "End of document.",
                                       "InCheck"};
constexpr int AcceleratorKeys = 11;

class TChecker {
public:
    explicit TChecker(std::string folder) : FFolder(std::move(folder)) {}

    int Run() {
        const TIniFile languages(FFolder + "/Languages.ini");
        std::vector<std::string> sections;
        languages.ReadSections(sections);
        if (sections.empty()) Fail("Languages.ini: no languages");
        if (std::find(sections.begin(), sections.end(), "Bulgarian") == sections.end())
            Fail("Languages.ini: no section for the start language Bulgarian");
        for (const std::string& name : sections)
            CheckLanguage(languages, name);
        CheckHelp();
        std::printf(FFailures ? "%d check(s) failed\n" : "all checks passed\n", FFailures);
        return FFailures ? 1 : 0;
    }

private:
    void Fail(const std::string& what) {
        std::printf("FAIL %s\n", what.c_str());
        ++FFailures;
    }

    void CheckLanguage(const TIniFile& languages, const std::string& name) {
        if (languages.ReadString(name, "CharSet", "").empty()) Fail(name + ": no CharSet");
        const std::string up = languages.ReadString(name, "UpLetters", "");
        const std::string lo = languages.ReadString(name, "LoLetters", "");
        if (lo.empty() || up.size() != lo.size()) {
            Fail(name + ": UpLetters and LoLetters differ in length or are empty");
            return;
        }
        std::array<int, 256> upAt, loAt;
        upAt.fill(-1);
        loAt.fill(-1);
        for (int k = 0; k < static_cast<int>(lo.size()); ++k) {
            const auto u = static_cast<unsigned char>(up[k]), l = static_cast<unsigned char>(lo[k]);
            if (upAt[u] >= 0 || loAt[l] >= 0)
                Fail(name + ": a letter stands twice in an alphabet, at position " +
                     std::to_string(k + 1));
            upAt[u] = loAt[l] = k;
        }
        for (int b = 0; b < 256; ++b)
            if (upAt[b] >= 0 && loAt[b] >= 0 && upAt[b] != loAt[b])
                Fail(name + ": byte " + std::to_string(b) + " is a capital and a small letter");
        const TAlphabet alphabet(up, lo, languages.ReadBool(name, "LoFirst", false),
                                 languages.ReadBool(name, "MixCases", false));
        CheckLocale(name, languages.ReadString(name, "Locale", ""));
        const auto charSet =
            static_cast<std::uint8_t>(languages.ReadInteger(name, "CharSet", 1) & 0xFF);
        const std::string sample = languages.ReadString(name, "Sample", "");
        const bool sampleUsable =
            CheckSample(name, sample, TCodePage::ForCharSet(charSet), alphabet);
        CheckDictionary(name, languages.ReadString(name, "DicFile", ""), alphabet,
                        sampleUsable ? sample : std::string());
        CheckTranslation(name, alphabet);
    }

    // ll_CC or lll_CC, with an @variant or without: the tag other programs
    // know the language by.
    void CheckLocale(const std::string& name, const std::string& locale) {
        std::size_t i = 0;
        auto run = [&](char from, char to) {
            const std::size_t start = i;
            while (i < locale.size() && locale[i] >= from && locale[i] <= to)
                ++i;
            return i - start;
        };
        const std::size_t language = run('a', 'z');
        bool tag = (language == 2 || language == 3) && i < locale.size() && locale[i++] == '_' &&
                   run('A', 'Z') == 2;
        if (tag && i < locale.size()) tag = locale[i++] == '@' && run('a', 'z') > 0;
        if (!tag || i != locale.size())
            Fail(name + ": Locale \"" + locale + "\" is no locale tag such as bg_BG");
    }

    // The sample word must come through the code page unchanged and be a
    // word of the alphabet before CheckDictionary looks for it.
    bool CheckSample(const std::string& name, const std::string& sample, const TCodePage& codePage,
                     const TAlphabet& alphabet) {
        if (sample.empty()) {
            Fail(name + ": no Sample word");
            return false;
        }
        const std::string utf8 = codePage.ToUtf8(sample);
        if (utf8.find("\xEF\xBF\xBD") != std::string::npos || codePage.FromUtf8(utf8) != sample) {
            Fail(name + ": Sample does not come through code page " +
                 std::to_string(codePage.Number()) + " unchanged");
            return false;
        }
        if (!alphabet.IsWord(sample)) {
            Fail(name + ": Sample \"" + utf8 + "\" has a character that is no letter");
            return false;
        }
        return true;
    }

    void CheckDictionary(const std::string& name, const std::string& dicFile,
                         const TAlphabet& alphabet, const std::string& sample) {
        if (dicFile.empty() || dicFile.find('/') != std::string::npos) {
            Fail(name + ": DicFile must name a file in the program folder");
            return;
        }
        std::string data, error;
        if (!ReadWholeFile(FFolder + "/" + dicFile, data, error)) {
            Fail(name + ": cannot read " + dicFile + ": " + error);
            return;
        }
        std::size_t words = 0, nonWords = 0, unordered = 0, pos = 0;
        std::string_view previous;
        // The list may hold the sample in small letters only.
        std::string lowerSample = sample;
        for (char& c : lowerSample)
            c = static_cast<char>(alphabet.LoMap[static_cast<unsigned char>(c)]);
        bool sampleFound = false;
        while (pos < data.size()) {
            const std::size_t end = data.find("\r\n", pos);
            if (end == std::string::npos) {
                Fail(dicFile + ": last line without CR LF");
                break;
            }
            const std::string_view line(data.data() + pos, end - pos);
            pos = end + 2;
            ++words;
            if (!alphabet.IsWord(line)) {
                if (++nonWords <= 3)
                    std::printf("%s: not a word of %s at line %zu\n", dicFile.c_str(), name.c_str(),
                                words);
            }
            if (words > 1 && !alphabet.Less(previous, line)) ++unordered;
            previous = line;
            sampleFound =
                sampleFound || (!sample.empty() && (line == sample || line == lowerSample));
        }
        std::printf("%s: %zu words, %zu non-words, %zu out of order\n", dicFile.c_str(), words,
                    nonWords, unordered);
        if (words == 0) Fail(dicFile + ": empty");
        if (nonWords) Fail(dicFile + ": lines that are no words of " + name);
        if (unordered) Fail(dicFile + ": not strictly in collation order");
        if (!sample.empty() && words > 0 && !sampleFound)
            Fail(dicFile + ": the Sample word of " + name + " is not in it");
    }

    void CheckTranslation(const std::string& name, const TAlphabet& alphabet) {
        const TIniFile translation(FFolder + "/Translation.ini");
        std::array<bool, 256> taken{};
        int k = 0;
        for (const char* key : TranslationKeys) {
            const std::string text = translation.ReadString(name, key, "");
            if (text.empty()) Fail("Translation.ini: " + name + " lacks " + key);
            if (k++ >= AcceleratorKeys || text.empty()) continue;
            const std::size_t amp = text.find('&');
            if (amp == std::string::npos || amp + 1 >= text.size() ||
                text.find('&', amp + 1) != std::string::npos ||
                !alphabet.IsLetter[static_cast<unsigned char>(text[amp + 1])]) {
                Fail("Translation.ini: " + name + " " + key + " needs one & before a letter");
                continue;
            }
            const unsigned char accelerator =
                alphabet.LoMap[static_cast<unsigned char>(text[amp + 1])];
            if (taken[accelerator])
                Fail("Translation.ini: " + name + " " + key + " repeats an accelerator");
            taken[accelerator] = true;
        }
    }

    void CheckHelp() {
        std::string page, error;
        if (!ReadWholeFile(FFolder + "/SPELLCHECK.html", page, error))
            Fail("cannot read SPELLCHECK.html: " + error);
        else if (page.find("id=\"Main\"") == std::string::npos)
            Fail("SPELLCHECK.html: no anchor Main");
    }

    std::string FFolder;
    int FFailures = 0;
};

int Usage() {
    std::fprintf(stderr, "usage: lexora_stage ini LANGUAGES SOURCE OUT [NAME...]\n"
                         "       lexora_stage dic LANGUAGES NAME WORDLIST OUT\n"
                         "       lexora_stage check FOLDER\n"
                         "       lexora_stage verify LANGUAGES NAME WORDLIST DIC\n"
                         "       lexora_stage hunspell LANGUAGES NAME AFF DIC OUT [PARTS] "
                         "[--max-words=N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() >= 4 && args[0] == "ini")
            return StageIni(args[1], args[2], args[3], {args.begin() + 4, args.end()});
        if (args.size() == 5 && args[0] == "dic")
            return StageDictionary(args[1], args[2], args[3], args[4]);
        if (args.size() == 2 && args[0] == "check") return TChecker(args[1]).Run();
        if (args.size() == 5 && args[0] == "verify")
            return VerifyDictionary(args[1], args[2], args[3], args[4]);
        if (args.size() >= 6 && args[0] == "hunspell") {
            std::vector<std::string> rest(args.begin() + 6, args.end());
            std::size_t maxWords = DefaultMaxWords;
            if (!rest.empty() && rest.back().starts_with("--max-words=")) {
                char* end = nullptr;
                const std::string value = rest.back().substr(12);
                maxWords = std::strtoull(value.c_str(), &end, 10);
                if (value.empty() || *end != '\0' || maxWords == 0) return Usage();
                rest.pop_back();
            }
            if (rest.size() > 1) return Usage();
            return StageAffixDictionary(args[1], args[2], args[3], args[4], args[5],
                                        rest.empty() ? "" : rest[0], maxWords);
        }
        return Usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lexora_stage: %s\n", e.what());
        return 2;
    }
}
