// Completes the description that JUCE's LV2 wrapper writes into the bundle with what a host can use
// and the wrapper leaves out:
//   - each parameter as an input control port instead of a patch:writable property: console jalv and
//     Ardour 7 keep no value of their own for properties and show 0 for every one, while they show,
//     save, restore and automate control ports (the plug-in's LV2 entry points serve the ports:
//     shell/lv2). Port "p007" carries parameter 7 at the index after the wrapper's last port, with
//     the parameter's name, range, default and port properties (toggled, enumeration);
//   - the unit of each parameter that has one (ms, dB, Hz, semitones, percent);
//   - the values of the scale points of switches and choices in the parameter's own range (the
//     wrapper writes them as 0..1 fractions while the range it writes is the real one), whole-number
//     parameters as lv2:integer, and numbers with more than a dozen values, or choices of more than
//     24, without scale points (a stepped slider, not a menu of hundreds of entries);
//   - each distinct scale point once, named, instead of a blank node in every port's list;
//   - the licence, and the author's e-mail as a mailto: address (the wrapper writes it bare, which
//     Turtle reads as a file next to the description);
//   - that the plug-in is a project, which its maintainer and release describe;
//   - no host preset: the plug-in keeps its presets itself, and its one program selects nothing;
//   - the window's description with each interface in its class: "no user resize" is a feature and the
//     options interface is extension data (the wrapper lists each under the other as well, which
//     validators reject).
//
//   zorv-lv2meta <bundle folder> <licence URI>
//
// Runs after every link of the LV2 plug-in, on the files the wrapper has just written.

#include "params/QOMParameterUnits.h"
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;
/** The most values a number is offered as a menu of. */
constexpr int maxNumberPoints = 12;
/** The most entries of any menu. */
constexpr int maxMenuPoints = 24;

