// Animated bodies playing requests on the global clock: the frames shown, counted runs that stop
// on the second-to-last frame, the report frames, speed and start offset, what a request changes,
// the counts that always match what a merged fill writes, and copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/FileReader.h"
#include "Core/GlobalTimer.h"
#include "DescriptionFixture.h"
#include "Render/AnimatedObject.h"
#include "Scene/AnimationRequest.h"
#include "Scene/GameObject.h"
#include "Scene/ObjectController.h"
#include "Script/ScriptHandle.h"

namespace {

// The enemy that drives an object: it notes the animation hooks.
class NotingController : public CPObjectController {
public:
    // Left empty, as is SetGibOnDeath below, so that calls holds nothing but animation hooks.
    void Damage(const SPVector3&, const SPVector3&, float, float, bool, float) override {}
    void OnAnimationStopped() override { calls.push_back("stopped"); }
    // std::to_string writes a float with six decimals, so a value of 1 is noted as "report
    // 1.000000", the text the tests compare with.
    void OnAnimationReport(float value) override { calls.push_back("report " + std::to_string(value)); }
    void OnAnimationSecondFrame(float value) override { calls.push_back("second " + std::to_string(value)); }
    void SetGibOnDeath(bool) override {}
    // Kept in the order the hooks came. Nothing here empties it, so a test with several cases has
    // to clear it between them.
    std::vector<std::string> calls;
};

// Sets up one owner with an animated body at the fixed global time 100. A test moves that time by
// hand and fills the body, so the frames shown depend on no real clock.
class AnimatedObjectTest : public DescriptionFixture {
protected:
    void SetUp() override
    {
        DescriptionFixture::SetUp();
        // The time is global to the process, so the value found here is put back in TearDown;
        // otherwise later tests would start from this one's time.
        m_savedTime = CPGlobalTimer::TotalTime;
        CPGlobalTimer::TotalTime = 100;
        owner = MakeManaged<CPGameObject>("beast");
        owner->SetKind(CPGameObject::kAnimatedMesh);
        // The controller is passed by address, so it has to outlive the owner; the test reads the
        // noted hooks straight from this member.
        owner->SetController(&controller);
        body = MakeManaged<CPAnimatedObject>();
        owner->SetBody(body);
    }
    void TearDown() override
    {
        // The references are dropped while the base fixture is still set up, before its own
        // TearDown runs.
        owner = nullptr;
        body = nullptr;
        CPGlobalTimer::TotalTime = m_savedTime;
        DescriptionFixture::TearDown();
    }

    // An animation of `frames` frames of 0.1 s; frame i has i + 1 triangles.
    CPPtr<CPAnimation> Frames(const std::string& name, int frames, float storedFrameTime = 240)
    {
        std::vector<SPTestMesh> meshes;
        for (int i = 0; i < frames; ++i) {
            SPTestMesh mesh;
            for (int t = 0; t <= i; ++t) {
                const SPTestMesh triangle = Triangle(static_cast<float>(t));
                // Indices are moved up by the vertices already in the mesh, so this loop must run
                // before the triangle's own vertices are appended. The third triangle finds 6
                // vertices there, and its 0, 1, 2 become 6, 7, 8.
                for (const std::uint16_t index : triangle.indices)
                    mesh.indices.push_back(static_cast<std::uint16_t>(index + mesh.vertices.size()));
                mesh.vertices.insert(mesh.vertices.end(), triangle.vertices.begin(), triangle.vertices.end());
            }
            meshes.push_back(mesh);
        }
        // Each call overwrites the same file, then reads it back, so the animation comes through
        // the real loading path.
        AnimationRecord(storedFrameTime, meshes).Save("frames.anm");
        CPFileReader reader("frames.anm", false);
        reader.Load();
        return Animations().Get(name, reader, 1, 0xFFFFFFFFu);
    }
    // By default the request repeats without a counted end and names no report frame: 0 plays sets
    // no limit, and -1 stands for no frame.
    static SPAnimationRequest Request(const std::string& name, int plays = 0, int report = -1, int second = -1)
    {
        SPAnimationRequest request;
        request.name = name;
        request.plays = plays;
        request.reportFrame = report;
        request.secondFrame = second;
        return request;
    }
    // Fills at `seconds` after the request was made and returns the frame shown.
    int FillAt(double seconds)
    {
        // Counted from the fixture's time 100, not from the latest Play. After a request made at
        // 0.35, a fill at 0.5 is only 0.15 s into the animation. The time must be set before the
        // counts below are asked for, since they depend on the frame due.
        CPGlobalTimer::TotalTime = 100 + seconds;
        std::vector<SPVertex> vertices(static_cast<std::size_t>(body->GetVertexCount()));
        std::vector<std::uint16_t> indices(static_cast<std::size_t>(body->GetIndexCount()));
        body->Fill(vertices.data(), indices.data(), 0);
        return body->CurrentFrame();
    }
    std::vector<std::string> Commands()
    {
        std::vector<std::string> taken;
        for (const SPScriptCommand& command : script->Commands())
            taken.push_back(command.command + (command.parameters.empty() ? "" : " " + command.parameters[0]));
        // Taking the commands empties the list, so each call returns just those issued since the
        // last one.
        script->Commands().clear();
        return taken;
    }

