/*
 * Reads an .aff and .dic pair in hunspell's format into affix classes, shared flag sets and stems,
 * then expands every stem into the word forms its flags allow. The constructor order matters:
 * ReadAffixes fixes the flag type, aliases and special flags; Link then resolves each rule's
 * continuation flags to class pointers; ReadStems resolves each stem's flags the same way, so
 * every class must be read before any pointer is taken. Text is decoded to UTF-32, and stray bytes
 * are kept as escaped code points so flags may be raw bytes. Expand runs a TExpander that walks
 * the stems, applies prefixes, up to two suffixes and cross products, filters the forms by
 * NEEDAFFIX and CIRCUMFIX, and hands each form, converted by OCONV, to a callback that can stop
 * the run.
 */
#include "core/Affix.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Lines of a text without their LF or CR LF, with 1-based numbers.
template <class F> void ForEachLine(std::string_view text, F onLine) {
    // Empty lines in the middle are visited as empty views. A last line without a newline is still
    // visited, but a trailing newline adds no empty last line, and an empty text yields no lines
    // at all.
    std::size_t number = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // CR LF endings lose the CR, so keywords and last fields compare the same as with LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        onLine(line, ++number);
    }
}

std::string_view WithoutBom(std::string_view text) {
    // Drops a leading UTF-8 byte order mark. A text shorter than three bytes simply does not
    // match.
    return text.substr(0, 3) == "\xEF\xBB\xBF" ? text.substr(3) : text;
}

bool IsBlank(char32_t c) {
    return c == U' ' || c == U'\t';
}

// A byte that is no part of valid UTF-8 stands for itself at EscapedByte +
// byte (a range no valid character takes): flags may be raw bytes in an
// .aff that is UTF-8 otherwise. False when there was such a byte.
constexpr char32_t EscapedByte = 0xDC00;

// Only bytes 0x80 to 0xFF are ever escaped, because ASCII bytes always decode as themselves.
bool IsEscaped(char32_t c) {
    return c >= EscapedByte + 0x80 && c <= EscapedByte + 0xFF;
}

// Decodes into out, which the callers reuse from line to line. A byte that does not start a
// complete sequence is escaped, and decoding resumes at the next byte, so the whole input is
// always consumed.
bool DecodeUtf8(std::string_view s, std::u32string& out) {
    out.clear();
    bool clean = true;
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        if (lead < 0x80) {
            out += static_cast<char32_t>(lead);
            ++i;
            continue;
        }
        // Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF cannot start a sequence; the others announce 1
        // to 3 continuation bytes.
        const int extra = lead >= 0xF5   ? -1
                          : lead >= 0xF0 ? 3
                          : lead >= 0xE0 ? 2
                          : lead >= 0xC2 ? 1
                                         : -1;
        // All continuation bytes must lie inside s: a 0xE2 lead at i needs i + 2 < size.
        bool valid = extra > 0 && s.size() - i > static_cast<std::size_t>(extra);
        // 0x3F >> extra keeps the lead's payload bits: 5, 4 or 3. Lead 0xC3 gives 3, and with 0xA9
        // that becomes 3 << 6 | 0x29 = 0xE9.
        char32_t c = valid ? lead & (0x3F >> extra) : 0;
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Only the lead byte is escaped; the bytes after it are tried again as leads, each one
        // escaped in turn if it is invalid.
        if (!valid) {
            out += EscapedByte + lead;
            clean = false;
            ++i;
            continue;
        }
        out += c;
        i += extra + 1;
    }
    return clean;
}

bool HasEscaped(std::u32string_view s) {
    return std::any_of(s.begin(), s.end(), IsEscaped);
}

// Encodes one code point as 1 to 4 bytes. An escaped byte (0xDC80 to 0xDCFF) comes out as a
// three-byte sequence, not as the byte itself.
void AppendUtf8(char32_t c, std::string& out) {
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

// Splits on runs of spaces and tabs. The views point into line, so line must outlive them;
// ReadAffixes and ReadStems refill their buffer only when the next line starts.
std::vector<std::u32string_view> Fields(std::u32string_view line) {
    std::vector<std::u32string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i]))
            ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// Converts back to UTF-8 for error messages, REP strings and the keys of flag sets.
std::string Narrow(std::u32string_view s) {
    std::string out;
    for (char32_t c : s)
        AppendUtf8(c, out);
    return out;
}

// A decimal number of the whole field; -1 when it is none.
long long Number(std::u32string_view field) {
    // More than 12 digits is rejected, which keeps n far below the long long limit. An empty
    // field, a sign or any other non-digit gives -1.
    if (field.empty() || field.size() > 12) return -1;
    long long n = 0;
    for (char32_t c : field) {
        if (c < U'0' || c > U'9') return -1;
        n = n * 10 + (c - U'0');
    }
    return n;
}

// The .aff keywords that are read; the others are passed over.
// clang-format off
const std::string_view Keywords[] = {
    "PFX", "SFX", "AF", "FLAG", "OCONV", "IGNORE", "FULLSTRIP", "FORBIDDENWORD", "NEEDAFFIX",
    "PSEUDOROOT", "ONLYINCOMPOUND", "CIRCUMFIX", "COMPOUNDFLAG", "COMPOUNDBEGIN", "COMPOUNDFIRST",
    "COMPOUNDMIDDLE", "COMPOUNDEND", "COMPOUNDLAST", "COMPOUNDPERMITFLAG", "COMPOUNDFORBIDFLAG",
    "COMPOUNDMIN", "COMPOUNDWORDMAX", "CHECKCOMPOUNDDUP", "CHECKCOMPOUNDCASE",
    "CHECKCOMPOUNDTRIPLE", "CHECKCOMPOUNDREP", "REP", "CHECKCOMPOUNDPATTERN"};
