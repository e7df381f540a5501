/*
 * Plays an explosion as a stack of sprites stepping through a texture sheet, with a fading light
 * and glow, and deals its push and damage once at launch. Setup reads the settings and builds the
 * sprites as child objects; Clone copies them and finds them again by their place among the
 * children. Launch rewinds the animation, spawns particles and debris and strikes the
 * surroundings, and Update then advances the sheet until its frames run out. Launches can nest
 * through debris and destroyed objects, so a counter shared by the explosions bounds the chain.
 * The gib variant adds flying mesh pieces in front of the sprite children and moves them itself.
 */
#include "Vehicles/ExplosionShot.h"

#include <algorithm>
#include <cmath>

#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/Tokenizer.h"
#include "Render/Material.h"
#include "Render/PRender.h"
#include "Render/ParticlesManager.h"
#include "Render/RenderObjectManager.h"
#include "Render/Sprite.h"
#include "Vehicles/LevelHost.h"
#include "Vehicles/Physics.h"
#include "Vehicles/WeaponsSystem.h"

namespace {
// How many explosion launches are running inside one another.
int s_chainDepth = 0;

// Counts one launch for as long as it is in scope, so the depth drops again on every way out of
// the block. A copy would lower the count twice for one raise, hence no copying.
class ChainLink {
public:
    ChainLink() { ++s_chainDepth; }
    ~ChainLink() { --s_chainDepth; }
    ChainLink(const ChainLink&) = delete;
    ChainLink& operator=(const ChainLink&) = delete;
};

// Empty fields are dropped and repeated ones kept: "a,,b,a" gives a, b, a.
std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> fields;
    CPTokenizer tokenizer(text, ",", true);
    std::string field;
    while (tokenizer.Next(field))
        if (!field.empty())
            fields.push_back(field);
    return fields;
}

// The alpha must lie within 0 to 255, as it fills the top byte above a white colour: 128 gives
// 0x80FFFFFF.
std::uint32_t WhiteWithAlpha(int alpha) { return static_cast<std::uint32_t>(alpha) << 24 | 0xFFFFFFu; }

// Null when the object's body is not a sprite.
CPPtr<CPSprite> SpriteOf(const CPGameObject& object) { return CPPtr<CPSprite>(dynamic_cast<CPSprite*>(object.Body().Get())); }

void Spawn(const SPParticleDesc& desc)
{
    if (CPParticlesManager::Instance)
        CPParticlesManager::Instance->Spawn(desc);
}
}  // namespace

CPExplosionShot::CPExplosionShot(std::string shotName, int variant) : CPShot(std::move(shotName)), m_variant(variant)
{
    SetShadow(false);
}

// ReadItems has to come first: the light is sized from the radius, and the layers need the radius,
// the layer count and the frame table. The glow has to be built last, because CopyExplosionTo
// expects it as the last child with the layers directly before it.
bool CPExplosionShot::Setup(const std::vector<std::string>& items)
{
    SetKind(kOwnBody);
    ReadItems(items);
    BuildLight(ShotItem(items, 14));
    CPPtr<CPMaterial> material;
    if (CPMaterialCache::Instance)
        material = CPMaterialCache::Instance->GetMaterial(21, "light.fx", {ShotItem(items, 1)});
    const float sizeStep = TextToFloat(ShotItem(items, 12));
    BuildLayers(material, sizeStep, TextToFloat(ShotItem(items, 13)));
    // The glow starts from the size one more layer would have had: radius 4 with three layers and
    // a step of 0.5 gives layers of 4, 3.5 and 3 and a glow based on 2.5.
    BuildGlow(m_radius - static_cast<float>(m_layerCount) * sizeStep);
    UpdateTransform();
    return CPShot::Setup(items);
}

