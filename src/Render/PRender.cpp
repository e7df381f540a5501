/*
 * Owns the graphics device and draws each frame from a queue grouped by layer, then effect, then
 * texture set. Start makes the system, the device and the fixed states; after that materials join
 * the queue through AddMaterial, and Update rewrites pending blocks, draws the layers, lays the
 * fade on top and presents. A material's groups are drawn either as ranges of shared buffers or
 * object by object from chunks kept by name. The drawing methods share two pieces of state, the
 * bound buffers and a flag for a changed world matrix, which spare repeated device calls. Update
 * only drops the frame when the device is lost; RestoreDevice does the reset and sets the states
 * again.
 */
#include "Render/PRender.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Core/Config.h"
#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Core/Log.h"
#include "Core/Utilities.h"
#include "Platform/Window.h"
#include "Render/Camera.h"
#include "Render/DeviceListener.h"
#include "Render/Material.h"
#include "Render/PEffect.h"
#include "Render/PTexture.h"
#include "Render/RenderBlock.h"
#include "Render/Renderable.h"

using namespace Platform;

// The renderer constructed last. It is a bare pointer and owns nothing; the destructor clears it.
CPRender* CPRender::Instance = nullptr;

namespace {

constexpr const char* kSourceFile = "PRender";
// "Инициализация рендеринга" in code page 1251.
constexpr const char* kStartMessage =
    "\xC8\xED\xE8\xF6\xE8\xE0\xEB\xE8\xE7\xE0\xF6\xE8\xFF \xF0\xE5\xED\xE4\xE5\xF0\xE8\xED\xE3\xE0";
// These numbers go to LogDXError along with kSourceFile and tell one failing call from another.
// They are plain constants, so moving code does not change them.
constexpr int kLineCreateDevice = 91;
constexpr int kLineWindowedDevice = 616;
constexpr int kLineFullScreenDevice = 725;
constexpr int kLineDrawMerged = 339;
// Queue nodes idle for more frames than this are dropped.
constexpr std::uint32_t kIdleFrames = 10;

// What the graphics layer tells outside any result (a program that did not build) goes to the log.
void LogGraphicsMessage(const char* message) { CPLog::Print(CPLog::Instance(), CPLog::kError, "%s\n", message); }

// Opaque black: the top byte is alpha, the same layout DrawFade builds its colour in.
constexpr GfxColor kBlack = 0xFF000000u;

// Gives null when there is no kernel or the kernel has no main window, so the device is then asked
// for without a window handle.
void* MainWindowHandle()
{
    Window* window = CPKernel::Instance ? CPKernel::Instance->MainWindow() : nullptr;
    return window ? window->NativeHandle() : nullptr;
}

}  // namespace

CPRender::CPRender() { Instance = this; }

