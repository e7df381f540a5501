/*
 * Sorts the frame's renderables by material, so that the geometry of one material ends up
 * together. Objects, trees, lists and single renderables all end in File, which finds or makes the
 * material's group and lists it once for the frame; lights go straight to the renderer instead.
 * Rewrite packs the listed groups into one buffer under one lock, Enqueue passes them to their
 * materials, and Clear empties them for the next frame. The frame list and the last-used entry
 * point into the map of groups, so entries stay in it until the block dies.
 */
#include "Render/RenderBlock.h"

#include <algorithm>

#include "Render/Light.h"
#include "Render/Material.h"
#include "Render/PIVertexBuffer.h"
#include "Render/PRender.h"
#include "Render/Renderable.h"
#include "Scene/GameObject.h"

namespace {
bool HasRenderableBody(int kind)
{
    return kind == CPGameObject::kStaticMesh || kind == CPGameObject::kAnimatedMesh || kind == CPGameObject::kSprite;
}

// Asks the memory for what filing reads of an object: its body, its children and the first
// lines of a visible object's body, whatever its kind (a test of the kind here makes GCC 12 drop
// every prefetch of the function).
void PrefetchRoot(const CPGameObject* object)
{
    if (object == nullptr)
        return;
    __builtin_prefetch(&object->Body());
    __builtin_prefetch(&object->Children());
    if (!object->IsVisible())
        return;
    // Offsets 0, 64, 128 and 192. A prefetch is a hint that does not fault, so the body may be
    // shorter than 256 bytes.
    if (const auto* body = reinterpret_cast<const char*>(object->RenderBody()))
        for (int line = 0; line < 4; ++line)
            __builtin_prefetch(body + line * 64);
}

CPRenderable* RenderableBody(const CPGameObject& object)
{
    if (!HasRenderableBody(object.GetKind()))
        return nullptr;
    // The batched tag tells a renderable without a dynamic cast per object and frame.
    CPRenderBody* body = object.RenderBody();
    // The cast is unchecked: the batched tag must be set on renderables only.
    return body != nullptr && body->IsBatched() ? static_cast<CPRenderable*>(body) : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// CPIVBlock
// ---------------------------------------------------------------------------------------------
CPIVBlock::CPIVBlock(const CPPtr<CPIVertexBuffer>& buffer) : m_vertexBuffer(buffer) {}

void CPIVBlock::Add(CPRenderable* renderable)
{
    m_objects.emplace_back(renderable);
    // Counts of renderables in other draw modes are left out; FinishPack later replaces both sums
    // with what was packed.
    if (renderable->GetDrawMode() == CPRenderable::kDrawMerged) {
        m_indexCount += renderable->GetIndexCount();
        m_vertexCount += renderable->GetVertexCount();
    }
}

void CPIVBlock::Reset()
{
    // Clearing releases the references but keeps the array's capacity. The old range stays in
    // place and means nothing while the group is unwritten.
    m_objects.clear();
    m_written = false;
    m_indexCount = 0;
    m_vertexCount = 0;
}

void CPIVBlock::SetRange(Platform::GfxVertexBuffer* vertexBuffer, Platform::GfxIndexBuffer* indexBuffer,
                         int firstIndex, int firstVertex)
{
    m_deviceVertexBuffer = vertexBuffer;
    m_deviceIndexBuffer = indexBuffer;
    m_firstIndex = firstIndex;
    m_firstVertex = firstVertex;
}

void CPIVBlock::BeginAlone()
{
    m_alone.clear();
    m_aloneOrder.clear();
}

void CPIVBlock::FileAlone(CPRenderable& object)
{
    const SPRenderChunk* chunk = object.DrawChunk();
    if (chunk == nullptr)
        return;
    m_aloneOrder.push_back({chunk, static_cast<int>(m_aloneOrder.size()), &object});
}

void CPIVBlock::FinishPack(int vertexCount, int indexCount)
{
    m_vertexCount = vertexCount;
    m_indexCount = indexCount;
    // Objects of one chunk follow one another, each chunk's in their order of addition.
    std::sort(m_aloneOrder.begin(), m_aloneOrder.end(), [](const SPAloneEntry& a, const SPAloneEntry& b) {
        // std::sort does not keep equal entries in order, so the number given on filing breaks
        // ties; std::less orders unrelated pointers, which a plain < does not promise. With chunk
        // A below B, entries B0, A1, B2 become A1, B0, B2.
        return a.chunk != b.chunk ? std::less<const SPRenderChunk*>()(a.chunk, b.chunk) : a.order < b.order;
    });
    for (const SPAloneEntry& entry : m_aloneOrder)
        m_alone.emplace_back(entry.object);
    m_written = true;
}

// ---------------------------------------------------------------------------------------------
// CPRenderBlock
// ---------------------------------------------------------------------------------------------
CPRenderBlock::CPRenderBlock() { m_groups.reserve(100); }

CPRenderBlock::~CPRenderBlock()
{
    // Clear follows the frame list's pointers into the map, so it must run before the map is
    // emptied.
    Clear();
    for (auto& [material, entry] : m_groups)
        entry.material = nullptr;
    m_frameGroups.clear();
    m_lastMaterial = nullptr;
    m_lastEntry = nullptr;
    m_groups.clear();
    m_vertexBuffer = nullptr;
}

bool CPRenderBlock::CreateBuffer(bool isStatic, int vertexCount, int indexCount)
{
    m_vertexBuffer = MakeManaged<CPIVertexBuffer>();
    if (m_vertexBuffer->Create(isStatic, vertexCount, indexCount))
        return true;
    m_vertexBuffer = nullptr;
    return false;
}

CPIVBlock* CPRenderBlock::GroupOf(const CPMaterial* material) const
{
    const auto found = m_groups.find(material);
    return found != m_groups.end() ? found->second.group.Get() : nullptr;
}

CPRenderBlock::SPGroupEntry& CPRenderBlock::GroupEntry(CPMaterial* material)
{
    // Objects come in runs of one material: the last entry saves a lookup per object.
    if (material == m_lastMaterial)
        return *m_lastEntry;
    auto found = m_groups.find(material);
    // The entry's reference keeps the material alive, so its address, the key, cannot pass to
    // another material while the entry stands.
    if (found == m_groups.end())
        found = m_groups.emplace(material, SPGroupEntry{CPPtr<CPMaterial>(material),
                                                        MakeManaged<CPIVBlock>(m_vertexBuffer), false})
                    .first;
    m_lastMaterial = material;
    m_lastEntry = &found->second;
    return found->second;
}

void CPRenderBlock::File(CPMaterial* material, CPRenderable* renderable)
{
    SPGroupEntry& entry = GroupEntry(material);
    // Materials filed as A, B, A give the frame list A, B, with two renderables in A's group.
    if (!entry.inFrame) {
        entry.inFrame = true;
        m_frameGroups.push_back({material, &entry});
    }
    entry.group->Add(renderable);
}

void CPRenderBlock::AddObject(const CPPtr<CPGameObject>& object)
{
    if (object)
        AddObjectBody(*object);
}

void CPRenderBlock::AddObjectBody(CPGameObject& object)
{
    if (!object.IsVisible())
        return;
    if (object.GetKind() == CPGameObject::kLight) {
        auto* light = dynamic_cast<CPLight*>(object.Body().Get());
        if (light != nullptr && CPRender::Instance != nullptr)
            CPRender::Instance->AddLight(light->GetLight());
        return;
    }
    // A body without a material cannot be filed; an object of a mesh or sprite kind without a
    // body has nothing to draw.
    CPRenderable* body = RenderableBody(object);
    if (body == nullptr)
        return;
    if (CPMaterial* material = body->GetMaterial().Get())
        File(material, body);
}

void CPRenderBlock::AddObjectTree(const CPPtr<CPGameObject>& object)
{
    if (object)
        AddTree(*object);
}

void CPRenderBlock::AddObjectTrees(const std::vector<CPPtr<CPGameObject>>& objects)
{
    // Objects and bodies lie apart in memory. Reading them one after another would wait for each
    // read in turn, so the reads of a run of roots are asked for while the run before is filed.
    std::array<SPRoot, kRootRun> run;
    const std::size_t total = objects.size();
    // With 40 roots, 0 to 15 are asked for here, 16 to 31 while the first run is gathered and 32
    // to 39 during the second; the last run of 8 asks for nothing.
    for (std::size_t i = 0; i < std::min(kRootRun, total); ++i)
        PrefetchRoot(objects[i].Get());
    for (std::size_t start = 0; start < total; start += kRootRun) {
        const std::size_t count = std::min(kRootRun, total - start);
        for (std::size_t i = 0; i < count; ++i) {
            if (start + kRootRun + i < total)
                PrefetchRoot(objects[start + kRootRun + i].Get());
            CPGameObject* object = objects[start + i].Get();
            // Visibility is tested before the body is looked at, so a material in the run also
            // means a visible root.
            CPRenderable* body = object != nullptr && object->IsVisible() ? RenderableBody(*object) : nullptr;
            run[i] = {object, body != nullptr ? body->GetMaterial().Get() : nullptr, body};
        }
        for (std::size_t i = 0; i < count; ++i) {
            const SPRoot& root = run[i];
            // No material covers lights, hidden roots and bodies that cannot be filed; AddTree
            // sorts these out and still reaches the children of a visible one.
            if (root.material == nullptr) {
                if (root.object != nullptr)
                    AddTree(*root.object);
                continue;
            }
            File(root.material, root.body);
            for (const CPPtr<CPGameObject>& child : root.object->Children())
                AddTree(*child);
        }
    }
}

void CPRenderBlock::AddTree(CPGameObject& object)
{
    AddObjectBody(object);
    // AddObjectBody does not report that it skipped a hidden object, so the test is repeated
    // before the children. The child list must hold no null.
    if (!object.IsVisible())
        return;
    for (const CPPtr<CPGameObject>& child : object.Children())
        AddTree(*child);
}

void CPRenderBlock::AddObjectWithMaterial(const CPPtr<CPMaterial>& material, const CPPtr<CPGameObject>& object)
{
    if (material && object)
        AddBodyWithMaterial(material.Get(), *object);
}

void CPRenderBlock::AddBodyWithMaterial(CPMaterial* material, CPGameObject& object)
{
    if (!object.IsVisible() || !object.CastsShadow())
        return;
    // The body's own material is not consulted, so even a body without one is filed.
    if (CPRenderable* body = RenderableBody(object))
        File(material, body);
}

void CPRenderBlock::AddObjectTreeWithMaterial(const CPPtr<CPMaterial>& material, const CPPtr<CPGameObject>& object)
{
    if (material && object)
        AddTreeWithMaterial(material.Get(), *object);
}

void CPRenderBlock::AddTreeWithMaterial(CPMaterial* material, CPGameObject& object)
{
    AddBodyWithMaterial(material, object);
    // Only visibility stops the descent: an object that casts no shadow is skipped itself, but its
    // children may still cast one.
    if (!object.IsVisible())
        return;
    for (const CPPtr<CPGameObject>& child : object.Children())
        AddTreeWithMaterial(material, *child);
}

void CPRenderBlock::AddRenderable(const CPPtr<CPRenderable>& renderable)
{
    if (!renderable)
        return;
    if (CPMaterial* material = renderable->GetMaterial().Get())
        File(material, renderable.Get());
}

void CPRenderBlock::Clear()
{
    // Groups outside the frame list were emptied by an earlier Clear and have had nothing added
    // since. Dropping the inFrame mark lets File list a group again.
    for (const SPFrameGroup& frameGroup : m_frameGroups) {
        frameGroup.entry->group->Reset();
        frameGroup.entry->inFrame = false;
    }
    m_frameGroups.clear();
    m_dirty = true;
}

void CPRenderBlock::Enqueue()
{
    if (CPRender::Instance != nullptr)
        CPRender::Instance->AddPendingBlock(CPPtr<CPRenderBlock>(this));
    for (const SPFrameGroup& frameGroup : m_frameGroups)
        frameGroup.material->AddBlock(frameGroup.entry->group.Get());
}

void CPRenderBlock::Rewrite()
{
    if (!m_dirty)
        return;
    // Cleared before the buffer is tried, so a failed lock is not repeated until Clear or a lost
    // device marks the block dirty again.
    m_dirty = false;
    // Without a buffer, or when the lock fails, nothing is written: the groups stay unwritten
    // and the frame draws none of them.
    if (!m_vertexBuffer)
        return;
    m_vertexBuffer->ResetFillCount();
    if (!m_vertexBuffer->Lock(0, 0))
        return;
    for (const SPFrameGroup& frameGroup : m_frameGroups)
        if (!frameGroup.entry->group->IsWritten())
            m_vertexBuffer->Pack(*frameGroup.entry->group);
    m_vertexBuffer->Unlock();
}
