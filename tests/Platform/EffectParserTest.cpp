/*
 * Checks the effect parser by giving it texts and comparing the EffectSource and the error string
 * it fills in. One test reads a sample that parses and checks each assignment of its first pass,
 * one pairs broken texts with the message expected for each, one shows that the given length and
 * not a zero byte ends the text, and the last feeds in altered copies of the sample. The expected
 * state numbers are written out as plain integers, so a change to the parser's tables shows up
 * here.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Gfx/EffectParser.h"
#include "Support/Fuzz.h"

using namespace Platform;

namespace {

// Serves both as the text with known results and as the starting point of the random test. Adding
// or moving an assignment in P0 shifts the indexes and the count of 13 checked below. The glsl
// body holds a closing brace in each kind of comment, so a parser that counted braces without
// skipping comments would end the block too early.
const char* const kBloomLike = R"(// a comment
texture tex0;
texture tex1;
/* a block
   comment */
technique Main {
    pass P0 {
        ZWriteEnable = false;  AlphaBlendEnable = TRUE;
        SrcBlend = SrcAlpha;   DestBlend = invsrcalpha;
        CullMode = None;       Ambient = 0xFF787878;
        Texture[0] = <tex0>;   ColorOp[0] = Modulate;
        ColorArg1[1] = Texture | Complement;
        MinFilter[1] = Linear; AddressU[1] = Clamp;
        MipMapLodBias[1] = -0.0625;
        PixelShader = bright;
    }
    pass { PixelShader = null; }
}
technique { pass P0 { Texture[1] = <tex1>; } }
glsl bright { void main() { /* } */ gl_FragColor = vec4(1.0); } // }
}
)";

// Passes the size along with the pointer, so zero bytes inside the string reach the parser as
// well.
bool Parse(const std::string& text, EffectSource& effect, std::string& error)
{
    return ParseEffect(text.data(), text.size(), effect, error);
}

TEST(EffectParser, ReadsTexturesTechniquesPassesAndShaders)
{
    EffectSource effect;
    std::string error;
    ASSERT_TRUE(Parse(kBloomLike, effect, error)) << error;

    EXPECT_EQ(effect.textures, (std::vector<std::string>{"tex0", "tex1"}));
    ASSERT_EQ(effect.techniques.size(), 2u);
    EXPECT_EQ(effect.techniques[0].name, "Main");
    // A technique may leave out its name; it is then stored with an empty one.
    EXPECT_EQ(effect.techniques[1].name, "");
    ASSERT_EQ(effect.techniques[0].passes.size(), 2u);
    ASSERT_EQ(effect.shaders.size(), 1u);
    EXPECT_EQ(effect.shaders[0].name, "bright");
    EXPECT_NE(effect.shaders[0].code.find("gl_FragColor"), std::string::npos);
    // This text stands after the brace in the block comment and holds one itself, so finding it
    // proves that neither closed the block.
    EXPECT_NE(effect.shaders[0].code.find("// }"), std::string::npos);

    const std::vector<EffectAssignment>& a = effect.techniques[0].passes[0].assignments;
    ASSERT_EQ(a.size(), 13u);
    // Streams the index into each check, because a failure inside the lambda would otherwise not
    // tell which assignment was wrong. The size check above keeps a[i] in range.
    auto expect = [&](std::size_t i, EffectStateKind kind, std::uint32_t state, std::uint32_t index, std::uint32_t value) {
        EXPECT_EQ(a[i].kind, kind) << i;
        EXPECT_EQ(a[i].state, state) << i;
        EXPECT_EQ(a[i].index, index) << i;
        EXPECT_EQ(a[i].value, value) << i;
    };
    expect(0, EffectStateKind::Render, 14, 0, 0);           // ZWriteEnable false
    expect(1, EffectStateKind::Render, 27, 0, 1);           // AlphaBlendEnable TRUE
    expect(2, EffectStateKind::Render, 19, 0, 5);           // SrcBlend SrcAlpha
    expect(3, EffectStateKind::Render, 20, 0, 6);           // DestBlend InvSrcAlpha, any case
    expect(4, EffectStateKind::Render, 22, 0, 1);           // CullMode None
    expect(5, EffectStateKind::Render, 139, 0, 0xFF787878); // Ambient
    // The value is the texture's position in effect.textures: 0 for tex0 here, and 1 for tex1 in
    // the second technique below.
    expect(6, EffectStateKind::Texture, 0, 0, 0);           // Texture[0] = tex0
    expect(7, EffectStateKind::Stage, 1, 0, 4);             // ColorOp[0] Modulate
    // The modifier is combined with the argument by bits: 2 | 0x10 gives 0x12.
    expect(8, EffectStateKind::Stage, 2, 1, 2 | 0x10);      // ColorArg1[1] Texture | Complement
    expect(9, EffectStateKind::Sampler, 6, 1, 2);           // MinFilter[1] Linear
    expect(10, EffectStateKind::Sampler, 1, 1, 3);          // AddressU[1] Clamp
    // A bias is kept as the bits of a float in the 32-bit value. -0.0625 is -1 times 2 to the
    // power -4, which gives 0xBD800000.
    expect(11, EffectStateKind::Sampler, 8, 1, std::bit_cast<std::uint32_t>(-0.0625f));  // MipMapLodBias[1]
    expect(12, EffectStateKind::PixelShader, 0, 0, 0);      // the glsl block that follows
    // A null shader needs a value of its own, since 0 already means the first glsl block.
    const EffectAssignment& noShader = effect.techniques[0].passes[1].assignments.at(0);
    EXPECT_EQ(noShader.kind, EffectStateKind::PixelShader);
    EXPECT_EQ(noShader.value, kEffectNoShader);
    EXPECT_EQ(effect.techniques[1].passes[0].assignments[0].value, 1u);  // <tex1>
}

