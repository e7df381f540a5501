/*
 * Collects appended fields in a growing buffer and touches the disk only in Save. The appends
 * always return 0, so the result of Save is the one that tells whether the file was written.
 */
#include "Core/FileWriter.h"

#include "Core/Log.h"
#include "Core/Scramble.h"
#include "Platform/Files.h"

CPFileWriter::CPFileWriter(const std::string& path, bool scramble) : m_path(path), m_scramble(scramble) {}

int CPFileWriter::Write(const void* bytes, int n)
{
    // A null source or a count of zero or less appends nothing.
    if (bytes && n > 0) {
        const auto* begin = static_cast<const std::uint8_t*>(bytes);
        m_buffer.insert(m_buffer.end(), begin, begin + n);
    }
    return 0;
}

int CPFileWriter::WriteInt(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                                   static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
    return Write(bytes, 4);
}

int CPFileWriter::WriteString(const std::string& text)
{
    // "abc" becomes 7 bytes: 03 00 00 00 and the three letters. An empty text is just four zero
    // bytes.
    WriteInt(static_cast<std::int32_t>(text.size()));
    return Write(text.data(), static_cast<int>(text.size()));
}

HResult CPFileWriter::Save()
{
    Platform::FileStatus status;
    if (m_scramble) {
        // Scrambling works in place, so it is done on a copy and Buffer keeps the plain bytes.
        std::vector<std::uint8_t> scrambled = m_buffer;
        ScrambleBuffer(scrambled.data(), scrambled.size());
        status = Platform::WriteWholeFile(m_path, scrambled.data(), scrambled.size());
    } else {
        status = Platform::WriteWholeFile(m_path, m_buffer.data(), m_buffer.size());
    }
    if (status == Platform::FileStatus::Ok)
        return HR_OK;
    CPLog::Print(CPLog::Instance(), CPLog::kError, "File - %s not found\n", m_path.c_str());
    return HR_FAIL;
}
