// CPItemTable: one item table, read from its ";"-separated text file. Every line is an item
// keyed by its first field. The map answers lookups (a later line with the same key replaces
// the earlier record); the ordered list keeps every line in file order, duplicates included, so
// that the shop lists items as the file does.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Core/DataFields.h"
#include "Core/FileReader.h"
#include "Core/TextReader.h"

template <class Info>
class CPItemTable {
public:
    using Entry = std::pair<std::string, Info>;

    CPItemTable() : m_byKey(kBucketHint) {}

    // Reads the plain text file at the game path and adds its lines; a file that cannot be read
    // adds nothing (the file reader logs it).
    void Load(const std::string& path)
    {
        CPFileReader reader(path, false);
        if (Failed(reader.Load()))
            return;
        CPTextReader lines(reader.Data(), reader.Size());
        std::string line;
        while (lines.NextLine(line)) {
            const SPDataFields fields(line, ";");
            Add(fields.Text(0), Info::FromFields(fields));
        }
    }

    void Add(const std::string& key, const Info& info)
    {
        m_byKey.insert_or_assign(key, info);
        m_ordered.emplace_back(key, info);
    }

    // The record of the key, or null when no line had it.
    const Info* Find(const std::string& key) const
    {
        const auto found = m_byKey.find(key);
        return found == m_byKey.end() ? nullptr : &found->second;
    }

    // The price of the key's item; an empty slot or an unknown key counts as no item and costs
    // nothing, even when a line of the table has an empty key.
    int PriceOf(const std::string& key) const
    {
        if (key.empty())
            return 0;
        const Info* info = Find(key);
        return info ? info->price : 0;
    }

    // Every line in file order.
    const std::vector<Entry>& Ordered() const { return m_ordered; }

private:
    static constexpr std::size_t kBucketHint = 100;

    std::unordered_map<std::string, Info> m_byKey;
    std::vector<Entry> m_ordered;
};
