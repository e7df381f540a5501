// Morph animations and their cache: the record's timing, frames, chunks and box, the frame shown
// at a time, one animation per name read once, and records that do not hold together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/FileReader.h"
#include "Render/Animation.h"
#include "Render/PRender.h"
#include "RenderFixture.h"
#include "Support/MeshBytes.h"

namespace {

// Drives CPAnimationCache through files on disk: a test builds a record in memory, saves it, and
// lets a new reader feed it to the cache, then checks the animation that comes back. Get does this
// for records meant to be good and notes in m_markerFollowed whether the reader stopped right
// behind the record; the refusal test loads its broken bytes itself. A released animation keeps
// its cache entry until a garbage collection, so checks that count or look up entries depend on
// when one runs.
class AnimationTest : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        StartedRenderer();
        m_cache = std::make_unique<CPAnimationCache>();
    }
    void TearDown() override
    {
        // Collects while the cache still exists, because a released animation drops out of the
        // cache during the collection.
        CPManagedObject::CollectGarbage();
        m_cache.reset();
        RenderFixture::TearDown();
    }

    // The animation of that name read from a file holding the record (and a marker behind it).
    CPPtr<CPAnimation> Get(const std::string& name, const MeshBytes& record, float scale = 1,
                           std::uint32_t colour = 0xFF808080u)
    {
        MeshBytes file;
        // The marker makes the reader's position visible: had the cache read too little or too
        // much, ReadInt would meet other bytes.
        file.Append(record).Int(0x5EED);
        file.Save("frames.anm");
        CPFileReader reader("frames.anm", false);
        EXPECT_EQ(reader.Load(), HR_OK);
        CPPtr<CPAnimation> animation = m_cache->Get(name, reader, scale, colour);
        m_markerFollowed = reader.ReadInt() == 0x5EED;
        return animation;
    }

    std::unique_ptr<CPAnimationCache> m_cache;
    // Overwritten by each Get, so it speaks for the latest call alone.
    bool m_markerFollowed = false;
};

TEST_F(AnimationTest, ARecordGivesTimedScaledFramesEachWithAChunkOfItsOwn)
{
    // A timing of 2400 means one second a frame, so three frames last 3 s; 240 below gives 240 /
    // 2400 = 0.1 s.
    const CPPtr<CPAnimation> walk = Get("walk", AnimationRecord(2400, {Triangle(0), Triangle(2), Triangle(-1)}), 2);
    ASSERT_TRUE(walk);
    EXPECT_TRUE(m_markerFollowed) << "the reader stands behind the record";
    EXPECT_FLOAT_EQ(walk->FrameTime(), 1.0f);
    EXPECT_FLOAT_EQ(walk->Duration(), 3.0f);
    ASSERT_EQ(walk->FrameCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const SPAnimationFrame& frame = walk->Frames()[static_cast<std::size_t>(i)];
        EXPECT_EQ(frame.frameIndex, i);
        EXPECT_EQ(frame.chunkName, "walk" + std::to_string(i));
        EXPECT_NE(frame.chunk, nullptr);
        EXPECT_EQ(frame.vertices[0].diffuse, 0xFF808080u);
    }
    EXPECT_FLOAT_EQ(walk->Frames()[1].vertices[1].position.x, 6.0f) << "positions are scaled";
    // The second frame reaches furthest right (3 * 2 = 6) and the third furthest left (-1 * 2 =
    // -2), so a box taken from one frame would fail: centre (6 - 2) / 2 = 2, half extent 8 / 2 =
    // 4.
    EXPECT_FLOAT_EQ(walk->BoundingBox().centre.x, 2.0f) << "the box spans every frame, from -2 to 6";
    EXPECT_FLOAT_EQ(walk->BoundingBox().halfExtents.x, 4.0f);
    EXPECT_FLOAT_EQ(walk->BoundingBox().halfExtents.y, 1.0f);
    EXPECT_FLOAT_EQ(Get("tenths", AnimationRecord(240, {Triangle()}))->FrameTime(), 0.1f);
}

