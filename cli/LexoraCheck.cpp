// lexora-check: lists the words of files (or standard input) that the
// dictionary of a language lacks, as the window's check would stop at them;
// with suggestions, or as a checker behind the ispell pipe protocol.

#include "core/DictionaryCache.h"
#include "core/LangUnit.h"
#include "core/SessionLists.h"
#include "core/Suggest.h"
#include "core/WordCut.h"
#include "platform/CharFold.h"
#include "platform/CodePage.h"
#include "platform/FileError.h"
#include "platform/ProgramFile.h"
#include "settings/FileLocations.h"
#include "settings/LanguageChoice.h"
#include "settings/MyIniFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* const Usage =
    "Usage: lexora-check [OPTION]... [FILE]...\n"
    "  or:  lexora-check [-d LANGUAGE] -a\n"
    "Print the words of each FILE (or of standard input) that the dictionary of a\n"
    "language does not hold, one per line, in order of appearance.\n"
    "Input and output are UTF-8. With no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "  -d, --language=LANGUAGE  check against LANGUAGE, a section of Languages.ini\n"
    "                             or a locale tag (en_US, de, pt_BR); default: the\n"
    "                             language Lexora used last, else the one of the\n"
    "                             locale (LC_ALL, LC_MESSAGES, LANG), else Bulgarian\n"
    "      --list               print the languages and their locale tags and exit\n"
    "      --suggest            print each word as \"word: suggestion, suggestion, ...\"\n"
    "  -a                       speak the ispell pipe protocol on standard input and\n"
    "                             output (for editors); *WORD and &WORD add to the\n"
    "                             dictionary, which # and the end of the session\n"
    "                             write back; @WORD accepts WORD for the session\n"
    "  -v                       print the ispell version banner and exit\n"
    "  -h, --help               display this help and exit\n"
    "      --version            output version information and exit\n"
    "\n"
    "Exit status:\n"
    " 0  if every word is known,\n"
    " 1  if some word is not,\n"
    " 2  if trouble (a bad option, a missing language or dictionary, a read error).\n"
    "\n"
    "A copy in its own folder reads Languages.ini and the dictionaries there; an\n"
    "installed copy reads the user's copies in $XDG_DATA_HOME/lexora/ when present,\n"
    "else the shipped ones. See lexora-check(1).\n";

const char* const Version = "lexora-check (Lexora) " LEXORA_VERSION "\n";

const char* const Banner =
    "@(#) International Ispell Version 3.1.20 (but really Lexora " LEXORA_VERSION ")";
// Options that editors pass to an ispell; they change nothing here.
const char* const IgnoredOptions[] = {"-B", "-C", "-m", "-S", "-P"};

const std::size_t BlockSize = 1 << 20;
// Input is read and converted in smaller blocks: the same two buffers stay
// in the processor's cache, and a fresh page costs a fault on first touch.
const std::size_t ReadSize = 64 << 10;

void Fail(const std::string& message) {
    std::fprintf(stderr, "lexora-check: %s\n", message.c_str());
}

// Appends c to out as UTF-8.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Code-page bytes to UTF-8, a table lookup a byte.
class TUtf8Table {
public:
    explicit TUtf8Table(const TCodePage& codePage) {
        for (int b = 0; b < 256; ++b)
            FUtf8[b] = codePage.ToUtf8(std::string(1, static_cast<char>(b)));
    }
    void Append(std::string_view bytes, std::string& out) const {
        for (unsigned char b : bytes)
            out += FUtf8[b];
    }
    // The characters that the bytes [start, end) of a word view stand for:
    // the originals (offsets shifted by base) where they differ.
    void AppendOriginal(std::string_view view, std::size_t start, std::size_t end,
                        const TOriginal* first, const TOriginal* last, std::size_t base,
                        std::string& out) const {
        const TOriginal* it =
            std::lower_bound(first, last, start + base, [](const TOriginal& o, std::size_t offset) {
                return o.Offset < offset;
            });
        for (std::size_t p = start; p < end; ++p) {
            if (it != last && it->Offset == p + base) {
                AppendUtf8(out, it->Char);
                ++it;
            } else {
                out += FUtf8[static_cast<unsigned char>(view[p])];
            }
        }
    }

private:
    std::string FUtf8[256];
};

