#include "platform/CodePage.h"

#include "platform/CharFold.h"

#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

// Character sets not listed here, 0 among them, give 1252.
int CodePageOfCharSet(std::uint8_t charSet) {
    switch (charSet) {
    case 204:
        return 1251;
    case 238:
        return 1250;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 163:
        return 1258;
    case 222:
        return 874;
    default:
        return 1252;
    }
}

namespace {

struct TDecodeTable {
    int CodePage;
    std::array<char32_t, 256> Decode;
};

// What the system's converters give for each byte (U+FFFD where undefined).
const TDecodeTable DecodeTables[] = {
#include "CodePageTables.inc"
};

// Linear search of the included tables; null for a code page with none, which Get replaces by
// 1252.
const TDecodeTable* TableOf(int codePage) {
    for (const TDecodeTable& table : DecodeTables) {
        if (table.CodePage == codePage) return &table;
    }
    return nullptr;
}

// Appends c to out as UTF-8.
void AppendUtf8(std::string& out, char32_t c) {
    // Example: U+00E9 takes the two-byte branch, 0xC0 | 0x03 = 0xC3 then 0x80 | 0x29 = 0xA9.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Characters with stand-ins the code page may have, best first, before the
// letter they are built on.
struct TStandIn {
    char32_t For;
    char32_t By[2];
};
const TStandIn StandIns[] = {
    {0x02BC, {0x2019, '\''}},                        // modifier letter apostrophe
    {0x2019, {'\'', 0}},      {0x0218, {0x015E, 0}}, // S, s, T, t with comma below: with cedilla
    {0x0219, {0x015F, 0}},    {0x021A, {0x0162, 0}},
    {0x021B, {0x0163, 0}},    {0x1E9E, {0x00DF, 0}}, // capital sharp s
};

struct TLigature {
    const char* Letters;
    char32_t Char;
};
// Entry k belongs to byte FirstLigatureByte + k, so this order must match the header's byte list,
// ij at 0x01 through ffi at 0x06.
const TLigature Ligatures[] = {
    {"ij", 0x0133}, {"IJ", 0x0132}, {"ff", 0xFB00}, {"fi", 0xFB01}, {"fl", 0xFB02}, {"ffi", 0xFB03},
};
static_assert(std::size(Ligatures) ==
              std::size_t{WordView::LastLigatureByte - WordView::FirstLigatureByte + 1});

// The character that ends at in[at] (before at), or 0 when the bytes there
// are no whole UTF-8 sequence.
char32_t CharBefore(const unsigned char* in, std::size_t at) {
    // Steps back over at most four continuation bytes to a lead byte, then decodes only if that
    // lead's sequence ends exactly at at. Example: for C3 A9 with at = 2, start stops at 1, the
    // lead C3 is at 0, length 2 matches, and the result is 0x03 << 6 | 0x29 = U+00E9.
    std::size_t start = at;
    while (start > 0 && at - start < 4 && (in[start - 1] & 0xC0) == 0x80)
        --start;
    if (start == 0) return 0;
    --start;
    const unsigned char b = in[start];
    const std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    // A continuation byte, 0xC0 or 0xC1 as lead gives length 0 and fails here, as does a lead
    // whose sequence is not exactly the bytes up to at.
    if (length != at - start || b >= 0xF5) return 0;
    if (length == 1) return b;
    // 0x7F >> length keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    char32_t c = b & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
        c = c << 6 | (in[start + k] & 0x3F);
    return c;
}

} // namespace

const char* WordView::LigatureLetters(unsigned char b) {
    return b >= FirstLigatureByte && b <= LastLigatureByte
               ? Ligatures[b - FirstLigatureByte].Letters
               : nullptr;
}

TCodePage::TCodePage(int codePage) : FNumber(codePage) {
    FDecode = TableOf(codePage)->Decode;
    std::array<unsigned char, 256> unknown;
    unknown.fill('?');
    // Block 0 is the shared all-'?' block: FBlockOf starts zeroed, so every block of the plane
    // maps to it until set gives that block a table of its own.
    FBlocks.push_back(unknown);
    auto set = [&](char32_t c, int b) {
        std::uint16_t& block = FBlockOf[c >> 8];
        if (block == 0) {
            block = static_cast<std::uint16_t>(FBlocks.size());
            FBlocks.push_back(unknown);
        }
        FBlocks[block][c & 0xFF] = static_cast<unsigned char>(b);
    };
    // The lowest byte of a character wins.
    for (int b = 255; b >= 0; --b) {
        // Going from 255 down lets a lower byte overwrite a higher one: if 0x41 and 0xC1 both
        // decoded to one character, 0xC1 would be set first and 0x41 would replace it.
        const char32_t c = FDecode[b];
        if (c == 0xFFFD) continue;
        if (c < 0x10000)
            set(c, b);
        else
            FEncode[c] = static_cast<unsigned char>(b);
    }
    FAsciiSame = true;
    for (int b = 0; b < 0x80; ++b) {
        // An ASCII character that is its own byte encodes to it.
        if (FDecode[b] == static_cast<char32_t>(b)) set(static_cast<char32_t>(b), b);
        FAsciiSame = FAsciiSame && FDecode[b] == static_cast<char32_t>(b);
        // A control character the word view takes for a marker is a blank there.
        const unsigned char e = EncodeBmp(static_cast<char32_t>(b));
        // Example: where 0x07 encodes to itself, a text's own 0x07 would read as MarkByte and be
        // ignored inside a word; here it reads as ' '.
        FWordAscii[b] = WordView::IsMarker(e) ? ' ' : e;
    }
}

// Pages are made on first use under the lock and kept in the map, so each code page has one shared
// instance and the returned reference stays valid while the map lives.
const TCodePage& TCodePage::Get(int codePage) {
    static std::mutex lock;
    static std::map<int, std::unique_ptr<TCodePage>> pages;
    if (!TableOf(codePage)) codePage = 1252;
    std::lock_guard<std::mutex> guard(lock);
    auto& page = pages[codePage];
    if (!page) page.reset(new TCodePage(codePage));
    return *page;
}

char TCodePage::Encode(char32_t c) const {
    if (c < 0x10000) return static_cast<char>(EncodeBmp(c));
    auto it = FEncode.find(c);
    return it == FEncode.end() ? '?' : static_cast<char>(it->second);
}

std::string TCodePage::ToUtf8(std::string_view bytes) const {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes)
        AppendUtf8(out, FDecode[b]);
    return out;
}

