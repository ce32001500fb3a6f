#pragma once

#include <string>
#include <string_view>

// Replaces the file at path with data: a temporary file in the same folder is
// written, flushed and renamed over the old one, so a failure at any step
// leaves the old file as it was. The old file's permissions are kept, and a
// symbolic link is followed so the link stays and its target is replaced.
// Returns false and sets error (the operating system's reason) on failure.
bool ReplaceFileContents(const std::string& path, std::string_view data, std::string& error);

// Reads a whole file. Returns false and sets error when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& data, std::string& error);

bool FileExists(const std::string& path);
