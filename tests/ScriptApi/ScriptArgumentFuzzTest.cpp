// A short fuzz run of script arguments: random values of every Lua type (nil, booleans, numbers
// with their extremes, texts random and meaningful, tables, functions, threads, full user values
// and light ones holding nothing, live objects, the player's car, scripts or stray addresses), in
// random numbers, into every registered function; with the game's services in place and without any. Nothing may
// crash or hang; argument errors are the only errors expected.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "ArgumentFuzzer.h"
#include "Interface/Interface.h"
#include "ScriptApi/FunctionTables.h"
#include "ScriptApiFixture.h"
#include "Vehicles/PlayerCar.h"

namespace {
using ArgumentFuzz::ArgumentFuzzer;

class ScriptArgumentFuzzTest : public ScriptApiFixture {};

// References the fuzz run may give back without the object going.
void Pad(CPManagedObject* object)
{
    for (int i = 0; i < 100000; ++i)
        object->AddRef();
}
}  // namespace

TEST_F(ScriptArgumentFuzzTest, RandomArgumentsIntoEveryFunctionWithTheGamesServices)
{
    TempWorkingFolder::PutFile("Data/Music/theme.ogg", "not music at all");
    CPKernel::Instance->AddTask(timer);
    CPPtr<CPGameObject> box = CPRenderObjectManager::Instance->Load("box.rdf", 20);
    ASSERT_TRUE(box);
    CPPtr<CPGameObject> lid = box->FindChild("lid");
    TempWorkingFolder::PutFile("Data/Interface/menu1024.int",
                               "caller\r\ninterface.tga,256,256\r\nlight,on\r\n\r\nwindow\r\npanel 1,2,3,4,0,0,8,8\r\n"
                               "button\r\nok 1,2,3,4,0,0,8,8\r\nok 1,2,3,4,0,0,8,8\r\nok 1,2,3,4,0,0,8,8\r\n"
                               "text\r\nlabel menu,5,6,Hi\r\ntext\r\nscore menu,5,6,0\r\ntext\r\ntime menu,5,6,0\r\n"
                               "cursor\r\narrow box.rdf\r\n");
    // Saves are written and read back by the run.
    std::filesystem::create_directories("Data/Saves");
    CPPtr<CPInterface> screen = MakeManaged<CPInterface>();
    screen->Load("menu", 0);
    // Item tables and presets for the shop functions to find what the texts name.
    TempWorkingFolder::PutFile("Data/w_info.dat", "mgun;w_mgun;100;1;0;0;10;4;100;8;0;w_mgun_d;0\n"
                                                  "walker;;2147483647;1;0;0;1;1;1;1;0;;-7\n");
    TempWorkingFolder::PutFile("Data/m_info.dat", "mine;m_mine;50;1;0;0.2;5;1;6;0;m_mine_d;1\n");
    TempWorkingFolder::PutFile("Data/sw_info.dat", "smart;sw;500;sw_d;0\n");
    TempWorkingFolder::PutFile("Data/shop.dat", "mgun;none;none;none;none;none;none;none;3;mine\nwalker;mgun\n");
    CPGameData::Instance->Load();
    CPPtr<CPPlayerCar> car = MakeManaged<CPPlayerCar>();
    car->AddChild(box);
    for (CPManagedObject* object : std::initializer_list<CPManagedObject*>{box.Get(), lid.Get(), caller.Get(), script.Get(), timer.Get(),
                                                                          music.Get(), screen.Get(), car.Get()})
        Pad(object);
    ArgumentFuzzer fuzzer(caller->State(),
                          {box.Get(), lid.Get(), caller.Get(), script.Get(), timer.Get(), music.Get(), screen.Get(), car.Get()});
    EXPECT_GT(fuzzer.Run(20000), 0);
}

TEST(ScriptArgumentFuzzWithoutServicesTest, RandomArgumentsIntoEveryFunctionWithNothingInPlace)
{
    TempWorkingFolder folder;
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    RegisterFunctionTable(state, kObjectCommandFunctions);
    RegisterFunctionTable(state, kMenuLevelAndShopFunctions);
    RegisterFunctionTable(state, kScoreCarAndPlayFunctions);
    {
        ArgumentFuzzer fuzzer(state, {});
        EXPECT_GT(fuzzer.Run(10000), 0);
    }
    lua_close(state);
}
