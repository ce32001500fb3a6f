// The dictionary loader over an arbitrary file, then Find, Contains, Add and
// Delete against a plain sorted copy, and a write-back that reloads the same.
#include "tests/fuzz/FuzzInput.h"
#include "tests/fuzz/FuzzLanguages.h"
#include "tests/fuzz/FuzzTargets.h"

#include "core/LangUnit.h"
#include "platform/FileError.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The file's entries by the reading rules: NUL ends the text; CR, LF and
// CR LF end a line; a last line end adds no empty entry.
std::vector<std::string> FileLines(const std::string& bytes) {
    // Only the bytes before the first NUL count as entries; a file without a NUL is kept whole.
    const std::string text = bytes.substr(0, bytes.find('\0'));
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // CR LF counts as one line end, while a lone CR or LF ends a line on its own. For example,
        // "a\r\nb\rc\n" gives a, b, c, and "a\n\nb" gives a, an empty entry, then b.
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(line);
            line.clear();
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += text[i];
        }
    }
    // Text after the last line end is still an entry, so "ab\r\ncd" gives ab and cd, while
    // "ab\r\n" gives only ab.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> Entries(const TLangWordList& list) {
    std::vector<std::string> entries;
    for (int i = 0; i < list.GetCount(); ++i)
        entries.push_back(list.Get(i));
    return entries;
}

// At most 20 entries are shown, which keeps failure messages short for large dictionaries.
std::string Show(const std::vector<std::string>& entries) {
    std::string out;
    for (std::size_t i = 0; i < entries.size() && i < 20; ++i)
        out += (i ? " | " : "") + Printable(entries[i]);
    if (entries.size() > 20) out += " | ...";
    return std::to_string(entries.size()) + " entries: " + out;
}

// The sorted copy that the list must match at every step.
class TReference {
public:
    struct TLess {
        const TLanguage& Lang;
        bool operator()(const std::string& a, const std::string& b) const {
            return Lang.CompareWords(a, b) < 0;
        }
    };

    // The lines are sorted by the language's CompareWords here, so the loaded list is expected to
    // hold the file's entries in that same order.
    TReference(const TLanguage& lang, std::vector<std::string> words)
        : FLang(lang), Words(std::move(words)) {
        std::sort(Words.begin(), Words.end(), Less());
    }

    TLess Less() const { return {FLang}; }
    int LowerBound(const std::string& s) const {
        return static_cast<int>(std::lower_bound(Words.begin(), Words.end(), s, Less()) -
                                Words.begin());
    }
    // The lower bound is clamped to the last index, and an empty list gives 0. For example, with
    // words b and d, Find("c") gives 1 and Find("e") gives 2, clamped to 1.
    int Find(const std::string& s) const {
        const int n = static_cast<int>(Words.size());
        return std::min(LowerBound(s), std::max(n - 1, 0));
    }
    bool Has(const std::string& s) const {
        const int k = LowerBound(s);
        return k < static_cast<int>(Words.size()) && Words[static_cast<std::size_t>(k)] == s;
    }
    // The empty string always counts as contained. Otherwise the word matches as written, all in
    // small letters, or with its first byte made capital and the rest small, so "aPPLE" finds
    // "apple" or "Apple".
    bool Contains(const std::string& s) const {
        if (s.empty()) return true;
        const std::string lower = FLang.ToLower(s);
        const std::string capital = FLang.ToUpper(s.substr(0, 1)) + lower.substr(1);
        return Has(s) || Has(lower) || Has(capital);
    }
    // Returns the index where the word was inserted, or -1 for a refused word. Inserting at the
    // lower bound keeps Words sorted.
    int Add(const std::string& s) {
        // A NUL would end the file's text at the next load, losing every entry after it.
        if (s.empty() || !FLang.IsWord(s) || s.find('\0') != std::string::npos || Has(s)) return -1;
        const int k = LowerBound(s);
        Words.insert(Words.begin() + k, s);
        return k;
    }
    // An index outside the list is ignored, so no out-of-range delete ever changes the copy.
    void Delete(int k) {
        if (k >= 0 && k < static_cast<int>(Words.size())) Words.erase(Words.begin() + k);
    }

private:
    const TLanguage& FLang;

public:
    std::vector<std::string> Words;
};

void CheckLookups(const TLangWordList& list, const TReference& reference,
                  const std::vector<std::string>& probes) {
    for (const std::string& probe : probes) {
        FUZZ_CHECK(list.Find(probe) == reference.Find(probe),
                   "Find(" + Printable(probe) + ") = " + std::to_string(list.Find(probe)) +
                       ", lower bound gives " + std::to_string(reference.Find(probe)));
        FUZZ_CHECK(list.Contains(probe) == reference.Contains(probe),
                   "Contains(" + Printable(probe) + ") = " + (list.Contains(probe) ? "1" : "0"));
    }
}

// Kind selects the operation by its value modulo 4; Number is scaled to an index into the list.
struct TOperation {
    std::uint8_t Kind;
    std::string Text;
    std::uint8_t Number;
};

} // namespace

