/*
 * Reads and writes INI files with no cache: each call reads the whole file into a TIniText, which
 * splits it into lines, and Classify tells section lines, key lines and all others apart afresh
 * each time it is asked. Lookups compare names through TNameFold's lower-case table for the system
 * code page and take the first match in file order. WriteString copies the lines, changes, adds or
 * inserts one, and replaces the whole file with CR LF breaks and any byte-order mark restored.
 * ParseIniInteger and ParseIniFloat give ReadInteger and ReadFloat their rules and are also
 * exported.
 */
#include "platform/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "platform/SystemLowerCase.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Section and key names match without regard to letter case in the system's
// code page, as the profile functions matched them.
class TNameFold {
public:
    TNameFold() : FTable(LowerCaseTable(SystemAnsiCodePage())) {}

    // A folded copy to hash on; two names are Same exactly when their Keys are equal, since both
    // fold byte by byte through FTable.
    std::string Key(std::string_view s) const {
        std::string result(s);
        for (char& c : result)
            c = Lower(c);
        return result;
    }
    bool Same(std::string_view a, std::string_view b) const {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (Lower(a[i]) != Lower(b[i])) return false;
        return true;
    }

private:
    char Lower(char c) const { return static_cast<char>(FTable[static_cast<unsigned char>(c)]); }

    const std::array<unsigned char, 256>& FTable;
};

// One line of the file as the engine understands it.
struct TIniLine {
    enum Kind { Other, Section, Key } kind = Other;
    std::string_view name;  // section name or key
    std::string_view value; // key lines only
};

// After trimming, a blank line or one starting with ';' is Other, and so is a line with neither
// '[' first nor any '='. A '[' line is a section even without ']' ("[Main" names Main, and text
// after ']' is ignored); a key splits at the first '=', so "a = b = c" has name "a" and value "b =
// c".
TIniLine Classify(std::string_view line) {
    TIniLine result;
    std::string_view text = Trim(line);
    if (text.empty() || text.front() == ';') return result;
    if (text.front() == '[') {
        auto close = text.find(']');
        result.kind = TIniLine::Section;
        result.name = Trim(text.substr(1, close == std::string_view::npos ? text.npos : close - 1));
        return result;
    }
    auto eq = text.find('=');
    if (eq == std::string_view::npos) return result;
    result.kind = TIniLine::Key;
    result.name = Trim(text.substr(0, eq));
    result.value = Trim(text.substr(eq + 1));
    return result;
}

// The file split into lines; a line ends at LF, CR LF or a lone CR.
class TIniText {
public:
    // A file that cannot be read counts as empty, so reads give their defaults and a write starts
    // from no lines.
    explicit TIniText(const std::string& fileName) {
        std::string error;
        if (!ReadWholeFile(fileName, FData, error)) FData.clear();
        std::string_view data(FData);
        // A byte-order mark is no part of the first line; a write puts it back.
        HasBom = data.substr(0, Bom.size()) == Bom;
        size_t start = HasBom ? Bom.size() : 0;
        for (size_t i = 0; i < data.size(); ++i) {
            // Example: "a\r\nb\rc" gives a, b and c; a last line without a break is added after
            // the loop, and a break at the very end adds no empty line.
            if (data[i] == '\n' || data[i] == '\r') {
                Lines.push_back(data.substr(start, i - start));
                if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
                start = i + 1;
            }
        }
        if (start < data.size()) Lines.push_back(data.substr(start));
    }

    // Index of the first section line with that name, or -1.
    std::ptrdiff_t FindSection(std::string_view section) const {
        for (size_t i = 0; i < Lines.size(); ++i) {
            TIniLine line = Classify(Lines[i]);
            if (line.kind == TIniLine::Section && Fold.Same(line.name, section))
                return static_cast<std::ptrdiff_t>(i);
        }
        return -1;
    }

    // Index one past the last line of the section that starts at index.
    size_t SectionEnd(std::ptrdiff_t section) const {
        size_t i = static_cast<size_t>(section) + 1;
        while (i < Lines.size() && Classify(Lines[i]).kind != TIniLine::Section)
            ++i;
        return i;
    }

