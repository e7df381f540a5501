/*
 * Splits text lines into enemy records keyed by type name; loading merges into the existing map.
 */
#include "AI/EnemyDatabase.h"

#include "Core/DataFields.h"
#include "Core/FileReader.h"
#include "Core/TextReader.h"

CPEnemyDatabase* CPEnemyDatabase::Instance = nullptr;

CPEnemyDatabase::~CPEnemyDatabase()
{
    // A newer database may have taken Instance over, so an older one going away must not clear it.
    if (Instance == this)
        Instance = nullptr;
}

bool CPEnemyDatabase::Load(const std::string& path)
{
    CPFileReader reader(path, false);
    if (Failed(reader.Load()))
        return false;
    Read(reader.Data(), reader.Size());
    return true;
}

void CPEnemyDatabase::Read(const char* data, int size)
{
    CPTextReader lines(data, size);
    std::string line;
    while (lines.NextLine(line)) {
        const SPDataFields type(line, " ");
        // `a 5;x;2;y;z` splits at blanks first, then its second token at semicolons.
        const SPDataFields record(type.Text(1), ";");
        m_records[type.Text(0)] = {record.Float(0), record.Text(1), record.Float(2), record.Text(3), record.Text(4)};
    }
}
