// A saved game as the game writes it, for tests that load one from a slot.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "Core/FileWriter.h"
#include "Core/Scramble.h"
#include "World/CarConfig.h"
#include "World/SaveGame.h"

namespace SaveFile {
// The scrambled bytes of a slot-1 save of that mission, with that money and car.
inline std::string MissionSave(std::int32_t mission, std::int32_t money, const SPCarConfig& car)
{
    SPSaveRecord record;
    record.title = MissionSaveTitle(mission, std::tm{});
    record.money = money;
    record.mission = mission;
    record.config = car;
    CPFileWriter writer(SaveSlotPath("save1.sav"), true);
    record.Write(writer);
    std::vector<std::uint8_t> bytes = writer.Buffer();
    ScrambleBuffer(bytes.data(), bytes.size());
    return {bytes.begin(), bytes.end()};
}
}  // namespace SaveFile