// clang-format on

} // namespace

// Reads the raw bytes before any decoding and keeps the value of the last SET line, ISO8859-1 when
// there is none. SET must be followed by a blank, so "SETX" does not count.
std::string TAffixDictionary::Encoding(std::string_view aff) {
    std::string encoding = "ISO8859-1";
    ForEachLine(WithoutBom(aff), [&](std::string_view line, std::size_t) {
        std::size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (line.substr(i, 4) != "SET " && line.substr(i, 4) != "SET\t") return;
        std::size_t start = i + 4;
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
            ++start;
        std::size_t end = start;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        // A SET line without a value leaves the encoding as it was.
        if (end > start) encoding.assign(line.substr(start, end - start));
    });
    return encoding;
}

TAffixDictionary::TAffixDictionary(std::string_view aff, std::string_view dic,
                                   const std::string& affName, const std::string& dicName) {
    ReadAffixes(WithoutBom(aff), affName);
    Link();
    ReadStems(WithoutBom(dic), dicName);
}

// The place given in error messages, for example "name.aff:12".
std::string TAffixDictionary::TPlace::Text() const {
    return Name + ":" + std::to_string(Line);
}

TAffixDictionary::TFlag TAffixDictionary::ParseFlag(std::u32string_view field,
                                                    const TPlace& where) const {
    switch (FFlagType) {
    case TFlagType::Num: {
        const long long n = Number(field);
        // NoFlag itself is out of range, so a parsed number never equals the no-flag marker.
        if (n < 0 || n >= NoFlag)
            throw EAffixError(where.Text() + ": not a flag number: " + Narrow(field));
        return static_cast<TFlag>(n);
    }
    case TFlagType::Long:
        // Each of the two characters must fit in 16 bits; "Ab" becomes 'A' << 16 | 'b'.
        if (field.size() != 2 || field[0] > 0xFFFF || field[1] > 0xFFFF)
            throw EAffixError(where.Text() + ": not a flag of two characters: " + Narrow(field));
        return (static_cast<TFlag>(field[0]) << 16) | field[1];
    case TFlagType::Char:
    case TFlagType::Utf8:
        // Of a longer field the first flag counts, as in hunspell.
        if (field.empty()) throw EAffixError(where.Text() + ": a flag is missing");
        return CharFlags(field).front();
    }
    return NoFlag;
}

std::vector<TAffixDictionary::TFlag> TAffixDictionary::CharFlags(std::u32string_view field) const {
    std::vector<TFlag> flags;
    for (char32_t c : field) {
        if (IsEscaped(c)) {
            // An escaped raw byte becomes the flag with that byte's value: byte 0xE9 gives flag
            // 0xE9.
            flags.push_back(c - EscapedByte);
        } else if (FFlagType == TFlagType::Char && FUtf8Source) {
            // One flag a byte, as hunspell reads a file of flags one byte wide.
            std::string bytes;
            // In a UTF-8 file with one-byte flags, é (U+00E9) yields two flags, 0xC3 and 0xA9.
            AppendUtf8(c, bytes);
            for (unsigned char b : bytes)
                flags.push_back(b);
        } else {
            // With the UTF-8 flag type, or a source that is not UTF-8, each code point is one
            // flag.
            flags.push_back(c);
        }
    }
    return flags;
}

std::vector<TAffixDictionary::TFlag> TAffixDictionary::ParseFlags(std::u32string_view field,
                                                                  const TPlace& where) const {
    // With an AF table, a non-empty field is a 1-based alias number: "3" gives the flags of the
    // third alias, and "0" or a number past the table throws. Aliases are stored already sorted,
    // because ParseFlags built them.
    if (!FAliases.empty() && !field.empty()) {
        const long long n = Number(field);
        if (n < 1 || n > static_cast<long long>(FAliases.size()))
            throw EAffixError(where.Text() + ": no flag alias " + Narrow(field));
        return FAliases[n - 1];
    }
    std::vector<TFlag> flags;
    switch (FFlagType) {
    case TFlagType::Num:
        // Numbers are separated by commas; empty pieces from ",," or a trailing comma are skipped,
        // so "1," gives just flag 1.
        for (std::size_t start = 0; start <= field.size();) {
            std::size_t end = field.find(U',', start);
            if (end == std::u32string_view::npos) end = field.size();
            if (end > start) flags.push_back(ParseFlag(field.substr(start, end - start), where));
            start = end + 1;
        }
        break;
    case TFlagType::Long:
        if (field.size() % 2 != 0)
            throw EAffixError(where.Text() +
                              ": flags of two characters, an odd count: " + Narrow(field));
        for (std::size_t i = 0; i < field.size(); i += 2)
            flags.push_back(ParseFlag(field.substr(i, 2), where));
        break;
    case TFlagType::Char:
    case TFlagType::Utf8:
        flags = CharFlags(field);
        break;
    }
    // Sorting and deduplication let SpecialBits use binary_search and make each flag count once.
    std::sort(flags.begin(), flags.end());
    flags.erase(std::unique(flags.begin(), flags.end()), flags.end());
    return flags;
}

