/*
 * Holds the game's state in one object: price lists, strings, coefficients, presets, car, money,
 * mission and score. Load fills it from the data files; later SaveGame gathers the changing part
 * into a record and LoadGame puts such a record back. The coefficients depend on m_difficult, so
 * they are worked out again after a restore. Save names given by callers pass a slot check before
 * a path is made from them.
 */
#include "World/GameData.h"

#include <cstdio>
#include <ctime>

#include "Core/DataFields.h"
#include "Core/Log.h"
#include "Core/FileReader.h"
#include "Core/FileWriter.h"
#include "Core/TextReader.h"
#include "Script/ScriptManager.h"

CPGameData* CPGameData::Instance = nullptr;

namespace {
constexpr std::size_t kBucketHint = 100;

// The local time now, for the titles of saves.
std::tm LocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct, so the result does not sit in a static buffer that
    // another call could overwrite.
    localtime_r(&now, &local);
    return local;
}

// The printf "%f" form of the amount, as the scripts receive numbers.
std::string FixedText(float amount)
{
    // The largest float has 39 digits before the point, so 64 characters also hold the sign, the
    // point and six decimals. An amount of 1500 becomes "1500.000000".
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(amount));
    return text;
}
}  // namespace

CPGameData::CPGameData() : m_strings(kBucketHint) { Instance = this; }

CPGameData::~CPGameData()
{
    if (Instance == this)
        Instance = nullptr;
}

void CPGameData::Load()
{
    m_currentScore = 0;
    LoadCoefficients();
    m_weapons.Load("Data\\w_info.dat");
    m_mines.Load("Data\\m_info.dat");
    m_bumpers.Load("Data\\b_info.dat");
    m_superWeapons.Load("Data\\sw_info.dat");
    m_equipment.Load("Data\\e_info.dat");
    m_armor.Load("Data\\a_info.dat");
    m_engines.Load("Data\\d_info.dat");
    LoadPlayer();
    LoadStrings();
    m_scores.Read(kScoresPath);
    LoadShopPresets();
}

float CPGameData::GetCarPrice(const SPCarConfig& config) const
{
    // Each slot is charged by itself, so one weapon fitted twice costs twice its price. Only the
    // super weapon is multiplied by a count: three at 100 add 300.
    float price = 0.0f;
    for (const std::string* weapon : {&config.weapon1, &config.weapon2, &config.weapon3})
        price += static_cast<float>(m_weapons.PriceOf(*weapon));
    for (const std::string* equipment : {&config.equipment1, &config.equipment2})
        price += static_cast<float>(m_equipment.PriceOf(*equipment));
    price += static_cast<float>(m_armor.PriceOf(config.armor));
    price += static_cast<float>(m_bumpers.PriceOf(config.bumper));
    price += static_cast<float>(m_engines.PriceOf(config.engine));
    price += static_cast<float>(m_mines.PriceOf(config.mine));
    // A negative count is no charge at all, never a discount.
    if (config.superWeaponCount > 0)
        price += static_cast<float>(m_superWeapons.PriceOf(config.superWeapon)) *
                 static_cast<float>(config.superWeaponCount);
    return price;
}

// A missing key is added with an empty string, so the caller gets a valid reference; this is why
// the method cannot be const.
const std::string& CPGameData::GetString(const std::string& key) { return m_strings[key]; }

void CPGameData::LoadStrings()
{
    CPFileReader reader("Data\\strings.txt", false);
    if (Failed(reader.Load()))
        return;
    CPTextReader lines(reader.Data(), reader.Size());
    std::string line;
    while (lines.NextLine(line)) {
        const SPDataFields fields(line, "~");
        // When a key occurs twice, the later line replaces the earlier text.
        m_strings.insert_or_assign(fields.Text(0), fields.Text(1));
    }
}

void CPGameData::LoadShopPresets()
{
    CPFileReader reader("Data\\shop.dat", false);
    if (Failed(reader.Load()))
        return;
    CPTextReader lines(reader.Data(), reader.Size());
    std::string line;
    while (lines.NextLine(line))
        m_shopPresets.push_back(SPCarConfig::FromShopLine(line));
}

