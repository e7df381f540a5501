// Particle tables for the tests of anything that spawns particles. The test stands in a
// TempWorkingFolder and keeps a material cache alive (templates take their materials from it);
// the helper writes the four tables there from text and starts a particle manager on them. The
// manager is CPParticlesManager::Instance until it is collected.
#pragma once

#include <string>

#include "Core/ManagedObject.h"
#include "Render/ParticlesManager.h"
#include "TempWorkingFolder.h"

struct SPParticleTablesText {
    std::string particles;  // Data/particles.dat
    std::string spots;      // Data/spots.dat
    std::string systems;    // Data/particlesystems.dat
    std::string flames;     // Data/flames.dat
};

// Writes the four tables under Data/ of the working folder.
inline void WriteParticleTables(const SPParticleTablesText& tables)
{
    TempWorkingFolder::PutFile("Data/particles.dat", tables.particles);
    TempWorkingFolder::PutFile("Data/spots.dat", tables.spots);
    TempWorkingFolder::PutFile("Data/particlesystems.dat", tables.systems);
    TempWorkingFolder::PutFile("Data/flames.dat", tables.flames);
}

// A new manager after Start on the tables; IsStarted tells whether every table was read.
inline CPPtr<CPParticlesManager> StartParticles(const SPParticleTablesText& tables)
{
    WriteParticleTables(tables);
    CPPtr<CPParticlesManager> manager = MakeManaged<CPParticlesManager>();
    manager->Start();
    return manager;
}