// Special flags the .aff never set stay NoFlag and are skipped, so they cannot match a real flag.
std::uint16_t TAffixDictionary::SpecialBits(const std::vector<TFlag>& flags) const {
    const std::pair<TFlag, std::uint16_t> specials[] = {
        {FSpecial.Forbidden, HasForbidden},
        {FSpecial.NeedAffix, HasNeedAffix},
        {FSpecial.OnlyInCompound, HasOnlyInCompound},
        {FSpecial.Circumfix, HasCircumfix},
        {FSpecial.CompoundFlag, HasCompoundFlag},
        {FSpecial.Begin, HasBegin},
        {FSpecial.Middle, HasMiddle},
        {FSpecial.End, HasEnd},
        {FSpecial.Permit, HasPermit},
        {FSpecial.ForbidCompound, HasForbidCompound},
    };
    std::uint16_t bits = 0;
    for (const auto& [flag, bit] : specials)
        if (flag != NoFlag && std::binary_search(flags.begin(), flags.end(), flag)) bits |= bit;
    return bits;
}

// Drops every character listed by IGNORE. It is applied to stems and to rule additions, using the
// IGNORE value in force when they are read.
std::u32string TAffixDictionary::WithoutIgnored(std::u32string s) const {
    if (FIgnore.empty()) return s;
    std::erase_if(s, [this](char32_t c) { return FIgnore.find(c) != std::u32string::npos; });
    return s;
}

