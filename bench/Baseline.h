#pragma once

// The practical limit of a lookup, for comparison: the word list as plain
// views of the file's bytes, either sorted by bytes with three binary
// searches per word, or in a std::unordered_set. Both test the word as it
// is, in lower case and capitalised, as the dictionary's Contains does.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// Splits lines at CR, LF or CR LF; a NUL ends the text.
inline std::vector<std::string_view> BaselineLines(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    const std::size_t n = text.size();
    while (start < n) {
        std::size_t i = start;
        while (i < n && text[i] != '\r' && text[i] != '\n')
            ++i;
        lines.push_back(text.substr(start, i - start));
        if (i < n && text[i] == '\r') ++i;
        if (i < n && text[i] == '\n') ++i;
        start = i;
    }
    return lines;
}

class TBaselineSorted {
public:
    // Read and sort: the views of the lines, in byte order.
    explicit TBaselineSorted(std::string text) : FText(std::move(text)) {
        FWords = BaselineLines(FText);
        std::sort(FWords.begin(), FWords.end());
    }
    bool Has(std::string_view w) const {
        return std::binary_search(FWords.begin(), FWords.end(), w);
    }
    std::size_t Count() const { return FWords.size(); }

private:
    std::string FText;
    std::vector<std::string_view> FWords;
};

class TBaselineHash {
public:
    explicit TBaselineHash(std::string text) : FText(std::move(text)) {
        const std::vector<std::string_view> lines = BaselineLines(FText);
        FWords.reserve(lines.size());
        FWords.insert(lines.begin(), lines.end());
    }
    bool Has(std::string_view w) const { return FWords.count(w) != 0; }
    std::size_t Count() const { return FWords.size(); }

private:
    std::string FText;
    std::unordered_set<std::string_view> FWords;
};

// Contains with the language's case maps; the forms are built in buffers
// that are reused, so a lookup allocates nothing.
template <class TSet> class TBaselineChecker {
public:
    TBaselineChecker(const TSet& set, const std::array<unsigned char, 256>& loMap,
                     const std::array<unsigned char, 256>& upMap)
        : FSet(set), FLo(loMap), FUp(upMap) {}

    bool Contains(const std::string& w) {
        if (w.empty() || FSet.Has(w)) return true;
        FForm.assign(w);
        for (char& c : FForm)
            c = static_cast<char>(FLo[static_cast<unsigned char>(c)]);
        if (FForm != w && FSet.Has(FForm)) return true;
        const char first = FForm[0];
        FForm[0] = static_cast<char>(FUp[static_cast<unsigned char>(w[0])]);
        return FForm[0] != first && FForm != w && FSet.Has(FForm);
    }

private:
    const TSet& FSet;
    const std::array<unsigned char, 256>& FLo;
    const std::array<unsigned char, 256>& FUp;
    std::string FForm;
};
