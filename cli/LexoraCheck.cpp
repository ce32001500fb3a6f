// lexora-check: lists the words of files (or standard input) that the
// dictionary of a language lacks, as the window's check would stop at them.

#include "core/LangUnit.h"
#include "platform/CodePage.h"
#include "platform/FileError.h"
#include "platform/ProgramFile.h"
#include "settings/FileLocations.h"
#include "settings/MyIniFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* const Usage =
    "Usage: lexora-check [-d LANGUAGE] [FILE...]\n"
    "Prints the words of the files (or of standard input) that the dictionary of\n"
    "LANGUAGE does not hold, one per line, in order of appearance. Input and output\n"
    "are UTF-8.\n"
    "\n"
    "  -d LANGUAGE  a language (section) of Languages.ini beside the program;\n"
    "               default: the language lexora used last, else Bulgarian\n"
    "  -h, --help   print this help and exit\n"
    "\n"
    "A FILE of - is standard input. Exit status: 0 when every word is known,\n"
    "1 when some word is not, 2 on an error.\n";

const std::size_t BlockSize = 1 << 20;

void Fail(const std::string& message) {
    std::fprintf(stderr, "lexora-check: %s\n", message.c_str());
}

// Buffered UTF-8 output of code-page words.
class TWordWriter {
public:
    explicit TWordWriter(const TCodePage& codePage) {
        for (int b = 0; b < 256; ++b)
            FUtf8[b] = codePage.ToUtf8(std::string(1, static_cast<char>(b)));
        FBuffer.reserve(BlockSize + 256);
    }
    ~TWordWriter() { Flush(); }

    void Write(const std::string& word) {
        for (unsigned char b : word)
            FBuffer += FUtf8[b];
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
    std::string FUtf8[256];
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

// Scans one text as the window's check does: every maximal run of letters is
// a word, and each one the list lacks is reported, in order.
class TWordScanner {
public:
    TWordScanner(const TLanguage& lang, const TLangWordList& list, TWordWriter& writer)
        : FList(list), FWriter(writer) {
        for (int b = 0; b < 256; ++b)
            FLetter[b] = lang.IsLetter(static_cast<unsigned char>(b));
    }

    void Scan(const std::string& bytes) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        const std::size_t n = bytes.size();
        std::size_t i = 0;
        while (i < n) {
            if (!FInWord) {
                while (i < n && !FLetter[p[i]])
                    ++i;
                if (i == n) break;
            }
            const std::size_t start = i;
            while (i < n && FLetter[p[i]])
                ++i;
            FWord.append(bytes, start, i - start);
            // A word may go on in the next block.
            FInWord = i == n;
            if (!FInWord) EndWord();
        }
    }

    void Finish() {
        if (FInWord) EndWord();
    }

    bool FoundUnknown() const { return FFoundUnknown; }

private:
    void EndWord() {
        FInWord = false;
        if (!FList.Contains(FWord)) {
            FFoundUnknown = true;
            FWriter.Write(FWord);
        }
        FWord.clear();
    }

    const TLangWordList& FList;
    TWordWriter& FWriter;
    bool FLetter[256];
    bool FInWord = false;
    bool FFoundUnknown = false;
    std::string FWord;
};

// Checks one file (or standard input for "-"); false on a read error.
bool CheckFile(const std::string& name, const TCodePage& codePage, TWordScanner& scanner) {
    const bool isStdin = name == "-";
    const int fd = isStdin ? 0 : open(name.c_str(), O_RDONLY);
    if (fd < 0) {
        Fail("cannot open " + name + ": " + std::strerror(errno));
        return false;
    }
    std::vector<char> block(BlockSize + 4);
    std::size_t carried = 0;
    bool ok = true;
    for (;;) {
        const ssize_t got = read(fd, block.data() + carried, BlockSize);
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail("cannot read " + (isStdin ? std::string("standard input") : name) + ": " +
                 std::strerror(errno));
            ok = false;
            break;
        }
        const std::size_t size = carried + static_cast<std::size_t>(got);
        const std::size_t whole = got == 0 ? size : CompletePrefix(block.data(), size);
        scanner.Scan(codePage.FromUtf8(std::string_view(block.data(), whole)));
        carried = size - whole;
        std::memmove(block.data(), block.data() + whole, carried);
        if (got == 0) break;
    }
    scanner.Finish();
    if (!isStdin) close(fd);
    return ok;
}

bool HasSection(const std::string& iniFile, const std::string& name) {
    std::vector<std::string> sections;
    TMyIniFile(iniFile).ReadSections(sections);
    for (const std::string& s : sections) {
        if (SameTextAscii(s, name)) return true;
    }
    return false;
}

int Run(int argc, char** argv) {
    std::string language;
    bool haveLanguage = false;
    std::vector<std::string> files;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && (arg == "-h" || arg == "--help")) {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "-d") {
            if (i + 1 >= argc) {
                Fail("option -d needs a language name");
                return 2;
            }
            language = argv[++i];
            haveLanguage = true;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            Fail("unknown option " + arg + " (try --help)");
            return 2;
        } else {
            files.push_back(arg);
        }
    }

    std::string program = ProgramFilePath();
    if (program.empty()) program = argv[0];
    InitMyIniFile(program);
    if (!haveLanguage)
        language = TMyIniFile(ConfigDir() + "lexora.ini")
                       .ReadString("MainWindow", "Language", "Bulgarian");
    const std::string languagesFile = DataFileToRead("Languages.ini");
    if (!HasSection(languagesFile, language)) {
        Fail("no language \"" + language + "\" in " + languagesFile);
        return 2;
    }

    TLanguage lang(language);
    std::unique_ptr<TLangWordList> list;
    try {
        list = std::make_unique<TLangWordList>(lang, false);
    } catch (const EFileError& e) {
        Fail(e.what());
        return 2;
    }

    const TCodePage& codePage = TCodePage::ForCharSet(lang.CharSet);
    TWordWriter writer(codePage);
    if (files.empty()) files.push_back("-");
    bool readOk = true;
    bool unknown = false;
    for (const std::string& file : files) {
        TWordScanner scanner(lang, *list, writer);
        readOk = CheckFile(file, codePage, scanner) && readOk;
        unknown = unknown || scanner.FoundUnknown();
    }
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
