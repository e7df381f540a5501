// CPFileReader: the only way data files are read. The whole file is loaded at once, from the
// loose copy under the working folder first and otherwise from the mounted game archives,
// highest archive number first; an archived file is always unscrambled, a loose one only when
// the reader asks for it. The cursor operations read little-endian fields in file order.
//
// Every read is bounded by the loaded data: a read that runs past the end yields what is left
// followed by zeros (0, 0.0f, an empty string), leaves the cursor at the end and raises
// ReadPastEnd, so a truncated file gives zeros instead of stray memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Result.h"

class CPFileReader {
public:
    // Stores the path lower-cased; reads nothing yet. Paths are relative to the working folder,
    // with backslashes: "Data\Sounds\Sounds.dat".
    CPFileReader(const std::string& path, bool scrambled);
    virtual ~CPFileReader() = default;
    CPFileReader(const CPFileReader&) = delete;
    CPFileReader& operator=(const CPFileReader&) = delete;

    // Reads the whole file again (nothing is cached); HR_OK, or HR_FAIL with no data. The cursor
    // keeps its position.
    HResult Load();

    const char* Data() const { return reinterpret_cast<const char*>(m_data.get()); }
    int Size() const { return m_size; }
    const std::string& Path() const { return m_path; }

    // Copies n bytes at the cursor (a null destination skips them) and advances; returns 0.
    int Read(void* destination, int n);
    // A signed 32-bit integer from 4 little-endian bytes.
    std::int32_t ReadInt();
    // A 32-bit IEEE float from 4 little-endian bytes.
    float ReadFloat();
    // A 32-bit length n, then n bytes; the string stops at the first zero byte among them. A
    // negative length, or one beyond the data, gives an empty string and ends the data.
    std::string ReadString();
    // A 32-bit count of records that take at least `recordSize` bytes each (at least 1). A
    // negative count, or more records than the rest of the data can hold, gives -1 and ends the
    // data, so that no reader allocates or loops for what is not there.
    std::int32_t ReadCount(int recordSize);

    int Cursor() const { return m_cursor; }
    int Remaining() const { return m_size - m_cursor; }
    // Whether any read so far asked for bytes beyond the loaded data.
    bool ReadPastEnd() const { return m_readPastEnd; }

private:
    HResult LoadLoose(bool& found);
    HResult LoadArchived();

    std::unique_ptr<std::uint8_t[]> m_data;  // not zeroed first: the read fills it whole
    int m_size = 0;
    std::string m_path;
    bool m_scrambled = false;
    int m_cursor = 0;
    bool m_readPastEnd = false;
};
