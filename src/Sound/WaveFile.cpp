/*
 * Parses a WAVE image into a format record and a private copy of its samples, then serves the
 * samples through a read position. Open loads the bytes and passes them to OpenMemory, where
 * ReadHeader finds the two chunks and ReadFormat decodes the first. Read and ResetFile work on the
 * copy and refuse until m_open is set; Close returns the object to its empty state.
 */
#include "Sound/WaveFile.h"

#include <algorithm>
#include <cstring>

#include "Platform/Files.h"

namespace {
constexpr std::size_t kRiffHeaderBytes = 12;
constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::uint32_t kFormatFieldBytes = 16;
constexpr std::uint32_t kFormatWithCountBytes = 18;

// Fields are little-endian: the bytes 44 AC (hex) give AC44, which is 44100. These helpers check
// no bounds, so the caller must first prove that the bytes exist.
std::uint16_t ReadU16(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t ReadU32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

bool HasId(const std::vector<std::uint8_t>& bytes, std::size_t at, const char* id)
{
    return std::memcmp(bytes.data() + at, id, 4) == 0;
}
}  // namespace

HResult CNWaveFile::Open(const std::string& name)
{
    // An empty name is refused before Close, so a file already open stays usable; a failed read
    // leaves the object closed.
    if (name.empty())
        return HR_INVALID_ARG;
    Close();
    std::vector<std::uint8_t> bytes;
    if (Platform::ReadWholeFile(name, bytes) != Platform::FileStatus::Ok)
        return HR_FAIL;
    return OpenMemory(bytes);
}

HResult CNWaveFile::OpenMemory(const std::vector<std::uint8_t>& bytes)
{
    Close();
    Chunk fmt;
    Chunk data;
    // Parsed into a local record, so a refused file leaves Format() null.
    auto format = std::make_unique<Platform::WaveFormat>();
    if (!ReadHeader(bytes, fmt, data) || !ReadFormat(bytes, fmt, *format))
        return HR_FAIL;
    m_format = std::move(format);
    m_samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(data.body),
                     bytes.begin() + static_cast<std::ptrdiff_t>(data.body + data.size));
    m_open = true;
    if (Failed(ResetFile())) {
        Close();
        return HR_FAIL;
    }
    m_dataSize = data.size;
    return HR_OK;
}

// The first "fmt " and "data" chunks of the RIFF form; both must lie whole within the bytes.
bool CNWaveFile::ReadHeader(const std::vector<std::uint8_t>& bytes, Chunk& fmt, Chunk& data)
{
    if (bytes.size() < kRiffHeaderBytes || !HasId(bytes, 0, "RIFF") || !HasId(bytes, 8, "WAVE"))
        return false;
    // The RIFF size counts from byte 8, hence the added 8; a stated size beyond the real bytes is
    // cut to them. The sums use 64 bits, so a size near the 32-bit limit cannot wrap round.
    const std::uint64_t riffEnd = std::min<std::uint64_t>(kChunkHeaderBytes + std::uint64_t{ReadU32(bytes, 4)}, bytes.size());
    bool haveFormat = false;
    bool haveData = false;
    std::uint64_t at = kRiffHeaderBytes;
    // A full 8-byte header must fit before riffEnd, which keeps the id and size reads in bounds.
    // The two chunks may come in either order.
    while (at + kChunkHeaderBytes <= riffEnd && !(haveFormat && haveData)) {
        const std::size_t header = static_cast<std::size_t>(at);
        const std::uint32_t size = ReadU32(bytes, header + 4);
        const std::uint64_t body = at + kChunkHeaderBytes;
        // Measured against the real bytes and not riffEnd, so a chunk may run past the stated RIFF
        // size if its data is there.
        const bool whole = body + size <= bytes.size();
        if (!haveFormat && HasId(bytes, header, "fmt ")) {
            if (!whole)
                return false;
            fmt = {static_cast<std::size_t>(body), size};
            haveFormat = true;
        } else if (!haveData && HasId(bytes, header, "data")) {
            if (!whole)
                return false;
            data = {static_cast<std::size_t>(body), size};
            haveData = true;
        }
        // A 5-byte chunk at 12 has its body at 20, so the next header is at 20 + 5 + 1 = 26.
        at = body + size + (size & 1u);  // chunks are padded to an even size
    }
    return haveFormat && haveData;
}

// PCM keeps the 16 bytes of fields; any other tag brings its extra bytes, which must lie within
// the chunk. A non-PCM chunk of 16 bytes has no extra bytes.
bool CNWaveFile::ReadFormat(const std::vector<std::uint8_t>& bytes, const Chunk& fmt, Platform::WaveFormat& format)
{
    if (fmt.size < kFormatFieldBytes)
        return false;
    const std::size_t at = fmt.body;
    format.formatTag = ReadU16(bytes, at);
    format.channels = ReadU16(bytes, at + 2);
    format.samplesPerSec = ReadU32(bytes, at + 4);
    format.avgBytesPerSec = ReadU32(bytes, at + 8);
    format.blockAlign = ReadU16(bytes, at + 12);
    format.bitsPerSample = ReadU16(bytes, at + 14);
    format.extra.clear();
    if (format.formatTag == Platform::kWaveFormatPcm || fmt.size < kFormatWithCountBytes)
        return true;
    const std::uint16_t count = ReadU16(bytes, at + kFormatFieldBytes);
    // The extra bytes follow the 16 bytes of fields and the 2-byte count: a count of 32 needs a
    // chunk of at least 50.
    if (kFormatWithCountBytes + std::uint32_t{count} > fmt.size)
        return false;
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(at + kFormatWithCountBytes);
    format.extra.assign(first, first + count);
    return true;
}

HResult CNWaveFile::ResetFile()
{
    if (!m_open)
        return HR_NOT_INITIALIZED;
    m_position = 0;
    return HR_OK;
}

HResult CNWaveFile::Read(void* destination, std::uint32_t size, std::uint32_t* bytesRead)
{
    if (!destination || !bytesRead)
        return HR_INVALID_ARG;
    *bytesRead = 0;
    if (!m_open)
        return HR_NOT_INITIALIZED;
    // m_position never passes the end, so this cannot underflow. With 100 bytes, reads of 64 give
    // 64, 36 and then 0, still with HR_OK.
    const std::uint32_t left = static_cast<std::uint32_t>(m_samples.size()) - m_position;
    const std::uint32_t count = std::min(size, left);
    if (count > 0)
        std::memcpy(destination, m_samples.data() + m_position, count);
    m_position += count;
    *bytesRead = count;
    return HR_OK;
}

void CNWaveFile::Close()
{
    m_format.reset();
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(m_samples);
    m_open = false;
    m_dataSize = 0;
    m_position = 0;
}