    NotingController controller;
    CPPtr<CPGameObject> owner;
    CPPtr<CPAnimatedObject> body;

private:
    double m_savedTime = 0;
};

TEST_F(AnimatedObjectTest, ACountedAnimationRunsItsPlaysAndStopsOnTheSecondToLastFrame)
{
    body->AddAnimation("walk", Frames("walk", 10));
    SPAnimationRequest request = Request("walk", 2);
    request.listener = script;
    body->Play(request, false);
    std::vector<int> shown;
    for (int step = 0; step < 50; ++step)
        shown.push_back(FillAt(0.05 * step + 0.01));
    std::vector<int> expected;
    for (int step = 0; step < 50; ++step)
        expected.push_back(step < 40 ? (step / 2) % 10 : 8);
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(body->IsStopped());
    EXPECT_EQ(body->AnimationName(), "") << "so that the same name can be asked for again";
    EXPECT_EQ(Commands(), std::vector<std::string>{"animation_stopped " + HandleToText(script.Get())});
    EXPECT_EQ(controller.calls, std::vector<std::string>{"stopped"});

    body->Play(request, false);
    EXPECT_EQ(FillAt(0.01), 0) << "a stopped animation asked for again starts over";
}

// In the first case the fills at 0.01, 0.36, 0.71, 1.06, 1.41 and 1.76 s show frames 0, 3, 7, 0, 4
// and 7. Frame 5 itself is never shown, so each run reports at its 7. In the second case the runs
// begin at the fills at 0.01, 1.01 and 2.01 s, which gives three reports.
TEST_F(AnimatedObjectTest, ReportFramesAreRaisedOncePerRunAtTheFirstFrameAtOrPastThem)
{
    struct Case {
        const char* what;
        int report, second;
        double step;  // seconds between fills
        int fills;
        std::vector<std::string> calls;
        int reports;  // "animation_report" commands
    } cases[] = {
        {"report 5, skipping frames", 5, -1, 0.35, 6, {"report 1.000000", "report 1.000000"}, 2},
        {"report 0 in every run", 0, -1, 0.25, 9, {"report 1.000000", "report 1.000000", "report 1.000000"}, 3},
        {"the second frame goes to the owner only", -1, 3, 0.35, 3, {"second 1.000000"}, 0},
        {"no report", -1, -1, 0.05, 30, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controller.calls.clear();
        body->AddAnimation("walk", Frames("walk", 10));
        SPAnimationRequest request = Request("walk", 0, c.report, c.second);
        request.listener = script;
        // Back to 100 before Play, because the previous case's fills moved the time on and FillAt
        // counts from 100.
        CPGlobalTimer::TotalTime = 100;
        // Restart is needed: the previous case's "walk" is still playing, and a request for the
        // same name without it would change nothing.
        body->Play(request, true);
        for (int i = 0; i < c.fills; ++i)
            FillAt(c.step * i + 0.01);
        EXPECT_EQ(controller.calls, c.calls);
        EXPECT_EQ(static_cast<int>(Commands().size()), c.reports);
    }
}

// The single run takes 0.4 s. The fill at 0.41 s wraps to the start, where report frame 0 would be
// due again, but it also completes the only play, so just the stop is raised.
TEST_F(AnimatedObjectTest, TheFillThatStopsAnAnimationRaisesNoReport)
{
    body->AddAnimation("attack", Frames("attack", 4));
    body->Play(Request("attack", 1, 0), false);
    for (int i = 0; i < 10; ++i)
        FillAt(0.1 * i + 0.01);
    EXPECT_EQ(controller.calls, (std::vector<std::string>{"report 1.000000", "stopped"}));
}

TEST_F(AnimatedObjectTest, SpeedAndStartOffsetMoveTheClockOfTheFrames)
{
    body->AddAnimation("walk", Frames("walk", 10));
    SPAnimationRequest fast = Request("walk");
    fast.speed = 2;
    body->Play(fast, true);
    // 0.26 s at double speed is 0.52 s of animation, hence frame 5.
    EXPECT_EQ(FillAt(0.26), 5);
    SPAnimationRequest late = Request("walk");
    late.timeOffset = 1;
    CPGlobalTimer::TotalTime = 100;
    body->Play(late, true);
    EXPECT_EQ(FillAt(0.5), 0) << "the first frame until the offset has passed";
    // 1.35 s less the offset of 1 s leaves 0.35 s, hence frame 3.
    EXPECT_EQ(FillAt(1.35), 3);
}

TEST_F(AnimatedObjectTest, ARequestChangesNothingForTheNamePlayingOrANameTheBodyLacks)
{
    body->AddAnimation("idle", Frames("idle", 10));
    body->AddAnimation("walk", Frames("walk", 10));
    EXPECT_EQ(body->CurrentAnimation(), body->Animations().at("idle")) << "the first animation filed is current";
    // No request was made yet: the first animation filed already runs by the clock.
    EXPECT_EQ(FillAt(0.35), 3);
    body->Play(Request("walk"), false);
    EXPECT_EQ(FillAt(0.5), 1) << "started at the request";
    body->Play(Request("walk"), false);
    // Still counted from the request at 0.35, so 0.25 s have passed.
    EXPECT_EQ(FillAt(0.6), 2) << "the same name without restart goes on";
    // Even with restart set, an unknown name leaves the current animation alone.
    body->Play(Request("run"), true);
    EXPECT_EQ(body->AnimationName(), "walk");
    body->Play(Request("walk"), true);
    EXPECT_EQ(FillAt(0.6), 0) << "with restart it starts over";

    body->AddAnimation("still", Frames("still", 1));
    body->Play(Request("still", 1), false);
    for (int i = 0; i < 20; ++i)
        FillAt(1 + i * 0.3);
    EXPECT_FALSE(body->IsStopped()) << "one frame never wraps, so it never counts a run";
    EXPECT_TRUE(controller.calls.empty());
}

// The hard step is the one that stops. Two plays of 5 frames last 1 s, and at step 15 (1.05 s)
// plain time would give frame 0, but the stop shows frame 3. The counts, asked for before the
// fill, must already be 12.
TEST_F(AnimatedObjectTest, TheCountsAreAlwaysThoseOfTheFrameTheNextFillWrites)
{
    body->AddAnimation("grow", Frames("grow", 5));
    body->Play(Request("grow", 2), false);
    std::vector<SPVertex> vertices(64);
    // The largest frame writes 15 indices with values below 15, so 64 entries leave room to look
    // past the end and 0xBEEF can't be mistaken for a written index.
    std::vector<std::uint16_t> indices(64, 0xBEEF);
    for (int step = 0; step < 40; ++step) {
        CPGlobalTimer::TotalTime = 100 + 0.07 * step;
        const int vertexCount = body->GetVertexCount();
        const int indexCount = body->GetIndexCount();
        // Marked afresh each step, as a longer frame's leftovers would otherwise look like writes
        // past a shorter one's count.
        indices.assign(64, 0xBEEF);
        ASSERT_TRUE(body->Fill(vertices.data(), indices.data(), 0));
        const int frame = body->CurrentFrame();
        ASSERT_EQ(vertexCount, 3 * (frame + 1)) << "step " << step;
        ASSERT_EQ(indexCount, 3 * (frame + 1));
        EXPECT_NE(indices[static_cast<std::size_t>(indexCount) - 1], 0xBEEF);
        EXPECT_EQ(indices[static_cast<std::size_t>(indexCount)], 0xBEEF) << "nothing past the counts";
    }
    EXPECT_TRUE(body->IsStopped());
}

TEST_F(AnimatedObjectTest, AMergedBodyWritesItsFrameInTheWorldAndAMirroredOneTurnsItsTriangles)
{
    body->AddAnimation("walk", Frames("walk", 1));
    owner->SetPosition({10, 0, 0});
    owner->UpdateTransform();
    std::vector<SPVertex> vertices(3);
    std::vector<std::uint16_t> indices(3);
    // The last argument is the first vertex's place in the merged buffer, added to each index.
    ASSERT_TRUE(body->Fill(vertices.data(), indices.data(), 100));
    EXPECT_EQ(vertices[1].position, SPVector3(11, 0, 0));
    EXPECT_EQ(indices, (std::vector<std::uint16_t>{100, 101, 102}));

    // Mirroring x turns 1 + 10 into -11 and reverses the triangle's winding, so the last two
    // indices are swapped to keep its facing.
    owner->SetParentMatrix(MatrixScaling(-1, 1, 1));
    owner->UpdateTransform();
    ASSERT_TRUE(body->Fill(vertices.data(), indices.data(), 0));
    EXPECT_EQ(vertices[1].position, SPVector3(-11, 0, 0));
    EXPECT_EQ(indices, (std::vector<std::uint16_t>{0, 2, 1}));

    body->SetDrawMode(CPRenderable::kDrawAnimated);
    indices.assign(3, 7);
    EXPECT_FALSE(body->Fill(vertices.data(), indices.data(), 0)) << "drawn alone it writes nothing";
    EXPECT_EQ(indices, (std::vector<std::uint16_t>{7, 7, 7}));
    EXPECT_EQ(body->DrawChunk(), body->CurrentAnimation()->Frames()[0].chunk);
}

// Without a fill the current frame stays -1, so DrawChunk has to work out the frame from the time
// itself: 0.45 s gives frame 4.
TEST_F(AnimatedObjectTest, ABodyDrawnAloneBeforeItsFirstFillShowsTheFrameDueByTime)
{
    body->AddAnimation("walk", Frames("walk", 10));
    body->SetDrawMode(CPRenderable::kDrawAnimated);
    body->Play(Request("walk"), true);
    CPGlobalTimer::TotalTime = 100.45;
    EXPECT_EQ(body->CurrentFrame(), -1);
    EXPECT_EQ(body->DrawChunk(), body->CurrentAnimation()->Frames()[4].chunk);
}

TEST_F(AnimatedObjectTest, ACopyOfTheObjectPlaysOnInItsOwnBodyWithTheSameAnimations)
{
    body->AddAnimation("walk", Frames("walk", 10));
    body->AddVertexEffect(CreateVertexEffect("fade", {"1"}));
    body->SetScale(3);
    body->Play(Request("walk", 3), false);
    // Brings the original to frame 3, which the copy must show without a fill of its own.
    FillAt(0.35);
    const CPPtr<CPGameObject> copy = MakeManaged<CPGameObject>("copy");
    copy->CopyFrom(*owner);
    auto* copied = dynamic_cast<CPAnimatedObject*>(copy->Body().Get());
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied, body.Get());
    EXPECT_EQ(copied->Owner(), copy.Get());
    // The animation is shared between both bodies, the same pointer, unlike the effects checked
    // below.
    EXPECT_EQ(copied->CurrentAnimation(), body->CurrentAnimation());
    EXPECT_EQ(copied->AnimationName(), "walk");
    EXPECT_EQ(copied->CurrentFrame(), 3);
    EXPECT_FLOAT_EQ(copied->Scale(), 3.0f);
    ASSERT_EQ(copied->VertexEffects().size(), 1u);
    EXPECT_NE(copied->VertexEffects()[0].get(), body->VertexEffects()[0].get()) << "effects are cloned";
}

}  // namespace
