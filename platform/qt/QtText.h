#pragma once

#include <QString>

#include <cstdint>
#include <string>

// Bytes of an 8-bit code page to Unicode and back, at the edge of a widget.
// A character the code page lacks becomes '?'.
QString DecodeBytes(const std::string& bytes, int codePage);
std::string EncodeString(const QString& text, int codePage);
QString DecodeCharSet(const std::string& bytes, std::uint8_t charSet);
std::string EncodeCharSet(const QString& text, std::uint8_t charSet);