std::string TCodePage::FromUtf8(std::string_view utf8) const {
    // Never longer than the input: every sequence gives at most one byte.
    std::string out(utf8.size(), '\0');
    out.resize(FromUtf8(utf8, out.data()));
    return out;
}

std::size_t TCodePage::FromUtf8(std::string_view utf8, char* out) const {
    return Convert<false>(utf8, out, nullptr);
}

std::size_t TCodePage::WordViewFromUtf8(std::string_view utf8, char* out,
                                        std::vector<TOriginal>* originals) const {
    return Convert<true>(utf8, out, originals);
}

std::string TCodePage::WordViewFromUtf8(std::string_view utf8) const {
    std::string out(utf8.size(), '\0');
    out.resize(WordViewFromUtf8(utf8, out.data(), nullptr));
    return out;
}

// The c != '?' test keeps a real question mark from being folded; a control character whose byte
// is a marker becomes ' ', as FWordAscii does in Convert.
unsigned char TCodePage::WordByte(char32_t c) const {
    const auto b = static_cast<unsigned char>(Encode(c));
    if (b == '?' && c != '?') return FoldedByte(c);
    return c < 0x20 && WordView::IsMarker(b) ? ' ' : b;
}

unsigned char TCodePage::FoldedByte(char32_t c) const {
    for (const TStandIn& s : StandIns) {
        if (s.For != c) continue;
        for (char32_t by : s.By)
            if (by != 0 && Encode(by) != '?') return static_cast<unsigned char>(Encode(by));
    }
    for (unsigned char b = WordView::FirstLigatureByte; b <= WordView::LastLigatureByte; ++b)
        if (Ligatures[b - WordView::FirstLigatureByte].Char == c) return b;
    switch (KindOf(c)) {
    case TCharKind::Mark:
        return WordView::MarkByte;
    case TCharKind::Number:
        return '0';
    case TCharKind::Letter: {
        // Example: U+0450 gives U+0435's byte where the code page has U+0435; a letter with no
        // base, or with a base the code page also lacks, is ForeignLetterByte.
        const char32_t base = BaseLetter(c);
        const char b = base ? Encode(base) : '?';
        return b != '?' ? static_cast<unsigned char>(b) : WordView::ForeignLetterByte;
    }
    default:
        return '?';
    }
}

unsigned char TCodePage::ComposedByte(char32_t base, char32_t mark) const {
    // The composed letter goes through WordByte and so may itself be folded; a result of '?' or
    // any marker counts as no composition and gives 0, so only a real letter byte replaces the
    // base.
    const char32_t letter = Composed(base, mark);
    if (letter == 0) return 0;
    const unsigned char b = WordByte(letter);
    return b == '?' || WordView::IsMarker(b) ? 0 : b;
}

