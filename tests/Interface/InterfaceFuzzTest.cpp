// Short fuzz runs of the interface's readers: fonts.dat with its .fnt metrics, and .int screens.
// Whatever the bytes, loading ends, and what was loaded writes its texts, rebuilds and takes
// the mouse without a fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterfaceFixture.h"
#include "Support/Fuzz.h"

namespace {

// Feeds mutated bytes to the font and screen readers, then uses whatever was loaded, because
// damaged data may only cause a fault later, when texts are written or buffers rebuilt. The font
// test mutates the list and the metrics in turn, keeping the other one valid. The screen test
// writes each input as a .int file and takes the loaded screen through activation, mouse, rebuild
// and deactivation. Both collect garbage after each input.
class InterfaceFuzzTest : public InterfaceFixture {
protected:
    void SetUp() override
    {
        InterfaceFixture::SetUp();
        PutDemoCursor();
    }
};

TEST_F(InterfaceFuzzTest, FontListsAndMetricsLoadOrAreRefused)
{
    // The rows mix ordinary advances with extreme ones: 1e39 exceeds the largest float (about
    // 3.4e38) and B has a negative advance.
    const std::string metrics = Metrics(64, 64, 4, 6, "A\t3\nspace\t2\n\xC6\t4\n\"\t1e39\nB\t-5\n");
    const SPFuzzInput list{"f\t2\t1\t3\ng\nf\t\t-9\n", {"\t", "\n", "f", "\"", "99999999999"}, "\t\n\"f "};
    const SPFuzzInput fnt{metrics, {"width\t", "height\t", "\nx\t", "\ny\t", "space", "\t-1", "\t0", "\n\xFF\t9"},
                          "\t\n\"xy^"};
    const auto loadAndWrite = [&](const std::string& listText, const std::string& fntText) {
        // A new manager for each input keeps fonts read from earlier bytes out of this run.
        delete CPFontManager::Instance;
        new CPFontManager;
        PutFonts(listText, {{"f", fntText}, {"g", fntText}});
        CPFontManager::Instance->Load();
        CPPtr<CPGameObject> text = MakeManaged<CPGameObject>("text");
        text->SetKind(CPGameObject::kStaticMesh);
        text->SetBody(MakeManaged<CPRenderObject>(text.Get()));
        // The text mixes characters that have metrics rows with ^ and \xFF, which have none in the
        // valid file.
        for (const char* font : {"f", "g"})
            CPFontManager::Instance->SetText(text, 1, 2, font, "AB ^\xC6\"\xFF");
        CPManagedObject::CollectGarbage();
    };
    EXPECT_GT(FuzzReader(list, [&](const std::vector<char>& bytes) {
                  loadAndWrite(std::string(bytes.begin(), bytes.end()), metrics);
              }, 750),
              20);
    EXPECT_GT(FuzzReader(fnt, [&](const std::vector<char>& bytes) {
                  loadAndWrite(list.valid, std::string(bytes.begin(), bytes.end()));
              }, 750),
              20);
}

TEST_F(InterfaceFuzzTest, ScreensLoadOrStayEmpty)
{
    PutFonts("f\n", {{"f", Metrics(64, 64, 4, 6, "A\t3\n")}});
    CPFontManager::Instance->Load();
    const SPFuzzInput screen{
        Head("x,on,0,0,1,1,1,1,smooth") +
            "window\nw 10,10,100,50,0,0,16,16\n"
            "button\nb 20,20,30,30,16,0,16,16\nb 20,20,30,30,32,0,16,16,false\nb 20,20,30,30,48,0,16,16\n"
            "window\ncursor 0,0,1,1,0,0,1,1\n"
            "text\nt f,5,5,\"A,A\"\n"
            "cursor\narrow cursor.rdf\ncursor\nhand cursor.rdf\n",
        {"window\n", "button\n", "text\n", "cursor\n", ",false", ",1e39", ",-1e39", ",nan", " ", ",", "\"", "^"},
        "\n, \"wbtc"};
    EXPECT_GT(FuzzReader(screen, [&](const std::vector<char>& bytes) {
                  TempWorkingFolder::PutFile("Data/Interface/fuzz1024.int", std::string(bytes.begin(), bytes.end()));
                  CPPtr<CPInterface> loaded = MakeManaged<CPInterface>();
                  loaded->Load("fuzz", 0);
                  Activate(*loaded);
                  // In the unmutated screen (25, 25) lies inside both w and b, while (60, 60)
                  // falls just below w, whose bottom edge is at 59.5.
                  for (const float x : {0.0f, 25.0f, 60.0f}) {
                      RouteInterfaceMouseMove(x, x);
                      RouteInterfaceMouseDown(0, x, x);
                      RouteInterfaceMouseUp(0, x, x);
                  }
                  // A nonzero angle makes the rebuild below turn the quads, whatever sizes the
                  // bytes gave them.
                  for (auto& [name, window] : loaded->Windows())
                      window->SetAngle(1);
                  loaded->UpdateBuffers();
                  loaded->Deactivate();
                  // The reference is dropped before collecting, so this pointer no longer holds
                  // the screen.
                  loaded = nullptr;
                  // Moves and clicks append commands, which would otherwise pile up over the whole
                  // run.
                  script->Commands().clear();
                  CPManagedObject::CollectGarbage();
              }, 1000),
              20);
}

}  // namespace
