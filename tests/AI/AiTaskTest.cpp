// The AI task with the demo's kinds on the demo level: one prototype per kind read once, the box
// a demo kind steers by, refusals of kinds without a model and of unknown kinds, spawned copies
// with their own bodies in the level and the physics, the enemy list's update and clearing (which
// ends the kinds' loops and counts), the kind counts, the player vehicle, the dump and the super
// weapon's blow on every enemy.
#include <gtest/gtest.h>

#include <algorithm>

#include "AiFixture.h"
#include "Core/GlobalTimer.h"
#include "Sound/Audio.h"
#include "Sound/FakeSoundDevice.h"
#include "Support/WaveBytes.h"

namespace {
// Compares pointers, so another body with the same name does not count as this one.
bool InLevel(CPLevel& level, const CPPtr<CPGameObject>& model)
{
    const std::vector<CPPtr<CPGameObject>>& objects = level.EnemyObjects();
    return std::find(objects.begin(), objects.end(), model) != objects.end();
}
}  // namespace

class AiTaskTest : public AiFixture {};

TEST_F(AiTaskTest, TheLevelLoadBuildsOnePrototypePerKindOnce)
{
    DemoLevel();
    ASSERT_TRUE(ai->KindsLoaded());
    // The expected heights and speeds belong to the demo's kinds and have to change together with
    // them.
    const struct {
        const char* kind;
        float height;
        float maxSpeed;
    } cases[] = {{"walker", 0.2f, 2.5f},   {"scout", 0.5f, 9.0f},    {"bomber", 0.2f, 3.5f},
                 {"gunner", 0.5f, 7.0f},   {"heavy", 0.5f, 5.0f},    {"rocketeer", 0.5f, 6.0f},
                 {"launcher", 0.5f, 5.0f}, {"plasmoid", 0.5f, 6.0f}, {"sniper", 0.5f, 8.0f},
                 {"raider", 0.5f, 8.0f}};
    ASSERT_EQ(ai->Prototypes().size(), std::size(cases));
    for (const auto& c : cases) {
        const CPPtr<AI_Entity>& prototype = ai->Prototypes().at(c.kind);
        ASSERT_TRUE(prototype->model) << c.kind;
        EXPECT_EQ(prototype->model->Controller(), prototype.Get()) << c.kind;
        // The prototype stands 0.3 above its kind's height: the walker's 0.2 gives 0.5.
        EXPECT_EQ(prototype->position, SPVector3(0, 0, c.height + 0.3f)) << c.kind;
        EXPECT_EQ(prototype->forwardAxis, SPVector3(0, -1, 0)) << c.kind;
        EXPECT_EQ(prototype->vehicle->MaxSpeed(), c.maxSpeed) << c.kind;
        EXPECT_EQ(prototype->vehicle->MaxForce(), c.maxSpeed) << c.kind;
        EXPECT_EQ(prototype->vehicle->Radius(), LargestExtent(*prototype->model)) << c.kind;
        EXPECT_EQ(prototype->vehicle->origin, prototype->position) << c.kind;
    }
    // A second level load reads nothing again.
    const CPPtr<AI_Entity> walker = ai->Prototypes().at("walker");
    // The pointer held above keeps the first prototype alive, so a rebuilt one could not reuse its
    // address. Equality therefore shows that the same object is still in the table.
    DemoLevel();
    EXPECT_EQ(ai->Prototypes().at("walker"), walker);
}

// A demo kind's root shows nothing: its box, and so the radius it steers by, is the box of the
// parts it shows with their shadows, not those shadows cast once more by a shadow of the root.
TEST_F(AiTaskTest, ADemoKindSteersByTheBoxOfThePartsItShowsWithTheirShadows)
{
    DemoLevel();
    for (const auto& [kind, prototype] : ai->Prototypes()) {
        const CPGameObject& root = *prototype->model;
        ASSERT_FALSE(root.Children().empty()) << kind;
        // The union starts from a real child's box rather than a default one, which could add a
        // point of its own. The assertion before it makes front() valid.
        SPAabb parts = root.Children().front()->BoundingBox();
        for (const CPPtr<CPGameObject>& child : root.Children())
            parts.Merge(child->BoundingBox());
        // The root's own box, empty, is a speck at its origin.
        const SPAabb& box = root.BoundingBox();
        // Each difference is how far a corner of the root's box lies from the same corner of the
        // parts' box. The tolerance leaves room for the speck.
        const SPVector3 grown[] = {box.minimum - parts.minimum, box.maximum - parts.maximum};
        for (const SPVector3& by : grown)
            EXPECT_LT(Vec3Length(by), 0.002f) << kind;
    }
}

