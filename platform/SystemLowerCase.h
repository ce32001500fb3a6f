#pragma once

#include <array>
#include <cstddef>
#include <string>

// The ANSI code page Windows would give a system of this locale's language
// ("bg_BG.UTF-8" -> 1251, "el_GR" -> 1253, "C" -> 1252).
int AnsiCodePageOfLocale(const std::string& locale);

// The stand-in for the system's ANSI code page: the code page of the current
// language once the program has chosen one (a user of that language had it as
// the system's), before that the one of LC_ALL, LC_CTYPE or LANG.
int SystemAnsiCodePage();
void SetSystemAnsiCodePage(int codePage);

// Byte to lower-case byte in a code page: a letter whose lower-case form the
// code page also holds maps to it; every other byte maps to itself.
const std::array<unsigned char, 256>& LowerCaseTable(int codePage);

// Lower-cases length bytes in place by the system's code page and returns length.
std::size_t CharLowerBuffA(char* text, std::size_t length);