    // Index of the first line of the key in the section, or -1.
    std::ptrdiff_t FindKey(std::string_view section, std::string_view key) const {
        // Only the first section of that name is searched; a key under a later repeat of the
        // section is not found.
        std::ptrdiff_t s = FindSection(section);
        if (s < 0) return -1;
        size_t end = SectionEnd(s);
        for (size_t i = static_cast<size_t>(s) + 1; i < end; ++i) {
            TIniLine line = Classify(Lines[i]);
            if (line.kind == TIniLine::Key && Fold.Same(line.name, key))
                return static_cast<std::ptrdiff_t>(i);
        }
        return -1;
    }

    static constexpr std::string_view Bom = "\xEF\xBB\xBF";
    // Views into FData, valid only while this object lives; WriteString copies them into strings
    // before changing anything.
    std::vector<std::string_view> Lines;
    bool HasBom = false;
    TNameFold Fold;

private:
    std::string FData;
};

// Line breaks inside a name or value would make lines of their own.
std::string OneLine(const std::string& s) {
    std::string result;
    for (char c : s)
        if (c != '\r' && c != '\n') result.push_back(c);
    return result;
}

bool ParseHex(std::string_view digits, std::int32_t& value) {
    // Leading zeros add no digits: $000000FF is 255.
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    // More than eight significant digits cannot fit 32 bits; eight parse as unsigned and keep
    // their 32-bit pattern, so $FFFFFFFF reads as -1. A bare "$" leaves no digits and fails.
    if (digits.empty() || digits.size() > 8) return false;
    std::uint32_t v = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
    if (ec != std::errc() || end != digits.data() + digits.size()) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

} // namespace

bool SameIniName(const std::string& a, const std::string& b) {
    return TNameFold().Same(a, b);
}

// The hex prefixes are checked before blanks are skipped, so " 0x10" falls to the decimal parse
// and fails; from_chars then rejects trailing text and values outside 32 bits.
bool ParseIniInteger(const std::string& text, std::int32_t& value) {
    std::string_view s(text);
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        return ParseHex(s.substr(2), value);
    if (!s.empty() && s[0] == '$') return ParseHex(s.substr(1), value);
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
        // from_chars would accept the '-' left after a '+', so "+-5" is refused here.
        if (!s.empty() && s[0] == '-') return false;
    }
    std::int32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    value = v;
    return true;
}

// from_chars does not use the locale, so '.' is the separator everywhere; a leading '+' is removed
// here because from_chars does not take one.
double ParseIniFloat(const std::string& text) {
    std::string_view s = Trim(text);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value,
                                     std::chars_format::fixed | std::chars_format::scientific);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        throw EConvertError("'" + text + "' is not a valid floating point value");
    return value;
}

std::string TCustomIniFile::ReadString(const std::string& section, const std::string& ident,
                                       const std::string& defaultValue) const {
    TIniText text(FFileName);
    std::ptrdiff_t k = text.FindKey(section, ident);
    if (k < 0) return defaultValue;
    return std::string(Classify(text.Lines[static_cast<size_t>(k)]).value);
}

std::int32_t TCustomIniFile::ReadInteger(const std::string& section, const std::string& ident,
                                         std::int32_t defaultValue) const {
    // A missing key reads as "", which fails to parse and so gives the default.
    std::int32_t value;
    return ParseIniInteger(ReadString(section, ident, ""), value) ? value : defaultValue;
}

