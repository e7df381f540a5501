#include "Core/Application.h"

#include <string>

#include "Core/Archive.h"
#include "Core/Config.h"
#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Core/Log.h"
#include "Core/ManagedObject.h"
#include "Core/Settings.h"
#include "Input/NInput.h"
#include "Render/Material.h"
#include "Render/PRender.h"
#include "Render/ParticlesManager.h"
#include "Script/ScriptManager.h"
#include "Sound/Audio.h"
#include "Sound/Music.h"
#include "World/GameData.h"

CPApplication* CPApplication::Instance = nullptr;
bool CPApplication::Active = true;
bool CPApplication::ShuttingDown = false;

namespace {
// The tasks the application holds for the whole run.
struct HeldTasks {
    CPPtr<CPMusic> music;
    CPPtr<CPRender> renderer;
    CPPtr<CPGlobalTimer> timer;
    CPPtr<CPLuaScript> mainScript;
    CPPtr<CPParticlesManager> particles;
    CPPtr<CNInput> input;
};

// Where shutdown begins: the whole way, or later when a vital task could not start.
enum class ShutdownFrom { Start = 1, WriteActions = 5, ReleaseRenderer = 8 };

CPPtr<CPTask> FrameTimer() { return CPPtr<CPTask>(CPGlobalTimer::Instance); }

void CreateSingletons()
{
    new CPConfig;
    new CPKernel;
    new CPScriptManager;
    new CPMaterialCache;
    new CNAudio;
    new CPGameData;
}

// After config.cfg; the results are ignored: a missing file leaves its part of the game empty.
void LoadData() { CPGameData::Instance->Load(); }

void CreateWindowFromSettings(Platform::Window*& window)
{
    const bool windowed = CPConfig::fullScreen == 0;
    CreateMainWindow(window, windowed, CPConfig::screenWidth, CPConfig::screenHeight, kWindowTitle);
}

// The music task exists before the sound system starts, which gives it the music volume.
void StartSound(HeldTasks& held, Platform::Window* window)
{
    held.music = MakeManaged<CPMusic>();
    held.music->SetPriority(12);
    CPKernel::Instance->AddTask(held.music);

    CNAudio::Instance->Init(window);
    CNAudio::Instance->SetListenerPosition(SPVector3(0, 0, 0), SPVector3(0, 0, 0));
    CNAudio::Instance->SetListenerOrientation(SPVector3(0, 0, 1), SPVector3(0, -1, 0));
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

// Step 10: without its renderer the game does not run.
bool AddRenderer(HeldTasks& held)
{
    held.renderer = MakeManaged<CPRender>();
    held.renderer->SetPriority(10000);
    return CPKernel::Instance->AddTask(held.renderer);
}

// After the game logic, before the renderer; without its tables the manager does not run.
void AddParticles(HeldTasks& held)
{
    held.particles = MakeManaged<CPParticlesManager>();
    held.particles->SetPriority(9000);
    CPKernel::Instance->AddTask(held.particles);
}

// Steps 15 and 16: without its input the game does not run.
bool AddInputTask(HeldTasks& held)
{
    held.input = MakeManaged<CNInput>();
    held.input->SetPriority(12);
    return CPKernel::Instance->AddTask(held.input);
}

ShutdownFrom StartUp(HeldTasks& held)
{
    MountArchives();
    CPLog::Instance();
    CreateSingletons();
    // The scripts load before config.cfg; whatever of the list fails to load is left out.
    CPScriptManager::Instance->LoadList();
    CPConfig::Instance->Load("config.cfg");
    LoadData();
    Platform::Window* window = nullptr;
    CreateWindowFromSettings(window);
    StartSound(held, window);
    CPKernel::Instance->SetMainWindow(window);
    if (!AddRenderer(held))
        return ShutdownFrom::ReleaseRenderer;
    AddFrameTasks(held);
    AddParticles(held);
    if (!AddInputTask(held))
        return ShutdownFrom::WriteActions;
    return ShutdownFrom::Start;
}

void Shutdown(ShutdownFrom from, HeldTasks& held)
{
    // The script manager goes on the early paths too: nothing later deletes it.
    delete CPScriptManager::Instance;
    if (from == ShutdownFrom::Start) {
        CNAudio::Instance->ClearSounds();
        if (CNSoundCache::Instance)
            CNSoundCache::Instance->UnloadAll();
    }
    if (from == ShutdownFrom::Start || from == ShutdownFrom::WriteActions) {
        // Refused when Actions.cfg never loaded, so a file that could not be read stays as it was.
        held.input->WriteActions(CNInput::kActionsFile);
        CPManagedObject::CollectGarbage();
        held.input = nullptr;
        held.particles = nullptr;
        held.mainScript = nullptr;
        held.timer = nullptr;
    }
    held.renderer = nullptr;
    CPManagedObject::CollectGarbage();
    held.music = nullptr;
    CPConfig::Instance->Save("config.cfg");
    delete CPKernel::Instance;
    delete CPConfig::Instance;
    delete CPMaterialCache::Instance;
    delete CNAudio::Instance;
    delete CPGameData::Instance;
    CPManagedObject::DumpObjects();
}
}  // namespace

CPApplication::CPApplication() { Instance = this; }

CPApplication::~CPApplication()
{
    if (Instance == this)
        Instance = nullptr;
}

void CPApplication::Run()
{
    HeldTasks held;
    const ShutdownFrom from = StartUp(held);
    if (from == ShutdownFrom::Start)
        CPKernel::Instance->Run();
    Shutdown(from, held);
}

HResult CreateMainWindow(Platform::Window*& window, bool windowed, int clientWidth, int clientHeight,
                         const char* title)
{
    Platform::Window::Desc desc;
    desc.title = title;
    desc.clientWidth = clientWidth;
    desc.clientHeight = clientHeight;
    desc.windowed = windowed;
    desc.procedure = WindowProc;
    HResult result = HR_FAIL;
    window = Platform::Window::Create(desc, result);
    return window ? HR_OK : HR_FAIL;
}

namespace {
void Pause()
{
    CPKernel::Instance->SuspendTask(FrameTimer());
    CPApplication::Active = false;
}

void ResumeTimer() { CPKernel::Instance->ResumeTask(FrameTimer()); }

void RestoreDevice()
{
    if (CPRender::Instance)
        CPRender::Instance->RestoreDevice();
}

void OnSize(std::uintptr_t kind)
{
    if (kind == Platform::SizeMinimized || kind == Platform::SizeMaxHide) {
        Pause();
        return;
    }
    RestoreDevice();
    ResumeTimer();
    CPApplication::Active = true;
}

void OnActivate(std::uintptr_t state)
{
    // Only a plain activation counts: the high word is set while the window is minimised.
    if (state == Platform::ActivateActive || state == Platform::ActivateClickActive) {
        ResumeTimer();
        RestoreDevice();
        CPApplication::Active = true;
        return;
    }
    Pause();
}
}  // namespace

std::intptr_t WindowProc(Platform::Window* window, std::uint32_t message, std::uintptr_t wParam,
                         std::intptr_t lParam)
{
    // The window outlives the engine; late messages get the default handling only.
    if (!CPKernel::Instance || !CPScriptManager::Instance)
        return Platform::DefWindowProc(window, message, wParam, lParam);
    switch (message) {
    case Platform::MsgClose:
    case Platform::MsgDestroy:
        Platform::PostQuitMessage(0);
        CPKernel::Instance->KillAllTasks();
        return 0;
    case Platform::MsgSize:
        OnSize(wParam);
        break;
    case Platform::MsgActivate:
        if (!CPApplication::ShuttingDown)
            OnActivate(wParam);
        break;
    case Platform::MsgSetCursor:
        Platform::ShowSystemCursor(false);
        return 1;
    case Platform::MsgChar:
        CPScriptManager::Instance->SendCommandByCategory("interface", "key", std::to_string(static_cast<int>(wParam)));
        break;
    default:
        break;
    }
    return Platform::DefWindowProc(window, message, wParam, lParam);
}
