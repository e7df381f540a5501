// The demo's sounds, on its built data: every sound its weapons.dat, ai.dat, enemy descriptions
// and scripts name is loaded through the real sound table and cache and holds samples, the music
// its scripts play is heard, a shot of the car's machine gun is heard through OpenAL Soft's
// loopback device, and a fight of several explosions there stays short of full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "AI/EnemyKind.h"
#include "AI/Task.h"
#include "Core/Config.h"
#include "Core/FileReader.h"
#include "Core/Log.h"
#include "Core/TextReader.h"
#include "Core/Tokenizer.h"
#include "Platform/Audio/OpenAL/LoopbackSoundOutput.h"
#include "Sound/Audio.h"
#include "Sound/Music.h"
#include "Sound/SoundCache.h"
#include "Support/LoopbackMeter.h"
#include "Support/TempWorkingFolder.h"
#include "Vehicles/WeaponsSystem.h"

namespace {
constexpr int kOutputRate = 44100;
// The classes whose Setup reads no sound item.
const std::set<std::string> kSilentClasses = {"gib", "gib1", "blood", "oil", "alien"};
// What the car's machine gun fires.
constexpr const char* kMachineGunKey = "trasser11";

class DemoSoundsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory_symlink(std::string(KESTRAVA_BIN_DIR) + "/Data", "Data");
        Platform::SoundOutput::Install(&loopback);
        CPLog::SetSink([this](int, const std::string& message) { log.push_back(message); });
        CPConfig::channels = 2;
        CPConfig::frequency = kOutputRate;
        CPConfig::bitrate = 16;
        CPConfig::soundVolume = 1.0f;
        CPConfig::musicVolume = 1.0f;
        music = MakeManaged<CPMusic>();
        audio = std::make_unique<CNAudio>();
        audio->Init(nullptr);
        ASSERT_NE(audio->Cache(), nullptr) << "the loopback device opens";
    }
    void TearDown() override
    {
        weapons = nullptr;
        music = nullptr;
        CPManagedObject::CollectGarbage();
        audio->ClearSounds();
        audio->Cache()->UnloadAll();
        CPManagedObject::CollectGarbage();
        audio.reset();
        Platform::SoundOutput::Install(nullptr);
        CPLog::SetSink({});
        CPConfig::RestoreInitialValues();
        CNSound::SetGlobalVolume(0.5f);
    }

    // The non-comment lines of a file of the demo's data, as the engine reads them.
    static std::vector<std::string> Lines(const std::string& gamePath)
    {
        CPFileReader reader(gamePath, false);
        EXPECT_EQ(reader.Load(), HR_OK) << gamePath;
        CPTextReader text(reader.Data(), reader.Size());
        std::vector<std::string> lines;
        for (std::string line; text.NextLine(line);)
            lines.push_back(line);
        return lines;
    }

    static void ExpectSamples(const CPPtr<CNSound>& sound, const std::string& what)
    {
        EXPECT_TRUE(sound && sound->HasBuffer() && sound->DataSize() > 0) << what;
    }
    // A sound of Sounds.dat, looked up as the game looks it up.
    void ExpectTableSound(const std::string& name, const std::string& namedBy)
    {
        ExpectSamples(audio->GetSound(name), "\"" + name + "\" of Sounds.dat, named by " + namedBy);
    }
    // The sound system writes the path of each sound it cannot make.
    void ExpectNoSoundComplaint() const
    {
        for (const std::string& line : log)
            EXPECT_EQ(line.find("Sounds"), std::string::npos) << line;
    }

    // The demo's weapons.dat read by the weapons system, each sound loaded through the cache.
    void StartWeapons()
    {
        weapons = MakeManaged<CPWeaponsSystem>();
        ASSERT_TRUE(weapons->Start());
    }

    TempWorkingFolder folder;
    Platform::LoopbackSoundOutput loopback;
    std::vector<std::string> log;
    CPPtr<CPMusic> music;
    std::unique_ptr<CNAudio> audio;
    CPPtr<CPWeaponsSystem> weapons;
};

TEST_F(DemoSoundsTest, EveryLineOfTheSoundTableHasSamplesAndTheCarsSoundsAreThere)
{
    std::vector<std::string> names;
    for (const auto& [name, sound] : audio->Sounds())
        names.push_back(name);
    EXPECT_GT(names.size(), 1u);
    for (const std::string& name : names)
        ExpectTableSound(name, "itself");
    for (const char* name : {"motor_low", "motor_med", "motor_high", "change_weapon", "undo_weapon"})
        ExpectTableSound(name, "the car");
    ExpectSamples(audio->LoadSound("fire_gun_flame.wav", false, false), "the car's flame thrower");
    ExpectNoSoundComplaint();
}

