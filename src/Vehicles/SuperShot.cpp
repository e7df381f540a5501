/*
 * Runs a full-screen flash as a small state machine driven by frame time. Launch resets the timer
 * and phase, and each Update moves at most one phase on, then writes the grey level into the
 * quad's vertices. The damage belongs to the step from brightening to holding, so it falls once
 * per launch however long the frames are.
 */
#include "Vehicles/SuperShot.h"

#include "Core/Config.h"
#include "Core/GlobalTimer.h"
#include "Render/Material.h"
#include "Script/ScriptManager.h"
#include "Sound/Audio.h"
#include "Vehicles/EnemyHost.h"
#include "Vehicles/ShotHelpers.h"

namespace {
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;
}  // namespace

CPSuperShot::CPSuperShot(std::string shotName) : CPShot(std::move(shotName)), m_flashQuad(ShotRenderObject()) {}

bool CPSuperShot::Setup(const std::vector<std::string>& items)
{
    m_soundName = ShotItem(items, 1);
    if (CPMaterialCache::Instance)
        m_flashQuad->SetMaterial(CPMaterialCache::Instance->GetMaterial(kRenderOrder, kEffect, {}));
    BuildQuad(static_cast<float>(CPConfig::screenWidth), static_cast<float>(CPConfig::screenHeight));
    return CPShot::Setup(items);
}

void CPSuperShot::BuildQuad(float width, float height)
{
    // Fills first, because filling replaces the vertices and would wipe out the positions set
    // below.
    FillShotQuad(*m_flashQuad, kStreakCorners);
    const SPVector3 corners[] = {{0, 0, 0}, {width, 0, 0}, {width, height, 0}, {0, height, 0}};
    for (std::size_t i = 0; i < 4; ++i)
        m_flashQuad->Vertices()[i].position = m_flashQuad->WorldVertices()[i].position = corners[i];
}

CPPtr<CPShot> CPSuperShot::Clone() const
{
    CPPtr<CPSuperShot> clone = MakeManaged<CPSuperShot>(GetName());
    CopySoundTo(*clone);
    clone->CopyFrom(*this);
    // Taken again from the body after the copy, so that SetGrey writes to the render object the
    // clone really has as its body.
    if (auto* body = dynamic_cast<CPRenderObject*>(clone->Body().Get()))
        clone->m_flashQuad = body;
    clone->m_soundName = m_soundName;
    return clone;
}

void CPSuperShot::Launch(const SPVector3& position, const SPVector3& direction, float value,
                         const CPPtr<CPGameObject>&, std::uint32_t extra)
{
    // Plays the shot's own sound, the last item; the sound named by the first item is played
    // separately below.
    CPShot::Launch(position, direction, value, nullptr, extra);
    m_timer = 0.0f;
    m_phase = kBrightening;
    m_intensity = 0.0f;
    // A fresh clone's vertices may still be the opaque white of FillShotQuad; the flash has to
    // begin black.
    SetGrey(0);
    if (CNAudio::Instance)
        CNAudio::Instance->PlayByName(m_soundName, false);
    SendByCategory("main", "say_super");
}

bool CPSuperShot::Update()
{
    const float seconds = CPGlobalTimer::DeltaTime;
    m_timer += seconds;
    bool running = true;
    switch (m_phase) {
    case kBrightening:
        m_intensity += seconds * kBrightenRate;
        // The time limit normally comes first: at 1000 levels per second the grey is only about
        // 200 after 0.2 seconds, and it jumps from there to 255.
        if (m_intensity >= 255.0f || m_timer >= kWhiteBy) {
            m_intensity = 255.0f;
            // Leaving the phase in the same step as the damage is what keeps the damage from
            // repeating.
            m_phase = kHolding;
            if (CPEnemyHost* enemies = CPEnemyHost::Current())
                enemies->DamageAllEnemies(kDamage);
        }
        break;
    case kHolding:
        if (m_timer >= kFadeFrom)
            m_phase = kFading;
        break;
    case kFading:
        m_intensity -= seconds * kFadeRate;
        // Either limit ends the flash. One frame of 3 seconds in each phase still passes through
        // all of them: white and damage, then fading, then done on the third update.
        if (m_intensity <= 0.0f || m_timer >= kOverBy) {
            m_intensity = 0.0f;
            m_phase = kDone;
            running = false;
        }
        break;
    default:
        running = false;
        break;
    }
    SetGrey(static_cast<std::uint32_t>(m_intensity));
    return running;
}

void CPSuperShot::SetGrey(std::uint32_t level)
{
    // The level must stay within 0 to 255, or it would spill into the next channel; Update clamps
    // it before the call. Level 128 gives 0xFF808080.
    const std::uint32_t colour = kOpaqueBlack | (level << 16) | (level << 8) | level;
    for (SPVertex& vertex : m_flashQuad->WorldVertices())
        vertex.diffuse = colour;
    // The world vertices were written directly, so the transform is marked as handled and they
    // stand as written.
    ClearTransformChanged();
}