TEST_F(AiTaskTest, KindsAreReadOnceEvenWhenTheFileIsMissingAndAKindWithoutModelIsLeftOut)
{
    std::filesystem::remove("Data/ai.dat");
    // This call finds no file but still uses up the task's one read, so the file written next is
    // ignored and the kinds stay empty.
    ai->LoadKinds();
    TempWorkingFolder::PutFile("Data/ai.dat", "walker 20 0.2 4\n");
    ai->LoadKinds();
    EXPECT_TRUE(ai->Kinds().empty());

    // A fresh task is needed because the first one will not read the file again.
    CPPtr<AI_Task> second = MakeManaged<AI_Task>();
    std::filesystem::remove("Data/Meshes/wrong.rdf");
    // Two kinds come out of three lines: ghost, and walker with the life of 30 from its later
    // line.
    TempWorkingFolder::PutFile("Data/ai.dat", "ghost 5 1 2\nwalker 20 0.2 4\nwalker 30 0.2 5\n");
    second->LoadKinds();
    EXPECT_EQ(second->Kinds().size(), 2u);
    EXPECT_EQ(second->Kinds().at("walker").life, 30.0f);
    EXPECT_EQ(second->Prototypes().count("ghost"), 0u);
    EXPECT_TRUE(Logged("AI_Task: kind ghost has no model and is left out\n"));
    // The ghost is among the kinds but has no prototype to copy, so nothing is spawned and its
    // count stays 0.
    second->AddEnemy("ghost", 1, 1);
    // The capital letter matters: kind names are matched by exact case.
    second->AddEnemy("Walker", 1, 1);
    EXPECT_EQ(second->EntityList().Count(), 0u);
    EXPECT_TRUE(Logged("AI_Task: no enemy kind Walker to spawn\n"));
    EXPECT_EQ(second->KindCount("ghost"), 0);
}

TEST_F(AiTaskTest, ASpawnedEnemyIsACopyWithItsOwnBodyInTheLevelAndThePhysics)
{
    // The 1.5 scales the walker's life of 20 to the 30 expected below. The coefficients are loaded
    // before the spawn, so the copy starts with the scaled life.
    TempWorkingFolder::PutFile("Data/coeff.dat", "1.5\n1\n1\n1\n");
    gameData->SetDifficultFlag(false);
    gameData->LoadCoefficients();
    CPLevel& level = DemoLevel();
    const CPPtr<AI_Entity>& prototype = ai->Prototypes().at("walker");
    // Changed on the prototype only to show that a spawned copy starts this value at 0 instead of
    // taking it over.
    prototype->predictivePursuit = 1.0f;
    ai->AddEnemy("walker", 12, -7);
    ASSERT_EQ(Enemies().size(), 1u);
    const CPPtr<AI_Entity>& enemy = Enemies()[0];
    EXPECT_EQ(enemy->life, 30.0f);
    EXPECT_EQ(enemy->maxLife, 30.0f);
    EXPECT_EQ(enemy->predictivePursuit, 0.0f);
    EXPECT_EQ(enemy->firePhase, 1);
    EXPECT_EQ(enemy->meleeName, "melee1");
    // Speed limits match but the vehicle is a separate object; a shared one would make enemies of
    // a kind steer as one.
    EXPECT_NE(enemy->vehicle, prototype->vehicle);
    EXPECT_EQ(enemy->vehicle->MaxSpeed(), prototype->vehicle->MaxSpeed());
    ASSERT_TRUE(enemy->model);
    EXPECT_NE(enemy->model, prototype->model);
    EXPECT_EQ(enemy->model->Name(), "walker");
    // The body is placed at the kind's plain height of 0.2, without the 0.3 added to the
    // prototype's position.
    EXPECT_EQ(enemy->model->GetPosition(), SPVector3(12, -7, 0.2f));
    EXPECT_EQ(enemy->model->Controller(), enemy.Get());
    EXPECT_TRUE(InLevel(level, enemy->model));
    EXPECT_TRUE(physics->IsTracked(enemy->model.Get()));
    ASSERT_NE(PhysicDataOf(*enemy->model), nullptr);
    EXPECT_NE(PhysicDataOf(*enemy->model)->RigidBody(), nullptr);
    EXPECT_TRUE(PhysicDataOf(*enemy->model)->HasController());
    // Until its first step the enemy stands where its prototype does.
    EXPECT_EQ(enemy->position, prototype->position);
    EXPECT_EQ(ai->KindCount("walker"), 1);
}

