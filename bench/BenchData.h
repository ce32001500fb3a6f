#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// The staged program folder: Languages.ini and the dictionaries. The
// environment variable LEXORA_STAGE overrides the build's own.
std::string StageDir();

// Points AppDir at the staged folder, so TLanguage finds Languages.ini there.
void UseStageDir();

// Makes a program folder of our own, named after name and the process, with
// the stage's data files copied and its dictionaries linked, and points
// AppDir there, so a window's settings and writes stay out of the stage.
// Returns the folder.
std::string UseStageCopy(const std::string& name);

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// English prose from the machine's own documents (the licence texts, in
// name order, repeated), UTF-8, cut after the last line end within size bytes.
std::string EnglishText(std::size_t size);

// A Bulgarian text of our own: sentences of random entries of the cp1251
// word list, capitalised at the start, with about one word in thirty
// misspelt (a letter doubled). cp1251 bytes, LF line ends.
std::string BulgarianText(const std::string& dictionary, std::size_t size, unsigned seed);

// count distinct words of Latin letters, in random order, one per LF line.
std::string GeneratedWordList(std::size_t count, unsigned seed);

// The same lines in random order (CR LF line ends).
std::string ShuffledLines(const std::string& dictionary, unsigned seed);

// The lines of a dictionary as the loader splits them (CR, LF, CR LF).
std::vector<std::string> DictionaryLines(const std::string& dictionary);

// Calls f(word) for every maximal run of letters, as the checker's scan
// does; word is one reused buffer. Returns the number of words.
template <class F>
std::size_t ForEachWord(const std::string& text, const std::array<bool, 256>& letter,
                        std::string& word, F f) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t words = 0;
    std::size_t i = 0;
    while (i < n) {
        while (i < n && !letter[p[i]])
            ++i;
        if (i == n) break;
        const std::size_t start = i;
        while (i < n && letter[p[i]])
            ++i;
        word.assign(text, start, i - start);
        f(word);
        ++words;
    }
    return words;
}
