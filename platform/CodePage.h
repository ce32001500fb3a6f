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

private:
    explicit TCodePage(int codePage);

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
};