void CPExplosionShot::ReadItems(const std::vector<std::string>& items)
{
    const std::string& key = GetName();
    m_debrisKeys = SplitList(ShotItem(items, 2));
    m_spareText = ShotItem(items, 3);
    m_debrisSpeed = TextToFloat(ShotItem(items, 4));
    m_pushStrength = TextToFloat(ShotItem(items, 5));
    m_damageRate = TextToFloat(ShotItem(items, 6));
    // Counts and sizes from the settings are held to fixed limits here, since they later drive
    // loops, child objects and particle spawns.
    const int columns = ClampShotCount(key, "sheet columns", TextToInt(ShotItem(items, 7)), 0, kMostSheetSide);
    const int rows = ClampShotCount(key, "sheet rows", TextToInt(ShotItem(items, 8)), 0, kMostSheetSide);
    m_frameTable = SpriteSheet(columns, rows);
    // The sheet must play within the longest life: a slower or stopped one ends at once.
    const float slowest = static_cast<float>(m_frameTable.size()) / kLongestLife;
    m_framesPerSecond = TextToFloat(ShotItem(items, 9));
    // Written as a negated comparison so that a rate that is not a number is refused too. The
    // second test is needed when the sheet has no frames: the slowest allowed rate is then 0, and
    // a rate of 0 would pass the first.
    if (!(m_framesPerSecond >= slowest) || m_framesPerSecond <= 0) {
        CPLog::Print(CPLog::Instance(), CPLog::kError, "Shot %s: %f frames per second; it ends at once\n", key.c_str(),
                     static_cast<double>(m_framesPerSecond));
        // With no frames left, Update reports the end before it looks anything up in the table.
        m_frameTable.clear();
        m_framesPerSecond = 0;
    }
    m_radius = ClampShotNumber(key, "radius", TextToFloat(ShotItem(items, 10)), 0, kLargestRadius);
    m_layerCount = ClampShotCount(key, "layers", TextToInt(ShotItem(items, 11)), 0, kMostLayers);
    m_burstTemplate = ShotItem(items, 15);
    m_burstCount = ClampShotCount(key, "bursts", TextToInt(ShotItem(items, 16)), 0, kMostParticles);
    m_plumeTemplate = ShotItem(items, 17);
    m_plumeCount = ClampShotCount(key, "plumes", TextToInt(ShotItem(items, 18)), 0, kMostParticles);
    m_groundTemplate = ShotItem(items, 19);
}

// Uses m_radius, so the settings must have been read. The colour is also kept apart from the
// light, because Update dims the light's own copy and Launch restores it.
void CPExplosionShot::BuildLight(const std::string& colour)
{
    CPTokenizer fields(colour, ",", true);
    std::string r, g, b;
    fields.Next(r);
    fields.Next(g);
    fields.Next(b);
    m_lightColour = {TextToFloat(r), TextToFloat(g), TextToFloat(b), 1.0f};
    m_light = {};
    m_light.type = Platform::GfxLightType::Point;
    m_light.diffuse = m_lightColour;
    m_light.specular = m_lightColour;
    m_light.range = 3 * m_radius;
    // The falloff is the inverse of the range: radius 5 gives range 15 and a factor of 1/15. A
    // radius of 0 would divide by zero, so it gets a factor of 0.
    m_light.attenuation1 = m_radius > 0 ? 1.0f / (3 * m_radius) : 0.0f;
}

// Each layer is smaller than the one before by sizeStep and sits heightStep further along the
// local z axis. All share one material, and a random turn of each sprite keeps the same picture
// from lining up across the stack.
void CPExplosionShot::BuildLayers(const CPPtr<CPMaterial>& material, float sizeStep, float heightStep)
{
    CPLog::Print(CPLog::Instance(), CPLog::kProgress, "layers %d\n", m_layerCount);
    float size = m_radius;
    float height = 0;
    for (int i = 0; i < m_layerCount; ++i) {
        CPPtr<CPGameObject> layer = MakeManaged<CPGameObject>("explosion");
        layer->SetKind(kSprite);
        CPLog::Print(CPLog::Instance(), CPLog::kProgress, "num %d\n", i);
        CPPtr<CPSprite> sprite = MakeManaged<CPSprite>(size);
        sprite->SetOwner(layer);
        sprite->SetMaterial(material);
        layer->SetBody(sprite);
        layer->SetPosition({0, 0, height});
        sprite->SetAngle(RandomBetween(0, 2 * kPi));
        // Shows the first picture until Update takes over; the table is empty for an explosion
        // that ends at once.
        if (!m_frameTable.empty())
            sprite->SetTextureRect(m_frameTable[0].u0, m_frameTable[0].v0, m_frameTable[0].u1, m_frameTable[0].v1);
        AddChild(layer);
        m_layerSprites.push_back(sprite);
        size -= sizeStep;
        height += heightStep;
    }
}

