// The WAVE reader: the files it accepts (extra chunks, padding, extended formats), the files it
// refuses (cut short or malformed), reading to the end and back, and closing the file at once.
#include <gtest/gtest.h>

#include <dirent.h>

#include "Sound/WaveFile.h"
#include "Support/Fuzz.h"
#include "Support/TempWorkingFolder.h"
#include "Support/WaveBytes.h"

namespace {
// Assembles WAVE images byte by byte and hands them to CNWaveFile, mostly through OpenMemory and
// once through Open with a file on disk. A successful open gives a format, a size and samples that
// Read takes in portions until ResetFile goes back to the start; a refused one must leave the
// reader empty. The images share these ten sample bytes, all different, so a read that is shifted
// or cut short shows up in a comparison.
const std::vector<std::uint8_t> kSamples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// Gives the body of a fmt chunk without its header: sixteen bytes of fields, then the tail. A tail
// starts with a 16-bit count of the extra bytes after it, low byte first, so {2, 0, 0xAB, 0xCD}
// announces two.
std::vector<std::uint8_t> Fmt(std::uint16_t tag, const std::vector<std::uint8_t>& tail = {})
{
    WaveBytes fields;
    fields.Bytes(FormatFields(tag, 1, 22050, 16)).Bytes(tail);
    return fields.Get();
}

std::vector<std::uint8_t> Extensible()
{
    WaveBytes tail;
    // The count covers what follows it: 2 + 4 + 16 = 22. With the sixteen fields and the count
    // itself the body is 16 + 2 + 22 = 40 bytes.
    tail.U16(22).U16(16).U32(4);  // count, valid bits, channel mask
    // The leading 1 is the tag that SampleTag must report in place of 0xFFFE.
    tail.U16(1).U16(0).U16(0).U16(0x10).Bytes({0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    return Fmt(0xFFFE, tail.Get());
}

TEST(WaveFile, AcceptsExtraChunksPaddingAndExtendedFormats)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        // Sixteen bytes of fields, two for the count and then the extra bytes, so 18, 20 or 40
        // here. It is 18 even where the file holds no count.
        std::size_t formatSize;
        std::vector<std::uint8_t> extra;
    };
    const std::vector<std::uint8_t> twoExtra = {0xAB, 0xCD};
    const std::vector<std::uint8_t> extensible = Extensible();
    // The LIST body has five bytes, an odd number, so the reader must step over a pad byte to find
    // the next chunk. In the third row the samples come before the format, so the reader cannot
    // rely on chunk order.
    const Case cases[] = {
        {"plain", PcmWave(1, 22050, 16, kSamples), 18, {}},
        {"LIST and fact first",
         RiffWave(WaveBytes().Chunk("fmt ", Fmt(1)).Chunk("LIST", {'I', 'N', 'F', 'O', 'x'}).Chunk("fact", {0, 1, 0, 0})
                      .Chunk("data", kSamples).Get()),
         18, {}},
        {"data before fmt", RiffWave(WaveBytes().Chunk("data", kSamples).Chunk("fmt ", Fmt(1)).Get()), 18, {}},
        {"PCM with a count", RiffWave(WaveBytes().Chunk("fmt ", Fmt(1, {0, 0})).Chunk("data", kSamples).Get()), 18, {}},
        {"tag 3 with two extra bytes",
         RiffWave(WaveBytes().Chunk("fmt ", Fmt(3, {2, 0, 0xAB, 0xCD})).Chunk("data", kSamples).Get()), 20, twoExtra},
        {"tag 3 without a count", RiffWave(WaveBytes().Chunk("fmt ", Fmt(3)).Chunk("data", kSamples).Get()), 18, {}},
        {"extensible", RiffWave(WaveBytes().Chunk("fmt ", extensible).Chunk("data", kSamples).Get()), 40,
         std::vector<std::uint8_t>(extensible.begin() + 18, extensible.end())},
    };
    for (const Case& c : cases) {
        CNWaveFile wave;
        ASSERT_EQ(wave.OpenMemory(c.file), HR_OK) << c.what;
        ASSERT_NE(wave.Format(), nullptr);
        EXPECT_EQ(wave.Format()->Size(), c.formatSize) << c.what;
        EXPECT_EQ(wave.Format()->extra, c.extra) << c.what;
        EXPECT_EQ(wave.Format()->samplesPerSec, 22050u);
        EXPECT_EQ(wave.GetSize(), kSamples.size()) << c.what;
        // Larger than the ten bytes available: a read past the end still succeeds and reports what
        // it really copied.
        std::vector<std::uint8_t> read(64, 0);
        std::uint32_t count = 0;
        ASSERT_EQ(wave.Read(read.data(), 64, &count), HR_OK);
        read.resize(count);
        EXPECT_EQ(read, kSamples) << c.what;
    }
    CNWaveFile extended;
    // Index 6 is the extensible row; a case inserted before it moves that index.
    extended.OpenMemory(cases[6].file);
    EXPECT_EQ(extended.Format()->SampleTag(), Platform::kWaveFormatPcm);
}

TEST(WaveFile, RefusesFilesCutShortOrMalformed)
{
    const std::vector<std::uint8_t> good = PcmWave(1, 22050, 16, kSamples);
    std::vector<std::uint8_t> wrongForm = good;
    // Byte 8 is the first letter of the form name, after "RIFF" and the size, so the file now says
    // "AAVE".
    wrongForm[8] = 'A';
    std::vector<std::uint8_t> shortData = good;
    // The data chunk still promises ten bytes, but seven are left.
    shortData.resize(good.size() - 3);
    const std::vector<std::uint8_t> pcmFmt = Fmt(1);
    // Two bytes short of the sixteen that the fields need.
    const std::vector<std::uint8_t> fourteenByteFmt = RiffWave(
        WaveBytes().Chunk("fmt ", std::vector<std::uint8_t>(pcmFmt.begin(), pcmFmt.begin() + 14)).Chunk("data", kSamples).Get());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
    };
    // Each row breaks one rule. Eleven bytes are one short of the RIFF header, while the twelve of
    // "not RIFF" are long enough and fail on the name. A count of 9 is followed by two bytes. The
    // size 0xFFFFFFF0 would wrap a 32-bit sum, landing 16 bytes back instead of past the end, so a
    // careless bounds check would accept it.
    const Case cases[] = {
        {"empty", {}},
        {"eleven bytes", std::vector<std::uint8_t>(good.begin(), good.begin() + 11)},
        {"not RIFF", std::vector<std::uint8_t>(12, 'x')},
        {"not WAVE", wrongForm},
        {"fmt of 14 bytes", fourteenByteFmt},
        {"no data", RiffWave(WaveBytes().Chunk("fmt ", Fmt(1)).Get())},
        {"no fmt", RiffWave(WaveBytes().Chunk("data", kSamples).Get())},
        {"data cut short", shortData},
        {"fmt cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 30)},
        {"extra bytes beyond the chunk",
         RiffWave(WaveBytes().Chunk("fmt ", Fmt(3, {9, 0, 1, 2})).Chunk("data", kSamples).Get())},
        {"chunk size past the end", RiffWave(WaveBytes().Chunk("fmt ", Fmt(1)).Text("data").U32(0xFFFFFFF0u).Get())},
    };
    for (const Case& c : cases) {
        CNWaveFile wave;
        EXPECT_EQ(wave.OpenMemory(c.file), HR_FAIL) << c.what;
        EXPECT_EQ(wave.Format(), nullptr) << c.what;
        EXPECT_EQ(wave.GetSize(), 0u) << c.what;
        std::uint8_t byte = 0;
        // Starts at 5 so that the check below proves Read clears the count even when it fails.
        std::uint32_t count = 5;
        EXPECT_EQ(wave.Read(&byte, 1, &count), HR_NOT_INITIALIZED) << c.what;
        EXPECT_EQ(count, 0u);
    }
}

TEST(WaveFile, ReadsToTheEndAndResetGoesBack)
{
    CNWaveFile wave;
    ASSERT_EQ(wave.OpenMemory(PcmWave(1, 22050, 16, kSamples)), HR_OK);
    std::uint8_t buffer[16] = {};
    std::uint32_t count = 0;
    ASSERT_EQ(wave.Read(buffer, 4, &count), HR_OK);
    EXPECT_EQ(count, 4u);
    ASSERT_EQ(wave.Read(buffer, 16, &count), HR_OK);
    // Ten bytes less the four already read, so the first byte of this portion is 5.
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(buffer[0], 5);
    // At the end a read still succeeds and gives zero bytes; callers must look at the count to
    // notice the end.
    ASSERT_EQ(wave.Read(buffer, 16, &count), HR_OK);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(wave.ResetFile(), HR_OK);
    ASSERT_EQ(wave.Read(buffer, 16, &count), HR_OK);
    EXPECT_EQ(count, 10u);

    // Tried on an open reader, so the error comes from the null argument and not from a missing
    // file.
    EXPECT_EQ(wave.Read(nullptr, 4, &count), HR_INVALID_ARG);
    EXPECT_EQ(wave.Read(buffer, 4, nullptr), HR_INVALID_ARG);
    CNWaveFile closed;
    EXPECT_EQ(closed.ResetFile(), HR_NOT_INITIALIZED);
}

// Counts the entries of /proc/self/fd, which include "." and ".." and the descriptor opendir
// itself uses. The number therefore means something just in comparison with another call, where
// those extras cancel out. If the folder cannot be opened, the result is 0.
int OpenDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

TEST(WaveFile, OpensFromDiskByGamePathAndClosesTheFileAtOnce)
{
    TempWorkingFolder folder;
    const std::vector<std::uint8_t> file = PcmWave(1, 22050, 16, kSamples);
    TempWorkingFolder::PutFile("Data/Sounds/Shot.wav", std::string(file.begin(), file.end()));
    const int before = OpenDescriptors();
    CNWaveFile wave;
    ASSERT_EQ(wave.Open("data\\SOUNDS\\shot.WAV"), HR_OK);
    // Checked while wave is still alive, so it is Open that closed the file and not the
    // destructor.
    EXPECT_EQ(OpenDescriptors(), before);
    // With the file gone, the read below can be served from memory alone.
    std::filesystem::remove("Data/Sounds/Shot.wav");
    std::uint8_t buffer[16] = {};
    std::uint32_t count = 0;
    wave.ResetFile();
    ASSERT_EQ(wave.Read(buffer, 16, &count), HR_OK);
    EXPECT_EQ(count, 10u) << "the samples stay in memory";

    EXPECT_EQ(wave.Open(""), HR_INVALID_ARG);
    // The same file that opened before, now deleted, so this open fails while the reader still
    // holds the earlier samples.
    EXPECT_EQ(wave.Open("Data\\Sounds\\Shot.wav"), HR_FAIL);
    EXPECT_EQ(wave.Format(), nullptr) << "a failed open leaves nothing of the earlier file";
    EXPECT_EQ(wave.Open("..\\outside.wav"), HR_FAIL);
}
}  // namespace