char TCodePage::FoldAt(char32_t c, const unsigned char* in, std::size_t at, char* out, char* o,
                       std::vector<TOriginal>* originals) const {
    // Only a mark changes the byte before it, and only when there is one and it is not '?'; the
    // base is read back from the input because o[-1] may already be a folded byte.
    const unsigned char b = FoldedByte(c);
    if (b == WordView::MarkByte && o > out && o[-1] != '?') {
        const char32_t before = CharBefore(in, at);
        const unsigned char letter =
            before != 0 && KindOf(before) != TCharKind::Mark ? ComposedByte(before, c) : 0;
        // Example: U+0438 U+0306 where the code page has U+0438 and U+0439 but not U+0306: o[-1]
        // holds U+0438's byte, Composed gives U+0439, o[-1] takes its byte, and originals gets
        // {offset, U+0438} and then {offset + 1, U+0306}.
        if (letter != 0 && letter != static_cast<unsigned char>(o[-1])) {
            const auto offset = static_cast<std::size_t>(o - 1 - out);
            // If the base was itself folded, its original is already the last entry at this offset
            // and is kept rather than added twice.
            if (originals && (originals->empty() || originals->back().Offset != offset))
                originals->push_back({offset, before});
            o[-1] = static_cast<char>(letter);
        }
    }
    if (originals && b != '?') originals->push_back({static_cast<std::size_t>(o - out), c});
    return static_cast<char>(b);
}

template <bool Words>
std::size_t TCodePage::Convert(std::string_view utf8, char* out,
                               std::vector<TOriginal>* originals) const {
    char* o = out;
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    size_t i = 0, n = utf8.size();
    while (i < n) {
        if (FAsciiSame) {
            // ASCII eight bytes at a time.
            while (i + 8 <= n) {
                // The high-bit mask finds any non-ASCII byte, and in the word view the
                // subtraction's borrow also flags bytes below 0x09 (0x07 - 0x09 leaves 0xFE);
                // every other ASCII byte is its own byte in both views under FAsciiSame, so the
                // eight are copied unchanged.
                std::uint64_t v;
                std::memcpy(&v, in + i, 8);
                // The word view looks at a byte below the tab (a marker?) on
                // its own; a borrow may flag a byte after it too, which only
                // costs the slower way.
                if ((Words ? v | (v - 0x0909090909090909ull) : v) & 0x8080808080808080ull) break;
                std::memcpy(o, in + i, 8);
                o += 8;
                i += 8;
            }
            if (i == n) break;
        }
        unsigned char b = in[i];
        if (b < 0x80) {
            *o++ = static_cast<char>(Words ? FWordAscii[b] : EncodeBmp(b));
            ++i;
            continue;
        }
        // Two bytes, the common case beyond ASCII (never an overlong form
        // from a lead byte of 0xC2 or more).
        if (b >= 0xC2 && b < 0xE0 && i + 1 < n && (in[i + 1] & 0xC0) == 0x80) {
            const char32_t c = (b & 0x1Fu) << 6 | (in[i + 1] & 0x3Fu);
            *o = static_cast<char>(EncodeBmp(c));
            if (Words && *o == '?') [[unlikely]]
                *o = FoldAt(c, in, i, out, o, originals);
            ++o;
            i += 2;
            continue;
        }
        // -1 marks bytes that cannot lead: continuation bytes, 0xC0, 0xC1 and 0xF5 up; a lead of
        // 0xC2 to 0xDF gets here only with a bad or missing second byte.
        int extra = b >= 0xF5 ? -1 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : -1;
        char32_t c = extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
        bool ok = extra > 0;
        int taken = 1;
        // taken counts the lead and each continuation byte accepted before the first bad one.
        // Example: E2 82 41 stops at 41 with taken 2, writes one '?', and 41 is read next as
        // ASCII.
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char cont = i + k < n ? in[i + k] : 0;
            if ((cont & 0xC0) != 0x80) {
                ok = false;
            } else {
                c = (c << 6) | (cont & 0x3F);
                ++taken;
            }
        }
        // A sequence cut short is one '?'; overlong forms, surrogates and
        // values past U+10FFFF are one '?' per byte.
        if (!ok) {
            *o++ = '?';
            i += static_cast<size_t>(taken);
            continue;
        }
        // Example: the overlong E0 80 80 writes '?' for E0, then each 80 fails as a lead byte,
        // giving three '?'.
        if ((extra == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
            (extra == 3 && (c < 0x10000 || c > 0x10FFFF))) {
            *o++ = '?';
            ++i;
            continue;
        }
        *o = Encode(c);
        if (Words && *o == '?') [[unlikely]]
            *o = FoldAt(c, in, i, out, o, originals);
        ++o;
        i += static_cast<size_t>(extra) + 1;
    }
    return static_cast<std::size_t>(o - out);
}
