// The batch's vertex and index buffer pairs on the recording device: sizes and modes, the pair
// each fill uses, failed creations and locks, and the lost-device cycle.
#include <gtest/gtest.h>

#include "BatchFixture.h"

using namespace Platform;

namespace {

class VertexBufferTest : public BatchFixture {
protected:
    // Zero counts ask for the default capacities. The check is an EXPECT because an ASSERT cannot
    // be used in a function that returns a value.
    CPPtr<CPIVertexBuffer> Made(bool isStatic, int vertices = 0, int indices = 0)
    {
        CPPtr<CPIVertexBuffer> buffer = MakeManaged<CPIVertexBuffer>();
        EXPECT_TRUE(buffer->Create(isStatic, vertices, indices));
        return buffer;
    }
};

TEST_F(VertexBufferTest, DefaultCapacitiesAndModes)
{
    const CPPtr<CPIVertexBuffer> dynamic = Made(false);
    ASSERT_EQ(dynamic->PairCount(), 2);
    for (int pair = 0; pair < 2; ++pair) {
        ASSERT_NE(dynamic->VertexBuffer(pair), nullptr);
        // A vertex takes 48 bytes and an index 2, so the defaults hold 65536 vertices and 262144
        // indices in each pair.
        EXPECT_EQ(dynamic->VertexBuffer(pair)->Length(), 3145728u);
        EXPECT_EQ(dynamic->IndexBuffer(pair)->Length(), 524288u);
        EXPECT_EQ(dynamic->VertexBuffer(pair)->Usage(), GfxUsage::WriteOnly | GfxUsage::DoNotClip | GfxUsage::Dynamic);
        EXPECT_EQ(dynamic->VertexBuffer(pair)->Fvf(), 0x2D2u);
        EXPECT_EQ(dynamic->IndexBuffer(pair)->Format(), GfxFormat::Index16);
    }
    const CPPtr<CPIVertexBuffer> fixed = Made(true, 100, 300);
    EXPECT_EQ(fixed->PairCount(), 1);
    // Asking a static buffer for a second pair is allowed and gives null.
    EXPECT_EQ(fixed->VertexBuffer(1), nullptr);
    EXPECT_EQ(fixed->VertexBuffer(0)->Length(), 4800u);
    EXPECT_EQ(fixed->IndexBuffer(0)->Usage(), GfxUsage::WriteOnly);
}

TEST_F(VertexBufferTest, ASecondCreateMakesNothingAndOnlyRewindsThePair)
{
    const CPPtr<CPIVertexBuffer> buffer = Made(false);
    // One finished fill moves on to pair 1, so the rewind to pair 0 below can be seen.
    ASSERT_TRUE(buffer->Lock(0, 0));
    buffer->Unlock();
    ASSERT_EQ(buffer->Current(), 1);
    GfxVertexBuffer* before = buffer->VertexBuffer(0);
    const std::size_t created = m_recorder->Count(GfxCall::CreateVertexBuffer);
    // The refused request differs in mode and size, and neither reaches the existing buffers:
    // there are still two pairs.
    EXPECT_FALSE(buffer->Create(true, 10, 10));
    EXPECT_EQ(buffer->Current(), 0);
    EXPECT_EQ(buffer->VertexBuffer(0), before);
    EXPECT_EQ(buffer->PairCount(), 2);
    EXPECT_EQ(m_recorder->Count(GfxCall::CreateVertexBuffer), created);
}

TEST_F(VertexBufferTest, EachFillUsesTheNextPair)
{
    // The pairs expected at three fills in a row: a dynamic buffer alternates between its two, a
    // static one has only pair 0.
    const struct {
        bool isStatic;
        std::vector<int> pairs;
    } cases[] = {{false, {0, 1, 0}}, {true, {0, 0, 0}}};
    for (const auto& c : cases) {
        const CPPtr<CPIVertexBuffer> buffer = Made(c.isStatic);
        for (const int pair : c.pairs) {
            EXPECT_EQ(buffer->Current(), pair) << (c.isStatic ? "static" : "dynamic");
            ASSERT_TRUE(buffer->Lock(0, 0));
            // The refused second lock must not advance the pair either, or the sequence above
            // would break.
            EXPECT_FALSE(buffer->Lock(0, 0)) << "a locked buffer locks again";
            buffer->Unlock();
            EXPECT_FALSE(buffer->IsLocked());
        }
    }
}

TEST_F(VertexBufferTest, FailedCreationsAreLoggedWithTheirLines)
{
    const struct {
        // The number is part of the expected log text, so changing what the buffer reports means
        // changing it here too.
        GfxCall call;
        const char* line;
    } cases[] = {{GfxCall::CreateVertexBuffer, "DXError if PIVertexBuffer on line 86\n"},
                 {GfxCall::CreateIndexBuffer, "DXError if PIVertexBuffer on line 97\n"}};
    for (const auto& c : cases) {
        m_log.clear();
        m_recorder->Fail(c.call, HR_GFX_OUT_OF_VIDEO_MEMORY, 1);
        CPPtr<CPIVertexBuffer> buffer = MakeManaged<CPIVertexBuffer>();
        EXPECT_FALSE(buffer->Create(false, 0, 0));
        EXPECT_TRUE(Logged(c.line)) << c.line;
        // The pair that lacks a buffer is never locked; the whole one still is.
        EXPECT_FALSE(buffer->Lock(0, 0));
        EXPECT_FALSE(buffer->IsLocked());
    }
}

TEST_F(VertexBufferTest, RefusesCountsTheDeviceCannotTake)
{
    // The last case needs 100000000 * 48 = 4800000000 bytes, more than 32 bits can hold, and has
    // to be refused before the size wraps to a small one.
    for (const auto& [vertices, indices] : {std::pair{-1, 0}, std::pair{0, -5}, std::pair{100000000, 0}}) {
        CPPtr<CPIVertexBuffer> buffer = MakeManaged<CPIVertexBuffer>();
        EXPECT_FALSE(buffer->Create(false, vertices, indices)) << vertices << ", " << indices;
        EXPECT_EQ(buffer->VertexBuffer(0), nullptr);
    }
    const CPPtr<CPIVertexBuffer> buffer = Made(false, 10, 30);
    // A lock is checked against the capacity of 10 vertices and 30 indices: 11 is refused, while
    // exactly 10 and 30 still fit.
    EXPECT_FALSE(buffer->Lock(11, 0));
    EXPECT_FALSE(buffer->Lock(-1, 0));
    EXPECT_TRUE(buffer->Lock(10, 30));
    buffer->Unlock();
}

TEST_F(VertexBufferTest, AFailedLockLeavesTheBufferUnlockedAndLogged)
{
    const CPPtr<CPIVertexBuffer> buffer = Made(false);
    // Just one lock fails, so the retry below succeeds.
    m_recorder->Fail(GfxCall::LockBuffer, HR_GFX_INVALID_CALL, 1);
    EXPECT_FALSE(buffer->Lock(0, 0));
    EXPECT_FALSE(buffer->IsLocked());
    EXPECT_TRUE(Logged("DXError if PIVertexBuffer on line 152\n"));
    // A failed lock does not use up the pair: the retry starts on the same one.
    EXPECT_EQ(buffer->Current(), 0);
    EXPECT_TRUE(buffer->Lock(0, 0));
    buffer->Unlock();
}

TEST_F(VertexBufferTest, ALostDeviceUnlocksAndLetsGoUntilTheReset)
{
    const CPPtr<CPIVertexBuffer> buffer = Made(false, 1000, 3000);
    // The finished fill makes pair 1 current and the next lock leaves it open, so the loss strikes
    // with both the pair index and the lock to be reset.
    ASSERT_TRUE(buffer->Lock(0, 0));
    buffer->Unlock();
    ASSERT_TRUE(buffer->Lock(0, 0));
    buffer->OnLostDevice();
    EXPECT_FALSE(buffer->IsLocked());
    for (int pair = 0; pair < 2; ++pair) {
        EXPECT_EQ(buffer->VertexBuffer(pair), nullptr);
        EXPECT_EQ(buffer->IndexBuffer(pair), nullptr);
    }
    // A lost buffer is never touched by a lock; a second loss changes nothing.
    const std::size_t locks = m_recorder->Count(GfxCall::LockBuffer);
    EXPECT_FALSE(buffer->Lock(0, 0));
    buffer->OnLostDevice();
    // The count is unchanged, so the refused lock never reached the device.
    EXPECT_EQ(m_recorder->Count(GfxCall::LockBuffer), locks);

    buffer->OnResetDevice();
    EXPECT_EQ(buffer->Current(), 0);
    EXPECT_EQ(buffer->PairCount(), 2);
    ASSERT_NE(buffer->VertexBuffer(1), nullptr);
    // The counts given to Create outlive the loss: 1000 * 48 = 48000 bytes of vertices and 3000 *
    // 2 = 6000 of indices.
    EXPECT_EQ(buffer->VertexBuffer(1)->Length(), 48000u);
    EXPECT_EQ(buffer->IndexBuffer(1)->Length(), 6000u);
    EXPECT_TRUE(buffer->Lock(0, 0));
    buffer->Unlock();
}

TEST_F(VertexBufferTest, AHalfMadeResetIsLetGoWhole)
{
    const CPPtr<CPIVertexBuffer> buffer = Made(false);
    buffer->OnLostDevice();
    // With an index buffer refused, no vertex buffer may stay behind in either pair.
    m_recorder->Fail(GfxCall::CreateIndexBuffer, HR_GFX_OUT_OF_VIDEO_MEMORY, 1);
    buffer->OnResetDevice();
    for (int pair = 0; pair < 2; ++pair)
        EXPECT_EQ(buffer->VertexBuffer(pair), nullptr);
    // The next reset starts from nothing and succeeds.
    buffer->OnResetDevice();
    EXPECT_NE(buffer->VertexBuffer(0), nullptr);
    EXPECT_NE(buffer->IndexBuffer(0), nullptr);
}

}  // namespace
