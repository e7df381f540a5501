// Sounds and music from the scripts, through OpenAL Soft's loopback: a named sound restarts
// rather than doubling, StopSounds walks past the empty entries unknown names leave and spares
// the music, music names stay inside Data\Music; the volumes, mouse, brightness and difficulty
// settings and their way into config.cfg; the key bindings as the menu reads and changes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Core/Config.h"
#include "Platform/Media.h"
#include "ScriptApiFixture.h"
#include "Support/LoopbackMeter.h"
#include "Support/OggTone.h"

namespace {
// Reaches the sounds behind the script calls, to check whether they play and how far they have
// got.
class SoundAndSettingsTest : public ScriptApiFixture {
protected:
    CPPtr<CNSound> Sound(const std::string& name) { return CNAudio::Instance->Sounds()[name]; }
    std::uint32_t Position(const CPPtr<CNSound>& sound)
    {
        std::uint32_t position = 0;
        sound->Buffer()->GetCurrentPosition(position);
        return position;
    }
    // The loopback device plays only as frames are rendered, so positions move on here and stand
    // still between calls.
    void Mix(std::uint32_t frames) { LoopbackMeter(*CNAudio::Instance->Device()).Render(frames); }
};
}  // namespace

TEST_F(SoundAndSettingsTest, ANamedSoundAskedForAgainStartsOverInsteadOfPlayingTwice)
{
    ASSERT_EQ(Run("PlaySpecialSound('click')"), "");
    const CPPtr<CNSound> click = Sound("click");
    ASSERT_TRUE(click && click->HasBuffer());
    EXPECT_TRUE(click->IsPlaying());
    Mix(4096);
    // Proves that the sound has left its start, without which the 0 checked below would say
    // nothing.
    ASSERT_GT(Position(click), 0u);
    ASSERT_EQ(Run("PlaySpecialSound('click') PlaySpecialSound('click')"), "");
    EXPECT_TRUE(click->IsPlaying());
    // Nothing was mixed since the restart, so the position is exactly 0.
    EXPECT_EQ(Position(click), 0u) << "back at its start";
    ASSERT_EQ(Run("PlaySpecialSound3D('boom', 3, 4, 0)"), "");
    EXPECT_FLOAT_EQ(Sound("boom")->Parameters3D().position.x, 3.0f);
}

TEST_F(SoundAndSettingsTest, StopSoundsSkipsEmptyEntriesAndLeavesTheMusicPlaying)
{
    ASSERT_TRUE(WriteOggTone("Data/Music/theme.ogg", 441.0, 2.0));
    ASSERT_EQ(Run("PlaySpecialSound('nothing') PlaySpecialSound('click') PlaySpecialSound3D('boom', 1, 1, 1)"
                  "PlayMusicNoLoop('theme.ogg')"),
              "");
    // Counted before Sound looks the name up, because a map's operator[] can add the missing entry
    // itself.
    ASSERT_EQ(CNAudio::Instance->Sounds().count("nothing"), 1u);
    EXPECT_FALSE(Sound("nothing")) << "an unknown name leaves an empty entry";
    // Loaded by file and not through a script call, and still StopSounds must reach it.
    const CPPtr<CNSound> cached = CNAudio::Instance->LoadSound("click.wav", false, true);
    cached->Play(0, 1);
    ASSERT_EQ(Run("StopSounds()"), "");
    EXPECT_FALSE(Sound("click")->IsPlaying());
    EXPECT_FALSE(Sound("boom")->IsPlaying());
    EXPECT_FALSE(cached->IsPlaying()) << "every sound of the program";
    EXPECT_EQ(Position(Sound("click")), 0u);
    ASSERT_NE(music->Graph(), nullptr);
    Platform::MediaState state = Platform::MediaState::Stopped;
    music->Graph()->GetState(1, state);
    EXPECT_EQ(state, Platform::MediaState::Running);
}

TEST_F(SoundAndSettingsTest, MusicNamesComeBackAsGivenAndReachNothingOutsideDataMusic)
{
    ASSERT_TRUE(WriteOggTone("Data/Music/theme.ogg", 441.0, 0.5));
    // The file does exist, so a null graph below comes from the refusal of the name and not from a
    // missing file.
    ASSERT_TRUE(WriteOggTone("Data/outside.ogg", 441.0, 0.5));
    ASSERT_EQ(Run("PlayMusic('theme.ogg')"), "");
    EXPECT_EQ(Call("GetMusicName()"), "theme.ogg");
    EXPECT_NE(music->Graph(), nullptr);
    const std::string absolute = std::filesystem::absolute("Data/outside.ogg").string();
    // The four backslashes are two in the chunk, which Lua reads as one. A graph from theme.ogg is
    // in place before the first name, so a refused name also drops the music played before.
    for (const std::string& name : {std::string("../outside.ogg"), std::string("..\\\\outside.ogg"), absolute}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Run("PlayMusic('" + name + "')"), "");
        EXPECT_EQ(music->Graph(), nullptr);
    }
}

