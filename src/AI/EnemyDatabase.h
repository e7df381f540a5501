// CPEnemyDatabase: the enemy-type records of "data\enemies.dat", handed to the scripts; the engine
// never interprets them. A line is a type name and a record text of five ";"-separated fields
// (number, text, number, text, text); blanks inside the record text need double quotes. The
// database is independent of the enemy kinds of ai.dat.
//
// Rules:
// - Type names are exact: letter case matters. A later line for a type replaces all five values.
// - A missing field is 0 or the empty text; a number field that is not numeric is 0.
// - Asking for a type without a record stores an empty record for it and returns that.
#pragma once

#include <string>
#include <unordered_map>

struct SPEnemyData {
    float number1 = 0.0f;
    std::string text1;
    float number2 = 0.0f;
    std::string text2;
    std::string text3;
};

class CPEnemyDatabase {
public:
    static CPEnemyDatabase* Instance;

    CPEnemyDatabase() { Instance = this; }
    virtual ~CPEnemyDatabase();
    CPEnemyDatabase(const CPEnemyDatabase&) = delete;
    CPEnemyDatabase& operator=(const CPEnemyDatabase&) = delete;

    // False, with the records as they were, when the file cannot be read.
    bool Load(const std::string& path);
    // Reads the lines of a loaded file's text into the records.
    void Read(const char* data, int size);
    SPEnemyData& Get(const std::string& type) { return m_records[type]; }
    std::size_t Count() const { return m_records.size(); }

private:
    std::unordered_map<std::string, SPEnemyData> m_records{100};
};
