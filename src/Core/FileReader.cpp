/*
 * Loads a file whole into memory and then decodes fields from that buffer at a moving cursor. Load
 * must come before the reads; until it succeeds the size is 0 and they yield zeros. The typed
 * reads are built on Read, which does the bounds check, while ReadString and ReadCount also check
 * the number they got before relying on it. A caller can read a whole record and test ReadPastEnd
 * once afterwards, since the flag is never lowered.
 */
#include "Core/FileReader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Core/Archive.h"
#include "Core/Log.h"
#include "Core/Scramble.h"
#include "Core/Utilities.h"
#include "Platform/Files.h"

CPFileReader::CPFileReader(const std::string& path, bool scrambled) : m_path(path), m_scrambled(scrambled)
{
    ToLower(m_path);
}

HResult CPFileReader::Load()
{
    // Dropped before anything is opened, so a failed reload cannot leave the previous contents
    // behind. The past-end flag is kept, like the cursor.
    m_data.reset();
    m_size = 0;
    bool found = false;
    const HResult result = LoadLoose(found);
    return found ? result : LoadArchived();
}

// A loose file that opens is the answer, even when reading it fails.
HResult CPFileReader::LoadLoose(bool& found)
{
    std::optional<std::string> host = Platform::ResolvePath(m_path);
    Platform::ReadOnlyFile file;
    // Tells a missing loose file, for which Load goes on to the archives, from one that opened but
    // could not be read.
    found = host && file.OpenHostPath(*host);
    if (!found)
        return HR_FAIL;
    if (file.Size() > Platform::kMaxFileSize) {
        CPLog::Print(CPLog::Instance(), CPLog::kError, "Unknown error in file - %s\n", m_path.c_str());
        return HR_FAIL;
    }
    const auto size = static_cast<std::size_t>(file.Size());
    m_data = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    if (!file.ReadAt(0, m_data.get(), size)) {
        m_data.reset();
        CPLog::Print(CPLog::Instance(), CPLog::kError, "Unknown error in file - %s\n", m_path.c_str());
        return HR_FAIL;
    }
    m_size = static_cast<int>(size);
    if (m_scrambled)
        UnscrambleBuffer(m_data.get(), size);
    return HR_OK;
}

// Archived files are always scrambled, whatever the reader's flag says.
HResult CPFileReader::LoadArchived()
{
    // The first archive that lists the path decides. One that cannot be opened is passed over, but
    // a failed read ends the search.
    for (const CPArchive& archive : CPArchive::Mounted) {
        const SPArchiveEntry* entry = archive.Find(m_path);
        if (!entry)
            continue;
        Platform::ReadOnlyFile file;
        if (!file.OpenHostPath(archive.hostPath)) {
            CPLog::Print(CPLog::Instance(), CPLog::kError, "File - %s not found\n", archive.path.c_str());
            continue;
        }
        const auto size = static_cast<std::size_t>(entry->size);
        m_data = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        if (!file.ReadAt(entry->offset, m_data.get(), size)) {
            m_data.reset();
            CPLog::Print(CPLog::Instance(), CPLog::kError, "Unknown error in file - %s\n", m_path.c_str());
            return HR_FAIL;
        }
        m_size = entry->size;
        UnscrambleBuffer(m_data.get(), size);
        return HR_OK;
    }
    return HR_FAIL;
}

int CPFileReader::Read(void* destination, int n)
{
    if (n <= 0) {
        m_readPastEnd = m_readPastEnd || n < 0;
        return 0;
    }
    // Remaining is negative when a reload brought a file shorter than the cursor position.
    const int available = std::max(0, Remaining());
    const int taken = std::min(n, available);
    if (destination) {
        auto* out = static_cast<std::uint8_t*>(destination);
        if (taken > 0)
            std::memcpy(out, m_data.get() + m_cursor, static_cast<std::size_t>(taken));
        // With 2 bytes left and 4 asked for, 2 are copied and 2 zeroed, so ReadInt never sees
        // uninitialised bytes.
        std::memset(out + taken, 0, static_cast<std::size_t>(n - taken));
    }
    m_cursor += taken;
    if (taken < n)
        m_readPastEnd = true;
    return 0;
}

std::int32_t CPFileReader::ReadInt()
{
    std::uint8_t bytes[4];
    Read(bytes, 4);
    // Each byte is widened to unsigned before its shift, so a high top byte cannot overflow a
    // signed int. Bytes 01 02 00 00 give 513.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                     static_cast<std::uint32_t>(bytes[2]) << 16 |
                                     static_cast<std::uint32_t>(bytes[3]) << 24);
}

float CPFileReader::ReadFloat() { return std::bit_cast<float>(ReadInt()); }

std::string CPFileReader::ReadString()
{
    const std::int32_t length = ReadInt();
    if (length < 0 || length > Remaining()) {
        m_readPastEnd = true;
        // The max keeps a cursor already beyond the data from moving back.
        m_cursor = std::max(m_cursor, m_size);
        return {};
    }
    // With nothing loaded the length reads as 0 and Data is null, so this returns before the
    // pointer is used.
    if (length == 0)
        return {};
    const char* start = Data() + m_cursor;
    // Advances by the stored length even if a zero byte ends the string sooner, which keeps the
    // next field aligned.
    m_cursor += length;
    return std::string(start, strnlen(start, static_cast<std::size_t>(length)));
}

std::int32_t CPFileReader::ReadCount(int recordSize)
{
    const std::int32_t count = ReadInt();
    // Dividing avoids the overflow that count * recordSize could cause. With 100 bytes left and
    // records of 12, counts up to 8 pass.
    if (count >= 0 && count <= Remaining() / std::max(recordSize, 1))
        return count;
    m_readPastEnd = true;
    m_cursor = std::max(m_cursor, m_size);
    return -1;
}
