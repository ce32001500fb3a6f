// Runs every fuzz target over its seeds and over the inputs that once broke
// it, so the normal test run keeps them fixed.
#include "tests/fuzz/FuzzInput.h"
#include "tests/fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using TFuzzTarget = int (*)(const std::uint8_t*, std::size_t);

// One stored input file and the fuzz target to run on it. Target names the case.
struct TReplayCase {
    std::string Target;
    TFuzzTarget Run;
    std::string File;
};

// Google Test prints a failing case by its file path.
void PrintTo(const TReplayCase& c, std::ostream* os) {
    *os << c.File;
}

// Makes a case for each regular file under corpus/<target> and regressions/<target> of every
// target, sorted by path, so the test order is stable between runs.
std::vector<TReplayCase> Cases() {
    const std::vector<std::pair<std::string, TFuzzTarget>> targets = {
        {"ini", FuzzIniFile},
        {"dictionary", FuzzDictionary},
        {"textcheck", FuzzTextCheck},
        {"history", FuzzHistoryList},
    };
    std::vector<TReplayCase> cases;
    for (const auto& [target, run] : targets)
        for (const char* folder : {"corpus", "regressions"}) {
            const std::filesystem::path dir =
                std::filesystem::path(LEXORA_FUZZ_DIR) / folder / target;
            std::error_code ec;
            std::vector<std::string> files;
            // With the error_code overload, a missing folder gives no entries rather than
            // throwing, so a target without stored files simply has no cases.
            for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
                if (entry.is_regular_file()) files.push_back(entry.path().string());
            std::sort(files.begin(), files.end());
            for (const std::string& file : files)
                cases.push_back({target, run, file});
        }
    return cases;
}

// Joins the target, the folder (the file's grandparent) and the file name, then turns every
// non-alphanumeric byte into '_'. For example, corpus/ini/a-1.bin gives "ini_corpus_a_1_bin".
std::string CaseName(const TReplayCase& c) {
    std::string name =
        c.Target + "_" +
        std::filesystem::path(c.File).parent_path().parent_path().filename().string() + "_" +
        std::filesystem::path(c.File).filename().string();
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

class FuzzReplay : public ::testing::TestWithParam<TReplayCase> {};

TEST_P(FuzzReplay, HoldsEveryProperty) {
    const std::string bytes = ReadFuzzFile(GetParam().File);
    // Set before the run. The catch below reports a std::logic_error as a failure of this case, so
    // the remaining cases still run.
    FuzzFailThrows = true;
    try {
        GetParam().Run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    } catch (const std::logic_error& e) {
        ADD_FAILURE() << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(SeedsAndRegressions, FuzzReplay, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return CaseName(info.param); });

} // namespace
