// CNWaveFile: reads a RIFF WAVE file for a sound buffer: its format record and its sample data.
//
// The file is read from disk by its own path (never from the game archives) and closed at once;
// the reader keeps the format and the "data" chunk's bytes in memory, so that its owner can read
// the samples again whenever a lost buffer must be refilled. Chunks other than "fmt " and "data"
// are skipped; a file whose header, format or data chunk is cut short or malformed is refused.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Audio.h"
#include "Platform/Result.h"

// CO_E_NOTINITIALIZED: no file is open.
constexpr HResult HR_NOT_INITIALIZED = static_cast<HResult>(0x800401F0u);

class CNWaveFile {
public:
    CNWaveFile() = default;
    CNWaveFile(const CNWaveFile&) = delete;
    CNWaveFile& operator=(const CNWaveFile&) = delete;

    // Opens the file at the game path and goes to the start of its samples. HR_OK;
    // HR_INVALID_ARG without a name; HR_FAIL when it is missing or not a usable WAVE file.
    HResult Open(const std::string& name);
    // The same for the bytes of a whole file already in memory.
    HResult OpenMemory(const std::vector<std::uint8_t>& bytes);

    // Size of the sample data in bytes.
    std::uint32_t GetSize() const { return m_dataSize; }
    // Back to the first sample; HR_NOT_INITIALIZED when no file is open.
    HResult ResetFile();
    // Copies up to `size` bytes of samples from the current position; never past the data.
    // HR_INVALID_ARG without a destination or a count; HR_NOT_INITIALIZED when no file is open.
    HResult Read(void* destination, std::uint32_t size, std::uint32_t* bytesRead);

    // The format record, or null when no file is open.
    const Platform::WaveFormat* Format() const { return m_format.get(); }

private:
    struct Chunk {
        std::size_t body = 0;
        std::uint32_t size = 0;
    };

    void Close();
    static bool ReadHeader(const std::vector<std::uint8_t>& bytes, Chunk& fmt, Chunk& data);
    static bool ReadFormat(const std::vector<std::uint8_t>& bytes, const Chunk& fmt, Platform::WaveFormat& format);

    std::unique_ptr<Platform::WaveFormat> m_format;
    std::vector<std::uint8_t> m_samples;
    bool m_open = false;
    std::uint32_t m_dataSize = 0;
    std::uint32_t m_position = 0;
};
