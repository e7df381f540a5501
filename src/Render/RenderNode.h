// The nodes of the renderer's queue, three levels deep: a layer per render order, in it a node per
// effect, in that a node per texture block that draws the material which made it. Nodes are plain
// objects owned by their parent; every node made and destroyed is counted per kind.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "Core/ManagedObject.h"
#include "Platform/Math.h"

class CPBaseCamera;
class CPEffect;
class CPMaterial;
class CPTextureBlock;

// Live, added and deleted nodes of one kind; live is always added - deleted.
struct SPNodeCounter {
    int live = 0;
    int added = 0;
    int deleted = 0;
};

// ---------------------------------------------------------------------------------------------
// CPRenderNode
// ---------------------------------------------------------------------------------------------
class CPRenderNode {
public:
    enum class Kind { Texture, Effect, Layer };

    CPRenderNode(const CPRenderNode&) = delete;
    CPRenderNode& operator=(const CPRenderNode&) = delete;
    virtual ~CPRenderNode();

    // The counters of every node, and of each kind.
    static const SPNodeCounter& AllNodes() { return s_all; }
    static const SPNodeCounter& Nodes(Kind kind) { return s_kinds[static_cast<int>(kind)]; }

    std::uint32_t lastUsedFrame = 0xFFFFFFFFu;
    std::int32_t count = 0;

protected:
    explicit CPRenderNode(Kind kind);

private:
    static SPNodeCounter s_all;
    static SPNodeCounter s_kinds[3];
    Kind m_kind;
};

// ---------------------------------------------------------------------------------------------
// CPTextureNode
// ---------------------------------------------------------------------------------------------
class CPTextureNode : public CPRenderNode {
public:
    CPTextureNode();
    ~CPTextureNode() override;

    CPPtr<CPTextureBlock> textures;
    CPPtr<CPMaterial> material;  // the material whose AddMaterial made the node
};

// ---------------------------------------------------------------------------------------------
// CPEffectNode
// ---------------------------------------------------------------------------------------------
class CPEffectNode : public CPRenderNode {
public:
    CPEffectNode();
    ~CPEffectNode() override;

    CPPtr<CPEffect> effect;
    std::unordered_map<const CPTextureBlock*, std::unique_ptr<CPTextureNode>> textureNodes;
};

// ---------------------------------------------------------------------------------------------
// CPLayerNode
// ---------------------------------------------------------------------------------------------
class CPLayerNode : public CPRenderNode {
public:
    CPLayerNode();
    ~CPLayerNode() override;

    int order = 0;
    CPPtr<CPBaseCamera> camera;  // null: the view and projection in force stay
    bool hasTransform = false;
    SPMatrix transform;
    std::unordered_map<const CPEffect*, std::unique_ptr<CPEffectNode>> effectNodes;
};
