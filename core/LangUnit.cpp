#include "core/LangUnit.h"

#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "settings/MyIniFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

std::string UpLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
std::string LoLetters = "abcdefghijklmnopqrstuvwxyz";

namespace {

TCaseChooser& CaseChooser() {
    static TCaseChooser chooser;
    return chooser;
}

const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

} // namespace

TLanguage::TLanguage(const std::string& name) {
    Load(name);
}

void TLanguage::Load(const std::string& name) {
    TMyIniFile ini(AppDir + "Languages.ini");
    Name = name;
    DicFile = ini.ReadString(Name, "DicFile", "");
    CharSet = static_cast<std::uint8_t>(ini.ReadInteger(Name, "CharSet", 1) & 0xFF);
    UpLetters = ini.ReadString(Name, "UpLetters", UpLetters);
    LoLetters = ini.ReadString(Name, "LoLetters", LoLetters);
    LoFirst = ini.ReadBool(Name, "LoFirst", false);
    MixCases = ini.ReadBool(Name, "MixCases", false);

    for (int b = 0; b < 256; ++b) {
        Weights[b] = b;
        LoMap[b] = static_cast<unsigned char>(b);
        UpMap[b] = static_cast<unsigned char>(b);
    }

    const auto nUp = static_cast<std::int32_t>(UpLetters.size());
    const auto nLo = static_cast<std::int32_t>(LoLetters.size());
    std::int32_t loWeight;
    std::int32_t upWeight;
    std::int32_t step;
    if (!LoFirst && !MixCases) {
        loWeight = 256 + nUp;
        upWeight = 256;
        step = 1;
    } else if (!LoFirst) {
        loWeight = 257;
        upWeight = 256;
        step = 2;
    } else if (!MixCases) {
        loWeight = 256;
        upWeight = 256 + nLo;
        step = 1;
    } else {
        loWeight = 256;
        upWeight = 257;
        step = 2;
    }

    LoLetterSet.reset();
    UpLetterSet.reset();
    for (std::int32_t k = 0; k < nLo; ++k) {
        const auto lo = static_cast<unsigned char>(LoLetters[k]);
        // A lower-case letter beyond the end of the upper-case alphabet has no partner.
        const bool hasUp = k < nUp;
        const auto up = hasUp ? static_cast<unsigned char>(UpLetters[k]) : 0;
        LoLetterSet.set(lo);
        if (hasUp) {
            UpLetterSet.set(up);
            LoMap[up] = lo;
            UpMap[lo] = up;
        }
        Weights[lo] = loWeight;
        loWeight += step;
        if (hasUp) Weights[up] = upWeight;
        upWeight += step;
    }
    Letters = LoLetterSet | UpLetterSet;
}

int TLanguage::CompareWords(const std::string& a, const std::string& b) const {
    const std::size_t n = std::min(a.size(), b.size());
    const unsigned char* pa = Bytes(a);
    const unsigned char* pb = Bytes(b);
    for (std::size_t i = 0; i < n; ++i) {
        if (pa[i] != pb[i]) return Weights[pa[i]] < Weights[pb[i]] ? -1 : 1;
    }
    if (a.size() < b.size()) return -1;
    return a.size() > b.size() ? 1 : 0;
}

std::string TLanguage::ToLower(const std::string& s) const {
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(LoMap[static_cast<unsigned char>(c)]);
    return r;
}

std::string TLanguage::ToUpper(const std::string& s) const {
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(UpMap[static_cast<unsigned char>(c)]);
    return r;
}

bool TLanguage::IsWord(const std::string& s) const {
    if (s.empty()) return false;
    for (unsigned char c : s) {
        if (!Letters[c]) return false;
    }
    return true;
}

bool TLanguage::IsLowerWord(const std::string& s) const {
    if (s.empty()) return false;
    for (unsigned char c : s) {
        if (!LoLetterSet[c]) return false;
    }
    return true;
}

std::string TLanguage::AskCase(const std::string& s) const {
    if (s.empty() || IsLowerWord(s)) return s;
    const TCaseChooser& chooser = CaseChooser();
    if (!chooser) return "";
    std::array<std::string, 3> forms;
    forms[0] = ToLower(s);
    forms[2] = ToUpper(s);
    forms[1] = forms[2].substr(0, 1) + forms[0].substr(1);
    return chooser(forms);
}

