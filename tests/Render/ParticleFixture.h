// The particle tests' bed: a started renderer with its dynamic block (BatchFixture), a camera at
// (0, 0, -10) looking along +z with +y up (so a particle's quad spans world x and y), a particle
// manager started on tables the test writes, and the frame time under the test's hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BatchFixture.h"
#include "Core/GlobalTimer.h"
#include "Render/Camera.h"
#include "Render/ParticleEmitter.h"
#include "Render/ParticleSystem.h"
#include "Render/ParticlesManager.h"
#include "Render/SpotEmitter.h"
#include "Support/ParticleTables.h"
#include "Support/TestCamera.h"

// Each coordinate within 1e-4.
inline void ExpectNearPoint(const SPVector3& actual, const SPVector3& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class ParticleFixture : public BatchFixture {
protected:
    void SetUp() override
    {
        BatchFixture::SetUp();
        m_savedDeltaTime = CPGlobalTimer::DeltaTime;
        m_camera = LookingCamera({0, 0, -10}, {0, 0, 0}, {0, 1, 0}, 100);
        g_CurrentCamera = m_camera.Get();
        m_renderer->SetLayerCamera(19, m_camera);
    }
    void TearDown() override
    {
        g_CurrentCamera = nullptr;
        m_particles = nullptr;
        m_camera = nullptr;
        CPGlobalTimer::DeltaTime = m_savedDeltaTime;
        BatchFixture::TearDown();
    }

    // Starts the manager on the tables; the tables must all load.
    CPParticlesManager& Load(const SPParticleTablesText& tables)
    {
        m_particles = StartParticles(tables);
        EXPECT_TRUE(m_particles->IsStarted());
        return *m_particles;
    }
    CPParticleEmitter& Template(const std::string& name)
    {
        CPParticleEmitter* emitter = m_particles->FindTemplate(name);
        EXPECT_NE(emitter, nullptr) << name;
        return *emitter;
    }

    // A still particle of that template at a position.
    static SPParticleDesc Desc(const std::string& name, float life, const SPVector3& position = {}, float size = 1)
    {
        SPParticleDesc desc;
        desc.name = name;
        desc.life = life;
        desc.position = position;
        desc.size = size;
        return desc;
    }

    // One manager update after a frame of dt seconds.
    void Step(float dt)
    {
        CPGlobalTimer::DeltaTime = dt;
        m_particles->Update();
    }

    struct Quads {
        std::vector<SPVertex> vertices;
        std::vector<std::uint16_t> indices;
        bool written = false;
    };
    // What the template writes into the batch now, from vertex `base` on.
    static Quads Fill(CPParticleEmitter& emitter, std::uint16_t base = 0)
    {
        Quads quads;
        quads.vertices.resize(static_cast<std::size_t>(emitter.GetVertexCount()));
        quads.indices.resize(static_cast<std::size_t>(emitter.GetIndexCount()));
        quads.written = emitter.Fill(quads.vertices.data(), quads.indices.data(), base);
        return quads;
    }

    CPPtr<CPPerspectiveCamera> m_camera;
    CPPtr<CPParticlesManager> m_particles;

private:
    float m_savedDeltaTime = 0;
};