Lines readLines(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    Lines lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void writeLines(const std::string& path, const Lines& lines)
{
    std::ofstream out(path, std::ios::trunc);
    for (const auto& line : lines)
        out << line << '\n';
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

bool endsStatement(const std::string& line)
{
    return line.size() >= 2 && line.compare(line.size() - 2, 2, " .") == 0;
}

/** The LV2 unit of a parameter, or empty where LV2 has none (frets) or the parameter has no unit. */
std::string lv2UnitOf(int id)
{
    static const std::map<std::string, std::string> units = { { "ms", "units:ms" },
                                                              { "dB", "units:db" },
                                                              { "Hz", "units:hz" },
                                                              { "semitones", "units:semitone12TET" },
                                                              { "%", "units:pc" } };
    const auto found = units.find(QOMParameterUnits::unitOf(id));
    return found == units.end() ? std::string() : found->second;
}

std::string numberText(float value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

/** A whole number with an optional sign. */
bool isNumberLabel(const std::string& label)
{
    static const std::regex number(R"(^-?\d+$)");
    return std::regex_match(label, number);
}

/** Whole-number parameters step by one. Hosts draw an enumeration as a menu of its scale points: a
    number with more than a dozen values (a velocity, a size in steps) is a stepped slider instead,
    and so is any choice too long for a menu. Real choices keep their named points. */
void simplifyChoices(Lines& port)
{
    static const std::regex pointLabel(R"re(^\t\t\trdfs:label "(.*)" ;$)re");
    const auto choice = std::find(port.begin(), port.end(), "\t\tlv2:portProperty lv2:enumeration ;");
    const auto first = std::find(port.begin(), port.end(), "\t\tlv2:scalePoint [");
    if (choice == port.end() || first == port.end())
        return;
    const auto last = std::find(first, port.end(), "\t\t] ;");
    int points = 0;
    bool named = false;
    for (auto line = first; line != last; ++line)
    {
        std::smatch match;
        if (std::regex_match(*line, match, pointLabel))
        {
            ++points;
            named = named || !isNumberLabel(match[1]);
        }
    }
    if (points <= maxMenuPoints && (named || points <= maxNumberPoints))
    {
        *choice = "\t\tlv2:portProperty lv2:enumeration , lv2:integer ;";
        return;
    }
    *choice = "\t\tlv2:portProperty lv2:integer ;";
    port.erase(first, last == port.end() ? last : last + 1);
}

/** A scale point as a host reads it: its value and its label, as written (the label quoted). */
struct ScalePoint
{
    std::string value, label;

    bool operator<(const ScalePoint& other) const
    {
        const float a = std::stof(value), b = std::stof(other.value);
        return a != b ? a < b : label < other.label;
    }
};

using ScalePointNames = std::map<ScalePoint, std::string>;

/** The scale points of a port's list, in value order. */
std::vector<ScalePoint> scalePointsOf(const Lines& port)
{
    static const std::regex label(R"re(^\t\t\trdfs:label (".*") ;$)re");
    static const std::regex value(R"(^\t\t\trdf:value (\S+) ;$)");
    std::vector<ScalePoint> points;
    std::smatch match;
    for (const auto& line : port)
    {
        if (std::regex_match(line, match, label))
            points.push_back({ {}, match[1] });
        else if (std::regex_match(line, match, value) && !points.empty())
            points.back().value = match[1];
    }
    std::sort(points.begin(), points.end());
    return points;
}

/** Names the points in value order and returns their statements. */
Lines describeScalePoints(ScalePointNames& names)
{
    int rank = 0;
    Lines statements;
    for (auto& [point, name] : names)
    {
        char text[32];
        std::snprintf(text, sizeof text, "plug:scalePoint%04d", rank++);
        name = text;
        statements.insert(statements.end(), { "", name, "\ta lv2:ScalePoint ;", "\trdfs:label " + point.label + " ;",
                                              "\trdf:value " + point.value + " ." });
    }
    return statements;
}

/** Replaces the port's list of blank scale points by its points' names. */
void referToScalePoints(Lines& port, const std::vector<ScalePoint>& points, const ScalePointNames& names)
{
    const auto first = std::find(port.begin(), port.end(), "\t\tlv2:scalePoint [");
    if (first == port.end())
        return;
    const auto last = std::find(first, port.end(), "\t\t] ;");
    std::string list;
    for (const auto& point : points)
        list += (list.empty() ? "\t\tlv2:scalePoint " : " , ") + names.at(point);
    *first = list + " ;";
    port.erase(first + 1, last == port.end() ? last : last + 1);
}

/** The menus' scale points, each described once as a named resource that every port offering it
    refers to: a host's reader pays for each statement it stores, and the parameters' 537 points are
    about a hundred distinct label and value pairs (the switches' Off and On alone are 160 of them).
    Names follow value order, the order of the points within each port's list, so that lilv hands a
    host each port's points as it handed the blank nodes. Returns the points' statements. */
Lines shareScalePoints(std::vector<Lines>& ports)
{
    std::vector<std::vector<ScalePoint>> offered;
    ScalePointNames names;
    for (const auto& port : ports)
        for (const auto& point : offered.emplace_back(scalePointsOf(port)))
            names[point];
    const auto statements = describeScalePoints(names);
    for (size_t p = 0; p < ports.size(); ++p)
        referToScalePoints(ports[p], offered[p], names);
    return statements;
}

/** One parameter's statement, from its "plug:p007" line to the line that ends it, as the body of an
    input control port (indented for the port list, each line ending in ";"). */
Lines portOf(int id, int index, Lines::const_iterator begin, Lines::const_iterator end)
{
    static const std::regex minimum(R"(^\s*lv2:minimum (\S+))");
    static const std::regex scaleValue(R"(^(\s*rdf:value )\S+( ;)$)");
    static const std::regex label(R"(^\trdfs:label (.*)$)");
    char symbol[8];
    std::snprintf(symbol, sizeof symbol, "p%03d", id);
    Lines port { "\t\ta lv2:InputPort , lv2:ControlPort ;", "\t\tlv2:index " + std::to_string(index) + " ;",
                 std::string("\t\tlv2:symbol \"") + symbol + "\" ;" };
    float lowest = 0.0f;
    int point = 0;
    for (auto line = begin + 1; line != end; ++line)
    {
        std::smatch match;
        if (*line == "\ta lv2:Parameter ;")
            continue;
        if (std::regex_search(*line, match, minimum))
            lowest = std::stof(match[1]);
        if (std::regex_match(*line, match, label))
            port.push_back("\t\tlv2:name " + match[1].str());
        else if (line->find("rdfs:range atom:Float ;") != std::string::npos)
        {
            if (!lv2UnitOf(id).empty())
                port.push_back("\t\tunits:unit " + lv2UnitOf(id) + " ;");
        }
        else if (std::regex_match(*line, match, scaleValue))
            // Switches and choices step by one from the bottom of their range.
            port.push_back("\t" + match[1].str() + numberText(lowest + static_cast<float>(point++)) + match[2].str());
        else
            port.push_back("\t" + *line);
    }
    if (endsStatement(port.back()))
        port.back().back() = ';';
    simplifyChoices(port);
    return port;
}

/** The highest port index the wrapper wrote. */
int lastPortIndex(const Lines& lines)
{
    static const std::regex index(R"(^\s*lv2:index (\d+) ;$)");
    int last = -1;
    for (const auto& line : lines)
    {
        std::smatch match;
        if (std::regex_match(line, match, index))
            last = std::max(last, std::stoi(match[1]));
    }
    return last;
}

void completeDescription(const std::string& path, const std::string& licence)
{
    static const std::regex parameterSubject(R"(^plug:p(\d+)$)");
    static const std::regex bareMailbox(R"(foaf:mbox <(?!mailto:)([^>]+)>)");
    static const std::regex pluginClass(R"(^\ta lv2:\w*Plugin ;$)");
    const auto lines = readLines(path);
    const int firstPort = lastPortIndex(lines) + 1;
    std::vector<Lines> ports;
    Lines out, scalePoints;
    bool inPortList = false;
    for (auto line = lines.begin(); line != lines.end(); ++line)
    {
        std::smatch match;
        if (std::regex_match(*line, match, parameterSubject))
        {
            auto end = line;
            while (end != lines.end() && !endsStatement(*end))
                ++end;
            end = end == lines.end() ? end : end + 1;
            const int id = std::stoi(match[1]);
            ports.push_back(portOf(id, firstPort + id, line, end));
            line = end != lines.end() && end->empty() ? end : end - 1; // with the blank line after it
            continue;
        }
        if (*line == "\tpatch:writable" || *line == "\tpatch:readable")
        {
            while (line + 1 != lines.end() && line->back() != ';')
                ++line;
            continue;
        }
        if (*line == "\tlv2:port [")
            inPortList = true;
        if (inPortList && *line == "\t] ;")
        {
            scalePoints = shareScalePoints(ports);
            for (const auto& port : ports)
            {
                out.push_back("\t] , [");
                out.insert(out.end(), port.begin(), port.end());
            }
            inPortList = false;
        }
        if (std::regex_match(*line, pluginClass))
        {
            out.push_back(line->substr(0, line->size() - 2) + " , doap:Project ;");
            continue;
        }
        out.push_back(std::regex_replace(*line, bareMailbox, "foaf:mbox <mailto:$1>"));
        if (line->rfind("\tdoap:name ", 0) == 0)
            out.push_back("\tdoap:license <" + licence + "> ;");
    }
    out.insert(out.end(), scalePoints.begin(), scalePoints.end());
    writeLines(path, out);
}

void removeHostPresets(const std::string& path)
{
    const auto lines = readLines(path);
    Lines out;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const bool preset = i + 1 < lines.size() && lines[i + 1] == "\ta pset:Preset ;";
        if (!preset)
        {
            out.push_back(lines[i]);
            continue;
        }
        while (i < lines.size() && !endsStatement(lines[i]))
            ++i;
        if (i + 1 < lines.size() && lines[i + 1].empty())
            ++i; // the blank line after the statement
    }
    writeLines(path, out);
}
/** Drops from the list of one predicate the objects that belong to another class. */
void classifyUiInterfaces(const std::string& path)
{
    std::ifstream probe(path);
    if (!probe)
        return; // a build without a window has no UI description
    probe.close();
    const std::map<std::string, std::string> misplaced { { "lv2:extensionData", "ui:noUserResize" },
                                                         { "lv2:optionalFeature", "opts:interface" } };
    const auto lines = readLines(path);
    Lines out;
    std::string predicate;
    for (const auto& line : lines)
    {
        const auto start = line.find_first_not_of('\t');
        const std::string text = start == std::string::npos ? std::string() : line.substr(start);
        if (line.rfind("\t", 0) == 0 && line.rfind("\t\t", 0) != 0)
            predicate = text;
        const auto found = misplaced.find(predicate);
        if (found != misplaced.end() && text.rfind(found->second + " ", 0) == 0)
        {
            // The last object of a list closes it: the one before now does.
            if (text.back() == ';' && !out.empty() && out.back().back() == ',')
                out.back().back() = ';';
            continue;
        }
        out.push_back(line);
    }
    writeLines(path, out);
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: zorv-lv2meta <bundle folder> <licence URI>\n";
        return 2;
    }
    try
    {
        const std::string bundle(argv[1]);
        completeDescription(bundle + "/dsp.ttl", argv[2]);
        removeHostPresets(bundle + "/manifest.ttl");
        classifyUiInterfaces(bundle + "/ui.ttl");
        return 0;
    }
    catch (const std::exception& error)
    {
        std::cerr << "zorv-lv2meta: " << error.what() << "\n";
        return 1;
    }
}