void CPExplosionShot::BuildGlow(float size)
{
    m_glowObject = MakeManaged<CPGameObject>("explosion");
    m_glowObject->SetKind(kSprite);
    m_glowSprite = MakeManaged<CPSprite>(kGlowScale * size);
    m_glowSprite->SetOwner(m_glowObject);
    if (CPMaterialCache::Instance)
        m_glowSprite->SetMaterial(CPMaterialCache::Instance->GetMaterial(24, "particle_light.fx", {"glow_shot.tga"}));
    m_glowObject->SetBody(m_glowSprite);
    m_glowObject->SetPosition({0, 0, kGlowLift});
    AddChild(m_glowObject);
}

CPPtr<CPShot> CPExplosionShot::Clone() const
{
    CPPtr<CPExplosionShot> clone = MakeManaged<CPExplosionShot>(GetName(), m_variant);
    CopyExplosionTo(*clone);
    return clone;
}

// Shared by both explosion classes. The variant is not copied here, as the clone's constructor
// sets it, and the elapsed time is left to Launch. The source must have been through Setup: the
// lookup below relies on the layers and the glow being there.
void CPExplosionShot::CopyExplosionTo(CPExplosionShot& clone) const
{
    CopySoundTo(clone);
    clone.CopyFrom(*this);
    clone.m_debrisKeys = m_debrisKeys;
    clone.m_debrisSpeed = m_debrisSpeed;
    clone.m_pushStrength = m_pushStrength;
    clone.m_damageRate = m_damageRate;
    clone.m_lightColour = m_lightColour;
    clone.m_light = m_light;
    clone.m_framesPerSecond = m_framesPerSecond;
    clone.m_frame = 0;
    clone.m_layerCount = m_layerCount;
    clone.m_spareText = m_spareText;
    clone.m_frameTable = m_frameTable;
    clone.m_radius = m_radius;
    clone.m_groundTemplate = m_groundTemplate;
    clone.m_plumeTemplate = m_plumeTemplate;
    clone.m_plumeCount = m_plumeCount;
    clone.m_burstTemplate = m_burstTemplate;
    clone.m_burstCount = m_burstCount;
    // The layers and the glow are the last children, after any gibs.
    const std::vector<CPPtr<CPGameObject>>& children = clone.Children();
    // Counted from the end so that leading gibs do not matter: two gibs, three layers and the glow
    // make six children, so first is 2, the layers are 2 to 4 and the glow is 5.
    const std::size_t first = children.size() - static_cast<std::size_t>(m_layerCount) - 1;
    for (std::size_t i = first; i + 1 < children.size(); ++i)
        clone.m_layerSprites.push_back(SpriteOf(*children[i]));
    clone.m_glowObject = children.back();
    clone.m_glowSprite = SpriteOf(*children.back());
}

// Restarts everything that Update changes, so the same object can be launched again. The position
// is set before FaceEye, which measures the direction to the eye from it.
void CPExplosionShot::Launch(const SPVector3& position, const SPVector3& direction, float value,
                             const CPPtr<CPGameObject>&, std::uint32_t)
{
    SetPosition(position);
    FaceEye();
    UpdateTransform();
    m_frame = 0;
    m_elapsed = 0;
    m_light.position = position - direction * 0.5f;
    m_light.diffuse = m_lightColour;
    m_light.specular = m_lightColour;
    m_glowObject->SetVisible(true);
    SpawnBursts(position);
    SpawnPlume(position);
    // Debris and damage can set off further explosions inside this call. At the depth limit an
    // explosion still shows its particles, ground mark and animation but throws and hurts nothing,
    // which ends the recursion.
    if (s_chainDepth < kDeepestChain) {
        ChainLink link;
        SpawnDebris(position);
        Blast(position);
    }
    SpawnGroundMark(position);
    CPShot::Launch(position, direction, value, {}, 0);
}

