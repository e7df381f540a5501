/*
 * Runs a plasma shot from charge to impact. Setup fills an object from its items, Clone copies the
 * parameters, and Launch resets the running state for the Update calls that follow, until one
 * returns false. The charge keeps its sprites and its children in the same order, so one index
 * reaches both, and it ends by creating the projectile by key. The projectile casts a ray ahead
 * before it moves and spawns its impact on a hit or past its range.
 */
#include "Vehicles/PlazmaShot.h"

#include <algorithm>
#include <cmath>

#include "Core/GlobalTimer.h"
#include "Core/NumberText.h"
#include "Render/Material.h"
#include "Render/Sprite.h"
#include "Vehicles/LevelHost.h"
#include "Vehicles/WeaponsSystem.h"

namespace {
// Matches the vertex order in BuildSquare: v is 0 at the two leading corners and 1 at the trailing
// ones, so the texture runs along the flight.
constexpr std::array<SPVector2, 4> kSquareCorners{{{0, 1}, {0, 0}, {1, 0}, {1, 1}}};

CPPtr<CPSprite> SpriteOf(const CPGameObject& object) { return CPPtr<CPSprite>(dynamic_cast<CPSprite*>(object.Body().Get())); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// CPPlazmaShot

bool CPPlazmaShot::Setup(const std::vector<std::string>& items)
{
    const std::string& key = GetName();
    SetKind(kOwnBody);
    m_chargeTime = ClampShotNumber(key, "charge time", TextToFloat(ShotItem(items, 1)), 0, kLongestCharge);
    m_radius = TextToFloat(ShotItem(items, 2));
    const int count = ClampShotCount(key, "sprites", TextToInt(ShotItem(items, 3)), 0, kMostSprites);
    CPPtr<CPMaterial> material;
    if (CPMaterialCache::Instance)
        material = CPMaterialCache::Instance->GetMaterial(20 + TextToInt(ShotItem(items, 4)), ShotItem(items, 6),
                                                          {ShotItem(items, 5)});
    const float size = TextToFloat(ShotItem(items, 7));
    const int columns = ClampShotCount(key, "sheet columns", TextToInt(ShotItem(items, 8)), 0, kMostSheetSide);
    const int rows = ClampShotCount(key, "sheet rows", TextToInt(ShotItem(items, 9)), 0, kMostSheetSide);
    m_frameTable = SpriteSheet(columns, rows);
    m_frameTime = TextToFloat(ShotItem(items, 10));
    m_projectileKey = ShotItem(items, 11);
    for (int i = 0; i < count; ++i) {
        CPPtr<CPGameObject> child = MakeManaged<CPGameObject>("plazma");
        child->SetKind(kSprite);
        CPPtr<CPSprite> sprite = MakeManaged<CPSprite>(size);
        sprite->SetOwner(child);
        child->SetBody(sprite);
        sprite->SetMaterial(material);
        child->SetPosition(RandomDirection() * m_radius);
        // Child and sprite are appended together, which keeps Children()[i] and m_sprites[i] a
        // pair in Launch and Update.
        AddChild(child);
        ShowFrame(*sprite, 0);
        m_sprites.push_back(sprite);
    }
    return CPShot::Setup(items);
}

CPPtr<CPShot> CPPlazmaShot::Clone() const
{
    CPPtr<CPPlazmaShot> clone = MakeManaged<CPPlazmaShot>(GetName());
    CopySoundTo(*clone);
    clone->CopyFrom(*this);
    clone->m_chargeTime = m_chargeTime;
    clone->m_radius = m_radius;
    clone->m_frameTime = m_frameTime;
    clone->m_projectileKey = m_projectileKey;
    clone->m_frameTable = m_frameTable;
    // Gathered from the clone's own children after CopyFrom; copying m_sprites would leave the
    // clone animating this object's sprites.
    for (const CPPtr<CPGameObject>& child : clone->Children())
        clone->m_sprites.push_back(SpriteOf(*child));
    return clone;
}

void CPPlazmaShot::Launch(const SPVector3& position, const SPVector3& direction, float value,
                          const CPPtr<CPGameObject>& owner, std::uint32_t)
{
    m_owner = owner;
    // The base gets an empty owner: one more reference held through the charge would keep the
    // count tested in OwnerGone above 1.
    CPShot::Launch(position, direction, value, {}, 0);
    SetPosition(position);
    UpdateTransform();
    m_elapsed = 0;
    for (std::size_t i = 0; i < m_sprites.size(); ++i) {
        CPGameObject& child = *Children()[i];
        child.SetPosition(RandomDirection() * m_radius);
        child.UpdateTransform();
        ShowFrame(*m_sprites[i], 0);
    }
}

// The charge's own reference counts as 1, so at 1 nobody else holds the owner. Update asks this
// before it touches the owner's matrix.
bool CPPlazmaShot::OwnerGone() const { return !m_owner || m_owner->RefCount() <= 1; }

bool CPPlazmaShot::Update()
{
    if (OwnerGone()) {
        m_owner = nullptr;
        return false;
    }
    const int frame = CurrentFrame();
    // Share of the charge still to run, from 1 down to 0. With a charge time of 2 and 0.5 elapsed
    // it is 0.75: the sprites stand at 0.75 of the radius and alpha is 255 - 191 = 64. A charge
    // time of 0 fires on the first update.
    const float left = m_chargeTime > 0 ? (m_chargeTime - m_elapsed) / m_chargeTime : 0.0f;
    const float reach = left * m_radius;
    const std::uint32_t alpha = 255u - static_cast<std::uint32_t>(left * 255);
    for (std::size_t i = 0; i < m_sprites.size(); ++i) {
        CPGameObject& child = *Children()[i];
        // Normalising first sets the distance afresh, so the shrinking does not compound from
        // update to update.
        child.SetPosition(Vec3Normalize(child.GetPosition()) * reach);
        ShowFrame(*m_sprites[i], frame);
        m_sprites[i]->SetColour(alpha << 24 | 0xFFFFFFu);
    }
    // Refreshed before Fire, which takes the projectile's start from the world matrix.
    SetParentMatrix(m_owner->WorldMatrix());
    UpdateTransform();
    if (m_elapsed >= m_chargeTime) {
        Fire();
        return false;
    }
    // Time is added after drawing, and the cap lets the last update end on a share of exactly 0.
    m_elapsed = std::min(m_elapsed + CPGlobalTimer::DeltaTime, m_chargeTime);
    return true;
}

// Loops through the table: with 4 frames of 0.1 seconds, 0.55 elapsed gives 5 whole frames, and 5
// modulo 4 shows frame 1.
int CPPlazmaShot::CurrentFrame() const
{
    if (m_frameTable.empty() || !(m_frameTime > 0))
        return 0;
    // The quotient is held below the frame count's range before it becomes a whole number.
    const float frames = std::fmod(std::floor(m_elapsed / m_frameTime), static_cast<float>(m_frameTable.size()));
    return std::clamp(static_cast<int>(frames), 0, FrameCount() - 1);
}

void CPPlazmaShot::ShowFrame(CPSprite& sprite, int frame) const
{
    if (m_frameTable.empty())
        return;
    const SPTextureRect& rect = m_frameTable[static_cast<std::size_t>(frame)];
    sprite.SetTextureRect(rect.u0, rect.v0, rect.u1, rect.v1);
}

void CPPlazmaShot::Fire()
{
    const SPMatrix& world = WorldMatrix();
    const SPVector3 centre{world.m[3][0], world.m[3][1], world.m[3][2]};
    // Turned into world space while the owner is still held; the reference is dropped only
    // afterwards.
    m_direction = Vec3TransformNormal(m_direction, m_owner->WorldMatrix());
    m_owner = nullptr;
    if (CPWeaponsSystem::Instance)
        CPWeaponsSystem::Instance->CreateShot(m_projectileKey, centre, m_direction, -1.0f, {}, 0);
}

// ---------------------------------------------------------------------------------------------
// CPSPlazmaShot

CPSPlazmaShot::CPSPlazmaShot(std::string shotName) : CPFlyingShot(std::move(shotName)), m_square(ShotRenderObject()) {}

bool CPSPlazmaShot::Setup(const std::vector<std::string>& items)
{
    ReadFlightItems(items, "Plasma", kFastestSpeed);
    m_size = TextToFloat(ShotItem(items, 4));
    m_impactKey = ShotItem(items, 13);
    SetUpQuad(*m_square, TextToInt(ShotItem(items, 7)), ShotItem(items, 6), ShotItem(items, 5), kSquareCorners);
    return CPShot::Setup(items);
}

CPPtr<CPShot> CPSPlazmaShot::Clone() const
{
    CPPtr<CPSPlazmaShot> clone = MakeManaged<CPSPlazmaShot>(GetName());
    CopyFlightInto(*clone, clone->m_square);
    clone->m_impactKey = m_impactKey;
    clone->m_size = m_size;
    return clone;
}

void CPSPlazmaShot::Launch(const SPVector3& position, const SPVector3& direction, float value,
                           const CPPtr<CPGameObject>&, std::uint32_t)
{
    CPShot::Launch(position, direction, value, {}, 0);
    m_distance = 0;
}

bool CPSPlazmaShot::Update()
{
    if (Grounded())
        return false;
    const float step = CPGlobalTimer::DeltaTime * m_speed;
    SPRayQuery query = QueryAhead(step);
    if (CrossLevel(query)) {
        Hit(query);
        return false;
    }
    m_position += m_direction * step;
    BuildSquare();
    m_distance += step;
    // Tested after the move: with steps of 2 units the shot still flies at 150 and ends at 152,
    // its impact facing straight up.
    if (m_distance > kRange) {
        Spawn(m_impactKey, m_position, {0, 0, 1}, Value());
        return false;
    }
    return true;
}

void CPSPlazmaShot::Hit(const SPRayQuery& query)
{
    // A hit without an owner gets the impact alone.
    if (CPGameObject* owner = query.hitOwner.Get()) {
        Push(*owner, kImpulse, query.hitPoint);
        DamageAtHit(*owner, query);
    }
    Spawn(m_impactKey, query.hitPoint, HitNormal(query), Value());
}

void CPSPlazmaShot::BuildSquare()
{
    const CPLevelHost* level = CPLevelHost::Current();
    const SPVector3 eye = level ? level->EyePosition() : SPVector3();
    // Perpendicular to both the flight and the line to the eye, so the square turns about its
    // flight axis to face the viewer. Without a level the eye is the origin.
    const SPVector3 across = Vec3Normalize(Vec3Cross(m_direction, eye - m_position)) * m_size;
    const SPVector3 along = m_direction * m_size;
    std::vector<SPVertex>& vertices = m_square->WorldVertices();
    if (vertices.size() != 4)
        return;
    vertices[0].position = m_position - along + across;
    vertices[1].position = m_position + along + across;
    vertices[2].position = m_position + along - across;
    vertices[3].position = m_position - along - across;
    ClearTransformChanged();
}
