// Actions.cfg: loading into the three tables, rebinding, saving and reloading, and the files that
// must not be written over.
#include <algorithm>
#include <filesystem>

#include "Core/TextReader.h"
#include "Input/ActionsFile.h"
#include "Input/InputFixture.h"
#include "Input/KeyNames.h"
#include "Support/Fuzz.h"

namespace {
// Three bound actions and one without a key. By key code they are Space 0x39, W 0x11 and E 0x12,
// which the tests below count on.
const char* const kActions =
    "fire;Fire;Space\r\n"
    "forward;Forward;W\r\n"
    "use;Use;E\r\n"
    "map;Map;undefined\r\n";

// Joins the fields so that one comparison covers them and a failure prints the whole line, as in
// "fire|Fire|Space".
std::string FieldsOf(const SPActionLine& line) { return line.action + "|" + line.label + "|" + line.keyName; }
}  // namespace

// Adds short lookups in both directions to the input fixture: from an action's name to its entry,
// and from a key code to its binding.
class ActionsTest : public InputFixture {
protected:
    // Uses at(), so a name missing from the table throws and fails the test instead of going
    // unnoticed.
    const SPActionEntry& Entry(const std::string& action) const { return input->ActionTable().at(action); }
    // The code is used directly as an index and is not checked, so it must lie within the table.
    const SPKeyBinding& Binding(int code) const { return input->KeyBindings()[static_cast<std::size_t>(code)]; }
};

TEST(ActionLineTest, WrittenLinesReadBackThroughTheLineReader)
{
    // Each case holds text that the reader or the parser would take for syntax if it were written
    // as it stands.
    const SPActionLine cases[] = {
        {"fire", "Fire", "Space"},
        {"menu", "Menu; main", ";"},      // the separator in a label and as a key name
        {"say", "say \"hi\"", "\""},      // quotes inside fields
        {"comma", "a,b", ","},
        {"menu", "/*", "M"},              // would open a block comment and drop every later line
        {"back", "*/", "B"},
        {"note", "a // b", "N"},          // would drop the line
        {"mixed", "x;//*/\"", "/"},
        {"[menu", "Menu", "]"},           // would read as a section line
        {" ", "blank", " "},              // one blank at either end of the line
        {"", "", ""},
        {"last", "Last", "L"},
    };
    // The lines go into one buffer, so that a line which swallows its neighbours shows up as a
    // lost or shifted one further on.
    std::string file;
    for (const SPActionLine& c : cases)
        file += FormatActionLine(c);
    CPTextReader reader(file.data(), static_cast<int>(file.size()));
    std::string line;
    for (const SPActionLine& c : cases) {
        // Stops at the first lost line, since each later line would then be compared with the
        // wrong case.
        ASSERT_TRUE(reader.NextLine(line)) << "lost from " << FieldsOf(c);
        EXPECT_EQ(FieldsOf(ParseActionLine(line)), FieldsOf(c)) << line;
    }
}

TEST(ActionLineTest, PlainFieldsAreWrittenWithoutQuotes)
{
    EXPECT_EQ(FormatActionLine({"fire", "Fire", "Space"}), "fire;Fire;Space\r\n");
    // The label is quoted for the separator inside it, and the key because a bare ";" would read
    // as an empty field.
    EXPECT_EQ(FormatActionLine({"menu", "Menu; main", ";"}), "menu;\"Menu; main\";\";\"\r\n");
    // The empty pair of quotes parts the two characters of the comment opener, and vanishes when
    // the field is parsed.
    EXPECT_EQ(FormatActionLine({"menu", "/*", "M"}), "menu;/\"\"*;M\r\n");
}