// Buffered output of UTF-8 lines.
class TWordWriter {
public:
    TWordWriter() { FBuffer.reserve(BlockSize + 256); }
    ~TWordWriter() { Flush(); }

    void Write(const std::string& line) {
        FBuffer += line;
        FBuffer += '\n';
        if (FBuffer.size() >= BlockSize) Flush();
    }

    void Flush() {
        if (!FBuffer.empty() &&
            std::fwrite(FBuffer.data(), 1, FBuffer.size(), stdout) != FBuffer.size())
            FFailed = true;
        FBuffer.clear();
    }

    bool Failed() const { return FFailed; }

private:
    std::string FBuffer;
    bool FFailed = false;
};

// Length of the block's prefix that holds only whole UTF-8 sequences; an
// incomplete sequence at the end waits for the next block.
std::size_t CompletePrefix(const char* data, std::size_t size) {
    std::size_t i = size;
    std::size_t continuations = 0;
    while (i > 0 && continuations < 3 && (static_cast<unsigned char>(data[i - 1]) & 0xC0) == 0x80) {
        --i;
        ++continuations;
    }
    if (i == 0) return size;
    const auto lead = static_cast<unsigned char>(data[i - 1]);
    const std::size_t extra = lead >= 0xF5   ? 0
                              : lead >= 0xF0 ? 3
                              : lead >= 0xE0 ? 2
                              : lead >= 0xC2 ? 1
                                             : 0;
    return extra > continuations ? i - 1 : size;
}

// Decodes one UTF-8 character at p (n > 0 bytes left): its code point, or
// U+FFFD for an invalid sequence, which then takes one byte.
char32_t DecodeUtf8(const unsigned char* p, std::size_t n, std::size_t& length) {
    const unsigned char b = p[0];
    length = 1;
    if (b < 0x80) return b;
    const std::size_t extra = b >= 0xF5 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : 0;
    if (extra == 0 || extra >= n) return 0xFFFD;
    char32_t c = b & (0x3F >> extra);
    for (std::size_t i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0xFFFD;
        c = c << 6 | (p[i] & 0x3F);
    }
    // Overlong forms and surrogates are invalid too.
    static const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
    length = extra + 1;
    return c;
}

// Most bytes that a block holds back for the next one, beyond an
// incomplete sequence.
const std::size_t MostHeldBack = 64;

// Where a block of whole characters data[0, size) should end, so that a
// letter and the combining marks after it, which the word view may join,
// are converted together: before its last letter and the marks after it.
std::size_t HoldBack(const char* data, std::size_t size) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    std::size_t end = size;
    while (end > 0 && size - end < MostHeldBack) {
        std::size_t start = end - 1;
        while (start > 0 && end - start < 4 && (p[start] & 0xC0) == 0x80)
            --start;
        std::size_t length = 0;
        const char32_t c = DecodeUtf8(p + start, end - start, length);
        if (length != end - start) return end;
        end = start;
        if (KindOf(c) != TCharKind::Mark) return end;
    }
    return size;
}

// Scans a text as the window's check does (TWordCutter) and reports each
// word the list lacks, in order. The text comes in blocks; what follows a
// block's last blank waits for the next one, since a word or an address may
// go on there.
class TWordScanner {
public:
    // A word's lookup form, and the word as the text has it.
    using TReport = std::function<void(const std::string& form, const std::string& utf8)>;
    TWordScanner(const TLanguage& lang, const TLangWordList& list, const TUtf8Table& utf8,
                 TReport report)
        : FList(list),
          FCutter(&lang, [&list](const std::string& word) { return list.Contains(word); }),
          FUtf8(utf8), FReport(std::move(report)) {}

    // bytes: a word view, with the characters of those bytes that stand for
    // others.
    void Scan(std::string_view bytes, const std::vector<TOriginal>& originals) {
        const std::size_t n = bytes.size();
        std::size_t first = 0;
        while (first < n && !IsBlank(bytes[first]))
            ++first;
        if (first == n) {
            Carry(bytes, originals, 0, n);
            // A text without blanks is cut anywhere before it fills the memory.
            if (FPending.size() >= MaxCarried) Finish();
            return;
        }
        // The carried part and the block up to its first blank go together;
        // the rest of the block is scanned where it is, up to its last blank.
        Carry(bytes, originals, 0, first);
        Finish();
        std::size_t last = n;
        while (!IsBlank(bytes[last - 1]))
            --last;
        const auto from = Originals(originals, first), to = Originals(originals, last);
        ScanText(bytes.substr(first, last - first), from, to, first);
        Carry(bytes, originals, last, n);
    }

