// The INI engine over an arbitrary file: every read answers, and every write
// reads back as written and leaves every other key and section as it was.
#include "tests/fuzz/FuzzInput.h"
#include "tests/fuzz/FuzzTargets.h"

#include "platform/FileError.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A key found in the file and the value it read before the next write. Each write is checked for
// leaving this value unchanged, then Value is read again.
struct TProbe {
    std::string Section;
    std::string Key;
    std::string Value; // as last read
};

// Only space and tab count as blanks, so Trimmed keeps every other whitespace byte, such as a form
// feed or a vertical tab.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Drops every CR and LF wherever it occurs, not just at the ends. For example, "a\r\nb" becomes
// "ab". This predicts how a written name reads back.
std::string WithoutLineBreaks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

// Walks in from both ends past blanks. For example, " \ta b\t" gives "a b". A string of blanks
// only gives "", because begin meets end.
std::string Trimmed(const std::string& s) {
    std::size_t begin = 0, end = s.size();
    while (begin < end && IsBlank(s[begin]))
        ++begin;
    while (end > begin && IsBlank(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

// Names the INI text form can hold: a section line "[name]" and a key line
// "key=value" read back the same name. Values lose only line breaks and the
// blanks around them, as with the profile functions.
bool SectionFits(const std::string& name) {
    // For example, " a" fails because it has a leading blank, and "a]b" fails because the section
    // line would end early. An empty name fits.
    return name == Trimmed(name) && name.find(']') == std::string::npos;
}

// An empty key fits. A key that starts with '[' or ';', or that holds '=', would not read back as
// the same key line.
bool KeyFits(const std::string& name) {
    return name == Trimmed(name) && name.find('=') == std::string::npos &&
           (name.empty() || (name[0] != '[' && name[0] != ';'));
}

// The name as the file spells it, or in other letter case, or a new one.
std::string PickName(TFuzzInput& in, const std::vector<std::string>& known) {
    // choice % 4 chooses the outcome: 0 gives a new string, 1 or 3 gives a known name as spelled,
    // and 2 gives the same name with its letter case swapped. With three known names, choice 9
    // gives known[(9/4)%3] = known[2] unchanged, and choice 10 gives known[2] with its case
    // swapped.
    const int choice = in.Byte();
    if (known.empty() || choice % 4 == 0) return in.String(24);
    std::string name = known[static_cast<std::size_t>(choice / 4) % known.size()];
    if (choice % 4 != 2) return name;
    // Only ASCII letters are swapped. Bytes from 0x80 up stay as they are.
    for (char& c : name) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

// Formats a failure as the message, then [section] key, then the value read and the value
// expected, each passed through Printable.
std::string Describe(const std::string& what, const std::string& section, const std::string& key,
                     const std::string& got, const std::string& expected) {
    return what + " [" + Printable(section) + "] " + Printable(key) + ": read '" + Printable(got) +
           "', expected '" + Printable(expected) + "'";
}

// The default for every ReadString here. A key that disappears reads as this value rather than as
// an empty value.
const std::string Missing = "\x01missing";

} // namespace

// Writes a file made from the input, records up to 64 keys with their values, then makes up to 12
// writes, checking each one. It always returns 0; failures go through FUZZ_CHECK and FuzzFail.
int FuzzIniFile(const std::uint8_t* data, std::size_t size) {
    TFuzzInput in(data, size);
    // The loop below stops early if the input runs out, so the file can be shorter than
    // fileLength.
    const std::size_t fileLength = static_cast<std::size_t>(in.Below(65536));
    std::string file;
    for (std::size_t i = 0; i < fileLength && !in.Empty(); ++i)
        file += static_cast<char>(in.Byte());
    const std::string path = FuzzFolder() + "/fuzz.ini";
    WriteFuzzFile(path, file);
    TIniFile ini(path);

    std::vector<std::string> sections;
    ini.ReadSections(sections);
    std::vector<TProbe> probes;
    std::vector<std::string> keys;
    // Only the first 32 sections are probed, and at most 64 probes are kept. keys gathers every
    // key of those sections as a pool of names for PickName.
    for (std::size_t s = 0; s < sections.size() && s < 32; ++s) {
        std::vector<std::string> values;
        ini.ReadSectionValues(sections[s], values);
        for (const std::string& entry : values) {
            const auto eq = entry.find('=');
            // Every entry must be key=value. Splitting at the first '=' lets a value hold '=',
            // while a key cannot, which matches KeyFits.
            FUZZ_CHECK(eq != std::string::npos, "section value without '=': " + Printable(entry));
            if (probes.size() < 64) probes.push_back({sections[s], entry.substr(0, eq), ""});
            keys.push_back(entry.substr(0, eq));
        }
    }
    for (TProbe& p : probes) {
        p.Value = ini.ReadString(p.Section, p.Key, Missing);
        // Numbers of any text: a default or a value, never a crash.
        ini.ReadInteger(p.Section, p.Key, 0);
        // Only EConvertError is expected from ReadFloat on text that is not a number. Any other
        // exception escapes and ends the run.
        try {
            ini.ReadFloat(p.Section, p.Key, 0);
        } catch (const EConvertError&) {
        }
    }

    for (int op = 0; op < 12 && !in.Empty(); ++op) {
        // kind 0 writes a string, 1 an integer and 2 a bool. The inputs for all three kinds are
        // drawn each time, so the input is read the same way whatever the kind.
        const int kind = in.Byte() % 3;
        const std::string section = PickName(in, sections);
        const std::string key = PickName(in, keys);
        std::string value = in.String(40);
        // The bytes fill the top byte and the low two bytes. For example, 0x80, 0x01, 0x02 give
        // 0x80000102, which is negative as an int32.
        const std::int32_t number =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(in.Byte()) << 24 |
                                      static_cast<std::uint32_t>(in.Byte()) << 8 | in.Byte());
        try {
            if (kind == 0) {
                ini.WriteString(section, key, value);
            } else if (kind == 1) {
                ini.WriteInteger(section, key, number);
                // value becomes the decimal text, for example "-5", so the generic string check
                // below also covers integer writes.
                value = std::to_string(number);
            } else {
                ini.WriteBool(section, key, (number & 1) != 0);
                value = (number & 1) != 0 ? "1" : "0";
            }
        } catch (const EFileError& e) {
            FuzzFail(std::string("a write into a writable folder failed: ") + e.what());
        }

        std::vector<std::string> after;
        ini.ReadSections(after);
        // The checks use the names as they will appear in the file, without line breaks.
        const std::string writtenSection = WithoutLineBreaks(section);
        const std::string writtenKey = WithoutLineBreaks(key);
        const bool fits = SectionFits(writtenSection) && KeyFits(writtenKey);
        if (fits) {
            // A write may only append sections. For example, [a,b] becoming [a,b,c] passes, but
            // [b,a] or [a] fails.
            FUZZ_CHECK(after.size() >= sections.size() &&
                           std::equal(sections.begin(), sections.end(), after.begin()),
                       "a write removed or reordered sections");
            // For example, a written value " x\r\ny " is expected to read back as "xy".
            const std::string expected = Trimmed(WithoutLineBreaks(value));
            const std::string got = ini.ReadString(writtenSection, writtenKey, Missing);
            FUZZ_CHECK(got == expected,
                       Describe("written key", writtenSection, writtenKey, got, expected));
            if (kind == 1)
                FUZZ_CHECK(ini.ReadInteger(writtenSection, writtenKey, ~number) == number,
                           "WriteInteger did not read back");
            if (kind == 2)
                FUZZ_CHECK(ini.ReadBool(writtenSection, writtenKey, (number & 1) == 0) ==
                               ((number & 1) != 0),
                           "WriteBool did not read back");
            // Every other probe must read as it did before the write. The written key itself,
            // matched by SameIniName, is skipped.
            for (const TProbe& p : probes) {
                if (SameIniName(p.Section, writtenSection) && SameIniName(p.Key, writtenKey))
                    continue;
                const std::string now = ini.ReadString(p.Section, p.Key, Missing);
                FUZZ_CHECK(now == p.Value, Describe("a write to [" + Printable(writtenSection) +
                                                        "] " + Printable(writtenKey) + " changed",
                                                    p.Section, p.Key, now, p.Value));
            }
        }
        // A name the text form cannot hold may alias others; start the model afresh.
        sections = after;
        if (fits && probes.size() < 64) probes.push_back({writtenSection, writtenKey, ""});
        if (fits) keys.push_back(writtenKey);
        // All probes are read again, so the next write is compared against the file as it is now.
        for (TProbe& p : probes)
            p.Value = ini.ReadString(p.Section, p.Key, Missing);
    }
    return 0;
}
