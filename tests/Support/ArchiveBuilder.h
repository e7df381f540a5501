// Builds game archives with the engine's own writer and scrambler, so tests and benchmarks read
// the bytes the game reads. ArchiveBuilder makes a well-formed archive from file paths;
// DirectoryBytes and SaveArchiveBytes make any archive, malformed ones included.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/Archive.h"
#include "Core/FileWriter.h"
#include "Core/Scramble.h"

// Directory entries as the archive stores them (unscrambled).
class DirectoryBytes {
public:
    // One entry: name, offset (negative for a folder), size and child count.
    DirectoryBytes& Entry(const std::string& name, std::int32_t offset, std::int32_t size, std::int32_t count)
    {
        m_writer.WriteString(name);
        m_writer.WriteInt(offset);
        m_writer.WriteInt(size);
        m_writer.WriteInt(count);
        return *this;
    }
    DirectoryBytes& Folder(const std::string& name, std::int32_t count) { return Entry(name, -1, 0, count); }
    DirectoryBytes& File(const std::string& name, std::int32_t offset, std::int32_t size)
    {
        return Entry(name, offset, size, 0);
    }
    // Raw fields, for entries no writer would make.
    DirectoryBytes& Int(std::int32_t value)
    {
        m_writer.WriteInt(value);
        return *this;
    }
    DirectoryBytes& Text(const std::string& bytes)
    {
        m_writer.Write(bytes.data(), static_cast<int>(bytes.size()));
        return *this;
    }
    const std::vector<std::uint8_t>& Bytes() const { return m_writer.Buffer(); }

private:
    CPFileWriter m_writer{"", false};
};

// Writes magic, the declared directory size, the directory scrambled as one buffer, then `data`
// as given (already scrambled per file, or not: the caller decides).
inline HResult SaveArchiveBytes(const std::string& gamePath, std::uint32_t magic, std::int32_t declaredSize,
                                std::vector<std::uint8_t> directory, const std::vector<std::uint8_t>& data)
{
    CPFileWriter writer(gamePath, false);
    writer.WriteInt(static_cast<std::int32_t>(magic));
    writer.WriteInt(declaredSize);
    ScrambleBuffer(directory.data(), directory.size());
    writer.Write(directory.data(), static_cast<int>(directory.size()));
    writer.Write(data.data(), static_cast<int>(data.size()));
    return writer.Save();
}

// A well-formed archive made of files under one root folder.
class ArchiveBuilder {
public:
    // Adds a file by its path ("Data\Sounds\Sounds.dat"); folders come from the path, names keep
    // their case. The first component is the root folder for every file.
    ArchiveBuilder& AddFile(const std::string& path, const std::string& contents)
    {
        Node* folder = &m_root;
        std::size_t start = 0;
        std::size_t slash;
        bool first = true;
        while ((slash = path.find('\\', start)) != std::string::npos) {
            const std::string name = path.substr(start, slash - start);
            if (first)
                m_root.name = name;
            else
                folder = folder->ChildFolder(name);
            first = false;
            start = slash + 1;
        }
        std::vector<std::uint8_t> bytes(contents.begin(), contents.end());
        ScrambleBuffer(bytes.data(), bytes.size());
        folder->children.push_back(std::make_unique<Node>(
            Node{path.substr(start), false, static_cast<std::int32_t>(m_data.size()),
                 static_cast<std::int32_t>(contents.size()), {}}));
        m_data.insert(m_data.end(), bytes.begin(), bytes.end());
        return *this;
    }

    // The unscrambled directory.
    std::vector<std::uint8_t> Directory() const
    {
        DirectoryBytes directory;
        Write(m_root, directory);
        return directory.Bytes();
    }

    HResult Save(const std::string& gamePath) const
    {
        const std::vector<std::uint8_t> directory = Directory();
        return SaveArchiveBytes(gamePath, kArchiveMagic, static_cast<std::int32_t>(directory.size()), directory, m_data);
    }

private:
    struct Node {
        std::string name;
        bool isFolder = true;
        std::int32_t offset = 0;
        std::int32_t size = 0;
        std::vector<std::unique_ptr<Node>> children;

        Node* ChildFolder(const std::string& folderName)
        {
            for (auto& child : children)
                if (child->isFolder && child->name == folderName)
                    return child.get();
            children.push_back(std::make_unique<Node>(Node{folderName, true, 0, 0, {}}));
            return children.back().get();
        }
    };

    static void Write(const Node& node, DirectoryBytes& directory)
    {
        if (!node.isFolder) {
            directory.File(node.name, node.offset, node.size);
            return;
        }
        directory.Folder(node.name, static_cast<std::int32_t>(node.children.size()));
        for (const auto& child : node.children)
            Write(*child, directory);
    }

    Node m_root{"Data", true, 0, 0, {}};
    std::vector<std::uint8_t> m_data;
};
