// Part animations stepping through their keys: where a pass ends and what the part's script
// hears, looping, several keys in one update, the part placed between keys, tracks that would
// loop for ever or divide by zero, copies, and the idle track run by activation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Core/GlobalTimer.h"
#include "DescriptionFixture.h"
#include "Render/PartAnimation.h"
#include "Scene/GameObject.h"
#include "Script/ScriptHandle.h"

namespace {

// Drives a keyed track by hand: a test gives it keys, starts it, sets the global frame time and
// calls Update. Keys lays the keys one unit apart in z, so the part's height reads directly as a
// place in the track. Run does the stepping, checks what reached the script and counts the passes
// that ended. The frame time is a static that outlives each test, so the fixture saves it first
// and puts it back last.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class PartAnimationTest : public DescriptionFixture {
protected:
    void SetUp() override
    {
        DescriptionFixture::SetUp();
        m_savedDelta = CPGlobalTimer::DeltaTime;
        part = MakeManaged<CPGameObject>("turret");
        part->SetScript(script);
        track = MakeManaged<CPPartAnimation>();
        track->SetOwner(part.Get());
    }
    void TearDown() override
    {
        // The track holds the part as its owner through a plain pointer, so it is let go first,
        // and both go before the base fixture is taken down.
        track = nullptr;
        part = nullptr;
        CPGlobalTimer::DeltaTime = m_savedDelta;
        DescriptionFixture::TearDown();
    }

    // Keys lifting the part by one unit each, with the durations given.
    void Keys(const std::vector<float>& durations)
    {
        std::vector<SPMatrix> keys;
        for (std::size_t i = 0; i < durations.size(); ++i)
            keys.push_back(MatrixTranslation(0, 0, static_cast<float>(i)));
        track->SetKeys(keys, durations);
    }
    // Updates `count` times by `seconds` and returns how many "animation_end" the script got.
    int Run(float seconds, int count)
    {
        CPGlobalTimer::DeltaTime = seconds;
        // A track that stops itself ends the loop early, so count is an upper limit: four updates
        // of 0.75 over two keys of one second stop after the second.
        for (int i = 0; i < count && track->IsStarted(); ++i)
            track->Update();
        int ends = 0;
        for (const SPScriptCommand& command : script->Commands()) {
            EXPECT_EQ(command.command, "animation_end");
            EXPECT_EQ(command.parameters, std::vector<std::string>{HandleToText(part.Get())});
            ++ends;
        }
        // Emptied so that the next Run counts only the ends of its own updates.
        script->Commands().clear();
        return ends;
    }

    CPPtr<CPGameObject> part;
    CPPtr<CPPartAnimation> track;

private:
    float m_savedDelta = 0;
};

TEST_F(PartAnimationTest, APassEndsAtTheSecondToLastKeyAndStopsATrackThatDoesNotLoop)
{
    Keys({1, 1, 1, 1});
    track->Start();
    // 1.5 seconds over keys of one second each leave the index at 1, with half a second still to
    // go to the end of the pass.
    EXPECT_EQ(Run(0.5f, 3), 0);
    EXPECT_EQ(track->KeyIndex(), 1);
    EXPECT_TRUE(track->IsStarted());
    EXPECT_EQ(Run(0.5f, 2), 1) << "two seconds: the key index reaches 2";
    EXPECT_FALSE(track->IsStarted());
    EXPECT_TRUE(track->IsKilled());
    EXPECT_EQ(track->KeyIndex(), 2);
    EXPECT_FLOAT_EQ(part->GetPosition().z, 2.0f) << "the part rests on the key its pass ended at";

    // Fewer than three keys still end, at the second key.
    track = MakeManaged<CPPartAnimation>();
    track->SetOwner(part.Get());
    Keys({1, 1});
    track->Start();
    EXPECT_EQ(Run(0.75f, 4), 1);
    EXPECT_FALSE(track->IsStarted());
    EXPECT_EQ(track->KeyIndex(), 1);
}

