/*
 * Maps game paths onto the host file system and reads, writes and lists what they name.
 * SplitGamePath vets a path and cuts it into parts, which ResolveParts turns into a host path, or
 * ResolveParentAndName when the last name may not exist yet. Between these helpers an empty host
 * string stands for the working folder, and HostOrCurrent makes it "." just before a system call.
 * Reads go through ReadOnlyFile, which owns one descriptor; writes go through ReplaceFile, which
 * swaps in a finished temporary.
 */
#include "Platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace Platform {
namespace {

// Bytes outside A to Z pass through unchanged and the locale plays no part, unlike with tolower.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    }
    return true;
}

// Splits a game path into its components; false when the path must be refused.
bool SplitGamePath(std::string_view path, std::vector<std::string>& parts)
{
    parts.clear();
    // System calls stop at the first NUL, so such a path would name something other than what was
    // checked here.
    if (path.find('\0') != std::string_view::npos)
        return false;
    if (!path.empty() && (path.front() == '/' || path.front() == '\\'))
        return false;
    if (path.size() >= 2 && path[1] == ':')  // a drive letter
        return false;
    std::size_t start = 0;
    // The bound is inclusive so that a trailing separator yields one last empty part, which is
    // skipped. For "a\b" the parts end at 1 and 3, and start goes 0, 2, 4, which ends the loop.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view part = path.substr(start, end - start);
        // Refused even where the path would stay inside, as in "a/../b". The parts gathered so far
        // remain in the vector, so callers must not use them after false.
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        start = end + 1;
    }
    return true;
}

std::string JoinHost(const std::string& folder, const std::string& name)
{
    // Without the test for an empty folder, "Data" would become "/Data", an absolute path.
    return folder.empty() ? name : folder + "/" + name;
}

const char* HostOrCurrent(const std::string& hostPath) { return hostPath.empty() ? "." : hostPath.c_str(); }

bool StatHost(const std::string& hostPath, struct stat& info)
{
    return ::stat(HostOrCurrent(hostPath), &info) == 0;
}

bool IsHostDirectory(const std::string& hostPath)
{
    struct stat info;
    return StatHost(hostPath, info) && S_ISDIR(info.st_mode);
}

// The name in `folder` that matches `name` regardless of case, first in byte order.
std::optional<std::string> FindNameIgnoringCase(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(HostOrCurrent(folder));
    if (!dir)
        return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(dir)) {
        // The view points into the directory entry, which the next readdir may overwrite, so a
        // match is copied into best.
        std::string_view candidate = entry->d_name;
        // readdir gives names in no set order; keeping the smallest makes the choice repeatable.
        // Of "SHOT.wav" and "Shot.wav" the first wins, since 'H' sorts before 'h'.
        if (SameNameIgnoringCase(candidate, name) && (!best || candidate < *best))
            best = std::string(candidate);
    }
    ::closedir(dir);
    return best;
}

// The host path of parts[0 .. count), each matched exactly first and then regardless of case.
std::optional<std::string> ResolveParts(const std::vector<std::string>& parts, std::size_t count)
{
    std::string host;
    for (std::size_t i = 0; i < count; ++i)
        host = JoinHost(host, parts[i]);
    // One stat settles a path whose case is already right, without reading any folder. With count
    // 0 the host stays empty, the working folder is tested and the empty string is returned.
    struct stat info;
    if (StatHost(host, info))
        return host;

    host.clear();
    // Walks down one component at a time, and a choice once made is kept: if both "Data" and
    // "DATA" exist, asking for "Data/x" searches only "Data".
    for (std::size_t i = 0; i < count; ++i) {
        std::string exact = JoinHost(host, parts[i]);
        if (StatHost(exact, info)) {
            host = std::move(exact);
        } else {
            std::optional<std::string> found = FindNameIgnoringCase(host, parts[i]);
            if (!found)
                return std::nullopt;
            host = JoinHost(host, *found);
        }
        if (i + 1 < count && !IsHostDirectory(host))
            return std::nullopt;
    }
    return host;
}

// Resolves for writing: the folders must exist, the file may not. Sets `status` on failure.
std::optional<std::string> ResolveParentAndName(std::string_view gamePath, FileStatus& status)
{
    std::vector<std::string> parts;
    // A path with no parts left, such as "" or "./", names no file to write.
    if (!SplitGamePath(gamePath, parts) || parts.empty()) {
        status = FileStatus::Refused;
        return std::nullopt;
    }
    std::optional<std::string> folder = ResolveParts(parts, parts.size() - 1);
    if (!folder || !IsHostDirectory(*folder)) {
        status = FileStatus::WriteError;
        return std::nullopt;
    }
    const std::string& name = parts.back();
    struct stat info;
    if (StatHost(JoinHost(*folder, name), info))
        return JoinHost(*folder, name);
    // Reusing a name that differs only in case keeps a write to "SAVE.dat" from creating a second
    // file beside "save.dat".
    std::optional<std::string> existing = FindNameIgnoringCase(*folder, name);
    return JoinHost(*folder, existing ? *existing : name);
}

mode_t NewFileMode()
{
    // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        // A signal that arrives before anything is written is no failure, so the same bytes are
        // tried again. A short write just moves the pointer on and loops.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// While it lives, a write past the file-size limit fails with EFBIG instead of killing the
// process, so the temporary is removed like after any other failed write.
class FileSizeSignalIgnored {
public:
    FileSizeSignalIgnored()
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &m_previous);
    }
    // Signal handling belongs to the whole process, so the earlier action is restored on every way
    // out of the scope.
    ~FileSizeSignalIgnored() { ::sigaction(SIGXFSZ, &m_previous, nullptr); }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