// Points the local up axis, along which the layers are stacked, at the eye. Called every frame as
// well as at launch, because the eye moves; without a level the rotation stays as it was.
void CPExplosionShot::FaceEye()
{
    const CPLevelHost* level = CPLevelHost::Current();
    if (level)
        SetRotation(RotationUpOnto(level->EyePosition() - GetPosition()));
}

// m_particle is shared by the bursts, the plume and the ground mark. Each of the three sets all
// the fields the others change, and a field added to one must be set in the others too, or its
// value carries over.
void CPExplosionShot::SpawnBursts(const SPVector3& centre)
{
    m_particle.name = m_burstTemplate;
    m_particle.acceleration = {};
    m_particle.size = 0.7f;
    m_particle.fade = false;
    for (int i = 0; i < m_burstCount; ++i) {
        m_particle.position = centre + RandomDirection() * (0.9f * m_radius);
        m_particle.velocity = {RandomBetween(-0.2f, 0.2f), RandomBetween(-0.2f, 0.2f), RandomBetween(0.5f, 3.0f)};
        m_particle.growth = RandomBetween(5.4f, 7.2f);
        m_particle.life = RandomBetween(0.5f, 0.9f);
        Spawn(m_particle);
    }
}

void CPExplosionShot::SpawnPlume(const SPVector3& centre)
{
    // The plume starts in a cube around the centre that reaches a quarter of the radius each way:
    // radius 4 gives up to 1 along each axis.
    const float spread = m_radius / 4;
    m_particle.name = m_plumeTemplate;
    m_particle.acceleration = {0, 0, -2};
    m_particle.size = 2.7f;
    m_particle.fade = false;
    for (int i = 0; i < m_plumeCount; ++i) {
        m_particle.position = centre + SPVector3{RandomBetween(-spread, spread), RandomBetween(-spread, spread),
                                                 RandomBetween(-spread, spread)};
        m_particle.velocity = {RandomBetween(-0.4f, 0.4f), RandomBetween(-0.4f, 0.4f), RandomBetween(4.5f, 5.0f)};
        m_particle.growth = RandomBetween(0.4f, 2.2f);
        m_particle.life = RandomBetween(2.2f, 4.2f);
        Spawn(m_particle);
    }
}

void CPExplosionShot::SpawnGroundMark(const SPVector3& centre)
{
    m_particle.name = m_groundTemplate;
    m_particle.position = centre;
    m_particle.velocity = {0, 0, RandomBetween(0, 2 * kPi)};
    m_particle.acceleration = {};
    // The mark starts as wide as the explosion's full diameter and, with a life of 30, far
    // outlasts the other particles.
    m_particle.size = 2 * m_radius;
    m_particle.growth = RandomBetween(0.4f, 2.2f);
    m_particle.life = 30;
    m_particle.fade = true;
    Spawn(m_particle);
}

// Each key makes one shot, so a key listed twice throws two pieces. They start half a unit above
// the centre, at 80 to 120 percent of the set speed: 10 gives 8 to 12.
void CPExplosionShot::SpawnDebris(const SPVector3& centre)
{
    if (!CPWeaponsSystem::Instance)
        return;
    const SPVector3 from = centre + SPVector3{0, 0, 0.5f};
    for (const std::string& key : m_debrisKeys)
        CPWeaponsSystem::Instance->CreateShot(key, from, RandomDirection() * (m_debrisSpeed * RandomBetween(0.8f, 1.2f)),
                                              -1.0f, {}, 0);
}

void CPExplosionShot::Blast(const SPVector3& centre)
{
    const CPLevelHost* level = CPLevelHost::Current();
    if (!level)
        return;
    const float blastRadius = BlastRadius();
    m_inBlast.clear();
    level->QuerySphere(centre, blastRadius, m_inBlast);
    // By index: a blast that destroys an object may launch further explosions.
    for (std::size_t i = 0; i < m_inBlast.size(); ++i) {
        CPGameObject& object = *m_inBlast[i];
        // Burning is applied before the rigid body check in PushAndDamage, so an object without a
        // body catches fire although it is neither pushed nor damaged.
        if (m_variant == kBurning)
            object.SetOnFire();
        PushAndDamage(object, centre, blastRadius);
    }
    m_inBlast.clear();
}

