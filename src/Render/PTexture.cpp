/*
 * Shares textures and texture blocks by looking each request up among the live ones before making
 * a new one. The manager's tables hold plain pointers, so an object lives only as long as
 * references held elsewhere, and its destructor takes it out of the table through Instance. A
 * request runs from GetTextureBlock through GetTexture to CPTexture::Load, which reads the file
 * and decodes it on the renderer's device. The video texture is the exception: the manager itself
 * holds a reference to it.
 */
#include "Render/PTexture.h"

#include <algorithm>

#include "Core/FileReader.h"
#include "Core/Log.h"
#include "Platform/TextureLoader.h"
#include "Render/PRender.h"

using namespace Platform;

CPTextureManager* CPTextureManager::Instance = nullptr;

namespace {

constexpr const char* kSourceFile = "PTexture";
constexpr int kLineDecodeFailed = 63;
constexpr const char* kFolder = "Data\\Textures\\";
constexpr const char* kErrorTexture = "error.tga";
constexpr const char* kVideoEntry = "video";
constexpr std::size_t kInitialBuckets = 100;

}  // namespace

// ---------------------------------------------------------------------------------------------
// CPTexture
// ---------------------------------------------------------------------------------------------
CPTexture::~CPTexture()
{
    // The video texture's image is the player's, and its entry stays.
    if (m_video)
        return;
    m_texture.reset();
    if (CPTextureManager::Instance)
        CPTextureManager::Instance->RemoveTexture(this);
}

bool CPTexture::Load(const std::string& name)
{
    // The name is set before anything can fail, so a failed load still changes it, while the image
    // and size stay as they were.
    m_name = name;
    CPFileReader file(kFolder + name, false);
    if (Failed(file.Load()))
        return false;
    GfxDevice* device = CPRender::Instance ? CPRender::Instance->GetDevice() : nullptr;
    std::shared_ptr<GfxTexture> texture;
    const HResult result = GfxCreateTextureFromFileInMemory(
        device, file.Data(), static_cast<std::uint32_t>(file.Size()), GfxPool::Managed, &texture);
    if (Failed(result)) {
        LogDXError(kSourceFile, result, GfxResults(), kLineDecodeFailed);
        return false;
    }
    GfxSurfaceDesc desc;
    texture->GetLevelDesc(0, &desc);
    m_texture = std::move(texture);
    m_width = static_cast<int>(desc.width);
    m_height = static_cast<int>(desc.height);
    return true;
}

void CPTexture::SetVideo(const std::shared_ptr<GfxTexture>& texture)
{
    m_texture = texture;
    m_name = kVideoName;
    m_video = true;
}

// ---------------------------------------------------------------------------------------------
// CPTextureBlock
// ---------------------------------------------------------------------------------------------
CPTextureBlock::CPTextureBlock(std::vector<CPPtr<CPTexture>> textures) : m_textures(std::move(textures)) {}

CPTextureBlock::~CPTextureBlock()
{
    // Textures held by nothing else die here and leave the manager's table before the block leaves
    // its list.
    m_textures.clear();
    if (CPTextureManager::Instance)
        CPTextureManager::Instance->RemoveBlock(this);
}

// ---------------------------------------------------------------------------------------------
// CPTextureManager
// ---------------------------------------------------------------------------------------------
CPTextureManager::CPTextureManager() : m_textures(kInitialBuckets)
{
    Instance = this;
    m_videoPlayer = MakeManaged<CPAVIPlayer>();
    m_videoTexture = MakeManaged<CPTexture>();
    m_textures[kVideoEntry] = m_videoTexture.Get();
}

CPTextureManager::~CPTextureManager()
{
    // Nothing of the video outlives the manager: the sound device goes after it.
    m_videoPlayer->Stop();
    m_videoPlayer->ReleaseStream();
    m_videoPlayer = nullptr;
    m_videoTexture = nullptr;
    m_textures.clear();
    m_blocks.clear();
    // Instance stays set until the tables are empty, so a texture released above can still call
    // RemoveTexture; textures that outlive the manager find it null and skip the call.
    if (Instance == this)
        Instance = nullptr;
}

CPPtr<CPTexture> CPTextureManager::GetTexture(const std::string& name)
{
    if (auto found = m_textures.find(name); found != m_textures.end())
        return CPPtr<CPTexture>(found->second);
    CPPtr<CPTexture> texture = MakeManaged<CPTexture>();
    if (!texture->Load(name)) {
        // The fallback is filed under the requested name though its own name is error.tga, so
        // while it lives the next request for the same missing file finds it without a new load.
        // Its load result is not checked: if that fails too, the caller gets a texture without an
        // image.
        texture = MakeManaged<CPTexture>();
        texture->Load(kErrorTexture);
    }
    m_textures[name] = texture.Get();
    return texture;
}

CPPtr<CPTextureBlock> CPTextureManager::GetTextureBlock(std::vector<std::string> names)
{
    std::vector<CPPtr<CPTexture>> textures;
    textures.reserve(names.size());
    for (const std::string& name : names)
        textures.push_back(GetTexture(name));
    // Blocks match by texture pointer and position: the names a, b and then b, a make two blocks,
    // while a, b again returns the first if it still lives.
    for (CPTextureBlock* block : m_blocks) {
        if (block->Count() != static_cast<int>(textures.size()))
            continue;
        bool same = true;
        for (std::size_t i = 0; i < textures.size() && same; ++i)
            same = block->Texture(static_cast<int>(i)) == textures[i].Get();
        if (same)
            return CPPtr<CPTextureBlock>(block);
    }
    CPPtr<CPTextureBlock> made = MakeManaged<CPTextureBlock>(std::move(textures));
    m_blocks.push_back(made.Get());
    return made;
}

void CPTextureManager::RemoveTexture(const CPTexture* texture)
{
    // Searches by pointer, since a fallback's own name is not its key.
    std::erase_if(m_textures, [texture](const auto& entry) { return entry.second == texture; });
}

void CPTextureManager::RemoveBlock(const CPTextureBlock* block)
{
    const auto found = std::find(m_blocks.begin(), m_blocks.end(), block);
    if (found != m_blocks.end())
        m_blocks.erase(found);
}