    void Finish() {
        ScanText(FPending, FPendingOriginals.data(),
                 FPendingOriginals.data() + FPendingOriginals.size(), 0);
        FPending.clear();
        FPendingOriginals.clear();
    }

    bool FoundUnknown() const { return FFoundUnknown; }
    bool FoundWord() const { return FFoundWord; }

private:
    static constexpr std::size_t MaxCarried = 16 * BlockSize;

    bool IsBlank(char b) const { return FCutter.IsBlank(static_cast<unsigned char>(b)); }

    static const TOriginal* Originals(const std::vector<TOriginal>& originals, std::size_t at) {
        return std::lower_bound(
            originals.data(), originals.data() + originals.size(), at,
            [](const TOriginal& o, std::size_t offset) { return o.Offset < offset; });
    }

    // Adds bytes [from, to) to the carried text.
    void Carry(std::string_view bytes, const std::vector<TOriginal>& originals, std::size_t from,
               std::size_t to) {
        const std::size_t shift = FPending.size();
        for (const TOriginal* o = Originals(originals, from); o != Originals(originals, to); ++o)
            FPendingOriginals.push_back({o->Offset - from + shift, o->Char});
        FPending.append(bytes.substr(from, to - from));
    }

    // A big list's lookups wait on memory, two reads a word: the slot, then
    // the entry it points to. So the slots of the runs of letters far ahead
    // are loaded first, and the entries of those nearer once their slots
    // are in. A small index stays in the cache, where the second scan would
    // cost more than it saves.
    static constexpr std::size_t SlotsAhead = 640;
    static constexpr std::size_t EntriesAhead = 320;
    static constexpr std::size_t PrefetchedIndex = 2 << 20;

    // A run of letters whose slot is on its way.
    struct TPending {
        std::size_t End;
        TLangWordList::TPrefetched Slot;
    };

    void PrefetchEntry() {
        FList.PrefetchEntry(FPendingSlots[FFirstPending % PendingSize].Slot);
        ++FFirstPending;
    }

    // Prefetches the slots of the runs of letters from 'from' up to 'to';
    // where it stopped.
    std::size_t PrefetchRuns(std::string_view text, std::size_t from, std::size_t to) {
        to = std::min(to, text.size());
        while (from < to) {
            while (from < to && !FCutter.IsWordByte(static_cast<unsigned char>(text[from])))
                ++from;
            const std::size_t start = from;
            while (from < text.size() && FCutter.IsWordByte(static_cast<unsigned char>(text[from])))
                ++from;
            if (from == start) continue;
            if (FEndPending - FFirstPending == PendingSize) PrefetchEntry();
            FPendingSlots[FEndPending % PendingSize] = {
                from, FList.Prefetch(text.substr(start, from - start))};
            ++FEndPending;
        }
        return from;
    }

    // originals [first, last) of the text, their offsets base more than
    // the text's.
    void ScanText(std::string_view text, const TOriginal* first, const TOriginal* last,
                  std::size_t base) {
        const bool prefetch = FList.IndexBytes() > PrefetchedIndex;
        std::size_t pos = 0, ahead = 0;
        FFirstPending = FEndPending = 0;
        TWordSpan word;
        for (;;) {
            if (prefetch) {
                ahead = PrefetchRuns(text, std::max(ahead, pos), pos + SlotsAhead);
                while (FFirstPending < FEndPending &&
                       FPendingSlots[FFirstPending % PendingSize].End <= pos + EntriesAhead)
                    PrefetchEntry();
            }
            if (!FCutter.NextWord(text, pos, word)) break;
            FFoundWord = true;
            if (word.Known) continue;
            FFoundUnknown = true;
            FCutter.LookupForm(text.substr(word.Start, word.End - word.Start), FWord);
            FWordUtf8.clear();
            FUtf8.AppendOriginal(text, word.Start, word.End, first, last, base, FWordUtf8);
            FReport(FWord, FWordUtf8);
        }
    }