TEST(ActionLineTest, HandMadeLinesSplitAtSemicolons)
{
    // Missing fields come out empty and fields after the third are dropped. In "fire;Fire;;" the
    // third field is the empty text between the last two semicolons.
    const struct {
        const char* line;
        const char* fields;
    } cases[] = {
        {"fire;Fire;Space", "fire|Fire|Space"},
        {"fire;\"Fire; twice\";Space", "fire|Fire; twice|Space"},
        {"fire;Fire", "fire|Fire|"},
        {"fire", "fire||"},
        {"fire;Fire;;", "fire|Fire|"},       // an unquoted ";" key is lost
        {"a;b;c;d", "a|b|c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FieldsOf(ParseActionLine(c.line)), c.fields) << c.line;
}

TEST_F(ActionsTest, LoadFillsTheThreeTables)
{
    StartWith(kActions);
    EXPECT_EQ(input->ActionOrder(), (std::vector<std::string>{"fire", "forward", "use", "map"}));
    // Loading fills both directions: the entry gives the action's key code, and the binding at
    // that code names the action.
    EXPECT_EQ(Entry("fire").code, 0x39);
    EXPECT_EQ(Entry("fire").keyName, "Space");
    EXPECT_EQ(Entry("fire").label, "Fire");
    EXPECT_EQ(Entry("map").code, 0);
    EXPECT_EQ(Binding(0x39).action, "fire");
    EXPECT_TRUE(Binding(0x39).bound);
    EXPECT_EQ(Binding(0x39).keyName, "Space");
    EXPECT_FALSE(Binding(0).bound);  // "undefined" is no key
    // No line names the key with code 0x10, so its slot stays unbound.
    EXPECT_FALSE(Binding(0x10).bound);
}

TEST_F(ActionsTest, DuplicateActionsAndKeysKeepTheLaterLine)
{
    // The first line puts fire on Space, the second moves its entry to E, and the third takes the
    // slot of E for use. The order list keeps a place for each line, while the action table has a
    // single entry for fire.
    StartWith("fire;Fire;Space\nfire;Shoot;E\nuse;Use;E\n");
    EXPECT_EQ(input->ActionOrder(), (std::vector<std::string>{"fire", "fire", "use"}));
    EXPECT_EQ(Entry("fire").label, "Shoot");
    EXPECT_EQ(Binding(0x12).action, "use");  // the key sends the later line's action
    EXPECT_EQ(Entry("fire").keyName, "E");   // while both actions show it
    EXPECT_TRUE(Binding(0x39).bound);        // the earlier line's key still sends its action

    // Saving writes a line for each place in the order list, with the fields from the action
    // table. Both places of fire therefore get the later label and key, and Space is gone from the
    // file.
    ASSERT_EQ(input->SaveActions(), HR_OK);
    EXPECT_EQ(TempWorkingFolder::FileText("Actions.cfg"),
              "fire;Shoot;E\r\nfire;Shoot;E\r\nuse;Use;E\r\n");
}

TEST_F(ActionsTest, UnknownKeyNameBindsNoKeyAndIsKept)
{
    StartWith("jump;Jump;NoSuchKey\nfire;Fire;Space\n");
    EXPECT_EQ(Entry("jump").code, 0);
    EXPECT_EQ(Entry("jump").keyName, "NoSuchKey");
    // Goes through the whole table, because an unknown name must not land in slot 0 or in any
    // other.
    for (const SPKeyBinding& binding : input->KeyBindings())
        EXPECT_NE(binding.action, "jump");

    // With every code held down, a second key wrongly tied to fire would send its own command and
    // raise the count above one.
    for (int code = 0; code < 256; ++code)
        devices.SetKey(code, true);
    input->Update();
    const auto fires = std::count_if(listener->Commands().begin(), listener->Commands().end(), [](const auto& sent) {
        return sent.parameters == std::vector<std::string>{"fire", "1"};
    });
    EXPECT_EQ(fires, 1);
    ASSERT_EQ(input->SaveActions(), HR_OK);
    EXPECT_EQ(Entry("jump").keyName, "NoSuchKey");  // the file keeps what it said
}

TEST_F(ActionsTest, RebindingMovesTheKeyBetweenActions)
{
    // SetAction finds the action by its label, not by its name. The file is loaded anew for each
    // case, so the rows do not build on each other.
    const struct {
        const char* label;
        const char* key;
        const char* fire;     // fire's key name afterwards
        const char* forward;  // forward's
        const char* use;      // use's
    } cases[] = {
        {"Fire", "W", "W", "undefined", "E"},          // taken from the action that held it
        {"Fire", "NoSuchKey", "Space", "W", "E"},      // a key outside KeyNames changes nothing
        {"Nobody", "E", "Space", "W", "undefined"},    // no action gets it, but it is taken away
        {"Fire", "Space", "Space", "W", "E"},          // the same key again
        {"Fire", "undefined", "undefined", "W", "E"},  // unbinding
    };
    for (const auto& c : cases) {
        StartWith(kActions);
        input->SetAction(c.label, c.key);
        EXPECT_EQ(Entry("fire").keyName, c.fire) << c.label << " " << c.key;
        EXPECT_EQ(Entry("forward").keyName, c.forward) << c.label << " " << c.key;
        EXPECT_EQ(Entry("use").keyName, c.use) << c.label << " " << c.key;
        EXPECT_EQ(Entry("forward").label, "Forward");
        // The name and the code of fire must still agree after each change. The unbinding case
        // needs FindKeyCode to know "undefined" as well.
        const std::optional<std::uint8_t> code = FindKeyCode(Entry("fire").keyName);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(Entry("fire").code, *code);
    }
}

TEST_F(ActionsTest, NewBindingTakesEffectOnlyAfterSaving)
{
    StartWith(kActions);
    // This changes the action table at once, but the key table that Update reads still has E on
    // use until the save.
    input->SetAction("Fire", "E");
    devices.SetKey(kE, true);
    input->Update();
    EXPECT_EQ(Taken(listener), (Commands{"key_action use,1"}));
    devices.SetKey(kE, false);
    input->Update();
    // Throws away the release of E, so that the check after the save sees new presses only.
    Taken(listener);

    ASSERT_EQ(input->SaveActions(), HR_OK);
    devices.SetKey(kE, true);
    // Space was the old key of fire. Pressed together with E it must send nothing, so exactly one
    // command arrives.
    devices.SetKey(kSpace, true);
    input->Update();
    EXPECT_EQ(Taken(listener), (Commands{"key_action fire,1"}));
    // E was taken from use when fire got it, and the save keeps it that way.
    EXPECT_EQ(Entry("use").keyName, "undefined");
}

TEST_F(ActionsTest, SaveAndReloadKeepsEveryField)
{
    // Inside a quoted field a doubled quote stands for one quote, so the four quotes at the end of
    // the second line are a key name of a single quote.
    StartWith("menu;\"Menu; main\";Esc\nsay;\"say \"\"hi\"\"\";\"\"\"\"\nfire;Fire;Space\n");
    // The new key is the separator itself, so the save has to quote it for the reload to find it.
    input->SetAction("Menu; main", ";");
    ASSERT_EQ(input->SaveActions(), HR_OK);
    EXPECT_EQ(Entry("menu").label, "Menu; main");
    EXPECT_EQ(Entry("menu").keyName, ";");
    EXPECT_EQ(Entry("say").label, "say \"hi\"");
    EXPECT_EQ(Binding(kSemicolon).action, "menu");

    // A second task reading the saved file sees the same.
    CPPtr<CNInput> again = MakeManaged<CNInput>();
    // Loading alone is enough to fill the tables; this task is never started.
    ASSERT_EQ(again->LoadActions("Actions.cfg"), HR_OK);
    EXPECT_EQ(again->ActionOrder(), input->ActionOrder());
    for (const std::string& name : input->ActionOrder()) {
        EXPECT_EQ(again->ActionTable().at(name).label, Entry(name).label);
        EXPECT_EQ(again->ActionTable().at(name).keyName, Entry(name).keyName);
    }
    EXPECT_EQ(again->KeyBindings()[kSemicolon].action, "menu");
}

TEST_F(ActionsTest, FailedLoadKeepsThePreviousBindings)
{
    StartWith(kActions);
    // The failed load must leave the tables as they were, so the four actions and the key of fire
    // are still there.
    EXPECT_EQ(input->LoadActions("Missing.cfg"), HR_FAIL);
    EXPECT_EQ(input->ActionOrder().size(), 4u);
    EXPECT_EQ(Binding(0x39).action, "fire");
}

TEST_F(ActionsTest, FileIsFoundAndWrittenWhateverTheLetterCaseOfItsName)
{
    // The name on disk differs in case from the one the task asks for, which matters on file
    // systems that tell the cases apart.
    TempWorkingFolder::PutFile("ACTIONS.CFG", kActions);
    input = MakeManaged<CNInput>();
    ASSERT_TRUE(input->Start());
    EXPECT_EQ(input->ActionOrder().size(), 4u);
    ASSERT_EQ(input->WriteActions(CNInput::kActionsFile), HR_OK);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    // The folder belongs to this test alone, so a write that made a second file under the other
    // spelling would show up here.
    EXPECT_EQ(names, std::vector<std::string>{"ACTIONS.CFG"});
    // Searching back from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(TempWorkingFolder::FileText("ACTIONS.CFG").rfind("fire;Fire;Space\r\n", 0), 0u);
}

TEST_F(ActionsTest, FileThatFailedToLoadIsNeverWritten)
{
    // Made by hand because StartWith would write the file first. After the failed load both ways
    // of saving must refuse, or they would create a file from empty tables.
    input = MakeManaged<CNInput>();
    EXPECT_FALSE(input->Start());  // no file at all
    EXPECT_EQ(input->WriteActions(CNInput::kActionsFile), HR_FAIL);
    EXPECT_EQ(input->SaveActions(), HR_FAIL);
    EXPECT_FALSE(std::filesystem::exists("Actions.cfg"));

    // A directory under this name makes the load fail although the path exists, and the write must
    // leave it in place.
    std::filesystem::create_directory("Actions.cfg");  // there, but not readable as a file
    CPPtr<CNInput> other = MakeManaged<CNInput>();
    EXPECT_FALSE(other->Start());
    EXPECT_EQ(other->WriteActions(CNInput::kActionsFile), HR_FAIL);
    EXPECT_TRUE(std::filesystem::is_directory("Actions.cfg"));
}

// Whatever a file holds, what was read is what a save writes and the next load reads again.
TEST_F(ActionsTest, AnyFileReadsAndSurvivesASaveAndReload)
{
    StartWith(kActions);
    // The seed adds a comment opener split by quotes, quoted separators and a line like a section.
    // The list beside it holds the marks that mean something to the reader or the parser.
    const SPFuzzInput input{std::string(kActions) + "menu;\"/\"*;M\r\nsay;\"a;\"\"b\"\"\";\";\"\r\n[x;y;]\r\n",
                            {";", "\"", "\"\"", "//", "/*", "*/", "[", "]", " ", "\r\n", "undefined"}};
    const int runs = FuzzReader(input, [this](const std::vector<char>& bytes) {
        TempWorkingFolder::PutFile("Actions.cfg", std::string(bytes.begin(), bytes.end()));
        // A load may refuse the bytes; then there is nothing to save or compare in this run.
        if (Failed(this->input->LoadActions("Actions.cfg")))
            return;
        // The order and the table are copied, because the save may change what the accessors refer
        // to.
        const std::vector<std::string> order = this->input->ActionOrder();
        const auto table = this->input->ActionTable();
        ASSERT_TRUE(Succeeded(this->input->SaveActions()));
        ASSERT_EQ(this->input->ActionOrder(), order);
        for (const std::string& action : order) {
            const SPActionEntry& before = table.at(action);
            const SPActionEntry& after = this->input->ActionTable().at(action);
            // Label and key name are compared as text, so an unknown key name has to survive the
            // save too.
            ASSERT_EQ(after.label + "|" + after.keyName, before.label + "|" + before.keyName) << action;
        }
    });
    // Keeps the test from passing when hardly any input was tried.
    EXPECT_GT(runs, 50);
}
