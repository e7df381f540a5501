/*
 * Keeps the node totals true by counting in the base class's constructor and destructor, so the
 * derived nodes need no counting code of their own.
 */
#include "Render/RenderNode.h"

#include "Render/Camera.h"
#include "Render/Material.h"
#include "Render/PEffect.h"
#include "Render/PTexture.h"

SPNodeCounter CPRenderNode::s_all;
SPNodeCounter CPRenderNode::s_kinds[3];

CPRenderNode::CPRenderNode(Kind kind) : m_kind(kind)
{
    // The kind is the index into s_kinds, so that array needs an element for each Kind.
    for (SPNodeCounter* counter : {&s_all, &s_kinds[static_cast<int>(kind)]}) {
        ++counter->live;
        ++counter->added;
    }
}

CPRenderNode::~CPRenderNode()
{
    for (SPNodeCounter* counter : {&s_all, &s_kinds[static_cast<int>(m_kind)]}) {
        --counter->live;
        ++counter->deleted;
    }
}

// Out of line, where the held classes are complete.
CPTextureNode::CPTextureNode() : CPRenderNode(Kind::Texture) {}
CPEffectNode::CPEffectNode() : CPRenderNode(Kind::Effect) {}
CPLayerNode::CPLayerNode() : CPRenderNode(Kind::Layer) {}
CPTextureNode::~CPTextureNode() = default;
CPEffectNode::~CPEffectNode() = default;
CPLayerNode::~CPLayerNode() = default;
