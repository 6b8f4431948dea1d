// Writes the generated music tables into the source tree:
//   zorv-music-tables <repo root>
// rewrites music/NXChordPresetTables.cpp and music/NXDiceStepWeightTables.cpp. Run it after
// changing a rule or a fixed row, and commit the result.

#include "ChordVoicer.h"
#include "DiceWeights.h"

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace
{
struct FixedShape
{
    int type;
    int root;
    int voicing;
    NXChordFrets chord;
    std::optional<NXChordFrets> arpeggio; // else the arpeggio variant of the rule
};

// Shapes players know from earlier versions; every other row follows the voicing rule.
constexpr int MAJ = 0, MIN = 1, POWER = 8, C = 0, E = 4, A = 9;
const FixedShape fixedShapes[] = {
    { MAJ, C, 0, { -1, 3, 2, 0, 1, 0 }, NXChordFrets { 3, 3, 2, 0, 1, 0 } },
    { MAJ, C, 1, { -1, 3, 5, 5, 5, 3 }, NXChordFrets { 3, 3, 5, 5, 5, 3 } },
    { MAJ, C, 2, { 8, 10, 10, 9, 8, 8 }, NXChordFrets { 8, 10, 10, 9, 8, 8 } },
    { MAJ, E, 0, { 0, 2, 2, 1, 0, 0 }, std::nullopt },
    { MAJ, E, 1, { -1, -1, 2, 4, 5, 4 }, std::nullopt },
    { MAJ, E, 2, { -1, 7, 9, 9, 9, 7 }, std::nullopt },
    { MIN, A, 0, { -1, 0, 2, 2, 1, 0 }, std::nullopt },
    { MIN, A, 1, { 5, 7, 7, 5, 5, 5 }, std::nullopt },
    { MIN, A, 2, { -1, 0, 10, 9, 10, 8 }, std::nullopt },
    { POWER, C, 0, { -1, 3, 5, 5, -1, -1 }, NXChordFrets { 3, 5, 5, 8, 8, 8 } },
    { POWER, C, 1, { 8, 10, 10, -1, -1, -1 }, NXChordFrets { 10, 10, 12, 13, 15, 8 } },
    { POWER, C, 2, { -1, -1, 10, 12, 13, -1 }, NXChordFrets { 10, 10, 12, 13, 15, 4 } },
};

struct Tables
{
    std::array<NXChordFrets, CHORD_PRESET_COUNT> chords {};
    std::array<NXChordFrets, CHORD_PRESET_COUNT> arpeggios {};
};

const FixedShape* findFixedShape(int type, int root, int voicing)
{
    for (const auto& fixed : fixedShapes)
        if (fixed.type == type && fixed.root == root && fixed.voicing == voicing)
            return &fixed;
    return nullptr;
}

Tables buildTables()
{
    Tables tables; // the "User" type stays all 0
    for (int type = 0; type < USER_CHORD_TYPE; ++type)
    {
        const int mask = stdChordMask(CHORD_TYPE_NAMES[static_cast<std::size_t>(type)]);
        for (int root = 0; root < static_cast<int>(NOTE_NAMES.size()); ++root)
        {
            const auto shapes = ChordVoicer::voicings(root, mask);
            for (int v = 0; v < CHORD_VOICINGS; ++v)
            {
                const auto i = static_cast<std::size_t>(chordPresetIndex(type, root, v));
                const FixedShape* fixed = findFixedShape(type, root, v);
                tables.chords[i] = fixed ? fixed->chord : shapes[static_cast<std::size_t>(v)];
                tables.arpeggios[i] = fixed && fixed->arpeggio
                                          ? *fixed->arpeggio
                                          : ChordVoicer::arpeggioVariant(tables.chords[i], root, mask);
            }
        }
    }
    return tables;
}

void writeTable(std::ostream& out, const char* name, const std::array<NXChordFrets, CHORD_PRESET_COUNT>& rows)
{
    out << "const std::array<NXChordFrets, CHORD_PRESET_COUNT> " << name << "{{\n";
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const auto& r = rows[i];
        const auto type = i / (NOTE_NAMES.size() * CHORD_VOICINGS);
        const auto root = i / CHORD_VOICINGS % NOTE_NAMES.size();
        out << "    {" << r[0] << ", " << r[1] << ", " << r[2] << ", " << r[3] << ", " << r[4] << ", " << r[5]
            << "}, // " << CHORD_TYPE_NAMES[type] << ' ' << NOTE_NAMES[root] << ' ' << i % CHORD_VOICINGS << '\n';
    }
    out << "}};\n";
}

std::string chordPresetSource()
{
    const auto tables = buildTables();
    std::ostringstream out;
    out << "#include \"music/NXChordPresets.h\"\n\n// clang-format off\n";
    writeTable(out, "chordPresets", tables.chords);
    out << '\n';
    writeTable(out, "arpChordPresets", tables.arpeggios);
    out << "// clang-format on\n";
    return out.str();
}

std::string diceWeightSource()
{
    const auto table = DiceWeights::build();
    std::ostringstream out;
    out << "#include \"music/NXDiceStepWeights.h\"\n\n// clang-format off\n"
           "const NXDiceStepWeights diceStepWeightsForGuitar{{\n";
    const char* const styleNames[DICE_STYLE_COUNT] = { "Arp1", "Arp2", "Strum1", "Strum2" };
    for (std::size_t s = 0; s < table.size(); ++s)
    {
        const auto& style = table[s];
        out << "    {{ // " << styleNames[s] << '\n';
        for (std::size_t ts = 0; ts < style.size(); ++ts)
        {
            out << "        {";
            for (std::size_t step = 0; step < style[ts].size(); ++step)
                out << (step > 0 ? ", " : "") << style[ts][step];
            out << "}, // " << TIME_SIGNATURES[ts] << '\n';
        }
        out << "    }},\n";
    }
    out << "}};\n// clang-format on\n";
    return out.str();
}

bool writeGenerated(const std::string& path, const std::string& source)
{
    std::ofstream file(path);
    file << "// Generated by tools/music-tables; do not edit: change the tool and run it again.\n\n" << source;
    if (!file)
        std::cerr << "cannot write " << path << '\n';
    return static_cast<bool>(file);
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: zorv-music-tables <repo root>\n";
        return 2;
    }
    try
    {
        const std::string music = std::string(argv[1]) + "/music/";
        const bool written = writeGenerated(music + "NXChordPresetTables.cpp", chordPresetSource()) &&
                             writeGenerated(music + "NXDiceStepWeightTables.cpp", diceWeightSource());
        return written ? 0 : 1;
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