void TLanguage::SetCaseChooser(TCaseChooser chooser) {
    CaseChooser() = std::move(chooser);
}

TLangWordList::TLangWordList(const TLanguage& lang, bool writeBack)
    : Lang(lang), FWriteBack(writeBack) {
    // Only a file that is not there starts an empty list; one that is there
    // but cannot be reached (a folder without access) is an error.
    std::error_code ec;
    if (Lang.DicFile.empty() ||
        std::filesystem::status(Lang.DicFile, ec).type() == std::filesystem::file_type::not_found)
        return;
    std::string error;
    if (!ReadWholeFile(Lang.DicFile, FData, error))
        throw EFileError(FormatFileMessage("Cannot open file %s", Lang.DicFile));
    LoadText();
    if (!FEntries.empty()) SortEntries();
}

TLangWordList::~TLangWordList() {
    if (!FWriteBack || FSaved) return;
    try {
        WriteBack();
    } catch (...) {
        // A destructor cannot report; owners that care call WriteBack first.
    }
}

void TLangWordList::LoadText() {
    // Everything after a NUL byte is ignored.
    const void* nul = std::memchr(FData.data(), 0, FData.size());
    if (nul) FData.resize(static_cast<const char*>(nul) - FData.data());

    const char* data = FData.data();
    const std::size_t size = FData.size();
    std::size_t count = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n' || (data[i] == '\r' && (i + 1 == size || data[i + 1] != '\n'))) ++count;
    }
    FEntries.reserve(count + 1);

    std::size_t start = 0;
    std::size_t i = 0;
    while (start < size) {
        i = start;
        while (i < size && data[i] != '\r' && data[i] != '\n')
            ++i;
        FEntries.push_back({start, i - start});
        if (i < size && data[i] == '\r') ++i;
        // An LF right after CR belongs to the same line end; LF CR is two.
        if (i < size && data[i] == '\n') ++i;
        start = i;
    }
}

void TLangWordList::SortEntries() {
    const std::int32_t* w = Lang.Weights.data();
    const unsigned char* d = reinterpret_cast<const unsigned char*>(FData.data());
    // Different bytes never share a weight, so byte inequality decides at once.
    auto lessFrom = [w, d](const TEntry& a, const TEntry& b, std::size_t from) {
        const unsigned char* pa = d + a.Offset;
        const unsigned char* pb = d + b.Offset;
        const std::size_t n = std::min(a.Length, b.Length);
        for (std::size_t i = from; i < n; ++i) {
            if (pa[i] != pb[i]) return w[pa[i]] < w[pb[i]];
        }
        return a.Length < b.Length;
    };
    // A dictionary this program wrote is already in order.
    if (std::is_sorted(FEntries.begin(), FEntries.end(),
                       [&](const TEntry& a, const TEntry& b) { return lessFrom(a, b, 0); }))
        return;

    // The first eight bytes, as ranks in collation order, decide most
    // comparisons without touching the text. A short word is padded with
    // rank 0 (that of NUL, which no entry holds), so it sorts before its
    // extensions; equal keys fall back to the text.
    std::array<unsigned char, 256> byRank;
    for (int b = 0; b < 256; ++b)
        byRank[b] = static_cast<unsigned char>(b);
    std::sort(byRank.begin(), byRank.end(),
              [w](unsigned char a, unsigned char b) { return w[a] < w[b]; });
    std::array<std::uint64_t, 256> rank;
    for (int r = 0; r < 256; ++r)
        rank[byRank[r]] = static_cast<std::uint64_t>(r);

    struct TKeyed {
        std::uint64_t Key;
        TEntry Entry;
    };
    const std::size_t keyBytes = 8;
    std::vector<TKeyed> keyed;
    keyed.reserve(FEntries.size());
    for (const TEntry& e : FEntries) {
        std::uint64_t key = 0;
        const unsigned char* p = d + e.Offset;
        for (std::size_t i = 0; i < keyBytes; ++i)
            key = (key << 8) | (i < e.Length ? rank[p[i]] : 0);
        keyed.push_back({key, e});
    }
    // Introsort: O(n log n) with bounded depth whatever the file's order.
    std::sort(keyed.begin(), keyed.end(), [&](const TKeyed& a, const TKeyed& b) {
        if (a.Key != b.Key) return a.Key < b.Key;
        return lessFrom(a.Entry, b.Entry, std::min({keyBytes, a.Entry.Length, b.Entry.Length}));
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        FEntries[i] = keyed[i].Entry;
}

template <class TForm> int TLangWordList::FindForm(const std::string& s, TForm form) const {
    const std::int32_t* w = Lang.Weights.data();
    const unsigned char* ps = Bytes(s);
    auto compare = [&](const TEntry& e) {
        const unsigned char* pe = EntryBytes(e);
        const std::size_t n = std::min(s.size(), e.Length);
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char c = form(i, ps[i]);
            if (c != pe[i]) return w[c] < w[pe[i]] ? -1 : 1;
        }
        if (s.size() < e.Length) return -1;
        return s.size() > e.Length ? 1 : 0;
    };
    const int n = static_cast<int>(FEntries.size());
    int lo = 0;
    int hi = n - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (compare(FEntries[mid]) > 0)
            lo = mid;
        else
            hi = mid;
    }
    if (lo == n) return lo;
    return compare(FEntries[lo]) > 0 ? hi : lo;
}