// Any bytes open as a sound or are refused; what opened reads to its end and back.
TEST(WaveFile, OpensOrRefusesAnyBytes)
{
    WaveBytes list;
    list.Bytes({'L', 'I', 'S', 'T'}).U32(4).Bytes({'I', 'N', 'F', 'O'});
    const std::vector<std::uint8_t> listOnly = RiffWave(list.Get());
    const std::vector<std::uint8_t> pcm = PcmWave(2, 44100, 16, kSamples);
    const std::vector<std::uint8_t> extensible = RiffWave(Extensible());
    // Built around a valid stereo file. The runs of four 0xFF and four zero bytes read as the
    // largest and the smallest chunk size.
    const SPFuzzInput input{std::string(pcm.begin(), pcm.end()),
                            {"fmt ", "data", "LIST", "RIFF", "WAVE", std::string(4, '\xFF'), std::string(4, '\0'),
                             std::string(listOnly.begin(), listOnly.end()), std::string(extensible.begin(), extensible.end())}};
    const int runs = FuzzReader(input, [](const std::vector<char>& bytes) {
        CNWaveFile wave;
        // A refusal is a good outcome for damaged bytes; the checks below concern what did open.
        if (Failed(wave.OpenMemory(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))))
            return;
        // Sixteen bytes more than the reported size, so the read asks for more than there is and
        // must stop at the end.
        std::vector<std::uint8_t> samples(wave.GetSize() + 16);
        std::uint32_t read = 0;
        EXPECT_TRUE(Succeeded(wave.Read(samples.data(), static_cast<std::uint32_t>(samples.size()), &read)));
        EXPECT_LE(read, wave.GetSize());
        wave.ResetFile();
    });
    // Makes sure the fuzzing really ran, since a loop with no runs would pass every check above.
    EXPECT_GT(runs, 200);
}
