/*
 * Lists a folder once, keeps the entries whose names match the last component of the pattern, and
 * then hands them out one by one. FindFirst takes the snapshot and FindNext only advances through
 * it, so files created or deleted in between go unnoticed. The accessors describe the entry taken
 * last.
 */
#include "Core/FileFinder.h"

#include <string_view>

namespace {
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Glob match of "*" and "?" regardless of case, backtracking to the last "*".
bool MatchWildcard(std::string_view pattern, std::string_view name)
{
    std::size_t p = 0, n = 0;
    std::size_t starAt = std::string_view::npos, resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star stands for nothing at first; its place is kept so that a later mismatch can
            // lengthen it.
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::string_view::npos) {
            // Gives the last star one more character and retries what follows it. With "*.tga" and
            // "a.b.tga", the first dot matches but "b" fails against "t", so the star grows until
            // it covers "a.b".
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool MatchesPattern(std::string_view pattern, std::string_view name)
{
    if (MatchWildcard(pattern, name))
        return true;
    // "readme.*" fails on "readme" for want of a dot, so the part before ".*" is tried alone.
    const bool anyExtension = pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*";
    return anyExtension && name.find('.') == std::string_view::npos &&
           MatchWildcard(pattern.substr(0, pattern.size() - 2), name);
}
}  // namespace

CPFileFinder::CPFileFinder(const std::string& pattern) : m_pattern(pattern) {}

HResult CPFileFinder::FindFirst()
{
    // A repeated call starts over with a fresh listing.
    m_matches.clear();
    m_next = 0;
    const std::size_t slash = m_pattern.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? std::string() : m_pattern.substr(0, slash);
    const std::string_view namePattern =
        std::string_view(m_pattern).substr(slash == std::string::npos ? 0 : slash + 1);
    std::vector<Platform::DirectoryEntry> entries;
    if (namePattern.empty() || !Platform::ListDirectory(folder, entries))
        return HR_FAIL;
    for (Platform::DirectoryEntry& entry : entries) {
        if (MatchesPattern(namePattern, entry.name))
            m_matches.push_back(std::move(entry));
    }
    return TakeNext() ? HR_OK : HR_FAIL;
}

bool CPFileFinder::FindNext() { return TakeNext(); }

bool CPFileFinder::TakeNext()
{
    if (m_next >= m_matches.size())
        return false;
    const Platform::DirectoryEntry& entry = m_matches[m_next++];
    m_name = entry.name;
    m_attributes = entry.isDirectory ? kFileAttributeDirectory : kFileAttributeNormal;
    return true;
}
