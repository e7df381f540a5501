// CPFileFinder: enumerates the loose files and folders of one folder that match a pattern, in
// place of FindFirstFile/FindNextFile. The pattern is a game path whose last component may hold
// the wildcards "*" and "?" ("Data\*.*", "Data\Textures\fire.tga"); names match regardless of
// case, and a trailing ".*" also matches names without a dot, as on Windows. Matches come in
// byte order of their names. Archived files are never seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Files.h"
#include "Platform/Result.h"

// The Win32 attribute bits a match reports.
constexpr std::uint32_t kFileAttributeDirectory = 0x10;
constexpr std::uint32_t kFileAttributeNormal = 0x80;

class CPFileFinder {
public:
    explicit CPFileFinder(const std::string& pattern);
    virtual ~CPFileFinder() = default;
    CPFileFinder(const CPFileFinder&) = delete;
    CPFileFinder& operator=(const CPFileFinder&) = delete;

    // HR_OK when at least one entry matches (the first becomes current), HR_FAIL otherwise.
    HResult FindFirst();
    // True when another entry became current, false at the end.
    bool FindNext();

    // The current entry, valid after a successful FindFirst or FindNext.
    const std::string& Name() const { return m_name; }
    std::uint32_t Attributes() const { return m_attributes; }
    bool IsDirectory() const { return (m_attributes & kFileAttributeDirectory) != 0; }

private:
    bool TakeNext();

    std::string m_pattern;
    // The search handle: the matches listed by FindFirst and the index of the next one.
    std::vector<Platform::DirectoryEntry> m_matches;
    std::size_t m_next = 0;
    std::uint32_t m_attributes = 0;
    std::string m_name;
};
