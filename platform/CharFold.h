#pragma once

#include <cstdint>

// What a character is to a word, by the Unicode database (not the process's
// locale, whose classes differ from system to system: glibc counts the
// Arabic-Indic digits as letters).
enum class TCharKind : std::uint8_t {
    None,
    Letter,
    // Digits, numerals, fractions, super- and subscripts.
    Number,
    // Combining marks and the format characters that sit inside words (soft
    // hyphen, joiners, direction marks); a zero-width space is none.
    Mark
};

TCharKind KindOf(char32_t c);

// The letter a precomposed letter is built on (U+0450 to U+0435, U+0130 to
// I, U+0219 to s), or 0 when it is built on none.
char32_t BaseLetter(char32_t c);

// The letter that base followed by the combining mark makes (U+0438 and
// U+0306 make U+0439), or 0 when they make none.
char32_t Composed(char32_t base, char32_t mark);