bool TCustomIniFile::ReadBool(const std::string& section, const std::string& ident,
                              bool defaultValue) const {
    // Any nonzero integer is true; text such as "true" does not parse, so the default is kept.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

double TCustomIniFile::ReadFloat(const std::string& section, const std::string& ident,
                                 double defaultValue) const {
    std::string text = ReadString(section, ident, "");
    // Only an empty value gives the default; any other text must parse or ParseIniFloat throws.
    return text.empty() ? defaultValue : ParseIniFloat(text);
}

void TCustomIniFile::WriteString(const std::string& section, const std::string& ident,
                                 const std::string& value) {
    // Line breaks are removed from section, key and value first, so each write changes or adds one
    // key line, and the lookups below use the same stripped names.
    const std::string sectionName = OneLine(section);
    const std::string key = OneLine(ident);
    TIniText text(FFileName);
    std::vector<std::string> lines(text.Lines.begin(), text.Lines.end());

    std::ptrdiff_t s = text.FindSection(sectionName);
    std::ptrdiff_t k = text.FindKey(sectionName, key);
    // A missing section goes at the end with its key: writing X=1 to [S] in a file without [S]
    // makes "[S]" and "X=1" its last two lines.
    if (s < 0) {
        lines.push_back("[" + sectionName + "]");
        lines.push_back(key + "=" + OneLine(value));
    } else if (k >= 0) {
        // Keep the key as the file spells it; only the value changes.
        std::string_view name = Classify(text.Lines[static_cast<size_t>(k)]).name;
        lines[static_cast<size_t>(k)] = std::string(name) + "=" + OneLine(value);
    } else {
        // A new key goes after the last non-blank line of its section.
        size_t at = text.SectionEnd(s);
        while (at > static_cast<size_t>(s) + 1 && Trim(text.Lines[at - 1]).empty())
            --at;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), key + "=" + OneLine(value));
    }

    // Every line, the last included, is written with CR LF, whatever breaks the file had.
    std::string data(text.HasBom ? TIniText::Bom : "");
    for (const std::string& line : lines) {
        data += line;
        data += "\r\n";
    }
    std::string error;
    // The error text from ReplaceFileContents goes unused; the exception carries the fixed pattern
    // with the file name.
    if (!ReplaceFileContents(FFileName, data, error))
        throw EFileError(FormatFileMessage("Unable to write to %s", FFileName));
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& ident,
                                  std::int32_t value) {
    WriteString(section, ident, std::to_string(value));
}

void TCustomIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

void TCustomIniFile::ReadSections(std::vector<std::string>& strings) const {
    strings.clear();
    TIniText text(FFileName);
    std::unordered_set<std::string> seen;
    for (std::string_view raw : text.Lines) {
        TIniLine line = Classify(raw);
        // The folded name detects repeats; the spelling of the first occurrence is the one listed.
        if (line.kind == TIniLine::Section && seen.insert(text.Fold.Key(line.name)).second)
            strings.emplace_back(line.name);
    }
}

void TCustomIniFile::ReadSectionValues(const std::string& section,
                                       std::vector<std::string>& strings) const {
    TIniText text(FFileName);
    std::ptrdiff_t s = text.FindSection(section);
    if (s < 0) return;
    size_t end = text.SectionEnd(s);
    // The first line that bears a key gives its value.
    std::unordered_map<std::string, std::string_view> firstValue;
    for (size_t i = static_cast<size_t>(s) + 1; i < end; ++i) {
        TIniLine line = Classify(text.Lines[i]);
        if (line.kind == TIniLine::Key) firstValue.emplace(text.Fold.Key(line.name), line.value);
    }
    // Entries by folded key, so the merge stays linear in the section's size;
    // removed entries are dropped at the end.
    std::unordered_map<std::string, size_t> entryOf;
    // Existing entries are indexed by the folded text before their first '='; an entry without '='
    // is keyed by its whole text, and of two entries with one key only the first is indexed.
    for (size_t i = 0; i < strings.size(); ++i) {
        std::string_view e(strings[i]);
        entryOf.emplace(text.Fold.Key(e.substr(0, e.find('='))), i);
    }
    std::vector<bool> removed(strings.size(), false);
    // Example: strings {"A=1", "B=2"} and section lines "a=5" and "b=" give {"a=5"}: A=1 is
    // replaced with the file's spelling of the key and B=2 is removed. A repeated key sees the
    // same first value, so after a removal it finds nothing to remove and adds nothing.
    for (size_t i = static_cast<size_t>(s) + 1; i < end; ++i) {
        TIniLine line = Classify(text.Lines[i]);
        if (line.kind != TIniLine::Key) continue;
        std::string key = text.Fold.Key(line.name);
        std::string_view value = firstValue[key];
        auto entry = entryOf.find(key);
        if (value.empty()) {
            if (entry != entryOf.end()) {
                removed[entry->second] = true;
                entryOf.erase(entry);
            }
        } else if (entry != entryOf.end()) {
            strings[entry->second] = std::string(line.name) + "=" + std::string(value);
        } else {
            entryOf.emplace(key, strings.size());
            strings.push_back(std::string(line.name) + "=" + std::string(value));
            removed.push_back(false);
        }
    }
    // Compacts in place, keeping the order of the remaining entries.
    size_t kept = 0;
    for (size_t i = 0; i < strings.size(); ++i)
        if (!removed[i]) {
            if (kept != i) strings[kept] = std::move(strings[i]);
            ++kept;
        }
    strings.resize(kept);
}
