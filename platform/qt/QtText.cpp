/*
 * Converts between code-page bytes and QString one character at a time through TCodePage; the
 * character-set variants first map the set to its code page.
 */
#include "platform/qt/QtText.h"

#include "platform/CodePage.h"

QString DecodeBytes(const std::string& bytes, int codePage) {
    const TCodePage& page = TCodePage::Get(codePage);
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (unsigned char b : bytes) {
        char32_t c = page.Decode(b);
        // A character beyond the BMP needs a surrogate pair, which fromUcs4 builds.
        if (c < 0x10000) {
            text.append(QChar(static_cast<char16_t>(c)));
        } else {
            char32_t one[1] = {c};
            text.append(QString::fromUcs4(one, 1));
        }
    }
    return text;
}

std::string EncodeString(const QString& text, int codePage) {
    const TCodePage& page = TCodePage::Get(codePage);
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()));
    // A surrogate pair arrives as one code point, so it yields one byte.
    for (char32_t c : text.toStdU32String())
        bytes.push_back(page.Encode(c));
    return bytes;
}

QString DecodeCharSet(const std::string& bytes, std::uint8_t charSet) {
    return DecodeBytes(bytes, CodePageOfCharSet(charSet));
}

std::string EncodeCharSet(const QString& text, std::uint8_t charSet) {
    return EncodeString(text, CodePageOfCharSet(charSet));
}