    const TLangWordList& FList;
    const TWordCutter FCutter;
    const TUtf8Table& FUtf8;
    TReport FReport;
    bool FFoundUnknown = false;
    bool FFoundWord = false;
    std::string FPending;
    std::vector<TOriginal> FPendingOriginals;
    std::string FWord;
    std::string FWordUtf8;
    static constexpr std::size_t PendingSize = 256;
    std::array<TPending, PendingSize> FPendingSlots;
    std::size_t FFirstPending = 0;
    std::size_t FEndPending = 0;
};

// Whether UTF-8 text holds a character that may be a letter of some
// language: an ASCII letter or any character beyond ASCII.
bool MayHoldLetters(std::string_view utf8) {
    return std::any_of(utf8.begin(), utf8.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x80 || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    });
}

// Checks one file (or standard input for "-"); false on a read error.
// letters is set once the text holds something that may be a letter.
bool CheckFile(const std::string& name, const TCodePage& codePage, TWordScanner& scanner,
               bool& letters) {
    const bool isStdin = name == "-";
    const int fd = isStdin ? 0 : open(name.c_str(), O_RDONLY);
    if (fd < 0) {
        Fail("cannot open " + name + ": " + std::strerror(errno));
        return false;
    }
    // Left unfilled: a short input touches only the pages it needs. Room
    // for what the last block held back.
    const std::size_t room = ReadSize + MostHeldBack + 4;
    const std::unique_ptr<char[]> block(new char[room]);
    const std::unique_ptr<char[]> bytes(new char[room]);
    std::vector<TOriginal> originals;
    std::size_t carried = 0;
    bool ok = true;
    for (;;) {
        const ssize_t got = read(fd, block.get() + carried, ReadSize);
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail("cannot read " + (isStdin ? std::string("standard input") : name) + ": " +
                 std::strerror(errno));
            ok = false;
            break;
        }
        if (!letters) letters = MayHoldLetters(std::string_view(block.get() + carried, got));
        const std::size_t size = carried + static_cast<std::size_t>(got);
        const std::size_t whole =
            got == 0 ? size : HoldBack(block.get(), CompletePrefix(block.get(), size));
        originals.clear();
        const std::size_t converted = codePage.WordViewFromUtf8(
            std::string_view(block.get(), whole), bytes.get(), &originals);
        scanner.Scan(std::string_view(bytes.get(), converted), originals);
        carried = size - whole;
        std::memmove(block.get(), block.get() + whole, carried);
        if (got == 0) break;
    }
    scanner.Finish();
    if (!isStdin) close(fd);
    return ok;
}

// The ispell pipe protocol: a banner, then one answer per input line.
class TPipeSession {
public:
    TPipeSession(const TLanguage& lang, TLangWordList& list, const TCodePage& codePage)
        : FLang(lang), FList(list), FCodePage(codePage), FSuggester(list), FSession(lang),
          FCutter(&lang, [this](const std::string& word) {
              return FList.Contains(word) || FSession.IsIgnored(word);
          }) {
        // The editor waits for the banner; the first answer should not wait too.
        FSuggester.Prepare();
    }

    // False when the output or the dictionary could not be written.
    bool Run() {
        Put(std::string(Banner) + "\n");
        // A client waits for the banner before it sends anything.
        if (std::fflush(stdout) != 0) return false;
        // While the client reads the banner, so that later starts skip the pass.
        FSuggester.WriteCache();
        std::string line;
        while (ReadLine(line)) {
            Answer(line);
            if (std::fflush(stdout) != 0) return false;
        }
        return !std::ferror(stdout) && FWriteOk;
    }

private:
    static bool ReadLine(std::string& line) {
        line.clear();
        int c;
        while ((c = std::getchar()) != EOF && c != '\n')
            line += static_cast<char>(c);
        if (c == EOF && line.empty()) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }

    void Put(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

    void Answer(const std::string& line) {
        if (line.empty()) {
            Put("\n");
            return;
        }
        const std::string rest = line.substr(1);
        switch (line[0]) {
        case '!':
            FTerse = true;
            return;
        case '%':
            FTerse = false;
            return;
        case '*':
            FList.Add(Form(rest));
            return;
        case '&':
            FList.Add(FLang.ToLower(Form(rest)));
            return;
        case '@':
            FSession.IgnoreAll(Form(rest));
            return;
        case '#':
            Save();
            return;
        case '+':
        case '-':
        case '~':
            return;
        case '^':
            CheckLine(line, 1);
            return;
        default:
            CheckLine(line, 0);
        }
    }

    void Save() {
        try {
            FList.WriteBack();
        } catch (const EFileError& e) {
            Fail(e.what());
            FWriteOk = false;
        }
    }

    // The lookup form of a word the editor sends.
    std::string Form(const std::string& utf8) const {
        return FCutter.LookupForm(FCodePage.WordViewFromUtf8(utf8));
    }

    // Checks line from byte from on; offsets count the characters of the
    // whole line as it came.
    void CheckLine(const std::string& line, std::size_t from) {
        // The word view, one byte per character, so a byte's index is the
        // character's offset; and the characters, for the words reported.
        FBytes.clear();
        FChars.clear();
        const auto* p = reinterpret_cast<const unsigned char*>(line.data());
        for (std::size_t i = 0; i < line.size();) {
            std::size_t length;
            const char32_t c = DecodeUtf8(p + i, line.size() - i, length);
            unsigned char b = i < from ? ' ' : FCodePage.WordByte(c);
            // A combining mark may make the letter before it another.
            if (b == WordView::MarkByte && !FChars.empty() && FBytes.back() != ' ') {
                const unsigned char letter = FCodePage.ComposedByte(FChars.back(), c);
                if (letter != 0) FBytes.back() = static_cast<char>(letter);
            }
            FBytes += static_cast<char>(b);
            FChars.push_back(c);
            i += length;
        }
        std::size_t pos = 0;
        TWordSpan word;
        while (FCutter.NextWord(FBytes, pos, word)) {
            if (word.Known) {
                if (!FTerse) Put("*\n");
                continue;
            }
            std::string utf8;
            for (std::size_t k = word.Start; k < word.End; ++k)
                AppendUtf8(utf8, FChars[k]);
            Report(FCutter.LookupForm(
                       std::string_view(FBytes).substr(word.Start, word.End - word.Start)),
                   utf8, word.Start);
        }
        Put("\n");
    }

    void Report(const std::string& word, const std::string& utf8, std::size_t offset) {
        const std::vector<std::string> suggestions = FSuggester.Suggest(word);
        if (suggestions.empty()) {
            Put("# " + utf8 + " " + std::to_string(offset) + "\n");
            return;
        }
        std::string out = "& " + utf8 + " " + std::to_string(suggestions.size()) + " " +
                          std::to_string(offset) + ":";
        for (std::size_t k = 0; k < suggestions.size(); ++k)
            out += (k == 0 ? " " : ", ") + FCodePage.ToUtf8(suggestions[k]);
        Put(out + "\n");
    }

    const TLanguage& FLang;
    TLangWordList& FList;
    const TCodePage& FCodePage;
    TSuggester FSuggester;
    // @WORD is Ignore All.
    TLanguageSession FSession;
    const TWordCutter FCutter;
    std::string FBytes;
    std::vector<char32_t> FChars;
    bool FTerse = false;
    bool FWriteOk = true;
};

void UnknownLanguage(const std::string& language, const std::string& languagesFile,
                     const std::vector<TLanguageInfo>& languages) {
    const std::string table = LanguageTable(languages, "  ");
    if (table.empty()) {
        Fail("no language \"" + language + "\" in " + languagesFile + ", which names none");
        return;
    }
    Fail("no language \"" + language + "\" in " + languagesFile + "; the languages are:");
    std::fputs(table.c_str(), stderr);
}

int Run(int argc, char** argv) {
    std::string language;
    bool haveLanguage = false;
    std::vector<std::string> files;
    bool options = true;
    bool pipe = false;
    bool suggest = false;
    bool listLanguages = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && (arg == "-h" || arg == "--help")) {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (options && arg == "--version") {
            std::fputs(Version, stdout);
            return 0;
        }
        if (options && (arg == "-v" || arg == "-vv")) {
            std::printf("%s\n", Banner);
            return 0;
        }
        if (options && arg == "--") {
            options = false;
        } else if (options && arg.starts_with("--language=")) {
            language = arg.substr(std::string("--language=").size());
            haveLanguage = true;
        } else if (options && (arg == "-d" || arg == "--language")) {
            if (i + 1 >= argc) {
                Fail("option " + arg + " needs a language name");
                return 2;
            }
            language = argv[++i];
            haveLanguage = true;
        } else if (options && arg == "-a") {
            pipe = true;
        } else if (options && arg == "--suggest") {
            suggest = true;
        } else if (options && arg == "--list") {
            listLanguages = true;
        } else if (options && std::find(std::begin(IgnoredOptions), std::end(IgnoredOptions),
                                        arg) != std::end(IgnoredOptions)) {
            continue;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            Fail("unknown option " + arg + " (try --help)");
            return 2;
        } else {
            files.push_back(arg);
        }
    }