TEST_F(AiTaskTest, AFreshEnemyEntersPursuitOnItsFirstStepAndDoesNothingOnTheSecond)
{
    DemoLevel();
    ai->AddEnemy("scout", 5, 5);
    AI_Entity& enemy = *Enemies()[0];
    // The first step enters pursuit and sets the toggle, the second only clears it again.
    enemy.Step(0.1f);
    ASSERT_NE(enemy.CurrentState(), nullptr);
    EXPECT_EQ(enemy.CurrentState()->id, AI_Entity::kPursuit);
    EXPECT_TRUE(enemy.stepToggle);
    enemy.Step(0.1f);
    EXPECT_FALSE(enemy.stepToggle);
    // Neither of the first two steps counts toward the time in the state, although each was given
    // 0.1.
    EXPECT_EQ(enemy.TimeInState(), 0.0f);
    // The third call runs the machine again: the step follows the body (and steers its vehicle
    // on from there) and the time grows.
    enemy.Step(0.1f);
    EXPECT_EQ(enemy.position, enemy.model->GetPosition());
    EXPECT_FLOAT_EQ(enemy.TimeInState(), 0.1f);
}

TEST_F(AiTaskTest, TheListUpdateRemovesAFinishedEnemyAndStepsTheOthersOnce)
{
    CPLevel& level = DemoLevel();
    for (float x : {1.0f, 2.0f, 3.0f})
        ai->AddEnemy("walker", x, 0);
    // A copy of the list, not a reference: Update removes an entry, and the removed enemy must
    // stay reachable for the checks below.
    const std::vector<CPPtr<AI_Entity>> spawned = Enemies();
    spawned[0]->finished = true;
    ai->Update();
    ASSERT_EQ(Enemies().size(), 2u);
    EXPECT_EQ(Enemies()[0], spawned[1]);
    EXPECT_EQ(Enemies()[1], spawned[2]);
    EXPECT_FALSE(InLevel(level, spawned[0]->model));
    // The toggle flips with each step, so false means the finished enemy was not stepped. For the
    // others true means one step, as a second would have flipped it back.
    EXPECT_FALSE(spawned[0]->stepToggle);
    EXPECT_TRUE(spawned[1]->stepToggle);
    EXPECT_TRUE(spawned[2]->stepToggle);
}

TEST_F(AiTaskTest, ClearingTakesEveryEnemyOutOfPlayAndClearsTheCounts)
{
    CPLevel& level = DemoLevel();
    for (float x : {1.0f, 2.0f, 3.0f})
        ai->AddEnemy("scout", x, 0);
    // Copied before clearing, since the list is empty afterwards and the bodies still have to be
    // examined.
    const std::vector<CPPtr<AI_Entity>> spawned = Enemies();
    ai->ClearEntities();
    EXPECT_EQ(ai->EntityList().Count(), 0u);
    for (const CPPtr<AI_Entity>& enemy : spawned) {
        EXPECT_FALSE(InLevel(level, enemy->model));
        EXPECT_FALSE(physics->IsTracked(enemy->model.Get()));
        EXPECT_FALSE(enemy->model->HasCollision());
        EXPECT_EQ(enemy->model->GetKind(), CPGameObject::kOwnBody);
    }
    EXPECT_EQ(ai->KindCount("scout"), 0);
    // Were the three earlier scouts still counted, this one would make the count 4.
    ai->AddEnemy("scout", 1, 0);
    EXPECT_EQ(ai->KindCount("scout"), 1) << "the next level counts from none";
    ai->ClearEntities();
}

