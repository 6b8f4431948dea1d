/*
 * Builds the table of amp faces, giving each control its role, parameter id and pixel bounds, and
 * derives captions, names and ranges from the parameter table. knobRow lays out equal knobs,
 * joined puts them behind the switches and lamps, and metalControls computes the two three-channel
 * faces. captionOf goes through parameterName, which looks its id up with rowOf, as rangeOf does.
 * The face table is built on the first call to faces and shared from then on.
 */
#include "gui/pages/amp/AmpFaceLayouts.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterTable.h"

namespace
{
namespace pid = QOMParamId;
using AmpFaceLayouts::Control;
using AmpFaceLayouts::Role;
using R = juce::Rectangle<int>;

// Pairs the nth id with the nth x, all at one height and size. xs needs at least as many entries
// as ids, because its iterator advances once per id without checking for the end.
std::vector<Control> knobRow(std::initializer_list<int> ids, std::initializer_list<int> xs, int y, int w, int h)
{
    std::vector<Control> row;
    auto x = xs.begin();
    for (int id : ids)
        row.push_back({ Role::knob, id, { *x++, y, w, h } });
    return row;
}

std::vector<Control> joined(std::vector<Control> first, const std::vector<Control>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

/** The three-channel faces: amp lamp and switch, a light and radio per channel (channel 0 at the
    right), a mode button per channel (channel 3's first), then two rows of nine knobs in three groups. */
std::vector<Control> metalControls(int channelId, int firstModeId, int firstKnobId)
{
    std::vector<Control> c { { Role::lamp, -1, { 154, 314, 41, 41 } },
                             { Role::toggle, pid::ampEnabled, { 105, 316, 37, 37 } } };
    for (int ch = 0; ch < 3; ++ch)
    {
        // Channel 0 lands at x 339 + 3 * 209 = 966 and channel 2 at 548; the radio takes the same
        // steps from 335.
        c.push_back({ Role::lamp, -1, { 339 + (3 - ch) * 209, 324, 15, 15 } });
        // The three radios carry the same parameter id, and only the channel index tells them
        // apart.
        c.push_back({ Role::channel, channelId, { 335 + (3 - ch) * 209, 301, 22, 20 }, ch });
    }
    // Runs the other way from the radios: m = 0 stands at 544 under channel index 2, and m = 2 at
    // 962 under channel index 0.
    for (int m = 0; m < 3; ++m)
        c.push_back({ Role::mode, firstModeId + m, { 544 + 209 * m, 353, 22, 20 } });
    for (int j = 0; j < 18; ++j)
    {
        const int p = j % 9;
        int x = 379;
        // Steps are 56 inside a group and 97 between groups: knob 3 stands at 379 + 56 + 56 + 97 =
        // 588, knob 8 at 909.
        for (int q = 1; q <= p; ++q)
            x += q % 3 == 0 ? 97 : 56;
        c.push_back({ Role::knob, firstKnobId + j, { x, j < 9 ? 290 : 349, 38, 44 } });
    }
    return c;
}

/** A short name's word as a panel spells it out. */
juce::String spelt(const juce::String& word)
{
    static const std::pair<const char*, const char*> words[] = {
        { "Mid", "Middle" },
        { "PreODEnabled", "Boost" },
        { "Enabled", "Power" },
        { "PreOD", "Boost" },
    };
    // Only a whole word matches, so the order of the entries does not matter, and a word not
    // listed comes back unchanged.
    for (const auto& [shortWord, full] : words)
        if (word == shortWord)
            return full;
    return word;
}

const QOMParameterRow* rowOf(int id)
{
    // A row covers firstId up to, but not including, firstId + count, so ids of one row share its
    // name and range. An id in no row gives null, which callers have to check.
    for (const auto& row : QOMParameterTable::rows())
        if (id >= row.firstId && id < row.firstId + row.count)
            return &row;
    return nullptr;
}
} // namespace

namespace AmpFaceLayouts
{
const std::vector<Face>& faces()
{
    static const std::vector<Face> table = {
        { "57 Delight",
          joined({ { Role::toggle, pid::tweedPreODEnabled, { 338, 329, 36, 28 } },
                   { Role::lamp, -1, { 428, 322, 43, 42 } },
                   { Role::toggle, pid::ampEnabled, { 385, 329, 36, 28 } } },
                 knobRow({ pid::tweedTone, pid::tweedGain, pid::tweedMaster }, { 478, 557, 636 }, 307, 77, 77)),
          R(380, 196, 340, 68) },
        { "65 Twang",
          joined({ { Role::toggle, pid::twangBright, { 273, 101, 15, 37 } },
                   { Role::toggle, pid::twangPreODEnabled, { 560, 101, 15, 37 } },
                   { Role::lamp, -1, { 921, 91, 37, 37 } },
                   { Role::toggle, pid::ampEnabled, { 768, 101, 15, 37 } } },
                 knobRow({ pid::twangVolume, pid::twangTreble, pid::twangMid, pid::twangBass, pid::twangPreODDrive,
                           pid::twangPreODLevel, pid::twangMaster },
                         { 300, 356, 412, 468, 587, 643, 699 }, 82, 57, 58)),
          R(430, 236, 340, 68) },
        { "Jazz 120",
          joined({ { Role::toggle, pid::jazzBright, { 241, 149, 29, 44 } },
                   { Role::lamp, -1, { 904, 163, 22, 22 } },
                   { Role::toggle, pid::ampEnabled, { 957, 161, 26, 28 } } },
                 knobRow({ pid::jazzVolume, pid::jazzTreble, pid::jazzMid, pid::jazzBass, pid::jazzMaster,
                           pid::jazzDistortion, pid::jazzSpeed, pid::jazzDepth, pid::jazzChorus },
                         { 271, 330, 389, 448, 507, 566, 638, 697, 756 }, 146, 53, 53)),
          R(440, 286, 340, 68) },
        { "Lead 800",
          joined({ { Role::toggle, pid::ampEnabled, { 144, 311, 46, 52 } },
                   { Role::toggle, pid::lead800PreODEnabled, { 200, 311, 46, 52 } } },
                 knobRow({ pid::lead800Presence, pid::lead800Bass, pid::lead800Mid, pid::lead800Treble,
                           pid::lead800Master, pid::lead800Preamp },
                         { 444, 514, 584, 654, 724, 794 }, 318, 49, 49)),
          R(470, 200, 340, 68) },
        { "Metal Treble", metalControls(pid::tripleChannelIndex, pid::tripleCh3Mode, pid::tripleFirstKnob),
          R(400, 176, 380, 68) },
        { "Metal Double", metalControls(pid::doubleChannelIndex, pid::doubleCh3Mode, pid::doubleFirstKnob),
          R(400, 176, 380, 68) },
    };
    return table;
}

juce::String captionOf(const Control& control)
{
    if (control.role == Role::lamp)
        return {};
    if (control.role == Role::channel)
        return "Ch" + juce::String(control.channel + 1);
    // Keeps the text after the last space: "Ch3 Middle" gives "Middle", and a name without a space
    // comes back whole.
    return parameterName(control.id).fromLastOccurrenceOf(" ", false, false);
}

juce::String parameterName(int id)
{
    const auto* row = rowOf(id);
    if (row == nullptr)
        return {};
    auto words = juce::StringArray::fromTokens(juce::String(row->shortName).replace("AMP-Cabinet ", "AMP-"), "-", "");
    words.remove(0);
    // The second word goes only if another follows it: Triple, Ch3, Mid loses Triple, while a lone
    // "DI Delay" stays, or the name would be empty.
    if (words.size() > 1)
        words.remove(0);
    for (auto& word : words)
        word = spelt(word);
    return words.joinIntoString(" ");
}

juce::Range<float> rangeOf(int id)
{
    const auto* row = rowOf(id);
    return row != nullptr ? juce::Range<float>(row->minValue, row->maxValue) : juce::Range<float>(0.0f, 1.0f);
}
} // namespace AmpFaceLayouts