CPRender::~CPRender()
{
    // The references are let go while Instance still points here, so a destructor they set off can
    // still reach the renderer.
    m_dynamicBlock = nullptr;
    m_layers.clear();
    m_shadowMaterial = nullptr;
    m_pendingBlocks.clear();
    m_chunks.clear();
    // A renderer made later may have taken Instance over; its pointer must then stay.
    if (Instance == this)
        Instance = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Start and Stop
// ---------------------------------------------------------------------------------------------
bool CPRender::Start()
{
    CPLog::Print(CPLog::Instance(), CPLog::kError, "%s", kStartMessage);
    // Set before the system is made, so that messages from creating the system and the device also
    // reach the log.
    GfxSetMessageSink(&LogGraphicsMessage);
    m_system = GfxCreateSystem();
    if (!m_system)
        return false;
    const HResult created = CreateDevice();
    if (Failed(created)) {
        LogDXError(kSourceFile, created, GfxResults(), kLineCreateDevice);
        // After a failed start m_device is null, which Update and FillChunk test before they do
        // any work.
        m_device.reset();
        return false;
    }
    m_dynamicBlock = MakeManaged<CPRenderBlock>();
    m_dynamicBlock->CreateBuffer(false, 0, 0);
    SetupStates();
    DecideBloom();
    if (CPMaterialCache::Instance)
        m_shadowMaterial = CPMaterialCache::Instance->GetMaterial(16, "shad.fx", {});
    SetBrightness(0.5f);
    return true;
}

// Null until Start has run with a material cache in place, so callers have to check.
CPPtr<CPMaterial> CPRender::GetShadowMaterial() const { return m_shadowMaterial; }

// Null until Start has got past creating the device.
CPPtr<CPRenderBlock> CPRender::GetDynamicBlock() const { return m_dynamicBlock; }

void CPRender::Stop()
{
    // The teardown runs against the order of creation: the bloom's resources belong to the device
    // and the device came from the system. The message sink goes last, so anything reported on the
    // way is still logged.
    m_bloom.OnLostDevice();
    m_device.reset();
    m_system.reset();
    GfxSetMessageSink(nullptr);
}

HResult CPRender::CreateDevice()
{
    // The parameters live in a member because RestoreDevice passes the same set to Reset. Starting
    // from a fresh set keeps settings of an earlier windowed or full-screen attempt out of this
    // one.
    m_presentParameters = GfxPresentParameters();
    m_presentParameters.enableAutoDepthStencil = true;
    m_presentParameters.autoDepthStencilFormat = GfxFormat::D16;
    m_presentParameters.backBufferCount = 1;

    GfxCaps caps;
    m_system->GetDeviceCaps(&caps);
    // Vertices are processed by the hardware when it reports transform and lighting, otherwise by
    // the processor. Both creation paths use the flags, so they must be chosen first.
    m_behaviourFlags = (caps.devCaps & GfxDevCaps::HwTransformAndLight) ? GfxBehaviour::HardwareVertexProcessing
                                                                        : GfxBehaviour::SoftwareVertexProcessing;
    const HResult result = CPConfig::fullScreen == 0 ? CreateWindowedDevice() : CreateFullScreenDevice();
    // ShowBlackFrame uses m_device without a check, so it may run only after a successful
    // creation.
    if (Succeeded(result))
        ShowBlackFrame();
    return result;
}

HResult CPRender::CreateWindowedDevice()
{
    GfxPresentParameters& p = m_presentParameters;
    p.windowed = true;
    p.swapEffect = GfxSwapEffect::Discard;
    // A window asks for no particular format, which is why this path needs no probing, unlike the
    // full-screen one.
    p.backBufferFormat = GfxFormat::Unknown;
    // A negative size would turn into a huge unsigned number, -1 into 4294967295, so it is raised
    // to 0 first.
    p.backBufferWidth = static_cast<std::uint32_t>(std::max(CPConfig::screenWidth, 0));
    p.backBufferHeight = static_cast<std::uint32_t>(std::max(CPConfig::screenHeight, 0));
    p.presentationInterval = GfxPresentInterval::Immediate;
    p.deviceWindow = MainWindowHandle();
    p.flags = 0;
    const HResult result = m_system->CreateDevice(m_behaviourFlags, &p, &m_device);
    if (Failed(result))
        LogDXError(kSourceFile, result, GfxResults(), kLineWindowedDevice);
    return result;
}

HResult CPRender::CreateFullScreenDevice()
{
    // The probe has to come first because it sets m_format16 and m_format32, one of which becomes
    // the back buffer format below.
    if (!ProbeBackBufferFormats()) {
        CPLog::Print(CPLog::Instance(), CPLog::kError, "Cannot found backbuffer format\n");
        return HR_FAIL;
    }
    GfxPresentParameters& p = m_presentParameters;
    p.windowed = false;
    p.swapEffect = GfxSwapEffect::Discard;
    p.multiSampleType = 0;
    p.backBufferWidth = static_cast<std::uint32_t>(std::max(CPConfig::screenWidth, 0));
    p.backBufferHeight = static_cast<std::uint32_t>(std::max(CPConfig::screenHeight, 0));
    // Only a depth of exactly 16 picks the 16-bit format; every other value, 24 for example, picks
    // m_format32.
    p.backBufferFormat = CPConfig::screenBPP == 16 ? m_format16 : m_format32;
    p.flags = GfxPresentFlag::DiscardDepthStencil;
    p.fullScreenRefreshRate = 0;
    p.presentationInterval = GfxPresentInterval::Immediate;
    p.deviceWindow = MainWindowHandle();
    const HResult result = m_system->CreateDevice(m_behaviourFlags, &p, &m_device);
    if (Failed(result))
        LogDXError(kSourceFile, result, GfxResults(), kLineFullScreenDevice);
    return result;
}

// The first 16-bit and the first 32-bit format the display takes full screen; false when none
// of either list passes.
bool CPRender::ProbeBackBufferFormats()
{
    // The order of a list is the order of preference, since the first format that passes ends the
    // search. Unknown means that none passed.
    auto first = [this](std::initializer_list<GfxFormat> formats) {
        for (GfxFormat format : formats) {
            if (Succeeded(m_system->CheckDeviceType(format, format, false)))
                return format;
        }
        return GfxFormat::Unknown;
    };
    const GfxFormat found16 = first({GfxFormat::X1R5G5B5, GfxFormat::A1R5G5B5, GfxFormat::R5G6B5});
    const GfxFormat found32 = first({GfxFormat::A8R8G8B8, GfxFormat::X8R8G8B8});
    m_format16 = found16 != GfxFormat::Unknown ? found16 : GfxFormat::X1R5G5B5;
    // With no 32-bit format the 16-bit one takes its place. If the display accepts only R5G6B5,
    // both members hold R5G6B5, and a configured depth of 32 still gets a usable format.
    m_format32 = found32 != GfxFormat::Unknown ? found32 : m_format16;
    return found16 != GfxFormat::Unknown || found32 != GfxFormat::Unknown;
}

void CPRender::ShowBlackFrame()
{
    m_device->BeginScene();
    m_device->Clear(GfxClear::Target | GfxClear::ZBuffer, kBlack, 1.0f, 0);
    m_device->EndScene();
    m_device->Present();
}

void CPRender::DecideBloom()
{
    GfxCaps caps;
    m_system->GetDeviceCaps(&caps);
    // Bloom needs pixel shaders 2.0 as well as the setting. The result is kept because
    // RestoreDevice and DrawLayers go by the flag and do not read the setting again.
    m_bloomEnabled = caps.pixelShaderVersion >= GfxPixelShaderVersion(2, 0) && CPConfig::bloom != 0;
    if (m_bloomEnabled)
        m_bloom.Init(m_device.get());
}

// ---------------------------------------------------------------------------------------------
// The fixed states
// ---------------------------------------------------------------------------------------------
void CPRender::SetupStates()
{
    // Runs after creation and again after each successful reset, because a reset puts the device's
    // states back to their defaults. It does not run every frame, so drawing code that changes one
    // of these states must put it back, as DrawFade does.
    GfxDevice& d = *m_device;
    // The eye at z = 14.5 looks towards smaller z with minus y as up, so on screen x grows to the
    // right and y grows downwards.
    d.SetTransform(GfxTransform::View, MatrixLookAtLH({0, 0, 14.5f}, {0, 0, 0}, {0, -1, 0}));
    // The angle is in radians, about 63 degrees. This view and projection hold until a layer with
    // its own camera replaces them.
    d.SetTransform(GfxTransform::Projection, MatrixPerspectiveFovLH(1.0995574f, 4.0f / 3.0f, 0.1f, 1000.0f));

    for (std::uint32_t sampler = 0; sampler < 2; ++sampler) {
        d.SetSamplerState(sampler, GfxSamplerState::MagFilter, GfxTextureFilter::Linear);
        d.SetSamplerState(sampler, GfxSamplerState::MinFilter, GfxTextureFilter::Linear);
        d.SetSamplerState(sampler, GfxSamplerState::MipFilter, GfxTextureFilter::Linear);
    }
    d.SetTextureStageState(0, GfxStageState::AlphaOp, GfxTextureOp::Disable);
    d.SetTextureStageState(0, GfxStageState::ColorArg1, GfxTextureArg::Texture);
    d.SetTextureStageState(0, GfxStageState::ColorArg2, GfxTextureArg::Diffuse);
    d.SetTextureStageState(0, GfxStageState::AlphaArg1, GfxTextureArg::Texture);
    d.SetTextureStageState(0, GfxStageState::AlphaArg2, GfxTextureArg::Diffuse);
    d.SetTextureStageState(1, GfxStageState::AlphaOp, GfxTextureOp::Disable);
    d.SetTextureStageState(1, GfxStageState::ColorArg1, GfxTextureArg::Texture);
    d.SetTextureStageState(1, GfxStageState::ColorArg2, GfxTextureArg::Current);
    d.SetTextureStageState(1, GfxStageState::AlphaArg1, GfxTextureArg::Texture);
    d.SetTextureStageState(1, GfxStageState::AlphaArg2, GfxTextureArg::Current);

    d.SetRenderState(GfxRenderState::ZFunc, GfxCompare::LessEqual);
    d.SetRenderState(GfxRenderState::DitherEnable, 0u);
    d.SetRenderState(GfxRenderState::Clipping, 1u);
    d.SetRenderState(GfxRenderState::CullMode, GfxCull::CCW);
    d.SetRenderState(GfxRenderState::Ambient, 0xFF787878u);
    d.SetFVF(kVertexFvf);

    GfxMaterial material;
    material.diffuse = {1, 1, 1, 1};
    material.ambient = {1, 1, 1, 1};
    material.specular = {0.5f, 0.5f, 0.5f, 1};
    material.emissive = {0, 0, 0, 0};
    material.power = 10;
    d.SetMaterial(material);
    // Lighting takes its colours from the material set above and not from the vertices.
    d.SetRenderState(GfxRenderState::DiffuseMaterialSource, GfxMaterialSource::Material);
    d.SetRenderState(GfxRenderState::SpecularMaterialSource, GfxMaterialSource::Material);
    d.SetRenderState(GfxRenderState::AmbientMaterialSource, GfxMaterialSource::Material);

    CPPtr<CPBaseCamera> screen = MakeManaged<CPBaseCamera>();
    // The bottom is the screen height and the top is 0, so positions are pixels counted from the
    // top left corner. At 800 x 600 the point (400, 300) lands in the middle.
    screen->SetView(MatrixOrthoOffCenterLH(0, static_cast<float>(CPConfig::screenWidth),
                                           static_cast<float>(CPConfig::screenHeight), 0, 0, 1));
    SetLayerCamera(kScreenLayer, screen);
}

// ---------------------------------------------------------------------------------------------
// Lost device
// ---------------------------------------------------------------------------------------------
void CPRender::RestoreDevice()
{
    // Listeners must release their default-pool buffers before Reset, which fails while such
    // resources are still alive. The bloom is let go separately below for the same reason.
    CPDeviceListener::NotifyLost();
    if (!m_device)
        return;
    if (m_bloomEnabled)
        m_bloom.OnLostDevice();
    const HResult reset = m_device->Reset(&m_presentParameters);
    // On failure the listeners are not told of a reset and no states are set, so buffers stay
    // released until a later call succeeds. The groups and lights gathered for the frame are
    // dropped meanwhile.
    if (Failed(reset)) {
        if (m_dynamicBlock)
            m_dynamicBlock->Clear();
        m_lightCount = 0;
        return;
    }
    // Reached only with a working device, since the listeners make their buffers on it again.
    CPDeviceListener::NotifyReset();
    SetupStates();
    if (m_bloomEnabled)
        m_bloom.Init(m_device.get());
}

// ---------------------------------------------------------------------------------------------
// Lights, fade and chunks
// ---------------------------------------------------------------------------------------------
void CPRender::AddLight(const GfxLight& light)
{
    // Lights past kMaxLights are ignored. Update sets the count back to 0, so a light must be
    // added again for each frame it should shine in.
    if (m_lightCount < kMaxLights)
        m_lights[m_lightCount++] = light;
}

void CPRender::SetFade(float value)
{
    // NaN counts as no fade, like any value above the range.
    value = value < 0 ? 0 : (value <= 1 ? value : 1);
    // The fade is kept on a scale from 0, fully black, to 256, no fade. With m_fadeMaximum at 256,
    // a value of 0.5 gives 128, and DrawFade then draws black with alpha 127.
    m_fade = std::clamp(static_cast<float>(m_fadeMaximum) * value, 0.0f, 256.0f);
}

SPRenderChunk* CPRender::CreateRenderBlock(const std::string& name, const SPVertex* vertices, int vertexCount,
                                           const std::uint16_t* indices, int indexCount)
{
    // Names are compared without regard to case. When the name is already known, its chunk comes
    // back unchanged and the geometry passed in is ignored.
    std::string key = name;
    ToLower(key);
    if (auto found = m_chunks.find(key); found != m_chunks.end())
        return found->second.get();
    auto chunk = std::make_unique<SPRenderChunk>();
    // A chunk that could not be filled is not stored, so a later call with the same name tries
    // again.
    if (!FillChunk(*chunk, vertices, vertexCount, indices, indexCount))
        return nullptr;
    // The map owns the chunk and the caller gets a bare pointer. Since the chunk is held through a
    // unique_ptr, its address stays the same while the map grows.
    return m_chunks.emplace(std::move(key), std::move(chunk)).first->second.get();
}

// Makes and fills the chunk's buffers; false (nothing kept) when that cannot be done.
bool CPRender::FillChunk(SPRenderChunk& chunk, const SPVertex* vertices, int vertexCount,
                         const std::uint16_t* indices, int indexCount)
{
    // The limit on indexCount keeps the byte size within a signed 32-bit number: 1073741823
    // indices take 2147483646 bytes.
    if (!m_device || !vertices || !indices || vertexCount <= 0 || indexCount <= 0 || indexCount > 0x7FFFFFFF / 2)
        return false;
    // Chunks index their own buffers from 0 with 16-bit indices: vertices past those they can
    // name are left out.
    vertexCount = std::min(vertexCount, kMaxChunkVertices);
    const auto vertexBytes = static_cast<std::uint32_t>(vertexCount) * kVertexStride;
    const auto indexBytes = static_cast<std::uint32_t>(indexCount) * 2u;
    // Managed buffers keep their contents across a device reset, so RestoreDevice has no chunks to
    // refill.
    if (Failed(m_device->CreateVertexBuffer(vertexBytes, GfxUsage::WriteOnly, kVertexFvf, GfxPool::Managed,
                                            &chunk.vertexBuffer)) ||
        Failed(m_device->CreateIndexBuffer(indexBytes, GfxUsage::WriteOnly, GfxFormat::Index16, GfxPool::Managed,
                                           &chunk.indexBuffer)))
        return false;
    void* indexData = nullptr;
    if (Failed(chunk.indexBuffer->Lock(0, 0, &indexData, 0)) || !indexData)
        return false;
    std::memcpy(indexData, indices, indexBytes);
    chunk.indexBuffer->Unlock();
    void* vertexData = nullptr;
    if (Failed(chunk.vertexBuffer->Lock(0, 0, &vertexData, 0)) || !vertexData)
        return false;
    std::memcpy(vertexData, vertices, vertexBytes);
    chunk.vertexBuffer->Unlock();
    chunk.vertexCount = vertexCount;
    // Only whole triangles count: 10 indices give 3 triangles and the last index is not drawn.
    chunk.triangleCount = indexCount / 3;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The queue's layers
// ---------------------------------------------------------------------------------------------
CPLayerNode& CPRender::GetLayer(int order)
{
    // The lookup itself adds an empty entry for a new order, which is filled at once. DrawLayers
    // uses the entries without a null check and relies on this.
    std::unique_ptr<CPLayerNode>& layer = m_layers[order];
    if (!layer) {
        layer = std::make_unique<CPLayerNode>();
        layer->order = order;
    }
    return *layer;
}

void CPRender::SetLayerCamera(int order, const CPPtr<CPBaseCamera>& camera)
{
    CPLayerNode& layer = GetLayer(order);
    // The count keeps DrawLayers from treating the layer as empty, so its camera is applied even
    // when no material is queued in it.
    ++layer.count;
    layer.camera = camera;
}

void CPRender::SetLayerTransform(const SPMatrix& matrix, int order)
{
    CPLayerNode& layer = GetLayer(order);
    ++layer.count;
    layer.hasTransform = true;
    layer.transform = matrix;
}

void CPRender::AddMaterial(CPMaterial* material)
{
    if (!material)
        return;
    CPLayerNode& layer = GetLayer(material->Order());
    ++layer.count;

    std::unique_ptr<CPEffectNode>& effectNode = layer.effectNodes[material->Effect().Get()];
    if (!effectNode)
        effectNode = std::make_unique<CPEffectNode>();
    // The map key is a bare pointer. The reference stored with the first count keeps the effect
    // alive, so its address cannot pass to another effect while the node exists.
    if (++effectNode->count == 1)
        effectNode->effect = material->Effect();

    std::unique_ptr<CPTextureNode>& textureNode = effectNode->textureNodes[material->Textures().Get()];
    if (!textureNode)
        textureNode = std::make_unique<CPTextureNode>();
    // Only the first material to arrive with this texture set is stored; DrawTextureNodes takes
    // the groups to draw from that one.
    if (++textureNode->count == 1) {
        textureNode->textures = material->Textures();
        textureNode->material = material;
    }
}

void CPRender::AddPendingBlock(const CPPtr<CPRenderBlock>& block)
{
    if (block)
        m_pendingBlocks.push_back(block);
}

// ---------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------
void CPRender::Update()
{
    if (!m_device)
        return;
    // A lost device draws nothing, and no block is rewritten into buffers it has let go.
    if (Failed(m_device->TestCooperativeLevel())) {
        DropFrame();
        return;
    }
    // Comes before any drawing, so that the groups drawn below find their geometry in the buffers.
    RewritePendingBlocks();
    // DrawLayers starts with m_worldDirty false, which is right only because the world matrix is
    // the identity here.
    m_device->SetTransform(GfxTransform::World, MatrixIdentity());
    // This frame's groups go to their materials; they are written at the start of the next.
    if (m_dynamicBlock)
        m_dynamicBlock->Enqueue();
    // Buffers may have been rewritten or remade since the last frame, even at an old address.
    // Forgetting them forces the first draw to bind again.
    ForgetBoundBuffers();
    m_device->BeginScene();
    m_device->Clear(GfxClear::Target | GfxClear::ZBuffer, kBlack, 1.0f, 0);
    SubmitLights();
    DrawLayers();
    m_lightCount = 0;
    // Drawn after every layer but still inside the scene, so the fade covers the whole picture. At
    // 256 there is nothing to darken.
    if (m_fade < 256.0f)
        DrawFade();
    m_device->EndScene();
    m_device->Present();
    if (m_dynamicBlock)
        m_dynamicBlock->Clear();
}

void CPRender::RewritePendingBlocks()
{
    // Rewrite must not queue blocks itself, since a growing list would invalidate this loop's
    // iterators.
    for (const CPPtr<CPRenderBlock>& block : m_pendingBlocks)
        block->Rewrite();
    m_pendingBlocks.clear();
}

// What was queued for a frame that cannot be drawn is dropped.
void CPRender::DropFrame()
{
    m_pendingBlocks.clear();
    if (m_dynamicBlock)
        m_dynamicBlock->Clear();
    m_lightCount = 0;
}

void CPRender::SubmitLights()
{
    // Goes through every slot so that lights of the last frame are switched off: after five
    // lights, a frame with three disables slots 3 and 4.
    for (int i = 0; i < kMaxLights; ++i) {
        if (i < m_lightCount)
            m_device->SetLight(static_cast<std::uint32_t>(i), m_lights[i]);
        m_device->LightEnable(static_cast<std::uint32_t>(i), i < m_lightCount);
    }
}

// The layers in ascending order, each with its camera and transform, then its effect nodes.
void CPRender::DrawLayers()
{
    const auto frame = static_cast<std::uint32_t>(CPGlobalTimer::FrameCount);
    bool bloomDone = false;
    m_worldDirty = false;
    for (const auto& [order, layer] : m_layers) {
        // Happens once, before the first layer at or above kScreenLayer. SetupStates makes the
        // kScreenLayer layer itself, so the loop gets here even when nothing is queued on it.
        if (order >= kScreenLayer && !bloomDone) {
            // The glow goes under the screen layers; the buffers it unbinds are forgotten.
            if (m_bloomEnabled) {
                m_bloom.BeginCapture();
                m_bloom.Apply();
            }
            bloomDone = true;
            ForgetBoundBuffers();
        }
        // An empty layer draws nothing, but its idle effect nodes still go.
        if (layer->count < 1) {
            DropIdleEffectNodes(*layer, frame);
            continue;
        }
        // A layer without a camera sets neither matrix and draws with those already on the device.
        if (layer->camera) {
            m_device->SetTransform(GfxTransform::View, layer->camera->View());
            m_device->SetTransform(GfxTransform::Projection, layer->camera->Projection());
        }
        if (layer->hasTransform)
            m_device->SetTransform(GfxTransform::World, layer->transform);
        DrawEffectNodes(*layer, frame);
    }
}

void CPRender::DropIdleEffectNodes(CPLayerNode& layer, std::uint32_t frame)
{
    for (auto it = layer.effectNodes.begin(); it != layer.effectNodes.end();) {
        const CPEffectNode& node = *it->second;
        // A node last used in frame 100 stays through frame 110 and goes in 111. The subtraction
        // is unsigned, so it stays right when the counter wraps: from 0xFFFFFFFE to 5 is 7 frames.
        it = node.count < 1 && frame - node.lastUsedFrame > kIdleFrames ? layer.effectNodes.erase(it) : std::next(it);
    }
}

void CPRender::DrawEffectNodes(CPLayerNode& layer, std::uint32_t frame)
{
    for (auto it = layer.effectNodes.begin(); it != layer.effectNodes.end();) {
        CPEffectNode& node = *it->second;
        if (node.count < 1) {
            it = frame - node.lastUsedFrame > kIdleFrames ? layer.effectNodes.erase(it) : std::next(it);
            continue;
        }
        // A node without an effect, or whose effect has no compiled form, takes the same path as
        // an effect that fails to begin.
        GfxEffect* effect = node.effect ? node.effect->Compiled() : nullptr;
        std::uint32_t passes = 0;
        if (effect != nullptr && Failed(effect->Begin(&passes, 0)))
            effect = nullptr;
        // An effect that cannot begin draws nothing, but its materials still let go of this
        // frame's groups, so that their lists do not grow from frame to frame.
        if (effect != nullptr)
            node.lastUsedFrame = frame;
        DrawTextureNodes(layer, node, effect, passes, frame);
        // End pairs only with a Begin that succeeded; a failed one has set effect to null.
        if (effect != nullptr)
            effect->End();
        ++it;
    }
}

void CPRender::DrawTextureNodes(CPLayerNode& layer, CPEffectNode& node, GfxEffect* effect, std::uint32_t passes,
                                std::uint32_t frame)
{
    for (auto it = node.textureNodes.begin(); it != node.textureNodes.end();) {
        CPTextureNode& textureNode = *it->second;
        CPMaterial* material = textureNode.material.Get();
        // A material with no groups this frame keeps its node for a while, so one that is drawn on
        // and off is not queued anew each time.
        if (material == nullptr || material->Blocks().empty()) {
            if (frame - textureNode.lastUsedFrame > kIdleFrames) {
                // The flag is cleared before the erase because the node's reference may be the
                // last one holding the material.
                if (material != nullptr)
                    material->SetQueued(false);
                it = node.textureNodes.erase(it);
                // Takes back one count in the effect node and one in the layer. Once an effect
                // node's count falls below 1, it can be dropped as idle too.
                --node.count;
                --layer.count;
            } else {
                ++it;
            }
            continue;
        }
        textureNode.lastUsedFrame = frame;
        if (effect != nullptr) {
            // Set once for the whole node, before any pass begins, since all its groups share the
            // texture set.
            if (textureNode.textures)
                node.effect->SetTextures(*textureNode.textures);
            for (const CPIVBlock* group : material->Blocks()) {
                // A group that was not written has no valid range in the buffers.
                if (!group->IsWritten())
                    continue;
                DrawMerged(layer, *group, *effect, passes);
                DrawAlone(layer, *group, *effect, passes);
            }
        }
        // Groups must be queued again every frame. The list holds bare pointers and is emptied
        // here, before Update clears the dynamic block.
        material->ClearBlocks();
        ++it;
    }
}

// A group's merged geometry: one indexed call per pass over its range of the shared buffer.
void CPRender::DrawMerged(const CPLayerNode& layer, const CPIVBlock& group, GfxEffect& effect, std::uint32_t passes)
{
    // A group may consist only of objects drawn alone, which leaves no merged range.
    if (group.VertexCount() <= 0)
        return;
    // DrawAlone leaves an object's matrix on the device. Merged vertices take only the layer's
    // transform, so that matrix has to be replaced first.
    if (m_worldDirty) {
        m_device->SetTransform(GfxTransform::World, layer.hasTransform ? layer.transform : MatrixIdentity());
        m_worldDirty = false;
    }
    BindBuffers(group.DeviceVertexBuffer(), group.DeviceIndexBuffer());
    for (std::uint32_t pass = 0; pass < passes; ++pass) {
        if (Failed(effect.BeginPass(pass)))
            continue;
        // The base vertex is 0, so the indices count from the start of the shared buffer and not
        // of the group. A group with first vertex 100, 24 vertices and 36 indices names vertices
        // 100 to 123 and draws 12 triangles.
        const HResult drawn = m_device->DrawIndexedPrimitive(
            GfxPrimitive::TriangleList, 0, static_cast<std::uint32_t>(group.FirstVertex()),
            static_cast<std::uint32_t>(group.VertexCount()), static_cast<std::uint32_t>(group.FirstIndex()),
            static_cast<std::uint32_t>(group.IndexCount() / 3));
        if (Failed(drawn))
            LogDXError(kSourceFile, drawn, GfxResults(), kLineDrawMerged);
        effect.EndPass();
    }
}

// A group's objects drawn alone, each from its chunk with its own world matrix.
void CPRender::DrawAlone(const CPLayerNode& layer, const CPIVBlock& group, GfxEffect& effect, std::uint32_t passes)
{
    if (group.Alone().empty())
        return;
    // The pass is the outer loop, so each pass begins once for all objects instead of once per
    // object.
    for (std::uint32_t pass = 0; pass < passes; ++pass) {
        if (Failed(effect.BeginPass(pass)))
            continue;
        for (const CPPtr<CPRenderable>& object : group.Alone()) {
            // Tells the next DrawMerged to set the world matrix again. It is set even for an
            // object without a chunk, which costs at most one spare call.
            m_worldDirty = true;
            const SPRenderChunk* chunk = object->DrawChunk();
            if (chunk == nullptr || !chunk->vertexBuffer || !chunk->indexBuffer)
                continue;
            // The object's matrix comes first in the product: vertices go from object to world
            // space and then through the layer's transform.
            m_device->SetTransform(GfxTransform::World, layer.hasTransform
                                                            ? MatrixMultiply(object->WorldMatrix(), layer.transform)
                                                            : object->WorldMatrix());
            BindBuffers(chunk->vertexBuffer.get(), chunk->indexBuffer.get());
            m_device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, 0, 0,
                                           static_cast<std::uint32_t>(chunk->vertexCount), 0,
                                           static_cast<std::uint32_t>(chunk->triangleCount));
        }
        effect.EndPass();
    }
}

void CPRender::BindBuffers(GfxVertexBuffer* vertexBuffer, GfxIndexBuffer* indexBuffer)
{
    // Neighbouring groups often share a buffer pair, and the device calls are skipped for them.
    // The test holds only while all bindings go through here; after others, ForgetBoundBuffers
    // must run.
    if (vertexBuffer == m_boundVertexBuffer && indexBuffer == m_boundIndexBuffer)
        return;
    m_boundVertexBuffer = vertexBuffer;
    m_boundIndexBuffer = indexBuffer;
    m_device->SetStreamSource(0, vertexBuffer, 0, kVertexStride);
    m_device->SetIndices(indexBuffer);
}

void CPRender::ForgetBoundBuffers()
{
    m_boundVertexBuffer = nullptr;
    m_boundIndexBuffer = nullptr;
}

void CPRender::DrawFade()
{
    GfxDevice& d = *m_device;
    // The second argument of stage 0 is the vertex colour, as set in SetupStates, so the quad
    // shows its own colour and ignores any bound texture.
    d.SetTextureStageState(0, GfxStageState::AlphaOp, GfxTextureOp::SelectArg2);
    d.SetTextureStageState(0, GfxStageState::ColorOp, GfxTextureOp::SelectArg2);
    // Without the depth test the quad covers everything already drawn, whatever its depth.
    d.SetRenderState(GfxRenderState::ZEnable, 0u);
    d.SetRenderState(GfxRenderState::Lighting, 0u);
    d.SetRenderState(GfxRenderState::ZWriteEnable, 0u);
    d.SetFVF(GfxFvf::ScreenQuad);
    d.SetRenderState(GfxRenderState::CullMode, GfxCull::None);
    d.SetRenderState(GfxRenderState::AlphaBlendEnable, 1u);
    d.SetRenderState(GfxRenderState::SrcBlend, GfxBlend::SrcAlpha);
    d.SetRenderState(GfxRenderState::DestBlend, GfxBlend::InvSrcAlpha);

    // A lower m_fade means a darker screen: 0 gives alpha 255, solid black, and 64 gives 191,
    // which makes the colour 0xBF000000.
    const int alpha = std::max(0, 255 - static_cast<int>(m_fade));
    const GfxColor color = static_cast<GfxColor>(alpha) << 24;
    const float w = static_cast<float>(CPConfig::screenWidth), h = static_cast<float>(CPConfig::screenHeight);
    const SPScreenQuad quad = ScreenQuad(w, h, color);
    // Two triangles as a strip, read straight from memory and not from bound buffers. Update
    // forgets the bindings before the next frame draws.
    d.DrawPrimitiveUP(GfxPrimitive::TriangleStrip, 2, quad.data(), sizeof(SPScreenVertex));

    // Puts back what the next frame's layers expect, as SetupStates will not run before them. The
    // blend factors can stay, since they matter only while blending is on.
    d.SetRenderState(GfxRenderState::ZEnable, 1u);
    d.SetRenderState(GfxRenderState::Lighting, 1u);
    d.SetRenderState(GfxRenderState::ZWriteEnable, 1u);
    d.SetFVF(kVertexFvf);
    d.SetTextureStageState(0, GfxStageState::AlphaOp, GfxTextureOp::Disable);
    d.SetTextureStageState(0, GfxStageState::ColorOp, GfxTextureOp::Modulate);
    d.SetRenderState(GfxRenderState::AlphaBlendEnable, 0u);
    d.SetRenderState(GfxRenderState::CullMode, GfxCull::CCW);
}