// Push and damage both grow with the depth inside the blast. With a blast radius of 10, an object
// 4 away has a depth of 6 and, at a damage rate of 5, takes 30. An object without a rigid body
// gets neither.
void CPExplosionShot::PushAndDamage(CPGameObject& object, const SPVector3& centre, float blastRadius)
{
    const CPPhysicData* data = PhysicDataOf(object);
    Platform::RigidBody* body = data ? data->RigidBody() : nullptr;
    if (!body)
        return;
    const SPVector3 apart = object.GetPosition() - centre;
    const float distance = Vec3Length(apart);
    // At the very centre the blast throws straight up.
    const SPVector3 outward = distance > 1e-6f ? apart / distance : SPVector3{0, 0, 1};
    const float depth = blastRadius - distance;
    const SPVector3& half = object.BoundingBox().halfExtents;
    // Moves the point of impact off the object's position by up to a quarter of its half extents,
    // so that the push also sets it spinning.
    const SPVector3 offset{RandomBetween(-half.x / 4, half.x / 4), RandomBetween(-half.y / 4, half.y / 4),
                           RandomBetween(-half.z / 4, half.z / 4)};
    body->ApplyImpulse(outward * (kImpulseScale * m_pushStrength * depth), object.GetPosition() + offset);
    // The clamp keeps an object whose position lies beyond the blast radius from taking negative
    // damage.
    const float amount = std::max(0.0f, depth * m_damageRate);
    const SPVector3 towardCentre = -Vec3Normalize({outward.x, outward.y, 0});
    object.Damage(object.GetPosition(), towardCentre, amount, 0, m_variant == kSilent, 0);
}

// Shows the current frame first and advances afterwards, so the first update after a launch shows
// frame 0. Once the frame number reaches the count, the next update returns false before the table
// is indexed. At 10 frames per second, 0.35 seconds gives frame 3.
bool CPExplosionShot::Update()
{
    if (m_frame >= FrameCount())
        return false;
    ShowLightAndGlow();
    FaceEye();
    const SPTextureRect& rect = m_frameTable[static_cast<std::size_t>(m_frame)];
    for (const CPPtr<CPSprite>& sprite : m_layerSprites)
        sprite->SetTextureRect(rect.u0, rect.v0, rect.u1, rect.v1);
    UpdateTransform();
    m_elapsed += CPGlobalTimer::DeltaTime;
    // Held at the frame count, so a long frame cannot overflow the frame number.
    m_frame = static_cast<int>(std::min(m_elapsed * m_framesPerSecond, static_cast<float>(FrameCount())));
    return true;
}

void CPExplosionShot::ShowLightAndGlow()
{
    if (m_elapsed > kGlowSeconds) {
        m_glowObject->SetVisible(false);
        return;
    }
    // Falls evenly from 1 at launch to 0 at kGlowSeconds. Half strength gives alpha 128; full
    // strength would give 256, one more than a byte holds, hence the cap.
    const float strength = 1 - m_elapsed / kGlowSeconds;
    m_glowSprite->SetColour(WhiteWithAlpha(std::min(255, static_cast<int>(strength * 256))));
    // Computed from the stored colour and not from the light's last value, which would compound
    // the dimming from frame to frame.
    m_light.diffuse = {strength * m_lightColour.r, strength * m_lightColour.g, strength * m_lightColour.b, 1.0f};
    m_light.specular = m_light.diffuse;
    if (CPRender::Instance)
        CPRender::Instance->AddLight(m_light);
}

// ---------------------------------------------------------------------------------------------
// CPGibExplosionShot

CPGibExplosionShot::CPGibExplosionShot(std::string shotName) : CPExplosionShot(std::move(shotName), kBurning) {}