void TAffixDictionary::ReadAffixes(std::string_view aff, const std::string& name) {
    // Decides whether CharFlags splits one-byte flags into UTF-8 bytes.
    FUtf8Source = Encoding(aff) == "UTF-8";
    // The rules that the last PFX or SFX header announced and that are still to come.
    TClass* open = nullptr;
    std::u32string openTag;
    TFlag openFlag = NoFlag;
    std::size_t rulesLeft = 0;
    std::size_t aliasesLeft = 0;
    bool aliasHeaderSeen = false;
    std::vector<std::vector<TFlag>> aliases;
    std::vector<std::pair<std::u32string, std::u32string>> patterns;
    std::u32string line;

    ForEachLine(aff, [&](std::string_view raw, std::size_t number) {
        const TPlace where{name, number};
        // Comments and keywords not used here ("NAME") may be in another
        // encoding than the rules.
        const std::size_t first = raw.find_first_not_of(" \t");
        // Blank lines are skipped.
        if (first == std::string_view::npos) return;
        // If no blank follows, find_first_of returns npos and substr takes the rest of the line.
        const std::string_view keyword = raw.substr(first, raw.find_first_of(" \t", first) - first);
        // Only lines whose first field is a listed keyword are decoded and checked, so an unknown
        // line in another encoding cannot make the load fail.
        if (std::find(std::begin(Keywords), std::end(Keywords), keyword) == std::end(Keywords))
            return;
        DecodeUtf8(raw, line);
        const std::vector<std::u32string_view> f = Fields(line);
        const std::u32string_view key = f[0];
        auto flagArgument = [&]() {
            if (f.size() < 2)
                throw EAffixError(where.Text() + ": " + Narrow(key) + " needs a flag");
            return ParseFlag(f[1], where);
        };
        auto numberArgument = [&]() {
            const long long n = f.size() < 2 ? -1 : Number(f[1]);
            if (n < 0) throw EAffixError(where.Text() + ": " + Narrow(key) + " needs a number");
            // Values are capped at 1 << 20 (1048576) before narrowing to int.
            return static_cast<int>(std::min<long long>(n, 1 << 20));
        };

        if (key == U"PFX" || key == U"SFX") {
            if (f.size() < 4)
                throw EAffixError(where.Text() + ": too few fields for " + Narrow(key));
            const TFlag flag = ParseFlag(f[1], where);
            // A line belongs to the open class only while rules remain and it repeats the header's
            // keyword and flag. Otherwise it is read as a new header, so a surplus rule fails the
            // header check below.
            if (rulesLeft > 0 && key == openTag && flag == openFlag) {
                --rulesLeft;
                TRule rule;
                // Each rule keeps its class's Cross, so the expander can check a single rule
                // without its class.
                rule.Cross = open->Cross;
                // IGNORE leaves the strip as it is, as in hunspell.
                if (f[2] != U"0") rule.Strip = f[2];
                std::u32string_view add = f[3];
                // Continuation flags follow a slash in the add field: "ing/S" adds "ing" and
                // allows class S after it.
                const std::size_t slash = add.find(U'/');
                if (slash != std::u32string_view::npos) {
                    rule.Cont = ParseFlags(add.substr(slash + 1), where);
                    add = add.substr(0, slash);
                }
                // An add of "0" adds nothing; the add loses the IGNORE characters, but the strip
                // does not.
                if (add != U"0") rule.Add = WithoutIgnored(std::u32string(add));
                // A missing condition is "." and so still requires one character of any kind.
                const std::u32string_view condition = f.size() > 4 ? f[4] : U".";
                // Each position becomes one character class: "." is any character, "[aeiou]" a
                // set, "[^y]" a negated set, and any other character is itself. "[^aeiou]y" gives
                // two positions.
                for (std::size_t i = 0; i < condition.size(); ++i) {
                    TCharClass c;
                    if (condition[i] == U'.') {
                        c.Any = true;
                    } else if (condition[i] == U'[') {
                        const std::size_t close = condition.find(U']', i + 1);
                        if (close == std::u32string_view::npos)
                            throw EAffixError(where.Text() +
                                              ": condition without ]: " + Narrow(condition));
                        std::u32string_view inside = condition.substr(i + 1, close - i - 1);
                        if (!inside.empty() && inside[0] == U'^') {
                            c.Negate = true;
                            inside.remove_prefix(1);
                        }
                        c.Chars = inside;
                        i = close;
                    } else {
                        c.Chars = condition[i];
                    }
                    rule.Condition.push_back(std::move(c));
                }
                // Strip, add and condition must be clean UTF-8, and an escaped byte there fails
                // the whole load. The flags after the slash may still hold raw bytes.
                if (HasEscaped(rule.Strip) || HasEscaped(rule.Add) || HasEscaped(condition))
                    throw EAffixError(where.Text() + ": not UTF-8");
                open->Rules.push_back(std::move(rule));
                return;
            }
            // Not a rule of the open class, so the line must be a header of the form "PFX flag Y|N
            // count".
            const long long count = Number(f[3]);
            if ((f[2] != U"Y" && f[2] != U"N") || count < 0)
                throw EAffixError(where.Text() + ": " + Narrow(key) + " " + Narrow(f[1]) +
                                  ": not a header (Y or N and a count), or more rules than "
                                  "its header announced");
            auto& classes = key == U"PFX" ? FPrefixes : FSuffixes;
            // The first header for a flag creates its class; a later header for the same flag
            // reuses it, appends its rules and overwrites Prefix and Cross.
            open = &classes[flag];
            open->Prefix = key == U"PFX";
            open->Cross = f[2] == U"Y";
            openTag = key;
            openFlag = flag;
            // A count of 0 opens no rules, so the next line with this keyword is read as a header
            // again.
            rulesLeft = static_cast<std::size_t>(count);
            return;
        }
        if (key == U"AF") {
            // The first AF line is the header with the alias count; the lines after it are the
            // aliases, numbered from 1 in order.
            if (!aliasHeaderSeen) {
                const long long count = f.size() > 1 ? Number(f[1]) : -1;
                if (count < 0) throw EAffixError(where.Text() + ": AF needs the number of aliases");
                aliasHeaderSeen = true;
                aliasesLeft = static_cast<std::size_t>(count);
                return;
            }
            if (aliasesLeft == 0)
                throw EAffixError(where.Text() + ": more AF lines than announced");
            --aliasesLeft;
            // Aliases hold flags themselves, never other aliases.
            aliases.push_back(f.size() > 1 ? ParseFlags(f[1], where) : std::vector<TFlag>());
            // FAliases is filled only once the table is complete, so ParseFlags reads the entries
            // as literal flags while the table fills. A header announcing 0 leaves FAliases empty
            // and makes any later AF line an error.
            if (aliasesLeft == 0) FAliases = std::move(aliases);
            return;
        }
        if (key == U"FLAG") {
            const std::u32string_view type = f.size() > 1 ? f[1] : U"";
            // FLAG affects only the lines after it; flags parsed earlier keep the type that was in
            // force then.
            if (type == U"long")
                FFlagType = TFlagType::Long;
            else if (type == U"num")
                FFlagType = TFlagType::Num;
            else if (type == U"UTF-8")
                FFlagType = TFlagType::Utf8;
            else
                throw EAffixError(where.Text() + ": unknown FLAG type " + Narrow(type));
            return;
        }
        if (key == U"CHECKCOMPOUNDPATTERN") {
            // Patterns of flags ("/Ch /Xc") or with a replacement are not used.
            if (f.size() == 2 && Number(f[1]) >= 0) return;
            // A pattern needs clean UTF-8, two strings without slashes and at most a trailing
            // field starting with '#'. Any other line is dropped without an error.
            if (f.size() < 3 || HasEscaped(line) || f[1].find(U'/') != std::u32string_view::npos ||
                f[2].find(U'/') != std::u32string_view::npos || (f.size() > 3 && f[3][0] != U'#'))
                return;
            // Kept as read and converted through OCONV after the last line, because OCONV lines
            // may come later in the file.
            patterns.emplace_back(f[1], f[2]);
            return;
        }
        if (key == U"REP") {
            // Count lines are skipped, and a REP line that is not clean UTF-8 is dropped. REP
            // strings are stored as UTF-8 without OCONV.
            if (f.size() == 2 && Number(f[1]) >= 0) return;
            if (f.size() < 3 || HasEscaped(line)) return;
            FReplacements.emplace_back(Narrow(f[1]), Narrow(f[2]));
            return;
        }
        if (key == U"OCONV") {
            if (f.size() == 2 && Number(f[1]) >= 0) return;
            // Unlike REP, a bad OCONV line fails the load.
            if (f.size() < 3 || HasEscaped(line))
                throw EAffixError(where.Text() + ": OCONV needs two strings of UTF-8");
            FOconv.emplace_back(f[1], f[2]);
            return;
        }
        if (key == U"IGNORE") {
            if (HasEscaped(line)) throw EAffixError(where.Text() + ": not UTF-8");
            // A later IGNORE replaces the earlier one; rules and stems already read keep what the
            // earlier one removed.
            if (f.size() > 1) FIgnore = f[1];
        } else if (key == U"FULLSTRIP") {
            FFullStrip = true;
        } else if (key == U"FORBIDDENWORD") {
            FSpecial.Forbidden = flagArgument();
        } else if (key == U"NEEDAFFIX" || key == U"PSEUDOROOT") {
            FSpecial.NeedAffix = flagArgument();
        } else if (key == U"ONLYINCOMPOUND") {
            FSpecial.OnlyInCompound = flagArgument();
        } else if (key == U"CIRCUMFIX") {
            FSpecial.Circumfix = flagArgument();
        } else if (key == U"COMPOUNDFLAG") {
            FSpecial.CompoundFlag = flagArgument();
        } else if (key == U"COMPOUNDBEGIN" || key == U"COMPOUNDFIRST") {
            FSpecial.Begin = flagArgument();
        } else if (key == U"COMPOUNDMIDDLE") {
            FSpecial.Middle = flagArgument();
        } else if (key == U"COMPOUNDEND" || key == U"COMPOUNDLAST") {
            FSpecial.End = flagArgument();
        } else if (key == U"COMPOUNDPERMITFLAG") {
            FSpecial.Permit = flagArgument();
        } else if (key == U"COMPOUNDFORBIDFLAG") {
            FSpecial.ForbidCompound = flagArgument();
        } else if (key == U"COMPOUNDMIN") {
            // Hunspell takes 0 (and anything below 1) as 1.
            FCompounds.Min = std::max(1, numberArgument());
        } else if (key == U"COMPOUNDWORDMAX") {
            FCompounds.WordMax = numberArgument();
        } else if (key == U"CHECKCOMPOUNDDUP") {
            FCompounds.CheckDup = true;
        } else if (key == U"CHECKCOMPOUNDCASE") {
            FCompounds.CheckCase = true;
        } else if (key == U"CHECKCOMPOUNDTRIPLE") {
            FCompounds.CheckTriple = true;
        } else if (key == U"CHECKCOMPOUNDREP") {
            FCompounds.CheckRep = true;
        }
    });
    // A class whose header announced more rules than follow fails the load.
    if (rulesLeft > 0)
        throw EAffixError(name + ": " + Narrow(openTag) + " class ends with " +
                          std::to_string(rulesLeft) + " of its rules missing");
    if (aliasesLeft > 0) throw EAffixError(name + ": the AF table ends early");
    // As OCONV writes them, since they stand for what a text spells.
    for (const auto& [end, begin] : patterns) {
        std::string a, b;
        AppendOutput(end, a);
        AppendOutput(begin, b);
        FPatterns.emplace_back(std::move(a), std::move(b));
    }
    // Compounding is on when any of the four compound position flags was set; otherwise Positions
    // returns 0 for every form.
    FCompounds.Compounds = FSpecial.CompoundFlag != NoFlag || FSpecial.Begin != NoFlag ||
                           FSpecial.Middle != NoFlag || FSpecial.End != NoFlag;
}