TEST_F(AnimationTest, TheFrameShownWrapsByWholeDurationsAndKeepsToTheFrames)
{
    const CPPtr<CPAnimation> walk =
        Get("walk", AnimationRecord(2400, {Triangle(), Triangle(), Triangle(), Triangle()}));
    ASSERT_TRUE(walk);
    // Four frames of 1 s last 4 s. 4.5 wraps to 0.5 and shows frame 0, 9.25 loses two durations
    // and shows frame 1 at 1.25, but exactly 4.0 stays at the end and clamps to frame 3.
    const struct {
        float seconds;
        int frame;
    } cases[] = {{0, 0}, {1.5f, 1}, {4.0f, 3}, {4.5f, 0}, {-1, 0}, {9.25f, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(walk->FrameAt(c.seconds), c.frame) << c.seconds;
        EXPECT_EQ(walk->GetFrameChunk(c.seconds), walk->Frames()[static_cast<std::size_t>(c.frame)].chunk);
    }
    const CPPtr<CPAnimation> empty = Get("empty", AnimationRecord(2400, {}));
    ASSERT_TRUE(empty);
    // The index -1 stands for no frame, and GetFrameChunk has to turn it into null instead of
    // indexing with it.
    EXPECT_EQ(empty->FrameAt(1), -1);
    EXPECT_EQ(empty->GetFrameChunk(1), nullptr);
    EXPECT_FLOAT_EQ(empty->BoundingBox().halfExtents.x, 0.0f);
    const CPPtr<CPAnimation> timeless = Get("timeless", AnimationRecord(0, {Triangle(), Triangle()}));
    EXPECT_EQ(timeless->FrameAt(5), 0) << "a frame time of 0 shows the first frame";
}

TEST_F(AnimationTest, ALiveAnimationIsReadOnceAndALaterRequestStepsOverItsRecord)
{
    const CPPtr<CPAnimation> first = Get("beast&walk.anm", AnimationRecord(240, {Triangle(), Triangle()}), 1);
    // Scale, timing and frame count all differ from the first request, so anything taken from this
    // record would show in the checks below.
    const CPPtr<CPAnimation> second =
        Get("beast&walk.anm", AnimationRecord(2400, {Triangle(), Triangle(), Triangle()}), 5);
    EXPECT_EQ(second, first);
    EXPECT_TRUE(m_markerFollowed);
    EXPECT_EQ(first->FrameCount(), 2) << "the geometry, timing and box stay the first record's";
    EXPECT_FLOAT_EQ(first->FrameTime(), 0.1f);
    EXPECT_FLOAT_EQ(first->BoundingBox().halfExtents.x, 0.5f);
    EXPECT_EQ(m_cache->Count(), 1);
    EXPECT_NE(Get("head&walk.anm", AnimationRecord(240, {Triangle()})), first);
    // The pointer returned for the second name was a temporary and is already released, yet its
    // entry still counts because no collection has run.
    EXPECT_EQ(m_cache->Count(), 2);
}

TEST_F(AnimationTest, AnAnimationLeavesTheCacheWhenItGoes)
{
    CPPtr<CPAnimation> walk = Get("walk", AnimationRecord(240, {Triangle()}));
    EXPECT_EQ(m_cache->Find("walk"), walk.Get());
    walk = nullptr;
    EXPECT_NE(m_cache->Find("walk"), nullptr) << "released, it waits for the collection";
    CPManagedObject::CollectGarbage();
    EXPECT_EQ(m_cache->Find("walk"), nullptr);
}

TEST_F(AnimationTest, ARecordThatDoesNotHoldTogetherIsRefusedAndLeavesNothingUnderItsName)
{
    SPTestMesh pastTheVertices = Triangle();
    pastTheVertices.indices[0] = 7;
    const std::string valid = AnimationRecord(240, {Triangle(), Triangle()}).Bytes();
    // Announces 0x01000000 (16,777,216) vertices with nothing behind the count.
    MeshBytes hugeVertices;
    hugeVertices.Int(1).Float(240).Int(0x01000000);
    MeshBytes negativeFrames;
    negativeFrames.Int(-1).Float(240);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"cut short", valid.substr(0, valid.size() - 3)},
        {"a huge vertex count", hugeVertices.Bytes()},
        {"a negative frame count", negativeFrames.Bytes()},
        {"an index past the vertices", AnimationRecord(240, {pastTheVertices}).Bytes()},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        TempWorkingFolder::PutFile("broken.anm", bytes);
        CPFileReader reader("broken.anm", false);
        // The file itself must load, so that the refusal below comes from reading the record.
        ASSERT_EQ(reader.Load(), HR_OK);
        EXPECT_FALSE(m_cache->Get("walk", reader, 1, 0));
        // The cases share one name, so an entry left by a refused record could be handed to the
        // next case.
        EXPECT_EQ(m_cache->Find("walk"), nullptr);
    }
    EXPECT_TRUE(Get("walk", AnimationRecord(240, {Triangle()}))) << "the name reads anew once the record is good";
}

}  // namespace