template <class TForm> bool TLangWordList::HasForm(const std::string& s, TForm form) const {
    const int k = FindForm(s, form);
    if (k >= static_cast<int>(FEntries.size())) return false;
    const TEntry& e = FEntries[k];
    if (e.Length != s.size()) return false;
    const unsigned char* ps = Bytes(s);
    const unsigned char* pe = EntryBytes(e);
    for (std::size_t i = 0; i < e.Length; ++i) {
        if (form(i, ps[i]) != pe[i]) return false;
    }
    return true;
}

int TLangWordList::GetCount() const {
    return static_cast<int>(FEntries.size());
}

std::string TLangWordList::Get(int index) const {
    if (index < 0 || index >= GetCount()) return "";
    const TEntry& e = FEntries[index];
    return FData.substr(e.Offset, e.Length);
}

int TLangWordList::Find(const std::string& s) const {
    return FindForm(s, [](std::size_t, unsigned char c) { return c; });
}

int TLangWordList::Add(const std::string& s) {
    if (s.empty() || !Lang.IsWord(s)) return -1;
    const int n = GetCount();
    const int k = Find(s);
    if (k < n && Get(k) == s) return -1;
    const TEntry entry{FData.size(), s.size()};
    FData += s;
    FSaved = false;
    if (k == n - 1 && Lang.CompareWords(s, Get(k)) > 0) {
        FEntries.push_back(entry);
        return n;
    }
    FEntries.insert(FEntries.begin() + k, entry);
    return k;
}

bool TLangWordList::Contains(const std::string& s) const {
    if (s.empty()) return true;
    const unsigned char* lo = Lang.LoMap.data();
    const unsigned char* up = Lang.UpMap.data();
    auto same = [](std::size_t, unsigned char c) { return c; };
    auto lower = [lo](std::size_t, unsigned char c) { return lo[c]; };
    auto capital = [lo, up](std::size_t i, unsigned char c) { return i == 0 ? up[c] : lo[c]; };

    if (HasForm(s, same)) return true;
    // A form identical to one already tested cannot succeed; skip its search.
    const unsigned char* ps = Bytes(s);
    bool lowerDiffers = false;
    bool capitalDiffersFromLower = up[ps[0]] != lo[ps[0]];
    bool capitalDiffersFromSame = up[ps[0]] != ps[0];
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (lo[ps[i]] != ps[i]) {
            lowerDiffers = true;
            if (i > 0) capitalDiffersFromSame = true;
        }
    }
    if (lowerDiffers && HasForm(s, lower)) return true;
    return capitalDiffersFromLower && capitalDiffersFromSame && HasForm(s, capital);
}

void TLangWordList::Delete(int index) {
    if (index < 0 || index >= GetCount()) return;
    FEntries.erase(FEntries.begin() + index);
    FSaved = false;
}

void TLangWordList::WriteBack() {
    if (!FWriteBack) return;
    std::size_t size = 0;
    for (const TEntry& e : FEntries)
        size += e.Length + 2;
    std::string out;
    out.reserve(size);
    for (const TEntry& e : FEntries) {
        out.append(FData, e.Offset, e.Length);
        out += "\r\n";
    }
    std::string error;
    if (!ReplaceFileContents(Lang.DicFile, out, error))
        throw EFileError(FormatFileMessage("Cannot create file %s", Lang.DicFile));
    FSaved = true;
}