// Caches the special bits of each rule in each class, and the classes its continuation flags name;
// one flag may name both a prefix class and a suffix class. The cached pointers point into
// FPrefixes and FSuffixes, so no class may be removed afterwards.
void TAffixDictionary::Link() {
    for (auto* classes : {&FPrefixes, &FSuffixes}) {
        for (auto& [flag, cls] : *classes) {
            for (TRule& rule : cls.Rules) {
                rule.Special = SpecialBits(rule.Cont);
                for (TFlag f : rule.Cont) {
                    if (auto s = FSuffixes.find(f); s != FSuffixes.end())
                        rule.ContSuffixes.push_back(&s->second);
                    if (auto p = FPrefixes.find(f); p != FPrefixes.end())
                        rule.ContPrefixes.push_back(&p->second);
                }
            }
        }
    }
}

void TAffixDictionary::ReadStems(std::string_view dic, const std::string& name) {
    // Stems whose flag field has the same text share one TFlagSet, parsed and linked only once.
    // The key is the field as UTF-8.
    std::unordered_map<std::string, std::uint32_t> setOfField;
    std::u32string line, word;
    ForEachLine(dic, [&](std::string_view raw, std::size_t number) {
        const TPlace where{name, number};
        if (number == 1) {
            std::size_t i = 0;
            while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t'))
                ++i;
            if (i == raw.size() || raw[i] < '0' || raw[i] > '9')
                throw EAffixError(where.Text() + ": the first line is not the number of words");
            if (FStems.empty())
                FStems.reserve(std::min<std::size_t>(std::atoll(raw.data() + i), 1u << 24));
            return;
        }
        DecodeUtf8(raw, line);
        // word[/flags][ morphology]: a slash may be escaped in the word, and
        // a word may hold blanks ("a cappella") but ends before a field of
        // morphology ("po:noun") or a tab.
        word.clear();
        std::size_t i = 0;
        bool flagsFollow = false;
        for (; i < line.size(); ++i) {
            const char32_t c = line[i];
            // "\/" keeps a slash inside the word, so "1\/2" is the word "1/2".
            if (c == U'\\' && i + 1 < line.size() && line[i + 1] == U'/') {
                word += U'/';
                ++i;
                continue;
            }
            if (c == U'/' || c == U'\t') {
                flagsFollow = c == U'/';
                break;
            }
            // A blank followed by two non-blanks and a colon starts morphology: in "a cappella
            // po:noun" the word ends after "cappella". Only two-letter tags are recognised.
            if (c == U' ' && i + 3 < line.size() && !IsBlank(line[i + 1]) &&
                !IsBlank(line[i + 2]) && line[i + 3] == U':')
                break;
            word += c;
        }
        // Trailing blanks before the slash or the morphology are trimmed.
        while (!word.empty() && IsBlank(word.back()))
            word.pop_back();
        // Raw bytes may appear in the flags but not in the word.
        if (HasEscaped(word)) throw EAffixError(where.Text() + ": not UTF-8");
        // A line that starts with a tab or a slash (a comment in some
        // dictionaries) gives no word.
        word = WithoutIgnored(std::move(word));
        if (word.empty()) return;
        std::u32string_view field;
        // The flag field runs from after the slash to the next blank. With no slash it stays empty
        // and gives a set without flags.
        if (flagsFollow) {
            std::size_t end = i + 1;
            while (end < line.size() && !IsBlank(line[end]))
                ++end;
            field = std::u32string_view(line).substr(i + 1, end - i - 1);
        }
        const std::string key = Narrow(field);
        auto found = setOfField.find(key);
        if (found == setOfField.end()) {
            TFlagSet set;
            // A word whose flags are none ("A/S" read as the word "A and the
            // flags S") is left out: the only loss a broken line causes.
            try {
                set.Flags = ParseFlags(field, where);
            } catch (const EAffixError& e) {
                // Only the first failure's message is kept as an example, while every skipped line
                // number is recorded.
                if (FSkipped.empty()) FSkippedExample = e.what();
                FSkipped.push_back(number);
                return;
            }
            set.Special = SpecialBits(set.Flags);
            for (TFlag f : set.Flags) {
                if (auto s = FSuffixes.find(f); s != FSuffixes.end())
                    set.Suffixes.push_back(&s->second);
                if (auto p = FPrefixes.find(f); p != FPrefixes.end())
                    set.Prefixes.push_back(&p->second);
            }
            // The set's index is its position in FFlagSets, which the stem stores as a 32-bit
            // number.
            found = setOfField.emplace(key, static_cast<std::uint32_t>(FFlagSets.size())).first;
            FFlagSets.push_back(std::move(set));
        }
        FStems.push_back({word, found->second});
    });
}

