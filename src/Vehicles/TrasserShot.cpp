#include "Vehicles/TrasserShot.h"

#include <algorithm>

#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Render/Material.h"
#include "Scene/RayQuery.h"
#include "Vehicles/LevelHost.h"
#include "Vehicles/Physics.h"
#include "Vehicles/WeaponsSystem.h"

namespace {
constexpr std::uint16_t kQuadIndices[] = {0, 1, 2, 0, 2, 3};
constexpr SPVector2 kQuadTexture[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;
}  // namespace

CPTrasserShot::CPTrasserShot(std::string shotName) : CPShot(std::move(shotName)), m_quad(ShotRenderObject()) {}

bool CPTrasserShot::Setup(const std::vector<std::string>& items)
{
    m_playerShot = ShotItem(items, 1) != "enemy";
    m_speed = TextToFloat(ShotItem(items, 2));
    m_damage = TextToFloat(ShotItem(items, 3));
    m_size = TextToFloat(ShotItem(items, 4));
    m_textureName = ShotItem(items, 5);
    m_effectName = ShotItem(items, 6);
    m_renderOrder = TextToInt(ShotItem(items, 7));
    m_impactKey = ShotItem(items, 8);
    m_impulse = TextToFloat(ShotItem(items, 9));
    m_range = TextToFloat(ShotItem(items, 10));
    if (m_range < 0)
        m_range = kDefaultRange;
    m_range = std::min(m_range, kLongestRange);
    if (m_speed < kSlowestSpeed)
        CPLog::Print(CPLog::Instance(), CPLog::kError, "Tracer %s flies at %f units per second; its shots end at once\n",
                     GetName().c_str(), static_cast<double>(m_speed));
    if (CPMaterialCache::Instance)
        m_quad->SetMaterial(CPMaterialCache::Instance->GetMaterial(m_renderOrder, m_effectName, {m_textureName}));
    FillQuad();
    return CPShot::Setup(items);
}

void CPTrasserShot::FillQuad()
{
    std::vector<SPVertex>& vertices = m_quad->Vertices();
    vertices.assign(4, SPVertex());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        vertices[i].diffuse = kOpaqueWhite;
        vertices[i].tex0 = kQuadTexture[i];
    }
    m_quad->WorldVertices() = vertices;
    m_quad->Indices().assign(std::begin(kQuadIndices), std::end(kQuadIndices));
}

CPPtr<CPShot> CPTrasserShot::Clone() const
{
    CPPtr<CPTrasserShot> clone = MakeManaged<CPTrasserShot>(GetName());
    CopySoundTo(*clone);
    clone->CopyFrom(*this);
    // The copied body is the clone's own quad.
    if (auto* body = dynamic_cast<CPRenderObject*>(clone->Body().Get()))
        clone->m_quad = body;
    clone->m_speed = m_speed;
    clone->m_damage = m_damage;
    clone->m_impactKey = m_impactKey;
    clone->m_playerShot = m_playerShot;
    clone->m_size = m_size;
    clone->m_impulse = m_impulse;
    clone->m_range = m_range;
    return clone;
}

void CPTrasserShot::Launch(const SPVector3& position, const SPVector3& direction, float value,
                           const CPPtr<CPGameObject>& owner, std::uint32_t)
{
    m_headDistance = 0;
    const float streak = m_size * (m_playerShot ? kPlayerStreak : kEnemyStreak);
    m_tailDistance = streak;
    CPShot::Launch(position, direction, value, owner, 0);
    m_tail = position - direction * streak;
    m_state = kFlying;
    if (value >= 0)
        m_damage = value;
    SetHeadTextureU(1.0f);
}

bool CPTrasserShot::Update()
{
    if (m_speed < kSlowestSpeed)
        return false;
    return m_state == kFlying ? Fly() : CatchUp();
}

bool CPTrasserShot::Fly()
{
    const float step = CPGlobalTimer::DeltaTime * m_speed;
    SPRayQuery query;
    query.origin = m_position;
    query.direction = m_direction;
    query.length = step;
    if (CrossLevel(query)) {
        Hit(query, query.hitOwner.Get());
        return true;
    }
    Advance(step);
    BuildStreak();
    if (m_headDistance > m_range) {
        m_state = kEnding;
        m_fadeLength = m_headDistance - m_tailDistance;
    }
    return true;
}

bool CPTrasserShot::CrossLevel(SPRayQuery& query) const
{
    CPLevelHost* level = CPLevelHost::Current();
    if (!level)
        return false;
    return m_playerShot ? level->CrossRay(query) : level->CrossRayWithPlayer(query, true);
}

void CPTrasserShot::Advance(float distance)
{
    m_headDistance += distance;
    m_tailDistance += kTailPace * distance;
    m_position += m_direction * distance;
    m_tail += m_direction * (kTailPace * distance);
}

void CPTrasserShot::Hit(const SPRayQuery& query, CPGameObject* owner)
{
    if (owner) {
        const CPPhysicData* data = PhysicDataOf(*owner);
        if (data && data->RigidBody())
            data->RigidBody()->ApplyImpulse(m_direction * (kImpulseScale * m_impulse), query.hitPoint);
    }
    m_fadeLength = m_headDistance - m_tailDistance;
    Advance(query.length);
    BuildStreak();
    m_state = kEnding;
    const SPVector3 normal{query.hitPlane.a, query.hitPlane.b, query.hitPlane.c};
    CPLevelHost* level = CPLevelHost::Current();
    const bool hitsCar = level && owner && owner == level->PlayerCar();
    if (owner && (m_playerShot || hitsCar))
        owner->Damage(query.hitPoint, Vec3Normalize({normal.x, normal.y, 0}), m_damage, 0, false, 0);
    if (CPWeaponsSystem::Instance)
        CPWeaponsSystem::Instance->CreateShot(m_impactKey, m_position, normal, -1.0f, {}, 0);
}

bool CPTrasserShot::CatchUp()
{
    const float step = CPGlobalTimer::DeltaTime * m_speed * kTailPace;
    m_tailDistance += step;
    // A flight ended in its first frame has no streak left to fade over.
    const float fade = m_fadeLength > 0 ? (m_headDistance - m_tailDistance) / m_fadeLength : 0.0f;
    const bool caughtUp = m_tailDistance >= m_headDistance;
    if (caughtUp)
        m_tailDistance = m_headDistance;
    m_tail += m_direction * step;
    BuildStreak();
    SetHeadTextureU(fade);
    return !caughtUp;
}

void CPTrasserShot::BuildStreak()
{
    const CPLevelHost* level = CPLevelHost::Current();
    const SPVector3 eye = level ? level->EyePosition() : SPVector3();
    const SPVector3 across = Vec3Normalize(Vec3Cross(m_position - m_tail, eye - m_tail)) * m_size;
    std::vector<SPVertex>& vertices = m_quad->WorldVertices();
    if (vertices.size() != 4)
        return;
    vertices[0].position = m_tail + across;
    vertices[1].position = m_position + across;
    vertices[2].position = m_position - across;
    vertices[3].position = m_tail - across;
    ClearTransformChanged();
}

void CPTrasserShot::SetHeadTextureU(float u)
{
    std::vector<SPVertex>& vertices = m_quad->WorldVertices();
    if (vertices.size() != 4)
        return;
    vertices[1].tex0.x = u;
    vertices[2].tex0.x = u;
}
