// Textures, texture blocks and the texture manager. Textures load by name from Data\Textures and
// are shared by name; a material's ordered list of names becomes a shared texture block. A name
// whose file is missing or broken gets a fallback of its own loaded from "error.tga". The texture
// listed as "video" is the video player's frame; the manager makes and keeps that one player.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/ManagedObject.h"
#include "Platform/Gfx.h"
#include "Render/PAVIPlayer.h"

// ---------------------------------------------------------------------------------------------
// CPTexture
// ---------------------------------------------------------------------------------------------
class CPTexture : public CPManagedObject {
public:
    int ObjectSize() const override { return static_cast<int>(sizeof(CPTexture)); }
    // "CPTexture - " and the name.
    std::string ClassName() const override { return "CPTexture - " + m_name; }

    // Reserved for the video texture, whose image belongs to the video player.
    static constexpr const char* kVideoName = "VIDEO";

    CPTexture() = default;

    // Takes the name and loads Data\Textures\<name> into a managed-pool texture with a full mip
    // chain; false when the file is missing or cannot be decoded.
    bool Load(const std::string& name);

    // Null when nothing was loaded.
    const std::shared_ptr<Platform::GfxTexture>& Texture() const { return m_texture; }
    const std::string& Name() const { return m_name; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // The video player gives the video texture its frame and the name "VIDEO".
    void SetVideo(const std::shared_ptr<Platform::GfxTexture>& texture);
    bool IsVideo() const { return m_video; }

protected:
    // Leaves the manager; a video texture's image is not its own to release.
    ~CPTexture() override;

private:
    std::shared_ptr<Platform::GfxTexture> m_texture;
    std::string m_name;
    int m_width = 0;
    int m_height = 0;
    bool m_video = false;
};

// ---------------------------------------------------------------------------------------------
// CPTextureBlock
// ---------------------------------------------------------------------------------------------
class CPTextureBlock : public CPManagedObject {
public:
    MANAGED_CLASS(CPTextureBlock, "CPTextureBlock")

    // Holds a reference to each texture, in order.
    explicit CPTextureBlock(std::vector<CPPtr<CPTexture>> textures);

    int Count() const { return static_cast<int>(m_textures.size()); }
    CPTexture* Texture(int index) const { return m_textures[index].Get(); }

protected:
    // Releases the textures, then leaves the manager.
    ~CPTextureBlock() override;

private:
    std::vector<CPPtr<CPTexture>> m_textures;
};

// ---------------------------------------------------------------------------------------------
// CPTextureManager
// ---------------------------------------------------------------------------------------------
class CPTextureManager {
public:
    static CPTextureManager* Instance;

    // Sets Instance, makes the video player and enters the video texture under "video".
    CPTextureManager();
    // Stops the video player and closes its video, lets the video texture go and forgets the
    // tables without touching what they name.
    virtual ~CPTextureManager();
    CPTextureManager(const CPTextureManager&) = delete;
    CPTextureManager& operator=(const CPTextureManager&) = delete;

    // The texture of that name (letter case counts); never empty.
    CPPtr<CPTexture> GetTexture(const std::string& name);
    // The shared block of these textures in this order; never empty.
    CPPtr<CPTextureBlock> GetTextureBlock(std::vector<std::string> names);

    // Called by dying textures and blocks.
    void RemoveTexture(const CPTexture* texture);
    void RemoveBlock(const CPTextureBlock* block);

    const std::unordered_map<std::string, CPTexture*>& Textures() const { return m_textures; }
    const std::list<CPTextureBlock*>& Blocks() const { return m_blocks; }
    CPTexture* VideoTexture() const { return m_videoTexture.Get(); }
    CPAVIPlayer* VideoPlayer() const { return m_videoPlayer.Get(); }

private:
    std::list<CPTextureBlock*> m_blocks;                      // creation order, no references
    std::unordered_map<std::string, CPTexture*> m_textures;  // no references
    CPPtr<CPAVIPlayer> m_videoPlayer;
    CPPtr<CPTexture> m_videoTexture;
};