    std::string program = ProgramFilePath();
    if (program.empty()) program = argv[0];
    InitMyIniFile(program, false);
    SetDictionaryCacheDir(CacheDir(), CacheWorthySize);
    const std::string languagesFile = DataFileToRead("Languages.ini");
    const std::vector<TLanguageInfo> languages = ReadLanguages(languagesFile);
    if (listLanguages) {
        const std::string table = LanguageTable(languages);
        if (table.empty()) {
            Fail("no languages in " + languagesFile);
            return 2;
        }
        if (std::fputs(table.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
            Fail(std::string("cannot write the output: ") + std::strerror(errno));
            return 2;
        }
        return 0;
    }
    if (!haveLanguage) {
        language = TMyIniFile(ConfigDir() + "lexora.ini").ReadString("MainWindow", "Language", "");
        if (language.empty()) language = DefaultLanguage(languages);
    }
    const std::string name = FindLanguage(languages, language);
    if (name.empty()) {
        UnknownLanguage(language, languagesFile, languages);
        return 2;
    }

    TLanguage lang(name);
    if (pipe && !files.empty()) {
        Fail("-a reads standard input only");
        return 2;
    }
    std::unique_ptr<TLangWordList> list;
    try {
        // Only the pipe protocol can add words, and writes them back.
        list = std::make_unique<TLangWordList>(lang, pipe);
    } catch (const EFileError& e) {
        Fail(e.what());
        return 2;
    }
    const std::string warning = list->MissingFileWarning();
    if (!warning.empty()) Fail(warning);

    const TCodePage& codePage = TCodePage::ForCharSet(lang.CharSet);
    if (pipe) {
        std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
        TPipeSession session(lang, *list, codePage);
        const bool ok = session.Run();
        try {
            list->WriteBack();
        } catch (const EFileError& e) {
            Fail(e.what());
            return 2;
        }
        return ok ? 0 : 2;
    }
    TWordWriter writer;
    const TUtf8Table utf8Table(codePage);
    std::unique_ptr<TSuggester> suggester;
    if (suggest) suggester = std::make_unique<TSuggester>(*list);
    bool prepared = false;
    auto report = [&](const std::string& word, const std::string& utf8) {
        if (!suggester) {
            writer.Write(utf8);
            return;
        }
        // The whole pass before the first answer, so that every word gets the
        // same sound-alikes however many came before it.
        if (!prepared) {
            suggester->Prepare();
            suggester->WriteCache();
        }
        prepared = true;
        std::string line = utf8 + ":";
        const std::vector<std::string> suggestions = suggester->Suggest(word);
        for (std::size_t k = 0; k < suggestions.size(); ++k) {
            line += k == 0 ? " " : ", ";
            utf8Table.Append(suggestions[k], line);
        }
        writer.Write(line);
    };
    if (files.empty()) files.push_back("-");
    bool readOk = true;
    bool unknown = false;
    bool words = false;
    bool letters = false;
    for (const std::string& file : files) {
        TWordScanner scanner(lang, *list, utf8Table, report);
        readOk = CheckFile(file, codePage, scanner, letters) && readOk;
        unknown = unknown || scanner.FoundUnknown();
        words = words || scanner.FoundWord();
    }
    // "Nothing to report" must not pass for a clean text when the text is
    // in another alphabet than the language's.
    if (letters && !words)
        Fail("warning: no word in the alphabet of " + codePage.ToUtf8(lang.Name) +
             " in the text; is it in another language? (--list names them)");
    writer.Flush();
    if (writer.Failed() || std::fflush(stdout) != 0) {
        Fail(std::string("cannot write the output: ") + std::strerror(errno));
        return 2;
    }
    if (!readOk) return 2;
    return unknown ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    const int status = Run(argc, argv);
    DoneMyIniFile();
    return status;
}