// A prototype's sound is the one every shot of its key plays; the super weapon also plays a sound
// of the table by the name of its first item.
TEST_F(DemoSoundsTest, EveryWeaponsKeyWhoseClassPlaysASoundHasOne)
{
    StartWeapons();
    for (const std::string& line : Lines(CPWeaponsSystem::kWeaponsFile)) {
        const SPWeaponsLine fields = SplitWeaponsLine(line);
        if (kSilentClasses.count(fields.typeWord))
            continue;
        const std::vector<CPPtr<CPShot>>* pool = weapons->Pool(fields.key);
        ASSERT_NE(pool, nullptr) << fields.key;
        ExpectSamples(pool->front()->ShotSound(), fields.key + " of weapons.dat");
        if (fields.typeWord == "super")
            ExpectTableSound(ParameterItems(fields.parameters).front(), fields.key + " of weapons.dat");
    }
    ExpectNoSoundComplaint();
}

// Each kind loops its sound while two or more live, and each state it can be in, each death and
// each blow of its mounts has a sound.
TEST_F(DemoSoundsTest, EveryEnemyKindHasItsLoopAndASoundForEachOfItsStates)
{
    const std::vector<std::string> lines = Lines(AI_Task::kKindsFile);
    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        SPKindLine read = ReadKindLine(line);
        SCOPED_TRACE(read.name);
        ExpectTableSound(read.loopSound, "ai.dat");
        SPEnemyKind& kind = read.kind;
        ASSERT_TRUE(AI_Task::LoadEnemyDescription(std::string(AI_Task::kDescriptionFolder) + "\\" + read.descriptionFile,
                                                  kind.meleeAttack1, kind.meleeAttack2, kind.fireAttack,
                                                  kind.animationSounds));
        std::vector<std::string> words = {"run", "death1", "death2"};
        if (kind.canShoot)
            words.push_back("fire");
        for (int mount = 1; kind.isMelee && mount <= kind.mountCount; ++mount) {
            words.push_back("melee" + std::to_string(mount));
            words.push_back("hit" + std::to_string(mount));
        }
        for (const std::string& word : words)
            EXPECT_EQ(kind.animationSounds.count(word), 1u) << "no sound for " << word;
        for (const auto& [word, name] : kind.animationSounds)
            ExpectTableSound(name, read.descriptionFile + " for " + word);
    }
    ExpectNoSoundComplaint();
}

// The scripts play sounds of the table by name and the music of Data\Music by file; the main
// script plays the sound of each word the level and the car say to it.
TEST_F(DemoSoundsTest, TheScriptsPlaySoundsOfTheTableAndMusicThatIsHeard)
{
    const std::regex soundCall(R"(PlaySpecialSound(?:3D)?\('([^']+)')");
    const std::regex musicCall(R"(PlayMusic(?:NoLoop)?\('([^']+)'\))");
    std::set<std::string> tracks;
    for (const auto& entry : std::filesystem::directory_iterator("Data/Scripts")) {
        const std::string text = TempWorkingFolder::FileText(entry.path().string());
        const std::string script = entry.path().filename().string();
        for (std::sregex_iterator call(text.begin(), text.end(), soundCall), end; call != end; ++call)
            ExpectTableSound((*call)[1], script);
        for (std::sregex_iterator call(text.begin(), text.end(), musicCall), end; call != end; ++call)
            tracks.insert((*call)[1]);
    }
    for (const char* word : {"say_show", "say_point", "say_critical", "say_super"})
        ExpectTableSound(word, "the main script");
    EXPECT_GE(tracks.size(), 2u) << "the menu's and the level's";
    LoopbackMeter meter(*audio->Device());
    for (const std::string& track : tracks) {
        SCOPED_TRACE(track);
        music->Play(track, true);
        ASSERT_TRUE(music->IsReady());
        std::vector<float> heard;
        for (int frame = 0; frame < 20; ++frame) {
            music->Update();
            const RenderedSound sound = meter.Render(1024);
            heard.insert(heard.end(), sound.left.begin(), sound.left.end());
        }
        EXPECT_GT(Rms(heard), 0.02);
    }
    ExpectNoSoundComplaint();
}

