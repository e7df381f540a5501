/*
 * Splits a description text into the first line's value and anim entries, then sections and entry
 * lists. The constructor does all the reading and hands ReadLine the section last opened, so the
 * order of lines matters. Afterwards the object is only read.
 */
#include "Render/Description.h"

#include "Core/NumberText.h"
#include "Core/TextReader.h"
#include "Core/Utilities.h"

SPDescription::SPDescription(const char* text, int size)
{
    CPTextReader reader(text, size);
    std::string line;
    if (!reader.NextLine(line))
        return;
    ReadFirstLine(line);
    // Stays valid while sections are added: unordered_map does not move its elements when it
    // grows.
    SPSection* current = nullptr;
    while (reader.NextLine(line)) {
        if (reader.IsPlainLine() == 0)
            current = &m_sections[ToLower(line)];
        else
            ReadLine(line, current);
    }
}

void SPDescription::ReadFirstLine(const std::string& line)
{
    m_value = SPDataFields(line, "=").Text(1);
    const SPDataFields fields(m_value, ";");
    m_animated = fields.Text(0) == "anim";
    if (!m_animated)
        return;
    for (std::size_t i = 1; i < fields.Count(); ++i) {
        const SPDataFields entry(fields.Text(i), ",");
        m_animEntries.push_back({entry.Text(0), entry.Text(1)});
    }
}

void SPDescription::ReadLine(const std::string& line, SPSection* current)
{
    const SPDataFields fields(line, "=");
    std::string key = fields.Text(0);
    std::string value = fields.Text(1);
    ToLower(key);
    ToLower(value);
    // These keys are tested first, so a scale line inside a section never reaches that section.
    if (key == "sprite")
        m_sprites.emplace_back(value, ",");
    else if (key == "light")
        m_lights.emplace_back(value, ",");
    else if (key == "psystem")
        m_particleSystems.emplace_back(value, ",");
    else if (key == "scale")
        m_scale = TextToFloat(value);
    else if (current != nullptr)
        (*current)[key] = value;
}

const SPSection& SPDescription::Section(const std::string& name) const
{
    static const SPSection kEmpty;
    // The name is looked up as given, so callers must pass it in lower case.
    const auto found = m_sections.find(name);
    return found != m_sections.end() ? found->second : kEmpty;
}
