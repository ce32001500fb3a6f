// bench-text: writes the benchmarks' inputs to standard output, so the
// peer comparison runs on exactly the texts that the benchmarks use.
//
//   bench-text english BYTES            English prose, UTF-8
//   bench-text bulgarian DICFILE BYTES  Bulgarian text from a cp1251 list, UTF-8
//   bench-text wordlist COUNT           a generated word list, ASCII

#include "bench/BenchData.h"

#include "platform/CodePage.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "";
    std::string out;
    if (kind == "english" && argc == 3) {
        out = EnglishText(std::strtoull(argv[2], nullptr, 10));
    } else if (kind == "bulgarian" && argc == 4) {
        out = TCodePage::Get(1251).ToUtf8(
            BulgarianText(ReadBytes(argv[2]), std::strtoull(argv[3], nullptr, 10), 7));
    } else if (kind == "wordlist" && argc == 3) {
        out = GeneratedWordList(std::strtoull(argv[2], nullptr, 10), 11);
    } else {
        std::fputs("usage: bench-text english BYTES | bulgarian DICFILE BYTES | wordlist COUNT\n",
                   stderr);
        return 2;
    }
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