// Gibs are added before the base Setup builds its sprites, so that gib number i is child number i.
// A mesh that fails to load is left out of the count, which keeps the arrays in step with the
// children.
bool CPGibExplosionShot::Setup(const std::vector<std::string>& items)
{
    std::size_t gibs = 0;
    if (CPRenderObjectManager::Instance)
        for (const std::string& name : SplitList(ShotItem(items, 1)))
            if (CPPtr<CPGameObject> gib = CPRenderObjectManager::Instance->Load(name + ".rdf", kShotMeshOrder)) {
                AddChild(gib);
                ++gibs;
            }
    SizeGibs(gibs);
    // Dropping the first item shifts the rest down by one, so that the base class finds its
    // settings at the places it expects after the extra gib list.
    const std::vector<std::string> rest(items.empty() ? items.end() : items.begin() + 1, items.end());
    return CPExplosionShot::Setup(rest);
}

// Keeps the four arrays at one entry per gib and fills in the part of the trail particle that
// stays the same; Update sets only its position.
void CPGibExplosionShot::SizeGibs(std::size_t count)
{
    m_gibAngles.assign(count, {});
    m_gibSpin.assign(count, {});
    m_gibOffsets.assign(count, {});
    m_gibVelocities.assign(count, {});
    m_trail.name = "gib1";
    m_trail.size = 0.15f;
    m_trail.life = 0.3f;
    m_trail.fade = true;
}

// The gib meshes come over as children in CopyExplosionTo. Their motion is not copied: the arrays
// start at zero and Launch draws new values.
CPPtr<CPShot> CPGibExplosionShot::Clone() const
{
    CPPtr<CPGibExplosionShot> clone = MakeManaged<CPGibExplosionShot>(GetName());
    CopyExplosionTo(*clone);
    clone->SizeGibs(GibCount());
    return clone;
}

void CPGibExplosionShot::Launch(const SPVector3& position, const SPVector3& direction, float value,
                                const CPPtr<CPGameObject>& owner, std::uint32_t extra)
{
    CPExplosionShot::Launch(position, direction, value, owner, extra);
    m_trailTimer = 0;
    for (std::size_t gib = 0; gib < GibCount(); ++gib) {
        m_gibSpin[gib] = {RandomBetween(-5, 5), RandomBetween(-5, 5), RandomBetween(-5, 5)};
        m_gibAngles[gib] = {RandomBetween(-kPi / 2, kPi / 2), RandomBetween(-kPi / 2, kPi / 2),
                            RandomBetween(-kPi / 2, kPi / 2)};
        m_gibOffsets[gib] = {};
        const float speed = RandomBetween(2.5f, 5.5f);
        // A random turn of a vector along x gives the direction while its length stays the drawn
        // speed.
        const SPMatrix turn = MatrixRotationYawPitchRoll(RandomBetween(0, 2 * kPi), RandomBetween(0, 2 * kPi),
                                                         RandomBetween(0, 2 * kPi));
        m_gibVelocities[gib] = Vec3TransformCoord({speed, 0, 0}, turn);
        PlaceGib(gib);
        // The base Launch updated the transforms before the gibs were placed, so each gib needs
        // its own update here.
        Children()[gib]->UpdateTransform();
    }
}

// Offsets and angles are relative to the explosion, so the gibs also follow its turning toward the
// eye.
void CPGibExplosionShot::PlaceGib(std::size_t gib)
{
    CPGameObject& piece = *Children()[gib];
    const SPVector3& angles = m_gibAngles[gib];
    piece.SetRotation(QuaternionRotationYawPitchRoll(angles.x, angles.y, angles.z));
    piece.SetPosition(m_gibOffsets[gib]);
}

// Moves the gibs in straight lines with a steady spin, then lets the base Update refresh the
// transforms and decide when the explosion ends.
bool CPGibExplosionShot::Update()
{
    const float dt = CPGlobalTimer::DeltaTime;
    m_trailTimer += dt;
    const bool trails = m_trailTimer > kTrailSeconds;
    if (trails)
        m_trailTimer = 0;
    for (std::size_t gib = 0; gib < GibCount(); ++gib) {
        m_gibAngles[gib] += m_gibSpin[gib] * dt;
        m_gibOffsets[gib] += m_gibVelocities[gib] * dt;
        PlaceGib(gib);
        if (trails) {
            // The trail lives in the world, so the gib's local offset is converted with the
            // explosion's world matrix.
            m_trail.position = Vec3TransformCoord(m_gibOffsets[gib], WorldMatrix());
            Spawn(m_trail);
        }
    }
    return CPExplosionShot::Update();
}
