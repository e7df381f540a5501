// The .rdf text as the loader reads it: the first line's mesh file or anim entries, sections and
// their keys, and the four entry keys wherever they stand.
#include <gtest/gtest.h>

#include <string>

#include "Render/Description.h"

namespace {

// Parses short literal descriptions held in memory and checks what the resulting object reports,
// with no file or device involved. Read passes the text by pointer and length, and each test then
// queries the result through const accessors. The tests follow the layers of the format: first the
// opening line, then sections with their keys, then the entry keys, which are gathered into lists
// of their own and never show up in a section.
SPDescription Read(const std::string& text) { return SPDescription(text.data(), static_cast<int>(text.size())); }

TEST(DescriptionTest, TheFirstLineNamesTheMeshFileOrTheAnimEntries)
{
    struct Case {
        const char* text;
        bool animated;
        const char* value;
        // The prefix is matched by case: "anim;" makes the text animated and gives two entries
        // here, while "Anim;" gives none and stays a plain value. Value() returns the text after
        // the equals sign with its case kept and its quotes removed.
        int entries;
    } cases[] = {
        {"mesh = Car.P3D\n", false, "Car.P3D", 0},
        {"mesh\n", false, "", 0},
        {"", false, "", 0},
        {"model = anim;walk,Enemy_Walk.anm;die,enemy_die.anm\n", true, "anim;walk,Enemy_Walk.anm;die,enemy_die.anm", 2},
        {"model = Anim;walk,w.anm\n", false, "Anim;walk,w.anm", 0},
        {"// a comment first\nmesh = \"a=b.msh\"\n", false, "a=b.msh", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SPDescription description = Read(c.text);
        EXPECT_EQ(description.IsAnimated(), c.animated);
        EXPECT_EQ(description.Value(), c.value);
        EXPECT_EQ(static_cast<int>(description.AnimEntries().size()), c.entries);
    }
    const SPDescription animated = Read("model = anim;walk,Enemy_Walk.anm;die\n");
    EXPECT_EQ(animated.AnimEntries()[0].name, "walk");
    EXPECT_EQ(animated.AnimEntries()[0].file, "Enemy_Walk.anm") << "anim entries keep their case";
    EXPECT_EQ(animated.AnimEntries()[1].file, "") << "a missing file field reads as empty";
}

TEST(DescriptionTest, SectionsHoldLowerCasedKeysAndValuesTheLaterWinning)
{
    // [Body] and [BODY] fold into one section. With "wheel" and the empty name that makes the
    // three counted at the end.
    const SPDescription description = Read(
        "mesh = crate.msh\n"
        "type = 3\n"
        "[Body]\n"
        "TextureFile1 = Crate.TGA\n"
        "type = 1\n"
        "[wheel]\n"
        "shadow = 0\n"
        "[BODY]\n"
        "type = 2\n"
        "param = one=two\n"
        "[]\n"
        "visible = 0\n");
    const SPSection& body = description.Section("body");
    EXPECT_EQ(body.at("texturefile1"), "crate.tga");
    EXPECT_EQ(body.at("type"), "2") << "a reopened section keeps its keys, the later value wins";
    // The line splits at both equals signs into param, one and two, and the second field is the
    // value.
    EXPECT_EQ(body.at("param"), "one") << "a third field is ignored";
    EXPECT_EQ(description.Section("wheel").at("shadow"), "0");
    EXPECT_EQ(description.Section("").at("visible"), "0") << "an empty section name is a name";
    EXPECT_TRUE(description.Section("mesh").empty()) << "a key line before the first section is dropped";
    EXPECT_TRUE(description.Section("nothing").empty());
    // Counted after the lookups of "mesh" and "nothing", so asking for an unknown name must not
    // create a section.
    EXPECT_EQ(description.SectionCount(), 3);
}

TEST(DescriptionTest, EntryKeysCountWhereverTheyStandAndSplitAtCommas)
{
    const SPDescription description = Read(
        "mesh = car.p3d\n"
        "Sprite = Glow,1,2,3,0.5,Turret\n"
        "scale = 2.5\n"
        "[turret]\n"
        "light = lamp,body,x,0,0,1,1,0.5,0.25,0.1,8\n"
        "psystem = smoke,body,0,0,2,0.25,smoke_trail,sparks\n"
        "scale = nonsense\n");
    ASSERT_EQ(description.Sprites().size(), 1u);
    EXPECT_EQ(description.Sprites()[0].Text(0), "glow");
    EXPECT_EQ(description.Sprites()[0].Text(5), "turret");
    EXPECT_FLOAT_EQ(description.Sprites()[0].Float(4), 0.5f);
    ASSERT_EQ(description.Lights().size(), 1u);
    // Fields count from 0 with the name as the first, so the eleven fields of the light end at
    // index 10.
    EXPECT_FLOAT_EQ(description.Lights()[0].Float(10), 8.0f);
    ASSERT_EQ(description.ParticleSystems().size(), 1u);
    EXPECT_EQ(description.ParticleSystems()[0].Count(), 8u);
    EXPECT_TRUE(description.Section("turret").empty()) << "entry keys are not properties";
    EXPECT_FLOAT_EQ(description.Scale(), 0.0f) << "the later scale line wins, and text reads as 0";
}

}  // namespace
