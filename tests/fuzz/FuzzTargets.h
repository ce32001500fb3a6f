#pragma once

#include <cstddef>
#include <cstdint>

// One run of each fuzz target over one input; 0 always (a broken property
// ends the run through FuzzFail).
int FuzzIniFile(const std::uint8_t* data, std::size_t size);
int FuzzDictionary(const std::uint8_t* data, std::size_t size);
int FuzzTextCheck(const std::uint8_t* data, std::size_t size);
int FuzzHistoryList(const std::uint8_t* data, std::size_t size);
