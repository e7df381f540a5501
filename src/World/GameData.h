// CPGameData: the single store of what the game knows about the player's progress and the
// shop: the seven item tables, the string table, the shop presets, the shop and active car
// configurations, money and mission number, the difficulty coefficients and the difficult flag,
// the current score and the high-score table, with the save games that carry part of it.
// Created once at start-up, loaded once, deleted at shutdown; nothing is saved at destruction.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Result.h"
#include "World/CarConfig.h"
#include "World/ItemInfo.h"
#include "World/ItemTable.h"
#include "World/MissionInfo.h"
#include "World/SaveGame.h"
#include "World/ScoreTable.h"

class CPGameData {
public:
    static CPGameData* Instance;

    // The empty store with the preset high-score table; becomes the Instance.
    CPGameData();
    virtual ~CPGameData();
    CPGameData(const CPGameData&) = delete;
    CPGameData& operator=(const CPGameData&) = delete;

    // Reads every data file once: coefficients, the seven item tables, the player file, the
    // string table, the score table and the shop presets. Missing files leave their parts empty.
    void Load();

    // ---- item tables ----
    const CPItemTable<SPWeaponInfo>& Weapons() const { return m_weapons; }
    const CPItemTable<SPMineInfo>& Mines() const { return m_mines; }
    const CPItemTable<SPSuperWeaponInfo>& SuperWeapons() const { return m_superWeapons; }
    const CPItemTable<SPBumperInfo>& Bumpers() const { return m_bumpers; }
    const CPItemTable<SPEquipmentInfo>& Equipment() const { return m_equipment; }
    const CPItemTable<SPArmorInfo>& Armor() const { return m_armor; }
    const CPItemTable<SPEngineInfo>& Engines() const { return m_engines; }

    // The shop value of a configuration; empty slots and keys no table has cost nothing, the
    // super weapon counts once per carried charge.
    float GetCarPrice(const SPCarConfig& config) const;

    // ---- string table ----
    // The text of the key; a key the table lacks is added with the empty text.
    const std::string& GetString(const std::string& key);

    // ---- car configurations ----
    const std::vector<SPCarConfig>& ShopPresets() const { return m_shopPresets; }
    // The configuration the shop edits and prices.
    const SPCarConfig& ShopConfig() const { return m_shopConfig; }
    // The configuration used in play.
    const SPCarConfig& ActiveConfig() const { return m_activeConfig; }
    void SetCarConfig(const SPCarConfig& config) { m_shopConfig = config; }
    void CommitCarConfig() { m_activeConfig = m_shopConfig; }
    // The super weapon's charges left in play.
    void SetActiveSuperWeaponCount(std::int32_t count) { m_activeConfig.superWeaponCount = count; }
    // Fills both configurations from "DATA\player.dat"; a missing file empties them.
    void LoadPlayer();

    // ---- money, mission, score ----
    float Money() const { return m_money; }
    // Stores the amount and tells "gamemenu" with "change_money" and the "%f" text.
    void SetMoney(float amount);
    std::int32_t MissionNumber() const { return m_missionNumber; }
    void SetMissionNumber(std::int32_t mission) { m_missionNumber = mission; }
    std::int32_t CurrentScore() const { return m_currentScore; }
    void SetCurrentScore(std::int32_t score) { m_currentScore = score; }

    // ---- mission ----
    const CPMissionInfo& Mission() const { return m_mission; }
    // The level's mission from Data\Levels\<fileName>, against the level's source positions and
    // the enemy kinds of the AI.
    void LoadMissionInfo(const std::string& fileName, const CPMissionInfo::LevelSources& levelSources,
                         const CPMissionInfo::EnemyKindCheck& isEnemyKind)
    {
        m_mission.Load(fileName, levelSources, isEnemyKind);
    }

    // ---- difficulty ----
    bool Difficult() const { return m_difficult; }
    // Only the flag; LoadCoefficients brings the coefficients in line with it.
    void SetDifficultFlag(bool difficult) { m_difficult = difficult; }
    // Difficult: all four are 1.0. Otherwise "DATA\coeff.dat" gives them, one line each; a line
    // that is missing or holds no number gives 1.0, and a missing file changes nothing.
    void LoadCoefficients();
    float EnemyLifeCoefficient() const { return m_enemyLifeCoefficient; }
    float PlayerDamageCoefficient() const { return m_playerDamageCoefficient; }
    float BonusChanceCoefficient() const { return m_bonusChanceCoefficient; }
    float LevelTimeCoefficient() const { return m_levelTimeCoefficient; }

    // ---- save games ----
    // Writes the slot file (only "save1.sav" to "save13.sav"); HR_FAIL for another name or a
    // failed write, which keeps the old save.
    HResult SaveGame(const std::string& fileName);
    // Restores money, mission, active configuration, score and difficult flag from a whole slot
    // file, then the coefficients; a refused name or a missing, short or corrupt file changes
    // nothing and gives HR_FAIL.
    HResult LoadGame(const std::string& fileName);
    // The titles of slots 1 to 13; empty for a slot whose file cannot be read.
    std::array<std::string, kSaveSlots> GetSaves() const;

    // ---- high scores ----
    // Writes the whole table to "Data\scores.dat".
    HResult SaveScores() const { return m_scores.Write(kScoresPath); }
    int AddScore(std::int32_t score) { return m_scores.AddScore(score); }
    bool IsInTable(std::int32_t score) const { return m_scores.IsInTable(score); }
    // Index 0 to 11; other indices are refused with false.
    bool GetScoreLine(int index, SPScoreEntry& out) const { return m_scores.GetLine(index, out); }
    bool SetScoreLine(int index, const SPScoreEntry& entry) { return m_scores.SetLine(index, entry); }

private:
    static constexpr const char* kScoresPath = "Data\\scores.dat";

    void LoadStrings();
    void LoadShopPresets();
    SPSaveRecord CurrentSaveRecord(const std::string& fileName);
    void Restore(const SPSaveRecord& record);

    CPScoreTable m_scores;
    CPItemTable<SPWeaponInfo> m_weapons;
    CPItemTable<SPMineInfo> m_mines;
    CPItemTable<SPSuperWeaponInfo> m_superWeapons;
    CPItemTable<SPBumperInfo> m_bumpers;
    CPItemTable<SPEquipmentInfo> m_equipment;
    CPItemTable<SPArmorInfo> m_armor;
    CPItemTable<SPEngineInfo> m_engines;
    SPCarConfig m_shopConfig;
    SPCarConfig m_activeConfig;
    float m_money = 0.0f;
    std::unordered_map<std::string, std::string> m_strings;
    std::int32_t m_missionNumber = 1;
    std::vector<SPCarConfig> m_shopPresets;
    // 1.0 until a coefficient file says otherwise, the same as the difficult mode.
    float m_enemyLifeCoefficient = 1.0f;
    float m_bonusChanceCoefficient = 1.0f;
    float m_playerDamageCoefficient = 1.0f;
    float m_levelTimeCoefficient = 1.0f;
    std::int32_t m_currentScore = 0;
    bool m_difficult = false;
    CPMissionInfo m_mission;
};
