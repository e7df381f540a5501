/*
 * Drives the settings store through parsing, loading and saving in a temporary folder, and checks
 * how long its bindings live. Each key leads to a binding that writes to a static member of
 * CPConfig, so a parsed line changes values that outlast the store, and a new store puts the
 * initial ones back. Saving writes the bound keys in a fixed order and depends on the load before
 * it: a file that exists but could not be read is not overwritten. Bindings are reference counted
 * and are destroyed only by CollectGarbage.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Config.h"
#include "Core/Kernel.h"
#include "Core/Log.h"
#include "Support/RequiredTools.h"
#include "Support/TempWorkingFolder.h"

namespace {
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override { config = new CPConfig; }
    void TearDown() override
    {
        // Deleting the store gives up its references to the bindings, and only then can the
        // collection take them.
        delete config;
        CPManagedObject::CollectGarbage();
    }

    TempWorkingFolder folder;
    CPConfig* config = nullptr;
};

// The twelve keys in the order Save writes them, with their initial values. Two tests compare the
// whole file with this text, so a new key or another order has to be entered here too.
const char* const kDefaultFile =
    "fullScreen = 0\r\nbloom = 0\r\nscreenBPP = 16\r\nmusicVolume = 0.5\r\nmouse = 0\r\nbitrate = 8\r\n"
    "channels = 2\r\nbboxes = 0\r\nsoundVolume = 0.5\r\nscreenWidth = 640\r\nfrequency = 22050\r\n"
    "screenHeight = 480\r\n";

// A binding that takes a list, recording what it was given.
class ListDator : public CPDator {
public:
    MANAGED_CLASS(ListDator, "CPDator")
    void Set(const std::string& text) override { calls.push_back("set " + text); }
    void Add(const std::string& text) override { calls.push_back("add " + text); }
    void Subtract(const std::string& text) override { calls.push_back("sub " + text); }
    // With this answer ParseLine splits a signed value at the semicolons and passes on each item
    // through Add or Subtract.
    bool IsList() const override { return true; }
    std::string ToString() const override { return {}; }
    std::vector<std::string> calls;
};
}  // namespace

TEST_F(ConfigTest, TheStoreStartsWithTheInitialValuesAndWritesThemInTheFixedOrder)
{
    EXPECT_EQ(CPConfig::Instance, config);
    ASSERT_EQ(config->Save("config.cfg"), HR_OK);
    EXPECT_EQ(TempWorkingFolder::FileText("config.cfg"), kDefaultFile);
    // Whole-number and fractional bindings alike report the base class's name, which the search
    // through the live objects in the launcher test relies on.
    for (const char* key : {"screenWidth", "bloom", "mouse", "soundVolume"})
        EXPECT_EQ(config->Find(key)->ClassName(), "CPDator") << key;
    EXPECT_EQ(config->Find("ScreenWidth"), nullptr);
}

TEST_F(ConfigTest, EachLineSetsItsKey)
{
    // A sign alone means 1 or 0, but a written value beats it, so +bloom=0 gives 0. Numbers are
    // read as far as they go: 32bit gives 32 and 2e-3x gives 0.002. A whole number too large stops
    // at 2147483647, while a fractional one beyond the range of a float leaves the old value. Text
    // shows six significant digits. The last two rows have no key to set, so bloom is looked at
    // only to see that it kept its 7.
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    } cases[] = {
        {"+bloom", "bloom", "1"},
        {"-bloom", "bloom", "0"},
        {"bloom", "bloom", "0"},
        {"+bloom=0", "bloom", "0"},
        {"screenWidth=800", "screenWidth", "800"},
        {"  screenWidth \t=  800 \r", "screenWidth", "800"},
        {" +bloom", "bloom", "7"},          // a blank before the sign joins it to the key
        {"ScreenWidth = 800", "screenWidth", "1024"},  // keys are case-sensitive
        {"mouse = 0.25", "mouse", "0.25"},
        {"soundVolume = 1", "soundVolume", "1"},
        {"musicVolume = 0.333333333", "musicVolume", "0.333333"},
        {"screenBPP = 32bit", "screenBPP", "32"},
        {"screenHeight = 12.7", "screenHeight", "12"},
        {"frequency = -3", "frequency", "-3"},
        {"frequency = +44100", "frequency", "44100"},
        {"frequency = 99999999999", "frequency", "2147483647"},
        {"frequency = abc", "frequency", "1234"},  // not a number: unchanged
        {"frequency =", "frequency", "1234"},
        {"mouse = nan", "mouse", "0.75"},
        {"mouse = 1e99", "mouse", "0.75"},
        {"mouse = --1", "mouse", "0.75"},
        {"mouse = -.5", "mouse", "-0.5"},
        {"mouse = 2e-3x", "mouse", "0.002"},
        {"unknownKey = 5", "bloom", "7"},
        {"=5", "bloom", "7"},
    };
    for (const Case& c : cases) {
        // The starting values differ from the initial ones, so a line that changes nothing can be
        // told from one that resets its key.
        CPConfig::bloom = 7;
        CPConfig::screenWidth = 1024;
        CPConfig::frequency = 1234;
        CPConfig::mouse = 0.75f;
        config->ParseLine(c.line);
        EXPECT_EQ(config->Find(c.key)->ToString(), c.value) << c.line;
        EXPECT_TRUE(config->Find(c.key)->Equals(c.value));
        // The comparison is by exact text: one blank at the end already makes the value different.
        EXPECT_TRUE(config->Find(c.key)->NotEquals(std::string(c.value) + " "));
    }
}

TEST_F(ConfigTest, LoadReadsEveryLineAndTheLaterOfTwoWins)
{
    // 1115 characters in all. Had any part of it been parsed as a number, the height would no
    // longer be 480.
    const std::string longLine = "screenHeight = " + std::string(1100, '9');
    TempWorkingFolder::PutFile("CONFIG.CFG", "screenWidth = 800\r\n\r\nfullScreen = 1\nscreenWidth = 1024\n" + longLine +
                                                 "\nrubbish line\n+bloom\nmouse = 0.25");
    ASSERT_EQ(config->Load("config.cfg"), HR_OK);
    EXPECT_EQ(CPConfig::screenWidth, 1024);
    EXPECT_EQ(CPConfig::fullScreen, 1);
    EXPECT_EQ(CPConfig::screenHeight, 480);  // the over-long line is skipped whole
    EXPECT_EQ(CPConfig::bloom, 1);
    EXPECT_FLOAT_EQ(CPConfig::mouse, 0.25f);  // the last line has no line feed

    // The load found the file under its capital letters, and the save goes to that same file
    // instead of making a second one.
    ASSERT_EQ(config->Save("config.cfg"), HR_OK);
    EXPECT_EQ(std::filesystem::exists("config.cfg"), false);  // the file keeps its name
    const std::string saved = TempWorkingFolder::FileText("CONFIG.CFG");
    EXPECT_NE(saved.find("\r\nmouse = 0.25\r\n"), std::string::npos);
    EXPECT_NE(saved.find("bloom = 1\r\n"), std::string::npos);
    EXPECT_EQ(saved.find("rubbish"), std::string::npos);
    // The file is written anew from the bindings, one line for each key, so repeated, empty and
    // unknown lines are gone.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 12);
}

TEST_F(ConfigTest, AMissingFileKeepsTheValuesAndIsCreatedOnSave)
{
    CPConfig::screenWidth = 800;
    EXPECT_EQ(config->Load("config.cfg"), HR_FAIL);
    EXPECT_EQ(CPConfig::screenWidth, 800);
    // Back to the initial width, so that the saved text can be compared with the default file.
    CPConfig::screenWidth = 640;
    EXPECT_EQ(config->Save("config.cfg"), HR_OK);
    EXPECT_EQ(TempWorkingFolder::FileText("config.cfg"), kDefaultFile);
}

TEST_F(ConfigTest, AFileThatFailedToLoadIsNotWrittenOver)
{
    std::filesystem::create_directories("config.cfg");  // there, but not readable as a file
    EXPECT_EQ(config->Load("config.cfg"), HR_FAIL);
    // The refusal ignores letter case, so another spelling of the name does not get round it. It
    // applies to that file alone, as the save under another name shows.
    EXPECT_EQ(config->Save("Config.cfg"), HR_FAIL);
    EXPECT_TRUE(std::filesystem::is_directory("config.cfg"));
    EXPECT_EQ(config->Save("other.cfg"), HR_OK);
}

TEST_F(ConfigTest, NumbersIgnoreTheProcessLocale)
{
    // Copied into a string because a later call of setlocale may overwrite the text it returned.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if (std::setlocale(LC_ALL, name)) {
            comma = name;
            break;
        }
    // A call that finds no such locale changes nothing, so there is nothing to restore when the
    // test is skipped here.
    SKIP_UNLESS_INSTALLED(comma, "A locale with a decimal comma");
    config->ParseLine("mouse = 0.25");
    const std::string text = config->Find("mouse")->ToString();
    // Restored before the check, so a failure cannot leave the comma locale to later tests.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(text, "0.25");
}

TEST_F(ConfigTest, ListBindingsTakeEachItemByMode)
{
    CPPtr<ListDator> list = MakeManaged<ListDator>();
    config->Register("weapons", list);
    config->ParseLine("+weapons = a;b;");
    config->ParseLine("-weapons = c");
    config->ParseLine("weapons = ");
    // The closing semicolon yields a third, empty item. Without a sign the list is set once, here
    // to empty text.
    EXPECT_EQ(list->calls, (std::vector<std::string>{"add a", "add b", "add ", "sub c", "set "}));
}

TEST_F(ConfigTest, HoldersAreReleasedWhileTheMapKeepsTheBindings)
{
    CPDator* width = config->Find("screenWidth");
    // One reference belongs to the map and one to a separate holder. The plain pointer in this
    // test adds none.
    EXPECT_EQ(width->RefCount(), 2);
    config->ReleaseBindings();
    EXPECT_EQ(width->RefCount(), 1);
    config->ParseLine("screenWidth = 800");
    EXPECT_EQ(CPConfig::screenWidth, 800);

    // Registering under a taken key releases the earlier binding.
    config->Register("screenWidth", MakeManaged<CPIntDator>(&CPConfig::screenHeight));
    // The last reference is gone, but the object only waits for the next collection, so it can
    // still be asked.
    EXPECT_TRUE(width->IsPending());
}

TEST(ConfigStoreTest, TheLauncherStoreStartsWithBloomOn)
{
    TempWorkingFolder folder;
    auto* config = new CPConfig(1);
    EXPECT_EQ(CPConfig::bloom, 1);
    delete config;
    EXPECT_EQ(CPConfig::Instance, nullptr);
    // Without this the released bindings would still be in the live list searched below.
    CPManagedObject::CollectGarbage();
    for (const CPManagedObject* object : CPManagedObject::LiveList())
        EXPECT_NE(object->ClassName(), "CPDator");
}

TEST_F(ConfigTest, TheHoldersAreReleasedWhenTheMainLoopEnds)
{
    auto* kernel = new CPKernel;
    EXPECT_EQ(config->Find("bloom")->RefCount(), 2);
    // The end of the loop releases the holders just as ReleaseBindings does, and the map's own
    // reference remains.
    EXPECT_EQ(kernel->Run(), 0);  // nothing to run: the loop ends at once
    EXPECT_EQ(config->Find("bloom")->RefCount(), 1);
    delete kernel;
}