TEST_F(DemoSoundsTest, AShotOfTheMachineGunIsHeard)
{
    StartWeapons();
    audio->SetListenerPosition(SPVector3(0, 0, 0), SPVector3(0, 0, 0));
    audio->SetListenerOrientation(SPVector3(0, 0, 1), SPVector3(0, -1, 0));
    LoopbackMeter meter(*audio->Device());
    const RenderedSound before = meter.Render(4096);
    EXPECT_LT(Rms(before.left), 1e-4) << "nothing plays before the shot";

    weapons->CreateShot(kMachineGunKey, {0, -2, 1}, {0, -1, 0}, -1.0f, {}, 0);
    ASSERT_FALSE(weapons->Shots().empty());
    const CPPtr<CNSound>& sound = weapons->Shots().back()->ShotSound();
    ASSERT_TRUE(sound);
    EXPECT_TRUE(sound->IsPlaying());
    const RenderedSound shot = meter.Render(4096);
    EXPECT_GT(std::max(Rms(shot.left), Rms(shot.right)), 0.01) << "far above the silence before";
    meter.Skip(kOutputRate);
    EXPECT_FALSE(sound->IsPlaying()) << "a shot plays once";
    weapons->ClearShots();
}

// A fight near the car at the volumes of a new config.cfg: the level's music, the motor and the
// enemies' loops under the heavy machine gun, mines going off one after another, enemies dying in
// their blasts and the big blast of a wreck, each started a frame or a few after the one before.
TEST_F(DemoSoundsTest, AFightOfSeveralExplosionsStaysShortOfFullScale)
{
    constexpr float kNewConfigVolume = 0.5f;
    constexpr std::uint32_t kFrameSamples = kOutputRate / 50;
    constexpr int kFrames = 150;
    struct Blast {
        const char* file;
        int frame;
        SPVector3 position;
    };
    const Blast blasts[] = {
        {"explosion.wav", 0, {4, -6, 0}},         {"explosion.wav", 2, {-3, -8, 0}},
        {"explosion.wav", 3, {0, -5, 0}},         {"big_explosion.wav", 4, {6, -12, 0}},
        {"small_explosion.wav", 5, {1, -3, 0}},   {"scout_death.wav", 6, {-5, -10, 0}},
        {"big_explosion.wav", 8, {2, -9, 0}},     {"walker_death.wav", 9, {0, -7, 0}},
        {"super_boom.wav", 12, {0, -4, 0}},       {"explosion.wav", 20, {-2, -6, 0}},
    };
    audio->SetSoundVolume(kNewConfigVolume);
    audio->SetMusicVolume(kNewConfigVolume);
    audio->SetListenerPosition(SPVector3(0, 0, 0), SPVector3(0, 0, 0));
    audio->SetListenerOrientation(SPVector3(0, 0, 1), SPVector3(0, -1, 0));
    music->Play("level.wav", true);
    ASSERT_TRUE(music->IsReady());
    for (const char* loop : {"motor_high", "walker_loop", "scout_loop"})
        audio->PlayByName(loop, true);
    const CPPtr<CNSound> gun = audio->LoadSound("hmgun_shot.wav", true, true);
    std::vector<CPPtr<CNSound>> sounds;
    for (const Blast& blast : blasts) {
        sounds.push_back(audio->LoadSound(blast.file, true, true));
        ASSERT_TRUE(sounds.back()->HasBuffer()) << blast.file;
        audio->SetSoundPosition(sounds.back(), blast.position, SPVector3(0, 0, 0));
    }
    LoopbackMeter meter(*audio->Device());
    float peak = 0.0f;
    for (int frame = 0; frame < kFrames; ++frame) {
        music->Update();
        if (frame % 4 == 0) {
            gun->Stop();
            gun->Rewind();
            audio->SetSoundPosition(gun, SPVector3(0, -2, 0), SPVector3(0, 0, 0));
            gun->Play(0, 0);
        }
        for (std::size_t i = 0; i < std::size(blasts); ++i)
            if (blasts[i].frame == frame)
                sounds[i]->Play(0, 0);
        const RenderedSound sound = meter.Render(kFrameSamples);
        for (const std::vector<float>* channel : {&sound.left, &sound.right})
            for (float sample : *channel)
                peak = std::max(peak, std::abs(sample));
    }
    EXPECT_GT(peak, 0.1f) << "the fight is heard";
    EXPECT_LT(20.0 * std::log10(peak), -3.0) << "dBFS: a fight keeps its headroom";
}
}  // namespace
