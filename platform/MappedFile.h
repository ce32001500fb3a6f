#pragma once

#include <cstddef>
#include <string>

// A regular file's bytes mapped read-only into memory. The pages are the
// page cache's own, shared with every process that maps the same file, so
// they cost the process no memory of its own, and only the pages read are
// loaded. Files that are replaced by a rename keep their mapped contents. A
// file cut short under the mapping (truncated or rewritten in place by
// another program) does not end the process with SIGBUS: the mapping then
// reads as zeros and tells Damaged().
class TMappedFile {
public:
    TMappedFile() = default;
    ~TMappedFile();
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;

    // Maps the whole file; false, with nothing mapped, when it cannot be
    // opened, is no regular file, is empty or cannot be mapped.
    bool Open(const std::string& path);
    void Close();

    const unsigned char* Data() const { return static_cast<const unsigned char*>(FData); }
    std::size_t Size() const { return FSize; }
    // Whether the file was found cut short while mapped.
    bool Damaged() const;

private:
    void* FData = nullptr;
    std::size_t FSize = 0;
    void* FMapping = nullptr;
};
