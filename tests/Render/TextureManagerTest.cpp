/*
 * Checks how the texture manager shares textures and texture blocks by name, what it gives for
 * files it cannot load, and when its entries go away. Each test writes small images into the
 * texture folder, asks the manager for textures or blocks and compares the pointers, since sharing
 * means getting the same object back. A block keeps its textures alive, and the manager's own
 * entry does not. Tests of lifetime therefore clear their pointer, call CollectGarbage and only
 * then look at the manager's maps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "Render/PTexture.h"
#include "RenderFixture.h"

using namespace Platform;

namespace {

class TextureManagerTest : public RenderFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, then the files, then the renderer, so the images are in
        // place before anything can ask for them. Three different colours keep the files distinct.
        RenderFixture::SetUp();
        PutTexture("error.tga", Tga(255, 0, 255));
        PutTexture("stone.tga", Tga(10, 20, 30));
        PutTexture("grass.tga", Tga(0, 200, 0));
        StartedRenderer();
    }
    CPTextureManager& Manager() { return *CPTextureManager::Instance; }
};

TEST_F(TextureManagerTest, NamesAreLoadedOnceAndShared)
{
    // The key is the name exactly as given, unlike render chunks, whose names ignore letter case.
    const CPPtr<CPTexture> stone = Manager().GetTexture("stone.tga");
    ASSERT_TRUE(stone->Texture());
    EXPECT_EQ(stone->Width(), 1);
    EXPECT_EQ(stone->ClassName(), "CPTexture - stone.tga");
    EXPECT_EQ(Manager().GetTexture("stone.tga"), stone);

    // Another letter case is another entry with a load of its own of the same file.
    const CPPtr<CPTexture> upper = Manager().GetTexture("STONE.TGA");
    EXPECT_FALSE(upper == stone);
    EXPECT_TRUE(upper->Texture());
}

TEST_F(TextureManagerTest, MissingAndBrokenFilesGetFallbacksOfTheirOwn)
{
    PutTexture("broken.tga", "not an image at all");
    const CPPtr<CPTexture> missing = Manager().GetTexture("missing.tga");
    const CPPtr<CPTexture> broken = Manager().GetTexture("broken.tga");
    const CPPtr<CPTexture> error = Manager().GetTexture("error.tga");
    // The fallback reports the name of the file it shows, but the manager keeps it under the name
    // that was asked for. That is why a second request for missing.tga finds it again.
    EXPECT_EQ(missing->Name(), "error.tga");
    EXPECT_TRUE(missing->Texture());
    // Fallbacks are not shared between names or with the real error.tga, so each can go away
    // without touching the others.
    EXPECT_FALSE(missing == broken);
    EXPECT_FALSE(missing == error);
    EXPECT_EQ(Manager().GetTexture("missing.tga"), missing);
    EXPECT_EQ(Manager().GetTexture("error.tga"), error);
    EXPECT_TRUE(Logged("DXError if PTexture on line 63\n"));  // only the broken one is logged
    // rfind with position 0 matches only at the start of the line, so this counts the entries that
    // begin with DXError.
    const auto dxErrors = std::count_if(m_log.begin(), m_log.end(),
                                        [](const std::string& line) { return line.rfind("DXError", 0) == 0; });
    EXPECT_EQ(dxErrors, 1);
}

TEST_F(TextureManagerTest, WithoutErrorTgaTheFallbackHasNoImage)
{
    // Removed after the start and still missed below: the fallback image is read when it is
    // needed, not in advance.
    std::remove("Data/Textures/error.tga");
    const CPPtr<CPTexture> missing = Manager().GetTexture("missing.tga");
    EXPECT_FALSE(missing->Texture());
    const CPPtr<CPTextureBlock> block = Manager().GetTextureBlock({"missing.tga"});
    // A texture without an image keeps its place in the block, so the positions of other textures
    // would not shift.
    EXPECT_EQ(block->Count(), 1);
}

TEST_F(TextureManagerTest, AFallbackDiesWithItsLastUserAndTheNameIsTriedAgain)
{
    CPPtr<CPTextureBlock> block = Manager().GetTextureBlock({"later.tga"});
    EXPECT_EQ(block->Texture(0)->Name(), "error.tga");
    // The block holds the only reference to the fallback. As long as it lived, the name would go
    // on giving the fallback even after the file had appeared.
    block = nullptr;
    CPManagedObject::CollectGarbage();
    EXPECT_EQ(Manager().Textures().count("later.tga"), 0u);

    PutTexture("later.tga", Tga(1, 1, 1));
    block = Manager().GetTextureBlock({"later.tga"});
    EXPECT_EQ(block->Texture(0)->Name(), "later.tga");
}

TEST_F(TextureManagerTest, BlocksAreSharedByTheirTexturesInOrder)
{
    const CPPtr<CPTextureBlock> a = Manager().GetTextureBlock({"stone.tga", "grass.tga"});
    EXPECT_EQ(Manager().GetTextureBlock({"stone.tga", "grass.tga"}), a);
    // Order is part of the key, since a texture's position decides which index it answers to.
    const CPPtr<CPTextureBlock> reversed = Manager().GetTextureBlock({"grass.tga", "stone.tga"});
    EXPECT_FALSE(reversed == a);
    EXPECT_EQ(reversed->Texture(0), a->Texture(1));
    EXPECT_FALSE(Manager().GetTextureBlock({"stone.tga"}) == a);
    // Duplicates are kept: the block has two places that hold the same texture.
    const CPPtr<CPTextureBlock> twice = Manager().GetTextureBlock({"stone.tga", "stone.tga"});
    EXPECT_EQ(twice->Texture(0), twice->Texture(1));

    // An empty list is a valid key with one shared block, not an error.
    const CPPtr<CPTextureBlock> empty = Manager().GetTextureBlock({});
    EXPECT_EQ(empty->Count(), 0);
    EXPECT_EQ(Manager().GetTextureBlock({}), empty);
    EXPECT_EQ(empty->ClassName(), "CPTextureBlock");
}

TEST_F(TextureManagerTest, ADyingBlockLetsGoOfItsTextures)
{
    CPPtr<CPTextureBlock> both = Manager().GetTextureBlock({"stone.tga", "grass.tga"});
    const CPPtr<CPTextureBlock> grassOnly = Manager().GetTextureBlock({"grass.tga"});
    both = nullptr;
    CPManagedObject::CollectGarbage();
    // Only the first block used stone, so its entry goes. Grass is still held by the second block
    // and stays.
    EXPECT_EQ(Manager().Textures().count("stone.tga"), 0u);
    EXPECT_EQ(Manager().Textures().count("grass.tga"), 1u);
    EXPECT_EQ(Manager().Blocks().size(), 2u);  // the grass block and the shadow material's empty one
}

TEST_F(TextureManagerTest, VideoIsTheManagersOwnTexture)
{
    const CPPtr<CPTexture> video = Manager().GetTexture("video");
    // The lower-case name is reserved: it gives the manager's own object, with no file looked up
    // and no fallback.
    EXPECT_EQ(video.Get(), Manager().VideoTexture());
    EXPECT_FALSE(video->Texture());
    EXPECT_EQ(video->Name(), "");
    EXPECT_FALSE(Logged("DXError"));

    // A texture that is merely called "VIDEO" is an ordinary one and leaves when it dies.
    PutTexture("VIDEO", Tga(1, 2, 3));
    CPPtr<CPTexture> named = Manager().GetTexture("VIDEO");
    EXPECT_FALSE(named->IsVideo());
    named = nullptr;
    CPManagedObject::CollectGarbage();
    EXPECT_EQ(Manager().Textures().count("VIDEO"), 0u);

    // The player's frame: the entry stays and the image is not the texture's to release.
    std::shared_ptr<GfxTexture> frame;
    ASSERT_EQ(m_renderer->GetDevice()->CreateTexture(2, 2, 1, 0, GfxFormat::X8R8G8B8, GfxPool::Managed, &frame), HR_OK);
    video->SetVideo(frame);
    // The name changes from empty to VIDEO once a frame is set. It is only a label here and does
    // not lead to the file of that name loaded above.
    EXPECT_EQ(video->Name(), "VIDEO");
    EXPECT_EQ(video->Texture(), frame);
}

}  // namespace
