// The program's start-up and shutdown in their fixed orders. The program owns every service it
// creates; each service's Instance pointer is only a lookup.
#include "Core/Application.h"

#include <memory>

#include "AI/EnemyDatabase.h"
#include "AI/Task.h"
#include "Core/Archive.h"
#include "Core/Config.h"
#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Core/Log.h"
#include "Core/ManagedObject.h"
#include "Game/ScriptedSession.h"
#include "Game/Settings.h"
#include "Game/WindowProc.h"
#include "Input/NInput.h"
#include "Interface/FontManager.h"
#include "Interface/MouseRouting.h"
#include "Render/Animation.h"
#include "Render/Material.h"
#include "Render/PAVIPlayer.h"
#include "Render/PRender.h"
#include "Render/ParticlesManager.h"
#include "Render/RenderObjectManager.h"
#include "Script/ScriptFunctions.h"
#include "Script/ScriptManager.h"
#include "ScriptApi/Registration.h"
#include "Sound/Audio.h"
#include "Sound/Music.h"
#include "Level/Level.h"
#include "Vehicles/Physics.h"
#include "Vehicles/WeaponsSystem.h"
#include "World/GameData.h"

namespace {
// The services, in their order of creation.
struct Services {
    std::unique_ptr<CPConfig> config;
    std::unique_ptr<CPKernel> kernel;
    std::unique_ptr<CPScriptManager> scripts;
    std::unique_ptr<CPMaterialCache> materials;
    std::unique_ptr<CPRenderObjectManager> renderObjects;
    std::unique_ptr<CPEnemyDatabase> enemyTypes;
    std::unique_ptr<CNAudio> audio;
    std::unique_ptr<CPAnimationCache> animations;
    std::unique_ptr<CPGameData> gameData;
    std::unique_ptr<CPFontManager> fonts;  // created last, once the tasks are in place
};

// The tasks the application holds for the whole run.
struct HeldTasks {
    CPPtr<CPMusic> music;
    CPPtr<CPRender> renderer;
    CPPtr<CPGlobalTimer> timer;
    CPPtr<CPLuaScript> mainScript;
    CPPtr<CPParticlesManager> particles;
    CPPtr<CPWeaponsSystem> weapons;
    CPPtr<CNInput> input;
    CPPtr<AI_Task> ai;         // the level adds it to the kernel
    CPPtr<CPPhysics> physics;  // the level adds it to the kernel
};

// Where shutdown begins: the whole way, or later when a vital task could not start.
enum class ShutdownFrom { Start, WriteActions, ReleaseRenderer };

void CreateServices(Services& services)
{
    services.config = std::make_unique<CPConfig>();
    services.kernel = std::make_unique<CPKernel>();
    services.scripts = std::make_unique<CPScriptManager>();
    services.materials = std::make_unique<CPMaterialCache>();
    services.renderObjects = std::make_unique<CPRenderObjectManager>();
    services.enemyTypes = std::make_unique<CPEnemyDatabase>();
    services.audio = std::make_unique<CNAudio>();
    services.animations = std::make_unique<CPAnimationCache>();
    services.gameData = std::make_unique<CPGameData>();
}

// The last deletions, in their fixed order; the script manager went first.
void DeleteServices(Services& services)
{
    services.kernel.reset();
    services.config.reset();
    // The video player closes its video with the texture manager, before the sound device goes.
    services.materials.reset();
    CPAVIPlayer::SetSoundDevice(nullptr);
    services.renderObjects.reset();
    services.enemyTypes.reset();
    services.audio.reset();
    services.animations.reset();
    services.gameData.reset();
}

// No material points at the frame's geometry groups once the loop has ended.
void ClearMaterialQueuesAtLoopEnd()
{
    CPKernel::Instance->SetLoopEndHook([] {
        if (CPMaterialCache::Instance)
            CPMaterialCache::Instance->ClearQueues();
    });
}

void CreateWindowFromSettings(Platform::Window*& window)
{
    const bool windowed = CPConfig::fullScreen == 0;
    CreateMainWindow(window, windowed, CPConfig::screenWidth, CPConfig::screenHeight, kWindowTitle);
}

// The music task exists before the sound system starts, which gives it the music volume; the
// videos' sound goes to the same device.
void StartSound(HeldTasks& held, Platform::Window* window)
{
    held.music = MakeManaged<CPMusic>();
    held.music->SetPriority(12);
    CPKernel::Instance->AddTask(held.music);

    CNAudio::Instance->Init(window);
    CNAudio::Instance->SetListenerPosition(SPVector3(0, 0, 0), SPVector3(0, 0, 0));
    CNAudio::Instance->SetListenerOrientation(SPVector3(0, 0, 1), SPVector3(0, -1, 0));
    CPAVIPlayer::SetSoundDevice(CNAudio::Instance->Device());
}

void AddFrameTasks(HeldTasks& held)
{
    held.timer = MakeManaged<CPGlobalTimer>();
    held.timer->SetPriority(10);
    CPKernel::Instance->AddTask(held.timer);

    held.mainScript = CPScriptManager::Instance->FindScript("main");
    if (held.mainScript) {
        held.mainScript->SetPriority(20);
        CPKernel::Instance->AddTask(held.mainScript);
    }
}

// A missing particle table leaves the game without particles.
void AddParticles(HeldTasks& held)
{
    held.particles = MakeManaged<CPParticlesManager>();
    held.particles->SetPriority(9000);
    CPKernel::Instance->AddTask(held.particles);
}

// Without weapons.dat nothing is ever spawned.
void AddWeapons(HeldTasks& held)
{
    held.weapons = MakeManaged<CPWeaponsSystem>();
    held.weapons->SetPriority(390);
    CPKernel::Instance->AddTask(held.weapons);
}

// Without its renderer the game does not run.
bool AddRenderer(HeldTasks& held)
{
    held.renderer = MakeManaged<CPRender>();
    held.renderer->SetPriority(10000);
    return CPKernel::Instance->AddTask(held.renderer);
}

// Without its input the game does not run.
bool AddInputTask(HeldTasks& held)
{
    held.input = MakeManaged<CNInput>();
    held.input->SetPriority(12);
    return CPKernel::Instance->AddTask(held.input);
}

// The fonts, and the mouse routed from the input task to the interface screens.
void StartInterface(Services& services)
{
    services.fonts = std::make_unique<CPFontManager>();
    services.fonts->Load();
    InstallInterfaceMouseRouting();
}

ShutdownFrom StartUp(Services& services, HeldTasks& held)
{
    MountArchives();
    CPLog::Instance();
    SetScriptFunctionTables(GameScriptFunctionTables());
    CreateServices(services);
    ClearMaterialQueuesAtLoopEnd();
    // A missing enemies.dat leaves every enemy type an empty record.
    CPEnemyDatabase::Instance->Load("data\\enemies.dat");
    // The scripts load before config.cfg; whatever of the list fails to load is left out.
    CPScriptManager::Instance->LoadList();
    CPConfig::Instance->Load("config.cfg");
    // A missing table leaves its part of the game empty.
    CPGameData::Instance->Load();
    Platform::Window* window = nullptr;
    CreateWindowFromSettings(window);
    StartSound(held, window);
    CPKernel::Instance->SetMainWindow(window);
    if (!AddRenderer(held))
        return ShutdownFrom::ReleaseRenderer;
    AddFrameTasks(held);
    AddParticles(held);
    AddWeapons(held);
    if (!AddInputTask(held))
        return ShutdownFrom::WriteActions;
    held.ai = MakeManaged<AI_Task>();
    held.physics = MakeManaged<CPPhysics>();
    StartInterface(services);
    return ShutdownFrom::Start;
}

void UnloadSounds()
{
    CNAudio::Instance->ClearSounds();
    if (CNSoundCache::Instance)
        CNSoundCache::Instance->UnloadAll();
}

// Refused when Actions.cfg never loaded, so a file that could not be read stays as it was.
void WriteActionsAndReleaseFrameTasks(HeldTasks& held)
{
    held.input->WriteActions(CNInput::kActionsFile);
    CPManagedObject::CollectGarbage();
    held.physics = nullptr;
    held.ai = nullptr;
    held.input = nullptr;
    held.weapons = nullptr;
    held.particles = nullptr;
    held.mainScript = nullptr;
    held.timer = nullptr;
}

void Shutdown(ShutdownFrom from, Services& services, HeldTasks& held)
{
    // A level the scripts left behind goes while the physics, weapons and renderer it uses exist.
    DeleteLevel();
    services.fonts.reset();
    // The script manager goes on the early paths too: nothing later deletes it.
    services.scripts.reset();
    if (from == ShutdownFrom::Start)
        UnloadSounds();
    if (from != ShutdownFrom::ReleaseRenderer)
        WriteActionsAndReleaseFrameTasks(held);
    held.renderer = nullptr;
    CPManagedObject::CollectGarbage();
    // The music task is not collected after its last release: its track, and the thread that
    // feeds it, go now.
    if (held.music)
        held.music->ReleaseGraph();
    held.music = nullptr;
    CPConfig::Instance->Save("config.cfg");
    DeleteServices(services);
    CPManagedObject::DumpObjects();
}
}  // namespace

void CPApplication::Run()
{
    // First in and last out: it hears the whole log and writes it once everything has gone.
    CPScriptedSession session;
    Services services;
    HeldTasks held;
    const ShutdownFrom from = StartUp(services, held);
    if (from == ShutdownFrom::Start) {
        // A refused playback ends the loop before any task runs a frame.
        if (session.MayRun())
            session.AddPlayback();
        else
            CPKernel::Instance->KillAllTasks();
        CPKernel::Instance->Run();
    }
    Shutdown(from, services, held);
}