// Applies OCONV by the longest match at each position, with the first pair winning among matches
// of equal length. With the pairs a→b and ab→c, "abx" gives "cx". A character that matches nothing
// is written as it is.
void TAffixDictionary::AppendOutput(std::u32string_view form, std::string& out) const {
    for (std::size_t i = 0; i < form.size();) {
        std::size_t best = 0, length = 0;
        for (std::size_t k = 0; k < FOconv.size(); ++k) {
            const std::u32string& from = FOconv[k].first;
            if (from.size() > length && form.substr(i, from.size()) == from) {
                best = k;
                length = from.size();
            }
        }
        if (length > 0) {
            for (char32_t c : FOconv[best].second)
                AppendUtf8(c, out);
            i += length;
        } else {
            AppendUtf8(form[i++], out);
        }
    }
}

// One run of Expand: the forms of one stem after another, built in buffers
// that live as long as the run.
class TAffixDictionary::TExpander {
public:
    // Collects the rules whose folded addition begins (prefix) or ends (suffix) with a folded
    // elision; those rules are skipped for the whole run. Elisions that are empty or not clean
    // UTF-8 are ignored.
    TExpander(const TAffixDictionary& dic, const TExpandOptions& options,
              const std::function<bool(const TExpandedForm&)>& onForm)
        : FDic(dic), FOptions(options), FOnForm(onForm) {
        std::vector<std::u32string> elisions;
        std::u32string e;
        for (const std::string& elision : options.Elisions)
            if (DecodeUtf8(elision, e) && !e.empty()) elisions.push_back(Folded(e));
        if (elisions.empty()) return;
        for (const auto* classes : {&dic.FPrefixes, &dic.FSuffixes})
            for (const auto& [flag, cls] : *classes)
                for (const TRule& rule : cls.Rules) {
                    const std::u32string add = Folded(rule.Add);
                    for (const std::u32string& elision : elisions)
                        if (add.size() >= elision.size() &&
                            (cls.Prefix ? add.starts_with(elision) : add.ends_with(elision)))
                            FLeftOut.insert(&rule);
                }
    }

    // Stops between stems once the callback has returned false. FResult.Stems counts the stems
    // started, including the one during which the run stopped.
    TExpandResult Run() {
        for (const TStem& stem : FDic.FStems) {
            if (!FResult.Complete) break;
            ++FResult.Stems;
            Stem(stem.Word, FDic.FFlagSets[stem.FlagSet]);
        }
        return FResult;
    }

private:
    // Folds only ASCII A–Z to lower case and U+2019 to an apostrophe, so "L’" and "l'" compare
    // equal.
    static std::u32string Folded(std::u32string s) {
        for (char32_t& c : s)
            c = c == U'\u2019' ? U'\'' : c >= U'A' && c <= U'Z' ? c + 32 : c;
        return s;
    }
    // FLeftOut is empty unless elisions were given, and then the hash lookup is skipped.
    bool LeftOut(const TRule& r) const { return !FLeftOut.empty() && FLeftOut.count(&r) > 0; }

