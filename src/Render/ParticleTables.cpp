/*
 * Reads table lines by cutting them into fields and converting each by its position. The three
 * Parse functions share Split for the cutting and Field for access, so a short line gives zeros
 * and empty names instead of a read past the end. A field's index is its place in the table line,
 * which differs from the member order of the structs.
 */
#include "Render/ParticleTables.h"

#include "Core/NumberText.h"
#include "Core/Tokenizer.h"

namespace {

std::vector<std::string> Split(const std::string& text, const char* separator, bool quotes)
{
    std::vector<std::string> fields;
    CPTokenizer tokenizer(text, separator, quotes);
    for (std::string field; tokenizer.Next(field);)
        fields.push_back(field);
    return fields;
}

// Field `index`, or the empty text past the end of the line.
const std::string& Field(const std::vector<std::string>& fields, std::size_t index)
{
    // Static, because the function returns a reference; the other branch refers into the caller's
    // fields, which must outlive the result.
    static const std::string kEmpty;
    return index < fields.size() ? fields[index] : kEmpty;
}

float FloatField(const std::vector<std::string>& fields, std::size_t index)
{
    return TextToFloat(Field(fields, index));
}

SPVector3 VectorFields(const std::vector<std::string>& fields, std::size_t first)
{
    return {FloatField(fields, first), FloatField(fields, first + 1), FloatField(fields, first + 2)};
}

SPParticleKey ParseKey(const std::string& text)
{
    // The text "1:1:0.5:0:2" gives alpha 1, red 1, green 0.5, blue 0 and size 2; "1:1" leaves the
    // last three at 0.
    const std::vector<std::string> numbers = Split(text, ":", false);
    SPParticleKey key;
    key.alpha = FloatField(numbers, 0);
    key.red = FloatField(numbers, 1);
    key.green = FloatField(numbers, 2);
    key.blue = FloatField(numbers, 3);
    key.size = FloatField(numbers, 4);
    return key;
}

}  // namespace

SPTemplateLine ParseTemplateLine(const std::string& line)
{
    const std::vector<std::string> fields = Split(line, " ", true);
    SPTemplateLine parsed;
    parsed.name = Field(fields, 0);
    parsed.texture = Field(fields, 1);
    parsed.effect = Field(fields, 2);
    parsed.columns = TextToInt(Field(fields, 3));
    parsed.rows = TextToInt(Field(fields, 4));
    parsed.frameRate = TextToInt(Field(fields, 5));
    parsed.flag = TextToInt(Field(fields, 6)) != 0;
    parsed.order = TextToInt(Field(fields, 7));
    // The key list is one field, cut again at commas and then at colons, so "0:1:1:1:2,1:1:1:1:4"
    // makes two keys.
    for (const std::string& key : Split(Field(fields, 8), ",", false))
        parsed.keys.push_back(ParseKey(key));
    return parsed;
}

SPRecordLine ParseRecordLine(const std::string& line)
{
    const std::vector<std::string> fields = Split(line, " ", true);
    SPRecordLine parsed;
    SPParticleSystemRecord& record = parsed.record;
    parsed.name = Field(fields, 0);
    record.emitter = Field(fields, 1);
    record.life = FloatField(fields, 2);
    record.size = FloatField(fields, 3);
    record.growth = FloatField(fields, 4);
    record.fade = TextToInt(Field(fields, 5)) != 0;
    record.speed = FloatField(fields, 6);
    record.cone = TextToInt(Field(fields, 7));
    // Each vector takes three fields, so these start at 8, 11 and 14, and the last one read is 16.
    record.direction = VectorFields(fields, 8);
    record.acceleration = VectorFields(fields, 11);
    record.spread = VectorFields(fields, 14);
    return parsed;
}

SPFlameLine ParseFlameLine(const std::string& line)
{
    const std::vector<std::string> fields = Split(line, ";", true);
    SPFlameLine parsed;
    // The semicolon between fields leaves the comma free for the names: "a,b;0.5;3" gives names a
    // and b, interval 0.5, lifetime 3 and spare 0.
    parsed.names = Split(Field(fields, 0), ",", false);
    parsed.interval = FloatField(fields, 1);
    parsed.lifetime = FloatField(fields, 2);
    parsed.spare = FloatField(fields, 3);
    return parsed;
}