private:
    struct sigaction m_previous = {};
};

// Writes the bytes to a new temporary beside `target` and renames it over the target.
bool ReplaceFile(const std::string& target, const void* data, std::size_t size, mode_t mode)
{
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // The temporary shares the target's folder because rename cannot cross file systems. For
    // "Data/a.sav" the pattern is "Data/.a.sav.XXXXXX", and mkostemp fills in the X's in place.
    std::string temporary = folder + "." + name + ".XXXXXX";
    const FileSizeSignalIgnored fileSizeSignalIgnored;
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, static_cast<const std::uint8_t*>(data), size);
    // Flushed before the rename, so that the target's name is not given to data that may not have
    // reached the disk.
    ok = ok && ::fsync(fd) == 0;
    // mkostemp creates the file readable and writable by its owner alone. fchmod ignores the
    // umask, which is why NewFileMode has already applied it.
    ok = ok && ::fchmod(fd, mode) == 0;
    // close stands first so that the descriptor is released even after an earlier failure, and its
    // own error still counts.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

}  // namespace

std::optional<std::string> ResolvePath(std::string_view gamePath)
{
    std::vector<std::string> parts;
    if (!SplitGamePath(gamePath, parts))
        return std::nullopt;
    std::optional<std::string> host = ResolveParts(parts, parts.size());
    if (host && host->empty())
        return std::string(".");
    return host;
}

std::optional<std::string> ResolvePathForWrite(std::string_view gamePath)
{
    FileStatus status = FileStatus::Ok;
    return ResolveParentAndName(gamePath, status);
}

FileStatus ReadWholeFile(std::string_view gamePath, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    std::vector<std::string> parts;
    if (!SplitGamePath(gamePath, parts))
        return FileStatus::Refused;
    // Splitting and resolving are done here rather than through ResolvePath, which returns nothing
    // for both a refused and a missing path.
    std::optional<std::string> host = ResolveParts(parts, parts.size());
    if (!host)
        return FileStatus::NotFound;
    ReadOnlyFile file;
    // The size is tested before the buffer is allocated. A folder also ends here, since
    // OpenHostPath takes regular files only.
    if (!file.OpenHostPath(*host) || file.Size() > kMaxFileSize)
        return FileStatus::ReadError;
    bytes.resize(static_cast<std::size_t>(file.Size()));
    if (!file.ReadAt(0, bytes.data(), bytes.size())) {
        bytes.clear();
        return FileStatus::ReadError;
    }
    return FileStatus::Ok;
}

FileStatus WriteWholeFile(std::string_view gamePath, const void* data, std::size_t size)
{
    FileStatus status = FileStatus::Ok;
    std::optional<std::string> target = ResolveParentAndName(gamePath, status);
    if (!target)
        return status;
    struct stat info;
    const bool exists = StatHost(*target, info);
    // A rename could put a plain file in the place of a device or pipe, so anything but a regular
    // file is left alone.
    if (exists && !S_ISREG(info.st_mode))
        return FileStatus::WriteError;
    const mode_t mode = exists ? (info.st_mode & 07777) : NewFileMode();
    return ReplaceFile(*target, data, size, mode) ? FileStatus::Ok : FileStatus::WriteError;
}

bool ListDirectory(std::string_view gamePath, std::vector<DirectoryEntry>& entries)
{
    entries.clear();
    std::optional<std::string> host = ResolvePath(gamePath);
    if (!host)
        return false;
    DIR* dir = ::opendir(HostOrCurrent(*host));
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // stat follows symbolic links, so a link to a folder counts as a folder.
        entries.push_back({name, IsHostDirectory(JoinHost(*host, name))});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return true;
}

ReadOnlyFile::~ReadOnlyFile() { Close(); }

bool ReadOnlyFile::OpenHostPath(const std::string& hostPath)
{
    Close();
    const int fd = ::open(HostOrCurrent(hostPath), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    // The check is made on the open descriptor, so it describes the very file that will be read,
    // even if the name is changed meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_size = static_cast<std::int64_t>(info.st_size);
    return true;
}

bool ReadOnlyFile::Open(std::string_view gamePath)
{
    // Closed here as well, so that a path that does not resolve still leaves the object closed.
    Close();
    std::optional<std::string> host = ResolvePath(gamePath);
    return host && OpenHostPath(*host);
}

void ReadOnlyFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Resetting the descriptor makes a second Close harmless, including the one in the destructor.
    m_fd = -1;
    m_size = 0;
}

bool ReadOnlyFile::ReadAt(std::int64_t offset, void* destination, std::size_t count) const
{
    // Compares with the bytes left instead of adding offset and count, which could overflow. With
    // size 100 and offset 90, a count of 10 passes and 11 fails; offset 100 with count 0 succeeds.
    if (m_fd < 0 || offset < 0 || offset > m_size || static_cast<std::uint64_t>(m_size - offset) < count)
        return false;
    auto* out = static_cast<std::uint8_t*>(destination);
    while (count > 0) {
        const ssize_t got = ::pread(m_fd, out, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file has shrunk since it was opened; the destination may then be partly
        // filled.
        if (got <= 0)
            return false;
        out += got;
        offset += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace Platform