    // Unless FULLSTRIP is set, at least one character must remain after the strip: stripping "y"
    // from "y" fails, from "fly" it fits. The condition is matched against the last characters of
    // the word before the strip is removed.
    bool SuffixFits(const TRule& r, std::u32string_view word) const {
        if (LeftOut(r)) return false;
        const std::size_t n = word.size();
        if (n < r.Strip.size() + (FDic.FFullStrip ? 0 : 1) || n < r.Condition.size()) return false;
        if (word.substr(n - r.Strip.size()) != r.Strip) return false;
        const std::size_t from = n - r.Condition.size();
        for (std::size_t k = 0; k < r.Condition.size(); ++k)
            if (!r.Condition[k].Matches(word[from + k])) return false;
        return true;
    }
    // The mirror of SuffixFits at the start of the word.
    bool PrefixFits(const TRule& r, std::u32string_view word) const {
        if (LeftOut(r)) return false;
        const std::size_t n = word.size();
        if (n < r.Strip.size() + (FDic.FFullStrip ? 0 : 1) || n < r.Condition.size()) return false;
        if (word.substr(0, r.Strip.size()) != r.Strip) return false;
        for (std::size_t k = 0; k < r.Condition.size(); ++k)
            if (!r.Condition[k].Matches(word[k])) return false;
        return true;
    }
    // Relies on SuffixFits having held, so the word ends with the strip.
    static void WithSuffix(const TRule& r, std::u32string_view word, std::u32string& out) {
        out.assign(word.substr(0, word.size() - r.Strip.size()));
        out += r.Add;
    }
    static void WithPrefix(const TRule& r, std::u32string_view word, std::u32string& out) {
        out = r.Add;
        out += word.substr(r.Strip.size());
    }

    // Emits the bare stem first. For each fitting suffix rule it emits the one-suffix form, the
    // two-suffix forms through that rule's continuation classes, and prefixes the suffix grants.
    // Then it emits each prefix rule alone and combined with suffixes.
    void Stem(const std::u32string& stem, const TFlagSet& set) {
        const std::uint16_t bits = set.Special;
        Emit(stem, bits, nullptr, nullptr, nullptr);
        for (const TClass* cls : set.Suffixes) {
            for (const TRule& s1 : cls->Rules) {
                if (!SuffixFits(s1, stem)) continue;
                WithSuffix(s1, stem, FOne);
                Emit(FOne, bits, nullptr, &s1, nullptr);
                // A second suffix comes only from the first rule's continuation classes and is
                // fitted against the suffixed form FOne.
                if (FOptions.MaxSuffixes >= 2) {
                    for (const TClass* cls2 : s1.ContSuffixes)
                        for (const TRule& s2 : cls2->Rules) {
                            if (!SuffixFits(s2, FOne)) continue;
                            WithSuffix(s2, FOne, FTwo);
                            Emit(FTwo, bits, nullptr, &s1, &s2);
                        }
                }
                // A suffix may grant prefixes of its own.
                if (!s1.Cross || !FOptions.CrossProducts) continue;
                for (const TClass* pcls : s1.ContPrefixes) {
                    // Prefix classes the stem already has are skipped here, because the prefix
                    // loop below builds those combinations from the stem.
                    if (!pcls->Cross || Has(set.Prefixes, pcls)) continue;
                    for (const TRule& p : pcls->Rules) {
                        if (!PrefixFits(p, FOne)) continue;
                        WithPrefix(p, FOne, FThree);
                        Emit(FThree, bits, &p, &s1, nullptr);
                    }
                }
            }
        }
        for (const TClass* pcls : set.Prefixes) {
            for (const TRule& p : pcls->Rules) {
                if (!PrefixFits(p, stem)) continue;
                WithPrefix(p, stem, FThree);
                Emit(FThree, bits, &p, nullptr, nullptr);
                if (!p.Cross || !FOptions.CrossProducts) continue;
                // The stem's suffixes, and those the prefix grants.
                for (int source = 0; source < 2; ++source) {
                    const auto& classes = source == 0 ? set.Suffixes : p.ContSuffixes;
                    for (const TClass* cls : classes) {
                        // A suffix class that is both on the stem and granted by the prefix is
                        // expanded only once.
                        if (source == 1 && Has(set.Suffixes, cls)) continue;
                        if (!cls->Cross) continue;
                        PrefixedSuffixes(stem, bits, p, *cls);
                    }
                }
            }
        }
    }

    // Adds the suffixes first and then checks the prefix against the suffixed form, so the
    // prefix's condition sees the word after the suffix change. Unlike the second suffixes in
    // Stem, a second suffix here must belong to a cross class.
    void PrefixedSuffixes(const std::u32string& stem, std::uint16_t bits, const TRule& p,
                          const TClass& cls) {
        for (const TRule& s1 : cls.Rules) {
            if (!SuffixFits(s1, stem)) continue;
            WithSuffix(s1, stem, FOne);
            if (PrefixFits(p, FOne)) {
                WithPrefix(p, FOne, FThree);
                Emit(FThree, bits, &p, &s1, nullptr);
            }
            if (FOptions.MaxSuffixes < 2) continue;
            for (const TClass* cls2 : s1.ContSuffixes) {
                if (!cls2->Cross) continue;
                for (const TRule& s2 : cls2->Rules) {
                    if (!SuffixFits(s2, FOne)) continue;
                    WithSuffix(s2, FOne, FTwo);
                    if (!PrefixFits(p, FTwo)) continue;
                    WithPrefix(p, FTwo, FThree);
                    Emit(FThree, bits, &p, &s1, &s2);
                }
            }
        }
    }

