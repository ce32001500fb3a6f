#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A text that cannot be converted to the number asked for.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// INI file access with the semantics of the classic profile functions:
// sections and keys match without regard to letter case in the system's code
// page (SystemAnsiCodePage, the current language's once one is chosen), the first
// occurrence of a section or key wins, a key with nothing after "=" is an
// empty value (not a missing one). Every operation reads or writes the file
// itself, so there is no cache; lines the engine does not understand
// (comments, blank lines, junk) and a UTF-8 byte-order mark at the start
// survive a write unchanged.
class TCustomIniFile {
public:
    explicit TCustomIniFile(std::string fileName) : FFileName(std::move(fileName)) {}
    virtual ~TCustomIniFile() = default;
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    const std::string& FileName() const { return FFileName; }

    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& defaultValue) const;
    // Hexadecimal after "0x" or "$" (leading zeros allowed), else decimal;
    // junk or a value outside 32 bits gives the default.
    std::int32_t ReadInteger(const std::string& section, const std::string& ident,
                             std::int32_t defaultValue) const;
    bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const;
    // Empty or missing gives the default; a text that is no number throws EConvertError.
    virtual double ReadFloat(const std::string& section, const std::string& ident,
                             double defaultValue) const;

    // Writes throw EFileError("Unable to write to <file>") when the file cannot be replaced.
    void WriteString(const std::string& section, const std::string& ident,
                     const std::string& value);
    void WriteInteger(const std::string& section, const std::string& ident, std::int32_t value);
    void WriteBool(const std::string& section, const std::string& ident, bool value);

    // Clears strings, then adds every section name in file order (a name
    // repeated in another letter case is listed once).
    void ReadSections(std::vector<std::string>& strings) const;
    // Merges "key=value" entries of the section into strings (not cleared
    // first): an entry with the same key is replaced, an empty value removes it.
    void ReadSectionValues(const std::string& section, std::vector<std::string>& strings) const;
    // Nothing is cached, so there is nothing to flush.
    void UpdateFile() {}

private:
    std::string FFileName;
};

class TIniFile : public TCustomIniFile {
public:
    using TCustomIniFile::TCustomIniFile;
};

// Parses an integer the way ReadInteger does; false when the text is no 32-bit number.
bool ParseIniInteger(const std::string& text, std::int32_t& value);
// A decimal number with "." as separator; throws EConvertError for any other text.
double ParseIniFloat(const std::string& text);
// Whether two section or key names are the same name to the engine.
bool SameIniName(const std::string& a, const std::string& b);
