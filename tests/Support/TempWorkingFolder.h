// A fresh, empty working folder for the length of a test: the constructor makes a temporary
// folder and changes into it, the destructor changes back and removes it with its contents.
// Game paths ("Data\...") then resolve inside it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempWorkingFolder {
public:
    TempWorkingFolder()
    {
        m_previous = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrava-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_folder = pattern;
        std::filesystem::current_path(m_folder);
    }
    ~TempWorkingFolder()
    {
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
        std::filesystem::remove_all(m_folder, ignored);
    }
    TempWorkingFolder(const TempWorkingFolder&) = delete;
    TempWorkingFolder& operator=(const TempWorkingFolder&) = delete;

    const std::filesystem::path& Folder() const { return m_folder; }

    // Writes a file at a host path ("/"-separated, relative), making its folders.
    static void PutFile(const std::string& hostPath, const std::string& contents)
    {
        const std::filesystem::path path(hostPath);
        if (path.has_parent_path())
            std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
    }
    // The contents of a file at a host path; empty when it cannot be read.
    static std::string FileText(const std::string& hostPath)
    {
        std::ifstream in(hostPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_folder;
};
