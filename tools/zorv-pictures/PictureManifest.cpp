/*
 * Turns the tab-separated manifest text into checked PictureSpec rows. load fetches the text,
 * parse walks its lines, and parseRow fills and checks one spec per line. A bad row adds a message
 * to the caller's errors and the walk goes on, so a result can hold good rows and errors at once.
 */
#include "PictureManifest.h"

juce::String PictureSpec::resourceName() const
{
    // Two files that differ only in punctuation share a name: "a-b.png" and "a_b.png" both give
    // "a_b_png".
    juce::String name;
    for (auto c : file)
        name << (juce::CharacterFunctions::isLetterOrDigit(c) ? juce::String::charToString(c) : "_");
    return name;
}

static bool parseRow(const juce::StringArray& cells, PictureSpec& spec, juce::String& error)
{
    if (cells.size() < 6)
        return (error = "needs at least 6 columns"), false;
    spec.file = cells[0].trim();
    spec.family = cells[1].trim();
    spec.width = cells[2].getIntValue();
    spec.height = cells[3].getIntValue();
    spec.frames = cells[4].getIntValue();
    spec.drawer = cells[5].trim();
    // A row with six columns has no cells[6]; StringArray then yields an empty string, so args
    // stays empty.
    for (auto& pair : juce::StringArray::fromTokens(cells[6], ";", ""))
        if (pair.containsChar('='))
            spec.args.set(pair.upToFirstOccurrenceOf("=", false, false).trim(),
                          pair.fromFirstOccurrenceOf("=", false, false).trim());

    if (!spec.file.endsWith(".png") || spec.drawer.isEmpty())
        return (error = "needs a .png file name and a drawer"), false;
    if (spec.width <= 0 || spec.height <= 0 || spec.width > 4096 || spec.height > 16384)
        return (error = "size out of range"), false;
    // Zero frames are refused before the remainder is taken. A height of 300 passes with 3 frames,
    // 301 does not.
    if (spec.frames <= 0 || spec.height % spec.frames != 0)
        return (error = "height is not frames x frame height"), false;
    return true;
}

std::vector<PictureSpec> PictureManifest::parse(const juce::String& text, juce::StringArray& errors)
{
    std::vector<PictureSpec> specs;
    int lineNumber = 0;
    for (auto& line : juce::StringArray::fromLines(text))
    {
        // Skipped lines count too, so the reported number matches the file.
        ++lineNumber;
        if (line.trim().isEmpty() || line.startsWith("#") || line.startsWith("file\t"))
            continue;
        PictureSpec spec;
        juce::String error;
        if (parseRow(juce::StringArray::fromTokens(line, "\t", ""), spec, error))
            specs.push_back(spec);
        else
            errors.add("line " + juce::String(lineNumber) + ": " + error);
    }
    return specs;
}

std::vector<PictureSpec> PictureManifest::load(const juce::File& file, juce::StringArray& errors)
{
    if (!file.existsAsFile())
    {
        errors.add("no manifest at " + file.getFullPathName());
        return {};
    }
    return parse(file.loadFileAsString(), errors);
}