TEST_F(AiTaskTest, AModelThatOutlivesItsEnemyNoLongerPointsToIt)
{
    DemoLevel();
    ai->AddEnemy("walker", 1, 1);
    // Only the model is held, not the enemy, so the enemy can be collected while its body lives
    // on.
    const CPPtr<CPGameObject> model = Enemies()[0]->model;
    ai->ClearEntities();
    // Clearing the list only drops references; the collection has to run before the back pointer
    // is checked.
    CPManagedObject::CollectGarbage();
    EXPECT_EQ(model->Controller(), nullptr);
    // A blow on the model reaches no enemy.
    model->Damage({0, 0, 0}, {1, 0, 0}, 10.0f, 0, false, 0);
}

TEST_F(AiTaskTest, AKindsSoundLoopsWhileTwoOrMoreOfItsEnemiesLive)
{
    PutSineWave("Data/Sounds/hum.wav", 441.0, 22050, 0.1);
    FakeSoundDevice device;
    CNAudio audio;
    const CPPtr<CNSound> hum = MakeManaged<CNSound>(&device, "Data\\Sounds\\hum.wav", false);
    // Registered before the level is loaded, under the name that the kind's line below gives for
    // its sound.
    audio.Sounds()["hum"] = hum;
    TempWorkingFolder::PutFile("Data/ai.dat", "walker 20 0.2 4 20 8 5 0 1 melee 1 50 0 -1 0 walker.txt blood1 hum 100\n");
    DemoLevel();
    std::vector<bool> playing;
    for (float x : {1.0f, 2.0f, 3.0f}) {
        ai->AddEnemy("walker", x, 0);
        playing.push_back(hum->IsPlaying());
    }
    for (int gone = 0; gone < 2; ++gone) {
        // Lowers the count directly, without a blow on any enemy.
        ai->DecrementKindCount("walker");
        playing.push_back(hum->IsPlaying());
    }
    ai->AddEnemy("walker", 4, 0);
    playing.push_back(hum->IsPlaying());
    // The counts run 1, 2, 3 while spawning, 2, 1 while counting down and 2 after the last spawn;
    // the sound plays wherever the count is at least 2.
    EXPECT_EQ(playing, (std::vector<bool>{false, true, true, true, false, true}));
    ASSERT_EQ(device.buffers.size(), 1u);
    // One start on reaching 2 and another on returning to it; the third enemy did not start the
    // loop again.
    EXPECT_EQ(device.buffers[0]->plays, 2);
    EXPECT_EQ(device.buffers[0]->playFlags, 1u);
    // Stopping the level stops the loop; the next level's first enemy does not start it.
    ai->ClearEntities();
    EXPECT_FALSE(hum->IsPlaying());
    ai->AddEnemy("walker", 5, 0);
    EXPECT_FALSE(hum->IsPlaying());
    ai->ClearEntities();
}

TEST_F(AiTaskTest, ThePlayerVehicleMirrorsTheCarAndANegativeSpeedTurnsItRound)
{
    CPLevel& level = DemoLevel();
    const CPPtr<CPGameObject>& car = level.Car();
    // The direction (0, 2, 5) loses its height and is scaled to (0, 1, 0), then the negative speed
    // turns it to (0, -1, 0). The speed is kept as 3, so the velocity is (0, -3, 0).
    ai->SetPlayerVehicle(car, {0, 2, 5}, -3.0f);
    const SimpleVehicle& vehicle = *ai->PlayerVehicle();
    EXPECT_EQ(vehicle.origin, car->GetPosition());
    EXPECT_EQ(vehicle.Radius(), LargestExtent(*car));
    EXPECT_EQ(vehicle.forward, SPVector3(0, -1, 0));
    EXPECT_EQ(vehicle.Speed(), 3.0f);
    EXPECT_EQ(vehicle.Velocity(), SPVector3(0, -3, 0));
}

