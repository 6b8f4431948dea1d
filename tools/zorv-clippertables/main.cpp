// zorv-clippertables: writes the source of the clippers' gain tables solved at build time.
//
//   zorv-clippertables <output .cpp>
//
// The thresholds are those the heads build their clippers at (57 Tweed and Jazz 120 at -3 dB, 65 Twang
// at -6 dB, Lead 800 at -9 dB, Metal Treble at -18 dB); a clipper at any other threshold solves its
// own table when it is made. The values are written as hexadecimal floating-point literals, so the
// product reads back exactly what solving its curve gives.

#include "dsp/shapers/PivotPointCurves.h"
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float thresholds[] = { -3.0f, -6.0f, -9.0f, -18.0f };

std::string exact(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

void writeTable(std::ostream& out, int index, const LKTable& table)
{
    out << "const double values" << index << "[] = {";
    for (size_t k = 0; k < table.values.size(); ++k)
        out << (k % 4 == 0 ? "\n    " : " ") << exact(table.values[k]) << ",";
    out << "\n};\n\n";
}

void writeEntry(std::ostream& out, int index, float thresholdDb, const LKTable& table)
{
    out << "    { " << exact(thresholdDb) << "f, " << exact(table.firstX) << ", " << exact(table.step) << ", "
        << exact(table.invStep) << ", values" << index << ", " << table.values.size() << " },\n";
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: zorv-clippertables <output .cpp>\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::trunc);
    out << "// Written by zorv-clippertables when the product is built.\n"
        << "#include \"dsp/shapers/SolvedClipperTables.h\"\n\n"
        << "namespace SolvedClipperTables\n{\nnamespace\n{\n";
    // Solved once each: finding the corners' roots is the work this moves out of the product.
    std::vector<std::unique_ptr<LKTable>> tables;
    for (float thresholdDb : thresholds)
        tables.push_back(AmpUtilities::ClipperCurve(thresholdDb).genLKTable());
    for (size_t k = 0; k < tables.size(); ++k)
        writeTable(out, static_cast<int>(k), *tables[k]);
    out << "const Table tables[] = {\n";
    for (size_t k = 0; k < tables.size(); ++k)
        writeEntry(out, static_cast<int>(k), thresholds[k], *tables[k]);
    out << "};\n} // namespace\n\n"
        << "const Table* find(float thresholdDb)\n{\n"
        << "    for (const auto& table : tables)\n"
        << "        if (table.thresholdDb == thresholdDb)\n"
        << "            return &table;\n"
        << "    return nullptr;\n}\n"
        << "} // namespace SolvedClipperTables\n";
    out.close();
    if (!out)
    {
        std::cerr << "zorv-clippertables: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
