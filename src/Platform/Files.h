// Files: the game's view of the disk, in place of the Win32 file calls.
//
// A game path is relative to the working folder and may use "\" or "/" and any letter case
// ("Data\Sounds\Shot.wav", "DATA/sounds/shot.WAV"). Each component is matched against the disk
// case-insensitively (ASCII letters only); an exact match wins, otherwise the first matching
// name in byte order. Absolute paths, drive letters and ".." components are refused, so data and
// scripts cannot reach outside the working folder. Empty and "." components are skipped.
//
// Whole-file writes go to a temporary in the same folder that is flushed, checked and renamed
// over the target: a failed write leaves the old file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// What became of a file operation.
enum class FileStatus {
    Ok,          // done
    NotFound,    // nothing on disk matches the path
    Refused,     // the path leaves the working folder or is malformed
    ReadError,   // it exists but could not be read whole
    WriteError,  // it could not be written; any old file is unchanged
};

// Largest file ReadWholeFile accepts: the engine's sizes are signed 32-bit.
constexpr std::int64_t kMaxFileSize = 0x7FFFFFFF;

// The host path (relative to the working folder, "/" separated) of an existing file or folder,
// or nothing when the path is refused or does not exist. The empty path is the working folder.
std::optional<std::string> ResolvePath(std::string_view gamePath);

// The host path to create or replace the file at the game path: its folders must exist; the file
// may not, and then keeps the name's letter case as given unless a name of another case is there.
std::optional<std::string> ResolvePathForWrite(std::string_view gamePath);

// Reads the whole regular file at the game path into `bytes` (emptied first).
FileStatus ReadWholeFile(std::string_view gamePath, std::vector<std::uint8_t>& bytes);

// Creates or replaces the file at the game path with `size` bytes. Its folder must exist; an
// existing file of any letter case keeps its name and its permission bits.
FileStatus WriteWholeFile(std::string_view gamePath, const void* data, std::size_t size);

// One name in a folder.
struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;
};

// The entries of the folder at the game path, without "." and "..", sorted by name in byte
// order; false when the path is refused or is not a readable folder.
bool ListDirectory(std::string_view gamePath, std::vector<DirectoryEntry>& entries);

// A file opened for reading at chosen offsets (the game archives). Not copyable.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Opens the regular file at a host path returned by ResolvePath; false when it cannot.
    bool OpenHostPath(const std::string& hostPath);
    // Opens the regular file at a game path.
    bool Open(std::string_view gamePath);
    void Close();

    bool IsOpen() const { return m_fd >= 0; }
    // The size in bytes when opened.
    std::int64_t Size() const { return m_size; }
    // Reads exactly `count` bytes at `offset`; false when fewer are there or the read fails.
    bool ReadAt(std::int64_t offset, void* destination, std::size_t count) const;

private:
    int m_fd = -1;
    std::int64_t m_size = 0;
};

}  // namespace Platform
