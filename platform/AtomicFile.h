#pragma once

#include <string>
#include <string_view>

// Writes data as the whole content of the file at path, so that a failure at
// any step, or a crash, leaves either the old content or the new one:
// - where the folder is writable, a temporary file of ours in the same folder
//   is written, flushed and renamed over the old file, and the folder flushed;
// - where only the file is writable, where a replacement could not keep its
//   owner and group, or where the file has other hard links, the file is
//   rewritten in place after a copy of the old content has reached a per-user
//   folder (SpareFileFor); a failure writes the old content back, and a copy
//   left by a crash is put back by the next read (RecoverInterruptedRewrite);
// - a file without write permission, for this user or for anyone (mode 0444),
//   is refused, also where the folder would allow a replacement.
// Owner, group and mode are kept; a symbolic link stays, and its target is
// written. Temporaries that an earlier run left for this file are removed.
// Returns false and sets error (the operating system's reason) on failure.
bool ReplaceFileContents(const std::string& path, std::string_view data, std::string& error);

// Reads a whole file (after RecoverInterruptedRewrite). Returns false and sets
// error when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& data, std::string& error);

bool FileExists(const std::string& path);

// Removes what writes of the file at path by earlier runs left behind.
void RemoveStaleTemporaries(const std::string& path);

// Puts back the old content of a file whose in-place rewrite a crash cut
// short; a rewrite that completed only has its copy removed.
void RecoverInterruptedRewrite(const std::string& path);

// A file of the given kind ("rescue", "journal") that belongs to path, in the
// user's own state folder ($XDG_STATE_HOME/lexora/, by default
// ~/.local/state/lexora/): the same name for the same file in every run.
// With create, the folder is made; "" when it cannot be.
std::string SpareFileFor(const std::string& path, const std::string& kind, bool create);

// Whether the folder holding path lets this process create files in it.
bool FolderWritable(const std::string& path);
