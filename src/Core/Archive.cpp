#include "Core/Archive.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "Core/FileFinder.h"
#include "Core/Log.h"
#include "Core/Scramble.h"
#include "Core/Utilities.h"
#include "Platform/Files.h"

std::vector<CPArchive> CPArchive::Mounted;

namespace {
constexpr std::int64_t kEntryFixedBytes = 16;  // length, offset, size, count
// No caller asks for a longer path; a longer key means a corrupt directory.
constexpr std::size_t kMaxKeyLength = 1024;

std::int32_t ReadLittleEndian32(const std::uint8_t* bytes)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) |
                                     static_cast<std::uint32_t>(bytes[1]) << 8 |
                                     static_cast<std::uint32_t>(bytes[2]) << 16 |
                                     static_cast<std::uint32_t>(bytes[3]) << 24);
}

// A bounded walk over the directory bytes.
class DirectoryCursor {
public:
    DirectoryCursor(const std::uint8_t* bytes, std::int64_t size) : m_bytes(bytes), m_size(size) {}

    std::int64_t Left() const { return m_size - m_position; }
    bool ReadInt(std::int32_t& value)
    {
        if (Left() < 4)
            return false;
        value = ReadLittleEndian32(m_bytes + m_position);
        m_position += 4;
        return true;
    }
    bool ReadName(std::int32_t length, std::string& name)
    {
        if (length < 0 || length > Left())
            return false;
        name.assign(reinterpret_cast<const char*>(m_bytes + m_position), static_cast<std::size_t>(length));
        m_position += length;
        return true;
    }

private:
    const std::uint8_t* m_bytes;
    std::int64_t m_size;
    std::int64_t m_position = 0;
};

// A folder being walked: where its prefix ends in the shared prefix text, and how many of its
// children are still to come.
struct FolderFrame {
    std::size_t prefixLength;
    std::int64_t childrenLeft;
};

// "game" + N + "dat" as found on disk, case included: Game1.dat and game1.DAT are not archives.
bool IsArchiveName(const std::string& name)
{
    return name.size() >= 4 && name.compare(0, 4, "game") == 0 &&
           name.compare(name.size() - 3, 3, "dat") == 0;
}

// The number between "game" and the last four characters, read like atoi; clamped to 32 bits.
std::int32_t ArchiveNumber(const std::string& name)
{
    if (name.size() <= 8)
        return 0;
    const std::string digits = name.substr(4, name.size() - 8);
    const long long value = std::strtoll(digits.c_str(), nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

// Reads the header and directory of one archive into `archive`; false when it cannot be read.
bool ReadArchive(CPArchive& archive)
{
    std::optional<std::string> host = Platform::ResolvePath(archive.path);
    Platform::ReadOnlyFile file;
    if (!host || !file.OpenHostPath(*host))
        return false;
    archive.hostPath = *host;
    std::uint8_t header[8];
    if (!file.ReadAt(0, header, sizeof header))
        return false;
    if (static_cast<std::uint32_t>(ReadLittleEndian32(header)) != kArchiveMagic)
        return false;
    const std::int64_t directorySize = ReadLittleEndian32(header + 4);
    if (directorySize < 0 || directorySize > file.Size() - 8)
        return false;
    std::vector<std::uint8_t> directory(static_cast<std::size_t>(directorySize));
    if (!file.ReadAt(8, directory.data(), directory.size()))
        return false;
    UnscrambleBuffer(directory.data(), directory.size());
    return archive.ParseDirectory(directory.data(), directorySize, 8 + directorySize, file.Size());
}
}  // namespace

bool CPArchive::ParseDirectory(const std::uint8_t* directory, std::int64_t size, std::int64_t dataBase,
                               std::int64_t fileSize)
{
    entries.clear();
    std::unordered_map<std::string, SPArchiveEntry> parsed;
    // A guess from the size of the directory; the smallest entry takes 16 bytes.
    parsed.reserve(static_cast<std::size_t>(size / 48));
    DirectoryCursor cursor(directory, size);
    std::string prefix;
    std::vector<FolderFrame> folders{{0, 1}};  // the root entry, with an empty prefix
    std::string name;
    while (!folders.empty()) {
        FolderFrame& folder = folders.back();
        if (folder.childrenLeft == 0) {
            folders.pop_back();
            continue;
        }
        --folder.childrenLeft;
        prefix.resize(folder.prefixLength);

        std::int32_t nameLength = 0, offset = 0, fileLength = 0, count = 0;
        if (!cursor.ReadInt(nameLength) || !cursor.ReadName(nameLength, name) || !cursor.ReadInt(offset) ||
            !cursor.ReadInt(fileLength) || !cursor.ReadInt(count))
            return false;
        if (prefix.size() + name.size() > kMaxKeyLength)
            return false;
        prefix += name;  // now the full name
        if (offset >= 0) {
            const std::int64_t start = dataBase + offset;
            if (fileLength < 0 || start > std::numeric_limits<std::int32_t>::max() || start + fileLength > fileSize)
                return false;
            std::string key = prefix;
            parsed.insert_or_assign(std::move(ToLower(key)), SPArchiveEntry{static_cast<std::int32_t>(start), fileLength});
        } else if (count > 0) {
            // Each child takes at least the fixed part of an entry.
            if (count > cursor.Left() / kEntryFixedBytes)
                return false;
            prefix += '\\';
            folders.push_back({prefix.size(), count});
        }
    }
    entries = std::move(parsed);
    return true;
}

const SPArchiveEntry* CPArchive::Find(const std::string& key) const
{
    const auto found = entries.find(key);
    return found == entries.end() ? nullptr : &found->second;
}

HResult MountArchives()
{
    CPFileFinder finder("Data\\*.*");
    if (Failed(finder.FindFirst()))
        return HR_OK;
    HResult result = HR_OK;
    do {
        if (finder.IsDirectory() || !IsArchiveName(finder.Name()))
            continue;
        // Listed before it is read: an unreadable archive stays mounted with no entries.
        CPArchive& archive = CPArchive::Mounted.emplace_back();
        archive.number = ArchiveNumber(finder.Name());
        archive.path = "Data\\" + finder.Name();
        if (!ReadArchive(archive)) {
            archive.entries.clear();
            CPLog::Print(CPLog::Instance(), CPLog::kError, "Cannot read game archive\n");
            result = HR_FAIL;
        }
    } while (finder.FindNext());
    std::stable_sort(CPArchive::Mounted.begin(), CPArchive::Mounted.end(),
                     [](const CPArchive& a, const CPArchive& b) { return a.number > b.number; });
    return result;
}