TEST(EffectParser, RefusesBrokenFilesNamingTheLine)
{
    // errorStart is only the beginning of the message, so a case can leave out the part that names
    // what was found.
    struct Case {
        const char* text;
        const char* errorStart;
    };
    const Case cases[] = {
        {"", "line 1: the effect has no technique"},
        {"texture tex0;", "line 1: the effect has no technique"},
        {"technique T {\n pass P { ZWrite = true; } }", "line 2: unknown state 'ZWrite'"},
        {"technique T { pass P { CullMode = Sideways; } }", "line 1: unknown value"},
        {"technique T { pass P { ZEnable = 2; } }", "line 1: true or false expected"},
        {"technique T { pass P { Ambient = 0x1FFFFFFFF; } }", "line 1: a 32-bit number expected"},
        {"technique T { pass P { Ambient = -1; } }", "line 1: a 32-bit number expected"},
        {"technique T { pass P { MipMapLodBias[0] = 0x10; } }", "line 1: a decimal number expected"},
        {"technique T { pass P { MipMapLodBias[0] = 1e99; } }", "line 1: a decimal number expected"},
        {"technique T { pass P { MipMapLodBias[0] = -.5; } }", "line 1: a decimal number expected (stray character)"},
        {"technique T { pass P { MipMapLodBias[0] = Linear; } }", "line 1: a decimal number expected, found 'Linear'"},
        {"technique T { pass P { ColorOp[4] = Modulate; } }", "line 1: stage index from 0 to 3"},
        {"technique T { pass P { ColorOp[-1] = Modulate; } }", "line 1: stage index from 0 to 3"},
        {"technique T { pass P { ZEnable[0] = true; } }", "line 1: state 'ZEnable' takes no index"},
        {"technique T { pass P {\n\n Texture[0] = <tex0>; } }", "line 3: texture 'tex0' is not declared"},
        {"technique T { pass P { PixelShader = glow; } }", "line 1: glsl block 'glow' is not declared"},
        {"texture a; texture a; technique T { pass P { } }", "line 1: texture 'a' declared twice"},
        {"technique T { pass P { } } glsl g { } glsl g { }", "line 1: glsl block 'g' defined twice"},
        {"technique T { pass P { } }\nglsl g { {\n }", "line 3: glsl block 'g' is not closed"},
        {"technique T { pass P { ZEnable = true } }", "line 1: ';' expected, found '}'"},
        {"technique T { pass P { ZEnable = true; }", "line 1: 'pass' or '}' expected at the end of the file"},
        {"technique T { pass P { } } /* open", "line 1: 'texture', 'technique' or 'glsl' expected (unterminated comment)"},
        {"technique T { pass P { } } $", "line 1: 'texture', 'technique' or 'glsl' expected (stray character)"},
        {"technique T { shader P { } }", "line 1: 'pass' or '}' expected, found 'shader'"},
        {"Technique T { pass P { } }", "line 1: 'texture', 'technique' or 'glsl' expected"},
    };
    for (const Case& c : cases) {
        EffectSource effect;
        // Leftover content shows that a failed parse empties the caller's object instead of
        // leaving old or half-read data in it.
        effect.textures.push_back("stale");
        std::string error;
        EXPECT_FALSE(Parse(c.text, effect, error)) << c.text;
        // With a start position of 0, rfind can match only at the very beginning, which makes this
        // a prefix test.
        EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << c.text << " gave: " << error;
        EXPECT_TRUE(effect.textures.empty() && effect.techniques.empty()) << c.text;
    }
}

TEST(EffectParser, TakesBytesAfterATerminatingZeroAsText)
{
    // The explicit length is needed because a string built from a plain literal would stop at the
    // zero. The technique takes 26 characters, the zero one and the word after it seven: 34.
    const std::string text("technique T { pass P { } }\0garbage", 34);
    EffectSource effect;
    std::string error;
    EXPECT_FALSE(Parse(text, effect, error));
    // The same buffer parses once the length stops just before the zero.
    EXPECT_TRUE(ParseEffect(text.data(), 26, effect, error)) << error;
}

// Any bytes at all: the parser returns, without reading outside the buffer (the sanitizers
// watch), whether or not the text parses.
TEST(EffectParser, SurvivesRandomAndMutatedFiles)
{
    // The fragments come from the effect grammar, so altered texts get past the first token more
    // often. Some sit at the edges of what is accepted, such as 99999999999, which does not fit in
    // 32 bits.
    const SPFuzzInput input{kBloomLike,
                            {"{", "}", "[", "]", "<", ">", "=", ";", "|", "/*", "*/", "//", "\n", "pass", "technique",
                             "glsl", "texture", "Texture[0]", "0x", "99999999999", "PixelShader", "null", "\xFF",
                             "MipMapLodBias[0]", "-0.25", "-", ".", "1e99"},
                            "{}[]<>=;| \nab0x/*-."};
    int parsed = 0;
    const int runs = FuzzReader(input, [&parsed](const std::vector<char>& bytes) {
        EffectSource effect;
        std::string error;
        const bool ok = ParseEffect(bytes.data(), bytes.size(), effect, error);
        parsed += ok;
        // The result and the message must agree: a success leaves the error empty, and a failure
        // has to explain itself.
        EXPECT_EQ(ok, error.empty());
    }, 3000);
    // The checks in the callback say nothing if it hardly runs, so a minimum number of runs is
    // required too.
    EXPECT_GT(runs, 200);
    EXPECT_GT(parsed, 1) << "only the valid file parsed";
}

}  // namespace