TEST_F(AiTaskTest, WhileTheGameIsPausedNoEnemyIsStepped)
{
    DemoLevel();
    ai->AddEnemy("walker", 1, 1);
    // Update is not handed this timer; creating and stopping it is enough for the task to see the
    // pause.
    CPPtr<CPGlobalTimer> timer = MakeManaged<CPGlobalTimer>();
    timer->Stop();
    ai->Update();
    EXPECT_FALSE(Enemies()[0]->stepToggle);
    timer->Start();
    // The same call now steps the enemy, which shows that the stopped timer alone held it back.
    ai->Update();
    EXPECT_TRUE(Enemies()[0]->stepToggle);
}

TEST_F(AiTaskTest, TheDumpWritesEachEnemyAndItsStateName)
{
    DemoLevel();
    ai->AddEnemy("walker", 1, 1);
    ai->AddEnemy("scout", 2, 2);
    // State 6 has no name to print, so its line ends right after "state: ".
    Enemies()[0]->EnterState(6);
    Enemies()[1]->EnterState(AI_Entity::kEvasion);
    // Drops what loading and spawning logged, so the count below covers the dump alone: two
    // messages for each of two enemies.
    log.clear();
    ai->EntityList().Dump();
    ASSERT_EQ(log.size(), 4u);
    // The position is the prototype's (0, 0, 0.5) and not the spawn point (1, 1), because the
    // enemy has not been stepped yet.
    EXPECT_EQ(log[0], "name: walker\nposition: 0.000000, 0.000000, 0.500000\nlife: 20.000000\ndead: no\nfalling: no\n");
    EXPECT_EQ(log[1], "state: \n");
    EXPECT_EQ(log[3], "state: evasion\n");
}

TEST_F(AiTaskTest, ABodyWithoutPositiveMassIsGivenOneAndAFlatOneKeepsTheVehiclesRadius)
{
    // Built by hand without a level or a kinds file, so the test controls the body's mass and
    // extent.
    CPPtr<AI_Entity> enemy = MakeManaged<AI_Entity>("flat", SPVector3{0, 0, 1}, SPVector3{0, -1, 0});
    SPEnemyKind kind;
    kind.maxSpeed = 2.0f;
    enemy->ApplyKind(kind);
    CPPtr<CPGameObject> body = MakeManaged<CPGameObject>("flat");
    CPPtr<CPPhysicData> physicData = MakeManaged<CPPhysicData>(body.Get());
    physicData->MainRecord().mass = -5.0f;
    // The physics data must be on the body before SetModel, which corrects the mass and adds the
    // controller.
    body->SetPhysics(physicData);
    enemy->SetModel(body);
    EXPECT_EQ(physicData->MainRecord().mass, 1.0f);
    EXPECT_TRUE(physicData->HasController());
    EXPECT_TRUE(Logged("AI: the model of flat has mass -5.000000; 1.000000 used\n"));
    // A body without extent gives no radius: the vehicle keeps its own.
    EXPECT_EQ(enemy->vehicle->Radius(), 0.5f);
    EXPECT_TRUE(Logged("SimpleVehicle: radius 0.000000 refused, 0.500000 kept\n"));
}

TEST_F(AiTaskTest, TheSuperWeaponsBlowReachesEveryLiveEnemyThroughTheEnemyHost)
{
    DemoLevel();
    ai->AddEnemy("walker", 1, 1);
    ai->AddEnemy("scout", 5, 5);
    // The test never installs a host itself; the task is already the current one. The cast gives
    // both sides the same pointer type.
    ASSERT_EQ(CPEnemyHost::Current(), static_cast<CPEnemyHost*>(ai.Get()));
    CPEnemyHost::Current()->DamageAllEnemies(100);
    for (const CPPtr<AI_Entity>& enemy : Enemies()) {
        EXPECT_TRUE(enemy->died) << enemy->kindName;
        EXPECT_TRUE(enemy->reportedDeath) << enemy->kindName;
    }
    // A death lowers the kind's count at once, before an update has taken the dead enemy off the
    // list.
    EXPECT_EQ(ai->KindCount("walker"), 0);
    ai->ClearEntities();
    CPPtr<AI_Task> gone = ai;
    ai = nullptr;
    gone = nullptr;
    // Both references to the task have to be dropped first, and the collection must run before the
    // host is checked, as it is what destroys the task.
    CPManagedObject::CollectGarbage();
    EXPECT_EQ(CPEnemyHost::Current(), nullptr) << "no host once the task is gone";
}
