// The CPU cost of one frame of an interface screen on the recording device: 40 windows and 10
// buttons cut from one texture and 10 text items of 50 characters (500 glyph quads) are queued
// into the dynamic block, packed into the shared buffers and drawn through the render queue.
// Three frames: the screen alone; the screen with every text set again to what it shows (the
// script functions do so each frame), which must not rebuild it; and every text changed, which
// rebuilds all 500 quads, for comparison.
//
// A counting allocator checks that a warm frame makes no heap allocation.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "../tests/Support/CountingAllocator.h"
#include "../tests/Support/RecordingRenderer.h"
#include "../tests/Support/TempWorkingFolder.h"
#include "../tests/Support/WarmFrames.h"
#include "Core/GlobalTimer.h"
#include "Interface/FontManager.h"
#include "Interface/Interface.h"

namespace {

constexpr int kWindows = 40;
constexpr int kButtons = 10;
constexpr int kTexts = 10;
constexpr int kCharacters = 50;
constexpr int kWarmFrames = 3;

enum class TextUse { None, Unchanged, Changed };

std::string ScreenFile()
{
    std::ostringstream file;
    file << "menu\nsheet.tga,256,256\nlight,off\n";
    for (int i = 0; i < kWindows; ++i)
        file << "window\nw" << i << ' ' << i % 8 * 120 << ',' << i / 8 * 60 << ",110,50,0,0,128,128\n";
    for (int i = 0; i < kButtons; ++i) {
        file << "button\n";
        for (int look = 0; look < 3; ++look)
            file << 'b' << i << ' ' << i * 100 << ",700,90,40,128," << look * 32 << ",128,32\n";
    }
    for (int i = 0; i < kTexts; ++i)
        file << "text\nt" << i << " f,20," << i * 30 << '\n';
    return file.str();
}

std::string FontMetrics()
{
    std::string metrics = "width\t512\nheight\t256\nx\t32\ny\t24\n";
    for (int c = 33; c < 127; ++c)
        metrics += std::string(1, static_cast<char>(c)) + "\t9\n";
    return metrics;
}

// The text of item i: 50 characters, a second form of the same length for the changed frames.
std::string ItemText(int i, int form)
{
    std::string text;
    for (int k = 0; k < kCharacters; ++k)
        text += static_cast<char>('A' + (i + k + form) % 26);
    return text;
}

class InterfaceScene {
public:
    InterfaceScene() : m_bed({0, -80, 60}, {0, 0, 1})
    {
        TempWorkingFolder::PutFile("Data/Effects/interface.fx", RecordingRenderer::kTexturedEffect);
        TempWorkingFolder::PutFile("Data/Interface/bench1024.int", ScreenFile());
        TempWorkingFolder::PutFile("Data/Fonts/fonts.dat", "f\t2\n");
        TempWorkingFolder::PutFile("Data/Fonts/f.fnt", FontMetrics());
        if (!m_bed.Started())
            return;
        m_fonts.Load();
        m_screen = MakeManaged<CPInterface>();
        m_screen->Load("bench", 0);
        for (int i = 0; i < kTexts; ++i) {
            m_names.push_back(std::string("t").append(std::to_string(i)));
            m_texts[0].push_back(ItemText(i, 0));
            m_texts[1].push_back(ItemText(i, 1));
            m_screen->SetItemText(m_names.back(), m_texts[0].back());
        }
    }
    ~InterfaceScene() { m_screen = nullptr; }

    bool Started() const { return m_bed.Started() && m_screen && m_screen->DrawingList().size() == kWindows + kButtons; }

    void Frame(TextUse use)
    {
        if (use != TextUse::None) {
            m_form = use == TextUse::Changed ? 1 - m_form : m_form;
            for (int i = 0; i < kTexts; ++i)
                m_screen->SetItemText(m_names[static_cast<std::size_t>(i)], m_texts[m_form][static_cast<std::size_t>(i)]);
        }
        m_screen->Queue();
        ++CPGlobalTimer::FrameCount;
        m_bed.Renderer().Update();
    }
    void ForgetRecords() { m_bed.ForgetRecords(); }

private:
    RecordingRenderer m_bed;  // first made, last gone
    CPFontManager m_fonts;
    CPPtr<CPInterface> m_screen;
    std::vector<std::string> m_names;
    std::vector<std::string> m_texts[2];
    int m_form = 0;
};

void RunFrames(benchmark::State& state, TextUse use)
{
    TempWorkingFolder folder;
    InterfaceScene scene;
    if (!scene.Started()) {
        state.SkipWithError("the recording renderer or the screen did not start");
        return;
    }
    RunWarmFrames(state, kWarmFrames, [&] { scene.Frame(use); }, [&] { scene.ForgetRecords(); });
    state.counters["windows"] = kWindows + kButtons;
    state.counters["characters"] = kTexts * kCharacters;
}

void BM_InterfaceFrame(benchmark::State& state) { RunFrames(state, TextUse::None); }
BENCHMARK(BM_InterfaceFrame)->Unit(benchmark::kMicrosecond);

void BM_InterfaceFrameTextsSetUnchanged(benchmark::State& state) { RunFrames(state, TextUse::Unchanged); }
BENCHMARK(BM_InterfaceFrameTextsSetUnchanged)->Unit(benchmark::kMicrosecond);

void BM_InterfaceFrameTextsChanged(benchmark::State& state) { RunFrames(state, TextUse::Changed); }
BENCHMARK(BM_InterfaceFrameTextsChanged)->Unit(benchmark::kMicrosecond);

}  // namespace