TEST_F(PartAnimationTest, ALoopingTrackEndsAPassEveryTimeAndGoesOn)
{
    Keys({1, 1, 1, 1});
    track->SetLooping(true);
    track->Start();
    // 52 updates of 0.25 make 13 seconds: six passes of two seconds and half of a seventh. A
    // quarter is exact in binary, so no rounding shifts an end into a neighbouring update.
    EXPECT_EQ(Run(0.25f, 52), 6) << "a pass every two seconds";
    EXPECT_TRUE(track->IsStarted());

    track = MakeManaged<CPPartAnimation>();
    track->SetOwner(part.Get());
    Keys({1, 1, 1, 1, 1});
    track->SetLooping(true);
    track->Start();
    EXPECT_EQ(Run(2.5f, 1), 0);
    EXPECT_EQ(track->KeyIndex(), 2) << "one update passes several keys";
    // Five keys make a pass of three seconds. With the 2.5 already run the track has seen 9.5
    // seconds, which holds the ends at 3, 6 and 9.
    EXPECT_EQ(Run(7.0f, 1), 3) << "and several passes";
}

TEST_F(PartAnimationTest, ThePartIsPlacedBetweenItsKeyAndTheNext)
{
    track->SetKeys({MatrixTranslation(0, 0, 0), MatrixRotationZ(kPi / 2) * MatrixTranslation(0, 0, 2)}, {1, 1});
    track->Start();
    Run(0.5f, 1);
    EXPECT_FLOAT_EQ(part->GetPosition().z, 1.0f);
    const SPQuaternion& q = part->GetRotation();
    // For a turn about z alone, z and w are the sine and cosine of half the angle, so twice the
    // arc tangent gives the angle back: 45 of the 90 degrees.
    EXPECT_NEAR(2 * std::atan2(q.z, q.w), kPi / 4, 1e-3f) << "half way round";
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(part->WorldMatrix()[3][2], 1.0f) << "the transform is refreshed";
}

TEST_F(PartAnimationTest, TracksThatWouldLoopForEverOrDivideByZeroEndEveryUpdate)
{
    // Each row must return from its updates at all; started then tells whether the track ended
    // itself or was left running.
    struct Case {
        const char* what;
        std::vector<float> durations;
        bool loop;
        float step;
        bool started;  // after the updates
    } cases[] = {
        {"no keys", {}, true, 1, true},
        {"one key", {0.5f}, false, 1, false},
        {"no time in a looping pass", {0, 0, 0}, true, 1, false},
        {"negative durations", {-1, -1, -1}, true, 1, false},
        {"a NaN duration", {kNaN, 1}, true, 1, true},
        {"a NaN frame time", {1, 1}, true, kNaN, true},
        {"a huge frame time", {0.001f, 0.001f}, true, 1e30f, true},
        {"a tiny pass", {1e-30f, 1e-30f}, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        track = MakeManaged<CPPartAnimation>();
        track->SetOwner(part.Get());
        Keys(c.durations);
        track->SetLooping(c.loop);
        track->Start();
        Run(c.step, 3);
        EXPECT_EQ(track->IsStarted(), c.started);
        // The index must stay on an existing key whatever the input was; with no keys the limit is
        // 0, not -1.
        EXPECT_LE(track->KeyIndex(), std::max(static_cast<int>(c.durations.size()) - 1, 0));
    }
}

TEST_F(PartAnimationTest, ACopyTakesTheKeysAndTheLoopButNotThePlaceOrTheOwner)
{
    Keys({1, 1, 1});
    track->SetLooping(true);
    track->Start();
    // Moves the source off its start, so that the zeros expected of the copy cannot simply be the
    // source's own values.
    Run(1.5f, 1);
    const CPPtr<CPGameObject> other = MakeManaged<CPGameObject>("other");
    const CPPtr<CPObjectAnimation> copy = track->CopyFor(*other);
    auto* copied = dynamic_cast<CPPartAnimation*>(copy.Get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Owner(), other.Get());
    EXPECT_EQ(copied->Keys(), track->Keys());
    EXPECT_TRUE(copied->IsLooping());
    EXPECT_EQ(copied->KeyIndex(), 0);
    EXPECT_FLOAT_EQ(copied->Elapsed(), 0.0f);
    EXPECT_FALSE(copied->IsStarted());
}

TEST_F(PartAnimationTest, TheIdleTrackRunsWhileItsPartIsActive)
{
    Keys({1, 1, 1});
    part->SetScript({});
    part->SetAnimation("idle", track);
    part->Activate(700);
    EXPECT_TRUE(track->IsStarted());
    EXPECT_EQ(track->Priority(), 700);
    // Nothing here asked the track to loop, so activation itself turned looping on, just as it
    // handed its own priority of 700 to the track.
    EXPECT_TRUE(track->IsLooping());
    part->Deactivate();
    EXPECT_FALSE(track->IsStarted());
}

}  // namespace
