// Short fuzz runs of the core's readers of outside data: game archives, the binary file reader,
// the line reader and tokenizer, config.cfg and numbers in text.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Archive.h"
#include "Core/Config.h"
#include "Core/FileReader.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/TextReader.h"
#include "Core/Tokenizer.h"
#include "Support/ArchiveBuilder.h"
#include "Support/Fuzz.h"
#include "Support/TempWorkingFolder.h"

namespace {
class ReadersFuzzTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPLog::SetSink([](int, const std::string&) {});
        std::filesystem::create_directories("Data");
    }
    void TearDown() override
    {
        CPLog::SetSink(nullptr);
        CPArchive::Mounted.clear();
    }
    static void PutBytes(const std::string& hostPath, const std::vector<char>& bytes)
    {
        TempWorkingFolder::PutFile(hostPath, std::string(bytes.begin(), bytes.end()));
    }

    TempWorkingFolder folder;
};

std::string ValidArchive()
{
    ArchiveBuilder builder;
    builder.AddFile("Data\\Sounds\\Sounds.dat", "shot shot.wav\n")
        .AddFile("Data\\Scripts\\main.lua", "while true do Update() end")
        .AddFile("Data\\a.txt", "a");
    TempWorkingFolder scratch;
    std::filesystem::create_directories("Data");
    builder.Save("Data\\game1.dat");
    return TempWorkingFolder::FileText("Data/game1.dat");
}

std::string ValidDirectory()
{
    ArchiveBuilder builder;
    builder.AddFile("Data\\Sounds\\Sounds.dat", "shot shot.wav\n").AddFile("Data\\a.txt", "a");
    const std::vector<std::uint8_t> directory = builder.Directory();
    return std::string(directory.begin(), directory.end());
}
}  // namespace

TEST_F(ReadersFuzzTest, ArchivesMountOrAreRefusedWhateverTheirBytes)
{
    const SPFuzzInput input{ValidArchive(), {std::string(4, '\xFF'), std::string(4, '\0'), "\x10\x27\0\0"}};
    const int runs = FuzzReader(input, [](const std::vector<char>& bytes) {
        CPArchive::Mounted.clear();
        PutBytes("Data/game1.dat", bytes);
        MountArchives();
        CPFileReader reader("Data\\Sounds\\Sounds.dat", false);
        reader.Load();
    });
    EXPECT_GT(runs, 50);
}

TEST_F(ReadersFuzzTest, ArchiveDirectoriesParseOrAreRefusedWhateverTheirBytes)
{
    const SPFuzzInput input{ValidDirectory(), {std::string(4, '\xFF'), std::string(4, '\0'), "\xFF\xFF\xFF\x7F"}};
    const int runs = FuzzReader(input, [](const std::vector<char>& bytes) {
        CPArchive archive;
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        const auto size = static_cast<std::int64_t>(bytes.size());
        if (archive.ParseDirectory(data, size, size, size + 64)) {
            for (const auto& [key, entry] : archive.entries)
                EXPECT_LE(std::int64_t{entry.offset} + entry.size, size + 64) << key;
        }
    });
    EXPECT_GT(runs, 200);
}

TEST_F(ReadersFuzzTest, TheFileReaderStopsAtTheEndOfAnyFile)
{
    const SPFuzzInput input{std::string("\x03\0\0\0abc\x02\0\0\0\0\0\x80\x3F", 16), {std::string("\xFF\xFF\xFF\x7F", 4)}};
    const int runs = FuzzReader(input, [](const std::vector<char>& bytes) {
        PutBytes("Data/record.bin", bytes);
        CPFileReader reader("Data\\record.bin", false);
        if (Failed(reader.Load()))
            return;
        while (!reader.ReadPastEnd()) {
            reader.ReadString();
            reader.ReadInt();
            reader.ReadFloat();
        }
        EXPECT_LE(reader.Cursor(), reader.Size());
    });
    EXPECT_GT(runs, 50);
}

TEST_F(ReadersFuzzTest, LinesAndFieldsComeFromAnyText)
{
    const SPFuzzInput input{"a//b\nc;\"d;e\";f\n[Sec]\n/* x\ny\n*/ z\n[]\n\"q\"\"q\";~]~]x\n",
                            {"//", "/*", "*/", "[", "]", "\"", "\"\"", "\r\n", std::string(1, '\0')}};
    const int runs = FuzzReader(input, [](const std::vector<char>& bytes) {
        CPTextReader reader(bytes.data(), static_cast<int>(bytes.size()));
        std::string line;
        int lines = 0;
        while (reader.NextLine(line)) {
            ASSERT_LE(++lines, static_cast<int>(bytes.size())) << "more lines than bytes";
            for (const char* separator : {";", " ", "~]", "\t"}) {
                CPTokenizer tokenizer(line, separator, true);
                std::string field;
                int fields = 0;
                while (tokenizer.Next(field))
                    ASSERT_LE(++fields, static_cast<int>(line.size()) + 1) << "more fields than characters";
            }
        }
    });
    EXPECT_GT(runs, 200);
}

TEST_F(ReadersFuzzTest, ConfigFilesLeaveEverySettingANumber)
{
    const SPFuzzInput input{"fullScreen = 0\r\nbloom = 1\r\nscreenWidth = 1024\r\nsoundVolume = 0.5\r\n+bboxes\r\n-mouse\r\n",
                            {" = ", "+", "-", "nan", "1e39", "99999999999", "\r\n"}};
    CPConfig config;
    const int runs = FuzzReader(input, [&config](const std::vector<char>& bytes) {
        PutBytes("config.cfg", bytes);
        config.Load("config.cfg");
        EXPECT_TRUE(std::isfinite(CPConfig::soundVolume) && std::isfinite(CPConfig::musicVolume));
    });
    CPConfig::RestoreInitialValues();
    EXPECT_GT(runs, 50);
}

TEST_F(ReadersFuzzTest, NumbersInAnyTextReadOrAreRefused)
{
    const SPFuzzInput input{"-12.5e3", {"e", "E", "+", "-", ".", "0x", "inf", "nan", "99999999999999999999"},
                            "0123456789.eE+- x"};
    const int runs = FuzzReader(input, [](const std::vector<char>& bytes) {
        const std::string text(bytes.begin(), bytes.end());
        LeadingInt(text);
        LeadingFloat(text);
        TextToInt(text);
        const float value = TextToFloat(text);
        EXPECT_FALSE(std::isnan(value)) << text;
    });
    EXPECT_GT(runs, 200);
}
