// The libFuzzer entry of one target; LEXORA_FUZZ_ENTRY names its function.
#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return LEXORA_FUZZ_ENTRY(data, size);
}