    static bool Has(const std::vector<const TClass*>& classes, const TClass* cls) {
        return std::find(classes.begin(), classes.end(), cls) != classes.end();
    }

    void Emit(std::u32string_view form, std::uint16_t stemBits, const TRule* p, const TRule* s1,
              const TRule* s2) {
        // Nothing is emitted once the callback has stopped the run, and an empty form, which
        // FULLSTRIP with an empty addition can produce, is dropped.
        if (!FResult.Complete || form.empty()) return;
        const std::uint16_t pb = p ? p->Special : 0;
        const std::uint16_t s1b = s1 ? s1->Special : 0;
        const std::uint16_t s2b = s2 ? s2->Special : 0;
        // A stem or an affix that needs an affix is satisfied by any affix
        // of the form that does not need one itself.
        if (!p && !s1) {
            if (stemBits & HasNeedAffix) return;
        } else if (!((p && !(pb & HasNeedAffix)) || (s1 && !(s1b & HasNeedAffix)) ||
                     (s2 && !(s2b & HasNeedAffix)))) {
            // A prefix without NEEDAFFIX together with a NEEDAFFIX suffix is emitted; a form in
            // which every affix needs an affix is dropped.
            return;
        }
        // The suffix next to the stem agrees with the prefix on CIRCUMFIX,
        // and without a prefix lacks it.
        if (p ? s1 && ((pb & HasCircumfix) != (s1b & HasCircumfix)) : (s1b & HasCircumfix) != 0)
            return;

        // The form's flags are those of the stem and of all its affixes together.
        const std::uint16_t bits = stemBits | pb | s1b | s2b;
        TExpandedForm out;
        FWord.clear();
        FDic.AppendOutput(form, FWord);
        out.Word = FWord;
        // Forbidden forms are still handed on, marked, without positions or the standalone mark.
        if (bits & HasForbidden) {
            out.Forbidden = true;
        } else {
            out.Standalone = !(bits & HasOnlyInCompound);
            out.Positions = Positions(bits, stemBits, p, s1, s2);
        }
        ++FResult.Forms;
        // The callback ends the run by returning false; the form just handed on is still counted.
        if (!FOnForm(out)) FResult.Complete = false;
    }

    // Computes where in a compound the form may stand. COMPOUNDFLAG allows all three positions;
    // otherwise each position needs its own flag on the stem or on an affix.
    std::uint8_t Positions(std::uint16_t bits, std::uint16_t stemBits, const TRule* p,
                           const TRule* s1, const TRule* s2) const {
        if (!FDic.FCompounds.Compounds) return 0;
        const std::uint16_t pb = p ? p->Special : 0;
        const std::uint16_t s1b = s1 ? s1->Special : 0;
        const std::uint16_t s2b = s2 ? s2->Special : 0;
        const bool any = bits & HasCompoundFlag;
        const bool affixForbids = ((pb | s1b | s2b) & HasForbidCompound) != 0;
        // COMPOUNDFORBIDFLAG on the stem or any affix bars begin and middle; only on a prefix does
        // it also bar the end.
        const bool inside = !(stemBits & HasForbidCompound) && !affixForbids;
        // A suffix inside a compound, or a prefix, needs the permit flag.
        const bool suffixesPermit = (!s1 || (s1b & HasPermit)) && (!s2 || (s2b & HasPermit));
        const bool prefixPermits = !p || (pb & HasPermit);
        std::uint8_t positions = 0;
        if ((any || (bits & HasBegin)) && inside && suffixesPermit) positions |= CompoundBegin;
        if ((any || (bits & HasMiddle)) && inside && suffixesPermit && prefixPermits)
            positions |= CompoundMiddle;
        // A COMPOUNDFLAG stem with a suffix that lacks the permit flag gets CompoundEnd alone.
        if ((any || (bits & HasEnd)) && prefixPermits && !(pb & HasForbidCompound))
            positions |= CompoundEnd;
        return positions;
    }

    // These references must outlive the expander, as they do within the single call in Expand.
    const TAffixDictionary& FDic;
    const TExpandOptions& FOptions;
    const std::function<bool(const TExpandedForm&)>& FOnForm;
    TExpandResult FResult;
    // FOne holds a form with one suffix, FTwo one with two suffixes, FThree a prefixed form. Each
    // is overwritten only by a deeper step, so the outer form stays valid during the inner loops.
    std::u32string FOne, FTwo, FThree;
    std::string FWord;
    // Rule addresses, stable while the dictionary is not changed.
    std::unordered_set<const TRule*> FLeftOut;
};

TExpandResult
TAffixDictionary::Expand(const TExpandOptions& options,
                         const std::function<bool(const TExpandedForm&)>& onForm) const {
    // Each call builds a fresh expander, so all run state, including the Complete flag, starts
    // anew.
    return TExpander(*this, options, onForm).Run();
}
