#pragma once

#include <string>

// The running program's file, resolved from /proc/self/exe.
std::string ProgramFilePath();

// The folder lies on a CD or DVD file system (ISO 9660, UDF) or a read-only mount.
bool IsOnReadOnlyMedium(const std::string& folder);
