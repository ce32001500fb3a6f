#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Takes choices, numbers and strings off the fuzzer's bytes. Past the end
// every read gives zero or the empty string, so any input is a valid run.
class TFuzzInput {
public:
    TFuzzInput(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}

    bool Empty() const { return FPos >= FSize; }
    std::uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    bool Bool() { return (Byte() & 1) != 0; }
    // A number in 0 .. limit - 1 (0 when limit is not positive).
    int Below(int limit);
    // A number in low .. high, both included.
    int Between(int low, int high) { return low + Below(high - low + 1); }
    // Up to maxLength bytes; the byte before them gives the length.
    std::string String(std::size_t maxLength = 255);
    // Everything not read yet.
    std::string Rest();

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

// Ends the run with a message naming the broken property. Under libFuzzer it
// aborts, so the input is kept as a crash; the replay test makes it throw.
[[noreturn]] void FuzzFail(const std::string& what);
extern bool FuzzFailThrows;

#define FUZZ_CHECK(condition, what)                                                                \
    do {                                                                                           \
        if (!(condition)) FuzzFail(what);                                                          \
    } while (0)

// A folder of this process's own for the files a target writes, on a memory
// file system where there is one (flushing to disk would slow every run).
// Removed when the process ends.
const std::string& FuzzFolder();
// A plain write, for the inputs themselves; the program's own writes are what is tested.
void WriteFuzzFile(const std::string& path, const std::string& bytes);
std::string ReadFuzzFile(const std::string& path);
// Bytes shown as C escapes, for messages.
std::string Printable(const std::string& bytes);
