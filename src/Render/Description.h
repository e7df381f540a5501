// SPDescription: a render-object description (.rdf text) as read from its lines. The first line
// "<anything>=<value>" names the mesh file, or, as "anim;<name>,<file>;...", the morph animation
// files of an animated model. Every further line is a section line "[name]" or "key=value":
// sections hold the properties of the mesh part, animated part or sprite of their name, the keys
// "sprite", "light" and "psystem" add an entry wherever they stand, and "scale" sets the scale of
// the anim entries.
//
// Rules:
// - Section names, keys and values are lower-cased (A to Z); the first line keeps its case.
// - A section named again is reopened; a key given twice in a section keeps the later value; a
//   property line before the first section line is dropped.
// - Entry fields are split at "," (double quotes grouping); a field past the end reads as empty.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "Core/DataFields.h"

using SPSection = std::unordered_map<std::string, std::string>;

// One anim entry: the animation's name and its morph animation file, as written.
struct SPAnimEntry {
    std::string name;
    std::string file;
};

class SPDescription {
public:
    // Reads the text; any text, empty included, gives a description.
    SPDescription(const char* text, int size);

    // Whether the first line's value starts with the field "anim" (case counts).
    bool IsAnimated() const { return m_animated; }
    // The first line's value: the mesh file of a mesh description.
    const std::string& Value() const { return m_value; }
    const std::vector<SPAnimEntry>& AnimEntries() const { return m_animEntries; }
    // 1 unless a "scale" line says otherwise.
    float Scale() const { return m_scale; }
    // The section of that name, empty when the description has none.
    const SPSection& Section(const std::string& name) const;
    int SectionCount() const { return static_cast<int>(m_sections.size()); }

    // The entries in file order: sprites (name, x, y, z, size, parent), lights (name, parent, -,
    // x, y, z, r, g, b, attenuation, range) and particle systems (name, parent, x, y, z,
    // interval, system names...).
    const std::vector<SPDataFields>& Sprites() const { return m_sprites; }
    const std::vector<SPDataFields>& Lights() const { return m_lights; }
    const std::vector<SPDataFields>& ParticleSystems() const { return m_particleSystems; }

private:
    void ReadFirstLine(const std::string& line);
    void ReadLine(const std::string& line, SPSection* current);

    bool m_animated = false;
    std::string m_value;
    std::vector<SPAnimEntry> m_animEntries;
    float m_scale = 1;
    std::unordered_map<std::string, SPSection> m_sections;
    std::vector<SPDataFields> m_sprites;
    std::vector<SPDataFields> m_lights;
    std::vector<SPDataFields> m_particleSystems;
};
