// The game archives: files Data\game<N>.dat holding a scrambled directory and scrambled file
// contents. MountArchives reads every directory once at start-up; CPFileReader then finds
// archived files by their lower-cased path, highest archive number first.
//
// Archive layout (little-endian): magic 0xAF1627C4, directory size D, D directory bytes
// scrambled as one buffer, then the file data, each file scrambled on its own. A directory entry
// is: name length L, L name bytes, offset (>= 0 file, < 0 folder), size, child count; children
// follow their folder depth first. One root entry, normally the folder "Data".
//
// Every field is checked against the bytes that are there: an archive whose directory runs past
// its D bytes, or names data outside the file, is reported and mounted with no entries.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Result.h"

constexpr std::uint32_t kArchiveMagic = 0xAF1627C4u;

// Where one archived file lies in its archive.
struct SPArchiveEntry {
    std::int32_t offset = 0;  // absolute position in the archive file
    std::int32_t size = 0;
};

class CPArchive {
public:
    // The mounted archives; after MountArchives, ordered by number, highest first.
    static std::vector<CPArchive> Mounted;

    // Parses an archive directory (already unscrambled) whose file data begins at `dataBase` in
    // an archive of `fileSize` bytes. False, with no entries kept, when any field is out of range.
    bool ParseDirectory(const std::uint8_t* directory, std::int64_t size, std::int64_t dataBase,
                        std::int64_t fileSize);

    // The entry stored under a lower-cased key, or null.
    const SPArchiveEntry* Find(const std::string& key) const;

    std::unordered_map<std::string, SPArchiveEntry> entries;
    std::int32_t number = 0;
    std::string path;      // "Data\" followed by the file name as found
    std::string hostPath;  // where the file is on disk, resolved at mounting
};

// Mounts every Data\game<N>.dat: HR_OK, or HR_FAIL when at least one could not be read (it stays
// mounted with no entries). Adds to CPArchive::Mounted; call once at start-up.
HResult MountArchives();
