/*
 * Runs the line reader and the tokenizer over tables of inputs and compares everything they yield
 * with the expected lists. ReadLines and Split each drain one object until it returns false, and
 * there they also check that the output string was left empty, so each table case covers the end
 * of input too. Line counting and bad buffers have tests of their own, which step the reader by
 * hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/TextReader.h"
#include "Core/Tokenizer.h"

namespace {
struct Line {
    std::string text;
    int plain;
    bool operator==(const Line&) const = default;
};

std::vector<Line> ReadLines(const std::string& data)
{
    // The size is passed along, so a zero byte inside the data reaches the reader instead of
    // cutting the input short.
    CPTextReader reader(data.data(), static_cast<int>(data.size()));
    std::vector<Line> lines;
    std::string line;
    while (reader.NextLine(line))
        lines.push_back({line, reader.IsPlainLine()});
    EXPECT_TRUE(line.empty());
    return lines;
}

std::vector<std::string> Split(const std::string& text, const std::string& separator, bool quotes)
{
    CPTokenizer tokenizer(text, separator, quotes);
    std::vector<std::string> fields;
    std::string field;
    while (tokenizer.Next(field))
        fields.push_back(field);
    EXPECT_TRUE(field.empty());
    return fields;
}

// GoogleTest finds this operator through the namespace of Line, so the two must stay together;
// without it a failed comparison would print raw bytes.
std::ostream& operator<<(std::ostream& out, const Line& line) { return out << '"' << line.text << "\" " << line.plain; }
}  // namespace

TEST(TextReaderTest, DropsCommentsAndBlankLinesAndUnwrapsSections)
{
    struct Case {
        const char* what;
        std::string data;
        std::vector<Line> lines;
    } cases[] = {
        {"the six-line example", "a//b\nc\n   \t \n[Sec]\n/* x\ny\n*/ z\nd", {{"c", 1}, {"Sec", 0}, {"d", 1}}},
        {"carriage returns", "one\r\ntwo\r\n", {{"one", 1}, {"two", 1}}},
        {"a zero byte ends a line", std::string("left\0right\n", 11), {{"left", 1}, {"right", 1}}},
        {"empty brackets are an empty section, not the end", "a\n[]\nb\n", {{"a", 1}, {"", 0}, {"b", 1}}},
        {"a lone bracket is plain", "[\n]x[\n", {{"[", 1}, {"]x[", 1}}},
        {"text before // is lost", "key value // note\nnext", {{"next", 1}}},
        {"// never opens a block", "x // /*\ny", {{"y", 1}}},
        {"a block on one line", "p\n/* all */\nq", {{"p", 1}, {"q", 1}}},
        {"an unclosed block runs to the end", "p\n/*\nq\nr", {{"p", 1}}},
        {"only blanks", "  \n\t\r\n", {}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadLines(c.data), c.lines) << c.what;
}

TEST(TextReaderTest, CountsLineFeedsButNotZeroBytes)
{
    const std::string data("a\n\n\nb\0c\n", 8);
    CPTextReader reader(data.data(), static_cast<int>(data.size()));
    std::string line;
    ASSERT_TRUE(reader.NextLine(line));
    EXPECT_EQ(reader.LineCount(), 1);
    ASSERT_TRUE(reader.NextLine(line));
    EXPECT_EQ(line, "b");
    // The feeds after a and after the two empty lines make 3; b ended at the zero byte, which adds
    // nothing.
    EXPECT_EQ(reader.LineCount(), 3);
    ASSERT_TRUE(reader.NextLine(line));
    EXPECT_EQ(reader.LineCount(), 4);
    EXPECT_FALSE(reader.NextLine(line));
}

TEST(TextReaderTest, ABadBufferReadsAsEmpty)
{
    // Starts non-empty so that the check below proves a failed call clears it.
    std::string line = "stale";
    CPTextReader nullBuffer(nullptr, 10);
    EXPECT_FALSE(nullBuffer.NextLine(line));
    EXPECT_EQ(line, "");
    CPTextReader negative("abc", -1);
    EXPECT_FALSE(negative.NextLine(line));
}

TEST(TokenizerTest, SplitsAtTheSeparatorWithQuotesGrouping)
{
    struct Case {
        std::string text;
        std::string separator;
        bool quotes;
        std::vector<std::string> fields;
    } cases[] = {
        {"a;;b", ";", false, {"a", "", "b"}},
        {"a;b;", ";", false, {"a", "b"}},
        {"a; ;b", ";", false, {"a", " ", "b"}},
        {" a ;  b  ", ";", false, {"a", "b"}},
        {",", ",", false, {""}},
        {"", ",", false, {}},
        {" \t\r\n", ",", false, {}},
        {"\"x y\" z", " ", true, {"x y", "z"}},
        {"\"say \"\"hi\"\"\";2", ";", true, {"say \"hi\"", "2"}},
        {"\"a;b\";c", ";", true, {"a;b", "c"}},
        {"\"a;b\";c", ";", false, {"\"a", "b\"", "c"}},
        {"\"open;to the end", ";", true, {"open;to the end"}},
        {"xabyab", "ab", false, {"x", "y"}},
        {"aab", "ab", false, {"a"}},
        {"~~]x~]", "~]", false, {"~", "x"}},
        {"aaab;", "aab", false, {"a", ";"}},
        {"xa", "ab", false, {"xa"}},
        {"fire;Fire;left ctrl", ";", true, {"fire", "Fire", "left ctrl"}},
        {"1\t2", "\t", false, {"1", "2"}},
        {"no split", "", false, {"no split"}},
    };
    // An empty field survives between separators but not after the last one: "a;;b" gives three
    // fields, "a;b;" two. In "aab" cut at "ab" the match starts at the second a, so a failed
    // partial match must not swallow that letter.
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.text, c.separator, c.quotes), c.fields) << c.text << " at " << c.separator;
}
