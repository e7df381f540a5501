// CPTextReader: walks a loaded text buffer line by line for every text format of the game.
// A line holding "//" is dropped whole; lines from one holding "/*" to one holding "*/" are
// dropped; lines are trimmed and empty ones skipped; "[name]" is a section line, returned as
// "name" with IsPlainLine 0. A zero byte ends a line like a line feed.
#pragma once

#include <string>

class CPTextReader {
public:
    // Reads `size` bytes at `data` (usually CPFileReader::Data); the buffer is neither copied nor
    // owned and must outlive the reader. A null buffer or a negative size reads as empty.
    CPTextReader(const char* data, int size);
    virtual ~CPTextReader() = default;

    // The next non-empty line into `out` (a section line "[]" gives an empty name); false, with
    // `out` empty, when the data is exhausted.
    bool NextLine(std::string& out);
    // 0 when the last line returned was a section line, 1 otherwise.
    int IsPlainLine() const { return m_plainLine; }
    // Line feeds consumed so far.
    int LineCount() const { return m_lineCount; }

private:
    void TakeRawLine();

    const char* m_data;
    int m_size;
    int m_cursor = 0;
    std::string m_line;
    int m_lineCount = 0;
    bool m_inComment = false;
    int m_plainLine = 0;
};
