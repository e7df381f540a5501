#include "DemoCar.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "DemoSounds.h"
#include "DemoSynth.h"
#include "ModelFiles.h"
#include "Textures.h"

namespace {

SPModelPart Part(const char* name, const SPVector3& position, const SPModelMesh& mesh)
{
    SPModelPart part;
    part.name = name;
    part.position = position;
    part.mesh = mesh;
    return part;
}

// The car's physics holds a wheel's centre 0.8 above the ground it senses, so the wheels have
// that radius.
SPModelPart Wheel(const char* name, const SPVector3& position)
{
    return Part(name, position, SPModelMesh().AddWheel({0, 0, 0}, 0.8f, 0.45f, 16));
}

// Every weapon sits on the turret base and points along -y, the car's front; the muzzle flares of
// the description stand at the end of its barrels. The car rides with its origin about 0.8 above
// the ground and the turret stands on a tall cabin, so the barrels are about 2.4 high, level
// with the walkers' chests.
constexpr SPVector3 kWeaponMount{0, 0.3f, 1.6f};

SPModelPart LightGun()
{
    return Part("mgun", kWeaponMount,
                SPModelMesh().AddBox({0, 0, 0}, {0.3f, 0.4f, 0.25f}).AddBox({0, -0.8f, 0.02f}, {0.1f, 1.2f, 0.1f}));
}

// The barrels turn about the gun's own axis while it fires.
SPModelPart HeavyGun()
{
    SPModelMesh barrels;
    for (const float angle : {0.0f, 2.0944f, 4.1888f})
        barrels.AddBox({0.07f * std::cos(angle), -0.6f, 0.07f * std::sin(angle)}, {0.06f, 1.2f, 0.06f});
    SPModelPart gun = Part("hmgun", kWeaponMount, SPModelMesh().AddBox({0, 0, 0}, {0.45f, 0.55f, 0.35f}));
    gun.children = {Part("stvol", {0, -0.3f, 0}, barrels)};
    return gun;
}

SPModelPart Shotgun()
{
    return Part("shotgun", kWeaponMount,
                SPModelMesh()
                    .AddBox({0, 0, 0}, {0.4f, 0.45f, 0.3f})
                    .AddBox({-0.08f, -0.6f, 0}, {0.13f, 0.8f, 0.13f})
                    .AddBox({0.08f, -0.6f, 0}, {0.13f, 0.8f, 0.13f}));
}

// The rocket launcher's tube tilts up for the arc of its rockets; the plasma gun carries a ring
// at its muzzle, the gauss gun two long rails.
SPModelPart RocketLauncher()
{
    return Part("rlauncher", kWeaponMount,
                SPModelMesh().AddBox({0, 0, 0}, {0.35f, 0.4f, 0.3f}).AddBox({0, -0.6f, 0.1f}, {0.25f, 1.0f, 0.25f}));
}

SPModelPart PlasmaGun()
{
    return Part("plasma", kWeaponMount,
                SPModelMesh()
                    .AddBox({0, 0, 0}, {0.4f, 0.5f, 0.3f})
                    .AddBox({0, -0.6f, 0}, {0.15f, 0.8f, 0.15f})
                    .AddBox({0, -1.05f, 0}, {0.3f, 0.1f, 0.3f}));
}

SPModelPart GaussGun()
{
    return Part("gauss", kWeaponMount,
                SPModelMesh()
                    .AddBox({0, 0, 0}, {0.4f, 0.5f, 0.3f})
                    .AddBox({-0.1f, -0.8f, 0}, {0.06f, 1.4f, 0.1f})
                    .AddBox({0.1f, -0.8f, 0}, {0.06f, 1.4f, 0.1f}));
}

// The smart-rocket launcher carries two tubes side by side, the double gun two light barrels, the
// flame thrower a squat tank with a wide nozzle.
SPModelPart SmartRocketLauncher()
{
    return Part("ssrlauncher", kWeaponMount,
                SPModelMesh()
                    .AddBox({0, 0, 0}, {0.5f, 0.4f, 0.3f})
                    .AddBox({-0.13f, -0.55f, 0.05f}, {0.2f, 0.9f, 0.2f})
                    .AddBox({0.13f, -0.55f, 0.05f}, {0.2f, 0.9f, 0.2f}));
}

SPModelPart DoubleGun()
{
    return Part("lgun2x", kWeaponMount,
                SPModelMesh()
                    .AddBox({0, 0, 0}, {0.4f, 0.4f, 0.25f})
                    .AddBox({-0.1f, -0.8f, 0.02f}, {0.08f, 1.2f, 0.08f})
                    .AddBox({0.1f, -0.8f, 0.02f}, {0.08f, 1.2f, 0.08f}));
}

SPModelPart FlameThrower()
{
    return Part("firethrower", kWeaponMount,
                SPModelMesh()
                    .AddBox({0, 0.05f, 0}, {0.45f, 0.5f, 0.4f})
                    .AddBox({0, -0.5f, 0}, {0.15f, 0.6f, 0.15f})
                    .AddBox({0, -0.85f, 0}, {0.25f, 0.12f, 0.25f}));
}

// The plain bumper is a bar across the front; the thorn bumper carries three spikes forward.
SPModelPart PlainBumper()
{
    return Part("bumper1", {0, -1.85f, -0.35f}, SPModelMesh().AddBox({0, 0, 0}, {1.9f, 0.15f, 0.25f}));
}

SPModelPart ThornBumper()
{
    SPModelMesh bumper;
    bumper.AddBox({0, 0, 0}, {1.9f, 0.15f, 0.25f});
    const SPMatrix forward = MatrixRotationX(kPi / 2);  // +z onto -y
    for (const float x : {-0.7f, 0.0f, 0.7f}) {
        SPModelMesh spike;
        spike.AddPyramid({0, 0, 0}, 0.2f, 0.4f).Transform(forward * MatrixTranslation(x, -0.07f, 0));
        bumper.Append(spike);
    }
    return Part("bumper_thorn", {0, -1.85f, -0.35f}, bumper);
}

// A cylinder gives rays no box to hit, so shots, blasts and the walkers' reach find the car by
// this box, as wide and long as its body up to the roof's top: a walker at its side or corner
// strikes it as one at its ends does. The part has no body, so the car still rolls on its roof.
SPModelPart Hull()
{
    SPModelPart hull = Part("hull", {}, SPModelMesh());
    hull.shapes = {Box({0, 0, -0.3f}, {1.8f, 3.6f, 1.5f}, 0)};
    return hull;
}

// The front is -y, as for every model of the game. The car rides on its wheels' springs with its
// origin about 0.8 above the ground (its weight sinks them by 0.5, where the wheel meshes sit
// level with the body's origin); the softer front springs sit farther from the middle than the
// rear ones, so it rests level. Its body is a box from 0.3 below the origin (where the mass sits)
// to 0.4 above it under a round roof: a cylinder along its length, narrower than the box, whose
// underside is flush with the box's and whose top is 1.2 high, low enough for the turret's shots at
// a foe close ahead. Rolled by up to about 80 degrees the car falls back onto its wheels, on its
// side it trips back over its lower edge when shoved toward its underside, and it never rests on
// its roof but rolls off it. Rays find its hull.
HResult WriteJeep()
{
    constexpr float kMass = 23.25f;
    SPModelPart turret = Part("turret", {0, 0.3f, 1.35f}, SPModelMesh().AddBox({0, 0, 0.1f}, {0.8f, 0.8f, 0.2f}));
    turret.physics = {{0.8f, 0.8f, 0.2f}, 50};

    SPModelPart jeep;
    jeep.name = "jeep";
    jeep.mesh.AddBox({0, 0, -0.1f}, {1.8f, 3.6f, 1.0f}).AddBox({0, 0.3f, 0.875f}, {1.6f, 1.6f, 0.95f});
    jeep.physics = {{1.8f, 3.6f, 1.5f}, kMass};
    jeep.shapes = {Box({0, 0, -0.3f}, {1.8f, 3.6f, 0.7f}, kMass), Cylinder({0, 0, 0.45f}, 1.5f, 3.6f, kMass)};
    jeep.children = {Hull(),
                     Wheel("fr", {0.95f, -1.28f, -0.48f}),
                     Wheel("lf", {-0.95f, -1.28f, -0.48f}),
                     Wheel("rr", {0.95f, 1.12f, -0.48f}),
                     Wheel("lr", {-0.95f, 1.12f, -0.48f}),
                     turret,
                     LightGun(),
                     HeavyGun(),
                     Shotgun(),
                     RocketLauncher(),
                     PlasmaGun(),
                     GaussGun(),
                     SmartRocketLauncher(),
                     DoubleGun(),
                     FlameThrower(),
                     PlainBumper(),
                     ThornBumper()};
    return WriteP3dMesh("Data\\Meshes\\jeep.p3d", {jeep});
}

constexpr int kSide = 8;

// u runs along a streak (0 at its tail), v across it; the glow is brightest on the middle line.
HResult WriteStreakTexture(const char* name, std::uint32_t colour, float tailAlpha)
{
    std::vector<std::uint32_t> pixels;
    for (int v = 0; v < kSide; ++v)
        for (int u = 0; u < kSide; ++u) {
            const float across = 1.0f - std::abs(static_cast<float>(v) - 3.5f) / 4.0f;
            const float along = tailAlpha + (1.0f - tailAlpha) * static_cast<float>(u) / (kSide - 1);
            const auto alpha = static_cast<std::uint32_t>(255.0f * across * along);
            pixels.push_back(alpha << 24 | (colour & 0x00FFFFFFu));
        }
    return WriteTgaImage(std::string("Data\\Textures\\") + name, kSide, kSide, pixels);
}

HResult WriteCarTextures()
{
    const std::vector<std::uint32_t> brass(kSide * kSide, 0xFFC8A040u);
    const bool written = Succeeded(WriteStreakTexture("trasser.tga", 0x00FFE080u, 0.1f)) &&
                         Succeeded(WriteStreakTexture("lazer.tga", 0x00FF2010u, 0.6f)) &&
                         Succeeded(WriteTgaImage("Data\\Textures\\gilze.tga", kSide, kSide, brass));
    return written ? HR_OK : HR_FAIL;
}

// A tone of a few harmonics whose frequency glides from `from` to `to` over the length; a loop
// holds a whole number of cycles so that it joins without a crack.
std::vector<std::int16_t> Engine(double from, double to, double seconds, double volume)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * kSampleRate));
    double phase = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(samples.size());
        phase += kTwoPi * (from + (to - from) * t) / kSampleRate;
        samples[i] = Sample(volume * (0.6 * std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase)));
    }
    return samples;
}

