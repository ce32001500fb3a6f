/*
 * Fills the first %s of a message pattern with a path; a pattern without one comes back unchanged.
 */
#include "platform/FileError.h"

std::string FormatFileMessage(const std::string& pattern, const std::string& path) {
    std::string text = pattern;
    if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
    return text;
}
