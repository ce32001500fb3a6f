#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The Windows code page of a font character set (204 -> 1251, 0 and 1 -> 1252, ...).
int CodePageOfCharSet(std::uint8_t charSet);

// The word view of a text is what the spelling check cuts words from: one
// byte per character, as the plain conversion gives, but a character that
// the code page lacks is not always '?':
// - a letter built on one the code page has is that letter (U+0450 is
//   U+0435, U+0130 is I); a few have a better stand-in first (U+0219 is
//   U+015F where the code page has it, U+02BC is the right single quotation
//   mark, else the apostrophe; U+1E9E is the sharp s);
// - a letter followed by a combining mark that together make a letter the
//   code page has becomes that letter, the mark MarkByte (decomposed text
//   reads as composed; no chains of marks);
// - a common ligature (U+0133, U+FB01) is the byte of its letters, below;
// - any other combining mark, and a format character that sits inside words
//   (soft hyphen, joiners), is MarkByte: ignored inside a word;
// - any other letter is ForeignLetterByte, any other number '0'.
// The markers are control characters: every code page has them (cp1256 has
// no unassigned byte, cp1251 only one), and no text holds them inside a
// word. A text's own control character that is a marker reads as a blank.
namespace WordView {
// All below the tab, so that one test of eight bytes at a time finds them.
// 0x01 to 0x06: ij, IJ, ff, fi, fl, ffi.
constexpr unsigned char FirstLigatureByte = 0x01;
constexpr unsigned char LastLigatureByte = 0x06;
constexpr unsigned char MarkByte = 0x07;
constexpr unsigned char ForeignLetterByte = 0x08;
// The letters a ligature byte stands for, or null for any other byte.
const char* LigatureLetters(unsigned char b);
inline bool IsMarker(unsigned char b) {
    return b >= FirstLigatureByte && b <= ForeignLetterByte;
}
} // namespace WordView

// A byte of a word view that does not decode to the character it stands
// for, and that character.
struct TOriginal {
    std::size_t Offset;
    char32_t Char;
};

// One 8-bit code page: a decode table and an encode map.
class TCodePage {
public:
    // The table of a code page; unknown code pages fall back to 1252.
    static const TCodePage& Get(int codePage);
    static const TCodePage& ForCharSet(std::uint8_t charSet) {
        return Get(CodePageOfCharSet(charSet));
    }

    int Number() const { return FNumber; }
    // Undefined bytes decode to U+FFFD.
    char32_t Decode(unsigned char b) const { return FDecode[b]; }
    // Characters outside the code page encode to '?'.
    char Encode(char32_t c) const;

    std::string ToUtf8(std::string_view bytes) const;
    // Invalid UTF-8 sequences become '?' too.
    std::string FromUtf8(std::string_view utf8) const;
    // The same into out, which has room for utf8.size() bytes (never more
    // are needed); the number of bytes written.
    std::size_t FromUtf8(std::string_view utf8, char* out) const;

    // The byte of c in the word view (see WordView), on its own.
    unsigned char WordByte(char32_t c) const;
    // The byte of the letter that base and a combining mark after it make,
    // or 0 when they make none this code page has.
    unsigned char ComposedByte(char32_t base, char32_t mark) const;
    // UTF-8 to the word view, a byte wherever FromUtf8 writes one; each byte
    // that does not decode to its character goes to originals (when given),
    // in order.
    std::size_t WordViewFromUtf8(std::string_view utf8, char* out,
                                 std::vector<TOriginal>* originals) const;
    std::string WordViewFromUtf8(std::string_view utf8) const;

private:
    explicit TCodePage(int codePage);

    // The word view's byte for a character the code page lacks.
    unsigned char FoldedByte(char32_t c) const;
    // The same for c, which begins at in[at] and goes to o (out the start
    // of the view): a combining mark may make the letter at o[-1] another.
    [[gnu::noinline]] char FoldAt(char32_t c, const unsigned char* in, std::size_t at, char* out,
                                  char* o, std::vector<TOriginal>* originals) const;
    template <bool Words>
    std::size_t Convert(std::string_view utf8, char* out, std::vector<TOriginal>* originals) const;

    int FNumber;
    std::array<char32_t, 256> FDecode{};
    // Encoding of a character of the Basic Multilingual Plane: two table
    // lookups, no hash per character. The plane in blocks of 256; only the
    // blocks the code page uses have a table of their own, the others share
    // the first, all '?' (a whole-plane table would be 64 KiB of fresh
    // pages at every start).
    unsigned char EncodeBmp(char32_t c) const { return FBlocks[FBlockOf[c >> 8]][c & 0xFF]; }
    std::array<std::uint16_t, 256> FBlockOf{};
    std::vector<std::array<unsigned char, 256>> FBlocks;
    // Those beyond the plane, if a code page had any.
    std::unordered_map<char32_t, unsigned char> FEncode;
    // Bytes below 0x80 decode to themselves, so ASCII runs are copied as they are.
    bool FAsciiSame = false;
    // The word view's byte of each ASCII character.
    std::array<unsigned char, 0x80> FWordAscii{};
};
