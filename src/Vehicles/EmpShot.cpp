/*
 * Turns one settings line into an area blast that hurts once and then only glows. Setup fills a
 * shot that Clone copies with its mesh, light and numbers. Launch resets the timer, damages
 * whatever the level finds in the sphere and starts the animation; after that each Update submits
 * the light and counts the timer up to the lifetime.
 */
#include "Vehicles/EmpShot.h"

#include <algorithm>

#include "Core/GlobalTimer.h"
#include "Core/NumberText.h"
#include "Core/Tokenizer.h"
#include "Render/PRender.h"
#include "Scene/AnimationRequest.h"
#include "Vehicles/LevelHost.h"
#include "Vehicles/ShotHelpers.h"

namespace {
// Channels the text leaves out stay 0, and each given one is multiplied by 20: "1,0.5" gives 20,
// 10, 0.
Platform::GfxColorValue LightColour(const std::string& text)
{
    CPTokenizer fields(text, ",", true);
    float rgb[3] = {};
    std::string field;
    for (float& channel : rgb)
        if (fields.Next(field))
            channel = TextToFloat(field) * CPEmpShot::kColourScale;
    return {rgb[0], rgb[1], rgb[2], 1.0f};
}
}  // namespace

CPEmpShot::CPEmpShot(std::string shotName) : CPShot(std::move(shotName))
{
    SetShadow(false);
    m_light.type = Platform::GfxLightType::Point;
    m_light.attenuation1 = 0.5f;
}

bool CPEmpShot::Setup(const std::vector<std::string>& items)
{
    CopyMeshInto(*this, ShotItem(items, 1) + ".rdf");
    SetShadow(false);
    m_damageRate = TextToFloat(ShotItem(items, 2));
    m_light.diffuse = LightColour(ShotItem(items, 3));
    m_light.specular = m_light.diffuse;
    m_radius = TextToFloat(ShotItem(items, 4));
    m_lifetime = TextToFloat(ShotItem(items, 5));
    return CPShot::Setup(items);
}

CPPtr<CPShot> CPEmpShot::Clone() const
{
    CPPtr<CPEmpShot> clone = MakeManaged<CPEmpShot>(GetName());
    CopySoundTo(*clone);
    clone->CopyFrom(*this);
    clone->SetShadow(false);
    clone->m_damageRate = m_damageRate;
    clone->m_light = m_light;
    clone->m_lifetime = m_lifetime;
    clone->m_radius = m_radius;
    return clone;
}

void CPEmpShot::Launch(const SPVector3& position, const SPVector3& direction, float value,
                       const CPPtr<CPGameObject>&, std::uint32_t extra)
{
    m_timer = 0.0f;
    SetPosition(position);
    UpdateTransform();
    m_light.range = kLightRangeScale * m_radius;
    CPShot::Launch(position, direction, value, nullptr, extra);
    DamageAround(position);
    SPAnimationRequest blast;
    blast.name = "exp";
    blast.speed = kAnimationSpeed;
    blast.plays = 1;
    PlayAnimation(blast, true);
    m_light.position = position + direction * 0.5f;
}

void CPEmpShot::DamageAround(const SPVector3& centre)
{
    CPLevelHost* level = CPLevelHost::Current();
    if (!level)
        return;
    m_touched.clear();
    level->QuerySphere(centre, m_radius, m_touched);
    for (const CPPtr<CPGameObject>& object : m_touched) {
        const SPVector3 offset = object->GetPosition() - centre;
        // Damage falls in a straight line to zero at the radius: with radius 5 and rate 10, an
        // object 2 away takes 30. The clamp covers an object that the query returns although its
        // position lies outside the radius.
        const float amount = std::max(0.0f, (m_radius - offset.Length()) * m_damageRate);
        const SPVector3 towardCentre = -Vec3Normalize({offset.x, offset.y, 0.0f});
        object->Damage(object->GetPosition(), towardCentre, amount, 0.0f, false, 0.0f);
    }
    m_touched.clear();
}

bool CPEmpShot::Update()
{
    // The light is added before the time is checked, so even a lifetime of 0 lights one frame.
    if (CPRender::Instance)
        CPRender::Instance->AddLight(m_light);
    m_timer += CPGlobalTimer::DeltaTime;
    return m_timer <= m_lifetime;
}
