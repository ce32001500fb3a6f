#pragma once

#include <stdexcept>
#include <string>

// File errors carry the system's own message text ("Cannot open file %s").
class EFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces %s in a message pattern with the path.
std::string FormatFileMessage(const std::string& pattern, const std::string& path);