// The input reads, in order, the language choice, a byte giving 0 to 15 operations, then for each
// one its kind, a text of up to 24 bytes and a number. Whatever bytes are left become the
// dictionary file.
int FuzzDictionary(const std::uint8_t* data, std::size_t size) {
    TFuzzInput in(data, size);
    const std::string name = PickFuzzLanguage(in);
    std::vector<TOperation> operations(in.Byte() % 16);
    for (TOperation& op : operations) {
        op.Kind = in.Byte();
        op.Text = in.String(24);
        op.Number = in.Byte();
    }
    const std::string file = in.Rest();
    // Every language section points its DicFile at this path, so the list constructed below reads
    // these bytes.
    WriteFuzzFile(FuzzDictionaryPath(), file);

    const TLanguage lang(name);
    std::unique_ptr<TLangWordList> list;
    try {
        list = std::make_unique<TLangWordList>(lang);
    } catch (const EFileError& e) {
        // Any input bytes form a readable file, so a refusal to load is reported as a broken
        // property rather than skipped.
        FuzzFail(std::string("a readable dictionary was refused: ") + e.what());
    }
    TReference reference(lang, FileLines(file));
    FUZZ_CHECK(Entries(*list) == reference.Words,
               "loaded " + Show(Entries(*list)) + "\nexpected " + Show(reference.Words));

    // These are all the byte values the language counts as letters, and case 0 maps the input text
    // onto them.
    std::vector<char> letters;
    for (int b = 0; b < 256; ++b)
        if (lang.IsLetter(static_cast<unsigned char>(b))) letters.push_back(static_cast<char>(b));

    std::vector<std::string> probes = {""};
    // Up to eight entries are sampled evenly across the list. With 20 entries, i * 20 / 8 picks
    // indexes 0, 2, 5, 7, 10, 12, 15 and 17. Each sample adds its capitals, its first half, and
    // the word with its first byte repeated at the end.
    for (std::size_t i = 0; i < reference.Words.size() && i < 8; ++i) {
        const std::string& w = reference.Words[i * reference.Words.size() / 8];
        probes.push_back(w);
        probes.push_back(lang.ToUpper(w));
        probes.push_back(w.substr(0, w.size() / 2));
        probes.push_back(w + w.substr(0, 1));
    }
    CheckLookups(*list, reference, probes);

    bool changed = false;
    for (const TOperation& op : operations) {
        const int n = list->GetCount();
        std::string word = op.Text;
        switch (op.Kind % 4) {
        case 0: // a word of the language's letters
            // Each byte is replaced by a letter chosen by its value modulo the letter count. With
            // no letters, the raw text is used as in case 2.
            if (!letters.empty())
                for (char& c : word)
                    c = letters[static_cast<unsigned char>(c) % letters.size()];
            break;
        case 1: // an entry in another letter case
            if (n > 0) {
                // op.Number * n / 256 is always in 0 .. n - 1. The entry is then re-cased by the
                // parity of the text's length, which tests an Add of a word that differs from an
                // entry only in letter case.
                word = list->Get(op.Number * n / 256);
                word = op.Text.size() % 2 ? lang.ToUpper(word) : lang.ToLower(word);
            }
            break;
        default:
            break;
        }
        if (op.Kind % 4 == 3) {
            // The index spans -2 .. n + 1, so deletes just outside the list are tried too. For
            // example, with n = 10, Number 0 gives -2 and Number 255 gives 255 * 14 / 256 - 2 =
            // 11.
            const int index = static_cast<int>(op.Number) * (n + 4) / 256 - 2;
            list->Delete(index);
            reference.Delete(index);
            // Only an index inside the list counts as a change, which matches the copy ignoring
            // the others.
            changed = changed || (index >= 0 && index < n);
        } else {
            const int expected = reference.Add(word);
            const int got = list->Add(word);
            changed = changed || got >= 0;
            FUZZ_CHECK(got == expected, "Add(" + Printable(word) + ") = " + std::to_string(got) +
                                            ", expected " + std::to_string(expected));
            // A word that Add accepted must also be found at once by Contains.
            FUZZ_CHECK(expected < 0 || list->Contains(word),
                       "an added word is not contained: " + Printable(word));
        }
        FUZZ_CHECK(Entries(*list) == reference.Words, "after an operation " + Show(Entries(*list)) +
                                                          "\nexpected " + Show(reference.Words));
        CheckLookups(*list, reference, {word, lang.ToLower(word), lang.ToUpper(word)});
    }

    try {
        list->WriteBack();
    } catch (const EFileError& e) {
        FuzzFail(std::string("write-back into a writable folder failed: ") + e.what());
    }
    // Only a changed list is written; what followed a NUL stays after the entries.
    std::string expected = file;
    // A changed list is written sorted with CR LF after each entry, whatever line ends the file
    // used. For example, with words ordered a, b, c, the file "b\na" plus an Add of c expects
    // "a\r\nb\r\nc\r\n".
    if (changed) {
        expected.clear();
        for (const std::string& w : reference.Words)
            expected += w + "\r\n";
        if (const auto nul = file.find('\0'); nul != std::string::npos)
            expected += file.substr(nul);
    }
    FUZZ_CHECK(ReadFuzzFile(FuzzDictionaryPath()) == expected, "write-back wrote other bytes");
    // A fresh list read from the written file must give exactly the entries the copy holds.
    const TLangWordList reloaded(lang, false);
    FUZZ_CHECK(Entries(reloaded) == reference.Words,
               "reloaded " + Show(Entries(reloaded)) + "\nwritten " + Show(reference.Words));
    return 0;
}