void CPGameData::LoadPlayer()
{
    CPFileReader reader("DATA\\player.dat", false);
    const bool read = Succeeded(reader.Load());
    // An unreadable file gives a car with nothing fitted, which is set and committed like any
    // other.
    SetCarConfig(read ? SPCarConfig::FromPlayerText(reader.Data(), reader.Size()) : SPCarConfig());
    CommitCarConfig();
}

void CPGameData::SetMoney(float amount)
{
    // The amount is stored before the command goes out, so a script that asks for the money in
    // answer gets the new value.
    m_money = amount;
    if (CPScriptManager::Instance)
        CPScriptManager::Instance->SendCommandByName("gamemenu", "change_money", FixedText(amount));
}

void CPGameData::LoadCoefficients()
{
    // The order here is the order of the lines in coeff.dat. Difficult mode sets all four to 1
    // without opening the file.
    float* const coefficients[] = {&m_enemyLifeCoefficient, &m_playerDamageCoefficient, &m_bonusChanceCoefficient,
                                   &m_levelTimeCoefficient};
    if (m_difficult) {
        for (float* coefficient : coefficients)
            *coefficient = 1.0f;
        return;
    }
    CPFileReader reader("DATA\\coeff.dat", false);
    // An unreadable file leaves the coefficients as they were, unlike a short one, whose missing
    // lines count as 1.
    if (Failed(reader.Load()))
        return;
    CPTextReader lines(reader.Data(), reader.Size());
    std::string line;
    // A file of two lines sets enemy life and player damage and leaves bonus chance and level time
    // at 1; a line with no leading number also gives 1.
    for (float* coefficient : coefficients) {
        // A zero from a missing line would make enemies die at once or levels end at once.
        const bool present = lines.NextLine(line);
        *coefficient = present ? LeadingFloat(line).value_or(1.0f) : 1.0f;
    }
}

SPSaveRecord CPGameData::CurrentSaveRecord(const std::string& fileName)
{
    SPSaveRecord record;
    // The autosave is titled from the string table, other slots by mission number and time.
    record.title = fileName == kAutosaveFileName ? GetString("autosave") : MissionSaveTitle(m_missionNumber, LocalTimeNow());
    record.money = MoneyForSave(m_money);
    record.mission = m_missionNumber;
    record.config = m_activeConfig;
    record.score = m_currentScore;
    record.difficult = m_difficult;
    return record;
}

namespace {
// Whether a save name may be used; other names are logged, never opened.
bool IsAllowedSlotName(const char* caller, const std::string& fileName)
{
    if (IsSaveSlotName(fileName))
        return true;
    CPLog::Print(CPLog::Instance(), CPLog::kError, "%s: refused \"%s\", not a save slot\n", caller, fileName.c_str());
    return false;
}
}  // namespace

HResult CPGameData::SaveGame(const std::string& fileName)
{
    if (!IsAllowedSlotName("SaveGame", fileName))
        return HR_FAIL;
    CPFileWriter writer(SaveSlotPath(fileName), true);
    CurrentSaveRecord(fileName).Write(writer);
    return writer.Save();
}

// Loading sets the money without telling the menu; it reads it when it needs it.
void CPGameData::Restore(const SPSaveRecord& record)
{
    m_money = static_cast<float>(record.money);
    m_missionNumber = record.mission;
    m_activeConfig = record.config;
    m_currentScore = record.score;
    m_difficult = record.difficult;
}

HResult CPGameData::LoadGame(const std::string& fileName)
{
    if (!IsAllowedSlotName("LoadGame", fileName))
        return HR_FAIL;
    CPFileReader reader(SaveSlotPath(fileName), true);
    // The file is read into a local record, so a failed load leaves the running game untouched.
    SPSaveRecord record;
    if (Failed(reader.Load()) || !SPSaveRecord::Read(reader, record))
        return HR_FAIL;
    Restore(record);
    // This has to follow Restore, which sets the m_difficult that decides between the file's
    // coefficients and 1.
    LoadCoefficients();
    return HR_OK;
}

std::array<std::string, kSaveSlots> CPGameData::GetSaves() const
{
    std::array<std::string, kSaveSlots> titles;
    // Slots count from 1 in the file names and from 0 in the array: the title of save1.sav goes to
    // titles[0].
    for (int slot = 1; slot <= kSaveSlots; ++slot) {
        char path[32];
        std::snprintf(path, sizeof path, "data\\saves\\save%d.sav", slot);
        titles[slot - 1] = ReadSaveTitle(path);
    }
    return titles;
}
