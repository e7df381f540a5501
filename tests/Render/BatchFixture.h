// A started renderer on the recording device with its dynamic block, and small scenes for it:
// game objects with merged meshes of any size, objects drawn alone from chunks, lights, and read
// back of what the batch wrote into the device's buffers and of the pixels drawn.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Render/Camera.h"
#include "Render/Light.h"
#include "Render/PIVertexBuffer.h"
#include "Render/RenderBlock.h"
#include "Render/RenderObject.h"
#include "RenderFixture.h"
#include "Scene/GameObject.h"

class BatchFixture : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        if (UsesOpenGL())
            Platform::GfxBackend::Install(nullptr);
        Configure();
        PutEffect("plain.fx", kPlainEffect);
        PutEffect("other.fx", kPlainEffect);
        StartedRenderer();
        ASSERT_NE(m_renderer->GetDevice(), nullptr);
        m_block = m_renderer->GetDynamicBlock();
        ASSERT_TRUE(m_block);
        ASSERT_NE(m_block->Buffer(), nullptr);
        m_savedFrame = CPGlobalTimer::FrameCount;
    }
    void TearDown() override
    {
        CPGlobalTimer::FrameCount = m_savedFrame;
        m_block = nullptr;
        RenderFixture::TearDown();
    }

    // The recording device unless a test asks for the real one (offscreen OpenGL on Mesa).
    virtual bool UsesOpenGL() const { return false; }
    // Settings and files a test wants before the renderer starts.
    virtual void Configure() {}

    CPPtr<CPMaterial> Material(int order, const std::string& effect = "plain.fx")
    {
        return CPMaterialCache::Instance->GetMaterial(order, effect, {});
    }

    // Vertex i of a mesh sits at (i, marker, 0), so that read-back shows whose vertex it is.
    static CPPtr<CPRenderObject> MeshBody(CPGameObject* owner, const CPPtr<CPMaterial>& material, int vertexCount,
                                          float marker)
    {
        CPPtr<CPRenderObject> body = MakeManaged<CPRenderObject>(owner);
        body->Vertices().resize(static_cast<std::size_t>(vertexCount));
        for (int i = 0; i < vertexCount; ++i)
            body->Vertices()[static_cast<std::size_t>(i)].position = {static_cast<float>(i), marker, 0};
        body->WorldVertices() = body->Vertices();
        body->Indices() = {0, 1, static_cast<std::uint16_t>(vertexCount - 1)};
        body->SetMaterial(material);
        return body;
    }

    // A visible static-mesh object with a merged body of that many vertices.
    static CPPtr<CPGameObject> Mesh(const CPPtr<CPMaterial>& material, int vertexCount, float marker = 0)
    {
        CPPtr<CPGameObject> object = MakeManaged<CPGameObject>("mesh");
        object->SetKind(CPGameObject::kStaticMesh);
        object->SetBody(MeshBody(nullptr, material, vertexCount, marker));
        return object;
    }

    // A static-mesh object drawn alone from a chunk.
    static CPPtr<CPGameObject> Alone(const CPPtr<CPMaterial>& material, SPRenderChunk* chunk)
    {
        CPPtr<CPGameObject> object = MakeManaged<CPGameObject>("alone");
        object->SetKind(CPGameObject::kStaticMesh);
        CPPtr<CPRenderObject> body = MeshBody(nullptr, material, 3, 0);
        body->SetDrawMode(CPRenderable::kDrawAlone);
        body->WorldVertices().clear();
        body->SetChunk("chunk", chunk);
        object->SetBody(body);
        return object;
    }

    // A point-light object at a position.
    static CPPtr<CPGameObject> LightObject(const SPVector3& position)
    {
        CPPtr<CPGameObject> object = MakeManaged<CPGameObject>("lamp");
        object->SetKind(CPGameObject::kLight);
        CPPtr<CPLight> light = MakeManaged<CPLight>();
        light->Record().type = Platform::GfxLightType::Point;
        light->SetOwner(object.Get());
        object->SetBody(light);
        object->SetPosition(position);
        object->UpdateTransform();
        return object;
    }

    CPRenderBlock& Block() { return *m_block; }
    CPIVertexBuffer& Buffer() { return *m_block->Buffer(); }
    CPIVBlock& Group(const CPPtr<CPMaterial>& material)
    {
        CPIVBlock* group = m_block->GroupOf(material.Get());
        EXPECT_NE(group, nullptr);
        return *group;
    }

    // One frame of the renderer, one frame later on the global clock.
    void Frame()
    {
        ++CPGlobalTimer::FrameCount;
        m_renderer->Update();
    }

    // Read back of a device buffer; the batch's buffers are write-only to the engine only.
    static std::vector<SPVertex> ReadVertices(Platform::GfxVertexBuffer* buffer, int first, int count)
    {
        std::vector<SPVertex> vertices(static_cast<std::size_t>(count));
        void* data = nullptr;
        if (buffer == nullptr || Failed(buffer->Lock(0, 0, &data, Platform::GfxLock::ReadOnly)))
            return {};
        std::memcpy(static_cast<void*>(vertices.data()), static_cast<const SPVertex*>(data) + first,
                    vertices.size() * sizeof(SPVertex));
        buffer->Unlock();
        return vertices;
    }
    static std::vector<std::uint16_t> ReadIndices(Platform::GfxIndexBuffer* buffer, int first, int count)
    {
        std::vector<std::uint16_t> indices(static_cast<std::size_t>(count));
        void* data = nullptr;
        if (buffer == nullptr || Failed(buffer->Lock(0, 0, &data, Platform::GfxLock::ReadOnly)))
            return {};
        std::memcpy(indices.data(), static_cast<const std::uint16_t*>(data) + first, indices.size() * 2);
        buffer->Unlock();
        return indices;
    }

    // The back buffer's pixel at (x, y).
    Platform::GfxColor Pixel(int x, int y)
    {
        std::shared_ptr<Platform::GfxSurface> target;
        EXPECT_EQ(m_renderer->GetDevice()->GetRenderTarget(0, &target), HR_OK);
        Platform::GfxLockedRect locked;
        EXPECT_EQ(target->LockRect(&locked, nullptr, Platform::GfxLock::ReadOnly), HR_OK);
        Platform::GfxColor colour = 0;
        std::memcpy(&colour, static_cast<const std::uint8_t*>(locked.bits) + y * locked.pitch + x * 4, 4);
        target->UnlockRect();
        return colour;
    }
    // The back-buffer pixel under a world point, as g_CurrentCamera projects it.
    Platform::GfxColor PixelAt(const SPVector3& world)
    {
        const SPVector3 ndc = Vec3TransformCoord(world, g_CurrentCamera->ViewProjection());
        return Pixel(static_cast<int>((ndc.x + 1) * 0.5f * static_cast<float>(CPConfig::screenWidth)),
                     static_cast<int>((1 - ndc.y) * 0.5f * static_cast<float>(CPConfig::screenHeight)));
    }
    // Red, green and blue each within a few steps.
    static ::testing::AssertionResult Near(Platform::GfxColor actual, Platform::GfxColor expected)
    {
        for (const int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) > 3)
                return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
        return ::testing::AssertionSuccess();
    }

    // The indexed draws the device saw since the records were last cleared.
    std::vector<Platform::GfxDrawRecord> IndexedDraws() const
    {
        std::vector<Platform::GfxDrawRecord> draws;
        for (const Platform::GfxDrawRecord& draw : m_recorder->Draws())
            if (draw.call == Platform::GfxCall::DrawIndexedPrimitive)
                draws.push_back(draw);
        return draws;
    }

    CPPtr<CPRenderBlock> m_block;

private:
    int m_savedFrame = 0;
};
