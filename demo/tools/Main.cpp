// The demo data generator: writes the demo's binary models, part animations, textures, video,
// levels, the player's car with its textures and sounds, sounds and music, the font sheet with
// its metrics and the interface's sheet and cursor into the Data folder of the working folder
// (the build's bin folder). Exits with 1 when a file cannot be written.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "DemoCar.h"
#include "DemoEnemies.h"
#include "DemoFont.h"
#include "DemoInterface.h"
#include "DemoLevel.h"
#include "DemoModels.h"
#include "DemoMusic.h"
#include "DemoSounds.h"
#include "DemoVideo.h"
#include "Textures.h"

int main()
{
    std::error_code error;
    for (const char* folder : {"Data/Meshes", "Data/Animations", "Data/Textures/demo", "Data/Textures/dunes",
                               "Data/Fonts", "Data/Video", "Data/Levels", "Data/Sounds", "Data/Music"})
        std::filesystem::create_directories(folder, error);
    if (Succeeded(WriteDemoTextures()) && Succeeded(WriteDemoModels()) && Succeeded(WriteDemoCar()) &&
        Succeeded(WriteDemoFont()) && Succeeded(WriteDemoInterface()) && Succeeded(WriteDemoVideo()) &&
        Succeeded(WriteDemoLevels()) && Succeeded(WriteDemoSounds()) && Succeeded(WriteDemoMusic()) &&
        Succeeded(WriteDemoEnemies()))
        return 0;
    std::fprintf(stderr, "demo_generator: a demo file could not be written\n");
    return 1;
}
