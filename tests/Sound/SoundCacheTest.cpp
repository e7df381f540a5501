// The sound cache on a recording device: shared and separate loads, the distances of 3D sounds,
// repeated separate loads that must not pile up, and unloading at shutdown.
#include <gtest/gtest.h>

#include "Core/Log.h"
#include "Sound/Audio.h"
#include "Sound/FakeSoundDevice.h"
#include "Sound/SoundCache.h"
#include "Support/WaveBytes.h"
#include "Support/TempWorkingFolder.h"

namespace {
// Runs one CNSoundCache over a fake device inside a temporary working folder, where tone.wav is
// the sole sound file that SetUp writes. The tests load by name, keep or drop the returned
// pointers, and then compare the cache's count with the buffers the device recorded. Dropping a
// pointer deletes nothing by itself: a sound goes when CPManagedObject::CollectGarbage runs and
// nothing refers to it any more. Log text gathers in one string through the sink.
class SoundCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PutSineWave("Data/Sounds/tone.wav", 441.0, 22050, 0.05);
        CPLog::SetSink([this](int, const std::string& message) { log += message; });
    }
    void TearDown() override
    {
        // The cache must let go of its sounds first, or the collection would find them still
        // referenced. The sink goes last, because it captures this and must not outlive the
        // fixture.
        cache.UnloadAll();
        CPManagedObject::CollectGarbage();
        CPLog::SetSink({});
    }

    // Walks the list of live managed objects instead of asking the cache, so a sound that has left
    // the cache but still exists is counted too.
    static int LiveSounds()
    {
        int count = 0;
        for (const CPManagedObject* object : CPManagedObject::LiveList())
            count += object->ClassName() == "CNSound";
        return count;
    }

    TempWorkingFolder folder;
    FakeSoundDevice device;
    // Declared after the device, so it is built with a valid address and destroyed before the
    // device.
    CNSoundCache cache{&device};
    std::string log;
};

TEST_F(SoundCacheTest, SharedLoadsReturnOneSoundAndSeparateLoadsNewOnes)
{
    EXPECT_EQ(CNSoundCache::Instance, &cache);
    const CPPtr<CNSound> first = cache.Load("tone.wav", false, false);
    const CPPtr<CNSound> again = cache.Load("tone.wav", false, false);
    const CPPtr<CNSound> separate = cache.Load("tone.wav", false, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, separate);
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_EQ(cache.Find("tone.wav"), first);
    EXPECT_FALSE(cache.Find("TONE.WAV")) << "names compare exactly";
    // Three loads but two buffers: the second shared load made none.
    EXPECT_EQ(device.buffers.size(), 2u);
    EXPECT_TRUE(first->HasBuffer());
}

TEST_F(SoundCacheTest, A3DSoundFromTheCacheHearsBetween40And50)
{
    CNAudio audio;  // the distances go through the sound system
    const CPPtr<CNSound> sound = cache.Load("tone.wav", true, false);
    const Platform::Sound3DParams& params = device.buffers.back()->params;
    EXPECT_EQ(params.minDistance, 40.0f);
    EXPECT_EQ(params.maxDistance, 50.0f);
    EXPECT_EQ(sound->Parameters3D().maxDistance, 50.0f);
    cache.Load("tone.wav", false, true);
    EXPECT_EQ(device.buffers.back()->writes3D, 0);
}

TEST_F(SoundCacheTest, RepeatedSeparateLoadsDoNotPileUp)
{
    const CPPtr<CNSound> held = cache.Load("tone.wav", false, true);
    const CPPtr<CNSound> playing = cache.Load("tone.wav", false, true);
    playing->Play(0, 1);
    for (int i = 0; i < 1000; ++i) {
        // The result is dropped at once, so from here on nothing but the cache can keep this copy
        // alive.
        cache.Load("tone.wav", false, true);
        CPManagedObject::CollectGarbage();
    }
    EXPECT_LE(cache.Count(), 3u) << "the first copy, the playing one and the newest";
    EXPECT_LE(LiveSounds(), 3);
    EXPECT_TRUE(cache.Find("tone.wav") == held) << "the first copy is what shared loads get";
    const CPPtr<CNSound> shared = cache.Load("tone.wav", false, false);
    EXPECT_EQ(shared, held);

    // A missing file gives one silent sound, shared by every later load.
    const CPPtr<CNSound> missing = cache.Load("missing.wav", false, false);
    EXPECT_FALSE(missing->HasBuffer());
    // Taken after the first failed load, so the silent sound is already included and ten more
    // loads must add nothing.
    const std::size_t count = cache.Count();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(cache.Load("missing.wav", false, false), missing);
    EXPECT_EQ(cache.Count(), count);
}

TEST_F(SoundCacheTest, UnloadAllStopsAndReleasesEverySound)
{
    cache.UnloadAll();
    EXPECT_EQ(log, "") << "an empty cache says nothing";
    CPPtr<CNSound> looping = cache.Load("tone.wav", false, false);
    cache.Load("tone.wav", false, true);
    cache.Load("other.wav", false, false);
    looping->Play(0, 1);
    ASSERT_TRUE(looping->IsPlaying());
    log.clear();  // other.wav is missing, and said so
    cache.UnloadAll();
    // The three are the shared tone.wav, its separate copy and the silent sound for other.wav.
    EXPECT_EQ(log, "3 sounds found in memory\nsounds unloaded from memory successfully\n");
    EXPECT_FALSE(looping->IsPlaying());
    EXPECT_EQ(cache.Count(), 0u);
    // The test's own reference kept the stopped sound alive after the unload; without this line
    // the collection would leave one.
    looping = nullptr;
    CPManagedObject::CollectGarbage();
    EXPECT_EQ(LiveSounds(), 0);
}
}  // namespace
