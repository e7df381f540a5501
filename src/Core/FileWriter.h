// CPFileWriter: the only way data files are written. The file is assembled in memory and
// written whole by Save, optionally scrambled, always as a loose file (never into an archive).
// The write goes to a temporary that replaces the old file only once it is complete, so a failed
// save keeps the old file and reports HR_FAIL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Result.h"

class CPFileWriter {
public:
    // The path is used as given (backslashes, relative to the working folder).
    CPFileWriter(const std::string& path, bool scramble);
    virtual ~CPFileWriter() = default;
    CPFileWriter(const CPFileWriter&) = delete;
    CPFileWriter& operator=(const CPFileWriter&) = delete;

    // Appends n bytes; returns 0.
    int Write(const void* bytes, int n);
    // Appends 4 little-endian bytes; returns 0.
    int WriteInt(std::int32_t value);
    // Appends the length as WriteInt, then the characters without terminator; returns 0.
    int WriteString(const std::string& text);

    // Writes the buffer (scrambled when asked) to the path: HR_OK, or HR_FAIL with the old file
    // untouched. The buffer itself is left as it was. Called once, after all appends.
    HResult Save();

    // The bytes appended so far, unscrambled.
    const std::vector<std::uint8_t>& Buffer() const { return m_buffer; }
    const std::string& Path() const { return m_path; }

private:
    std::vector<std::uint8_t> m_buffer;
    std::string m_path;
    bool m_scramble = false;
};