TEST_F(SoundAndSettingsTest, SettingsAreReadBackAndWrittenToConfigCfg)
{
    // The music volume of 3 is cut to 1, and the NaN given to SetMouse leaves the 1.5 set just
    // before.
    ASSERT_EQ(Run("SetSoundVolume(0.25) SetMusicVolume(3) SetMouse(1.5) SetMouse(0/0) SetDifficulty(1.7)"
                  "SetBrightness(0)"),
              "");
    EXPECT_EQ(Call("GetSoundVolume(), GetMusicVolume(), GetMouse()"), "0.25|1|1.5");
    EXPECT_NEAR(std::stod(Call("GetBrightness()")), 0.05, 1e-8) << "raised to its least";
    ASSERT_EQ(Run("SetBrightness(0.8)"), "");
    EXPECT_NEAR(std::stod(Call("GetBrightness()")), 0.8, 1e-6);
    EXPECT_EQ(CPConfig::bloom, 1) << "the difficulty setting is the bloom setting, truncated";
    CPConfig config;
    // Known values go straight into the static settings, so the check of the written file does not
    // hang on the script calls above.
    CPConfig::soundVolume = 0.25f;
    CPConfig::mouse = 1.5f;
    CPConfig::bloom = 1;
    ASSERT_EQ(config.Save("config.cfg"), HR_OK);
    const std::string written = TempWorkingFolder::FileText("config.cfg");
    EXPECT_NE(written.find("soundVolume = 0.25"), std::string::npos) << written;
    EXPECT_NE(written.find("mouse = 1.5"), std::string::npos) << written;
}

TEST_F(SoundAndSettingsTest, TheDifficultFlagIsANumberAndTheDifficultyAlwaysTrue)
{
    ASSERT_EQ(Run("SetDifficult(0)"), "");
    // GetDifficult gives 1 for the 0 passed in, because Lua takes 0 as true; only nil or false
    // clears the flag. GetDifficulty answers true in both states.
    EXPECT_EQ(Call("GetDifficult(), GetDifficulty()"), "1|true") << "0 is a true boolean";
    ASSERT_EQ(Run("SetDifficult(nil)"), "");
    EXPECT_EQ(Call("GetDifficult(), GetDifficulty()"), "0|true");
}

TEST_F(SoundAndSettingsTest, KeyBindingsAreShownReboundAndSaved)
{
    // Actions.cfg names "fire" twice: three lines, two actions; the later line wins.
    ASSERT_EQ(Run("count, keys, labels = GetActionNames()"), "");
    // The count is that of the actions, 2, while the keys have an entry for each line, 3. Both
    // "fire" lines show Enter, named "Vvod" in strings.txt, and the label of the later line.
    EXPECT_EQ(Call("count, #keys, keys[1], keys[2], keys[3], labels[1], labels[2]"), "2|3|Vvod|M|Vvod|Fire again|Map");
    // SetAction takes the label the menu shows and the key's name as in Actions.cfg. Enter
    // belonged to "fire", which loses it and shows "---", the text for undefined.
    ASSERT_EQ(Run("SetAction('Map', 'Enter') count, keys = GetActionNames()"), "");
    EXPECT_EQ(Call("keys[1], keys[2]"), "---|Vvod") << "the key's earlier action is left undefined";
    ASSERT_EQ(Run("SaveActions()"), "");
    // Saving keeps all three lines in their order, and both "fire" lines get the same label and
    // key.
    EXPECT_EQ(TempWorkingFolder::FileText("Actions.cfg"),
              "fire;Fire again;undefined\r\nmap;Map;Enter\r\nfire;Fire again;undefined\r\n");
    ASSERT_EQ(Run("SetAction('Fire again', 'Space') count, keys = GetActionNames()"), "");
    EXPECT_EQ(Call("keys[1]"), "Probel");
    ASSERT_EQ(Run("SetAssignKey() SetActions(false)"), "");
    // Turning the actions off afterwards does not disarm the wait for a key.
    EXPECT_TRUE(input->KeyAssignArmed());
}