// Noise from the synthesiser's fixed sequence, fading at `decay` per second.
std::vector<std::int16_t> Burst(double seconds, double decay, double volume)
{
    SPNoise noise(20261216u);
    return Render(seconds, [&](double t) { return volume * Decay(t, decay) * noise.Next(); });
}

// Two short blips, the second higher: a weapon clicking into place.
std::vector<std::int16_t> Clack(double first, double second)
{
    std::vector<std::int16_t> samples(kSampleRate / 6);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double local = t < 0.08 ? t : t - 0.08;
        const double frequency = t < 0.08 ? first : second;
        samples[i] = Sample(0.6 * std::exp(-local * 60.0) * std::sin(kTwoPi * frequency * local));
    }
    return samples;
}

HResult WriteCarSounds()
{
    const struct {
        const char* path;
        std::vector<std::int16_t> samples;
    } sounds[] = {
        {"Data/Sounds/motor_low.wav", Engine(55, 55, 1.0, 0.35)},
        {"Data/Sounds/motor_med.wav", Engine(55, 110, 0.6, 0.45)},
        {"Data/Sounds/motor_high.wav", Engine(110, 110, 1.0, 0.45)},
        {"Data/Sounds/change_weapon.wav", Clack(900, 1400)},
        {"Data/Sounds/undo_weapon.wav", Clack(300, 220)},
        {"Data/Sounds/fire_gun_flame.wav", Burst(0.4, 6, 0.5)},
        {"Data/Sounds/shot.wav", Burst(0.08, 50, 0.7)},
    };
    for (const auto& sound : sounds)
        if (!WriteEffect(sound.path, sound.samples))
            return HR_FAIL;
    return HR_OK;
}

}  // namespace

HResult WriteDemoCar()
{
    if (Failed(WriteJeep()) || Failed(WriteCarTextures()) || Failed(WriteCarSounds()))
        return HR_FAIL;
    return HR_OK;
}
