// What each amp head and pedal sounds like at a few knob settings, held as golden levels: four tones at a
// guitar's level go through it, and the output's level at each tone and at two harmonics of the lowest
// must match its table in tests/amps/golden/ within a hundredth of a decibel. A change meant to change
// the sound writes the tables again:
//
//   ZORV_WRITE_GOLDEN=1 build/tests/zorv_tests --gtest_filter='HeadGolden.*'
//
// and commits them with the change. Also: which way the tone knobs move their bands, and that knobs
// beyond their ends sound as their ends.

#include "AmpModelTestSupport.h"
#include "dsp/amps/NXGuitarAmp57D.h"
#include "dsp/amps/NXGuitarAmpDouble.h"
#include "dsp/amps/NXGuitarAmpJC120.h"
#include "dsp/amps/NXGuitarAmpJCM800.h"
#include "dsp/amps/NXGuitarAmpTriple.h"
#include "dsp/amps/NXGuitarAmpTwinReverb.h"
#include "dsp/amps/PedalBossHM2.h"
#include "dsp/amps/PedalChamp.h"
#include "dsp/amps/PedalDeluxe5E3.h"
#include "dsp/amps/PedalTS808.h"
#include <gtest/gtest.h>
#include <map>

using namespace amptest;

namespace
{
// The rate, with renderLength, fixes what the tables hold: levels read at another rate or length
// need not match the stored ones.
constexpr double rate = 44100.0;
// A quarter of a second. The levels are read from frame 5512 on, so the first eighth of a second,
// where a fresh amp is still starting up, is left out of them.
constexpr int renderLength = 11025;
/** Far enough from each other's harmonics to be read apart over the measured half of the render. */
constexpr double tones[] = { 110.0, 470.0, 1730.0, 5270.0 };
/** Where the levels are read: the tones, then the lowest tone's second and third harmonics. */
constexpr double measuredHz[] = { 110.0, 470.0, 1730.0, 5270.0, 220.0, 330.0 };
/** Below this a level is as good as silence: rounding that no one hears moves it a lot. */
constexpr double floorDb = -100.0;
// The tables keep three decimals, so their rounding costs at most 0.0005 dB, a twentieth of this.
constexpr double toleranceDb = 0.01;

using Knobs = std::vector<std::pair<juce::String, float>>;
using Levels = std::vector<double>;

// One amp or pedal under test with the knob settings it is played at. The settings double as the
// rows of its table, so no two of them may give the same label.
struct Head
{
    // Also the key headNamed looks up, so it must be unique in the list.
    juce::String name; // the table's file name
    // Builds a new processor at each call and turns its knobs before handing it over, so no
    // setting hears the filter states or ramps another one left behind.
    std::function<std::unique_ptr<AmpProcessor>(const Knobs&)> make;
    // Each entry names just the knobs that leave the model's own defaults; an empty entry plays
    // the defaults.
    std::vector<Knobs> settings;
};

// Plain function pointers are enough because the setters capture nothing: a generic lambda
// converts to the pointer type with its auto& bound to Amp.
template <class Amp> using Setters = std::map<juce::String, void (*)(Amp&, float)>;

/** A head whose knobs, by name, are set through setters before it plays. */
template <class Amp> Head head(const juce::String& name, Setters<Amp> setters, std::vector<Knobs> settings)
{
    // The setters are captured by value: make runs long after head() has returned and its
    // parameters are gone.
    auto make = [setters](const Knobs& knobs)
    {
        auto amp = std::make_unique<Amp>();
        // The knobs are turned in the order the setting lists them. at() throws on a name with no
        // setter, so a misspelt knob fails the test instead of quietly playing the default.
        for (const auto& [knob, value] : knobs)
            setters.at(knob)(*amp, value);
        return std::unique_ptr<AmpProcessor>(std::move(amp));
    };
    return { name, make, std::move(settings) };
}

// The index is a template argument, not a captured value, so that each instantiation is an
// ordinary function that fits the Setters pointer type.
template <NXGuitarAmpTriple::ParamIndex index> void setTriple(NXGuitarAmpTriple& amp, float v)
{
    amp.setParam(index, v);
}

// Knobs of the Mesa Double are addressed by channel and knob, and channels count from zero, so the
// third one is 2.
template <NXGuitarAmpDouble::Knob knob> void setDoubleChannel3(NXGuitarAmpDouble& amp, float v)
{
    amp.setKnob(2, knob, v);
}

// Every head under test, built at the first call and kept until the program ends, so the
// references headNamed returns stay valid.
const std::vector<Head>& heads()
{
    using P = NXGuitarAmpTriple::ParamIndex;
    using D = NXGuitarAmpDouble;
    // Switches are knobs here too: a value above 0.5 turns them on, so { "bright", 1 } passes
    // true. A setting such as { { "gain", 5 } } leaves tone and master at their defaults. Adding
    // or changing a setting needs a new table row, since rows are found by their label.
    static const std::vector<Head> all = {
        head<NXGuitarAmp57D>("tweed57",
                             { { "tone", [](auto& a, float v) { a.tone.setValue(v); } },
                               { "gain", [](auto& a, float v) { a.volume.setValue(v); } },
                               { "master", [](auto& a, float v) { a.master.setValue(v); } } },
                             { {},
                               { { "tone", 1 }, { "gain", 1 }, { "master", 1 } },
                               { { "tone", 12 }, { "gain", 12 }, { "master", 12 } },
                               { { "gain", 5 } } }),
        head<NXGuitarAmpTwinReverb>("twang65",
                                    { { "volume", [](auto& a, float v) { a.volume.setValue(v); } },
                                      { "bass", [](auto& a, float v) { a.bass.setValue(v); } },
                                      { "middle", [](auto& a, float v) { a.middle.setValue(v); } },
                                      { "treble", [](auto& a, float v) { a.treble.setValue(v); } },
                                      { "bright", [](auto& a, float v) { a.setBright(v > 0.5f); } } },
                                    { {},
                                      { { "volume", 1 }, { "bass", 1 }, { "middle", 1 }, { "treble", 1 } },
                                      { { "volume", 10 }, { "bass", 10 }, { "middle", 10 }, { "treble", 10 } },
                                      { { "bright", 1 } } }),
        head<NXGuitarAmpJC120>("jazz120",
                               { { "volume", [](auto& a, float v) { a.volume.setValue(v); } },
                                 { "bass", [](auto& a, float v) { a.bass.setValue(v); } },
                                 { "middle", [](auto& a, float v) { a.middle.setValue(v); } },
                                 { "treble", [](auto& a, float v) { a.treble.setValue(v); } },
                                 { "distortion", [](auto& a, float v) { a.setDistortion(v); } },
                                 { "bright", [](auto& a, float v) { a.fundamentalEQ.setBright(v > 0.5f); } } },
                               { {},
                                 { { "volume", 0 }, { "bass", 0 }, { "middle", 0 }, { "treble", 0 } },
                                 { { "volume", 10 }, { "bass", 10 }, { "middle", 10 }, { "treble", 10 } },
                                 { { "distortion", 0.1f } },
                                 { { "distortion", 10 } },
                                 { { "bright", 1 } } }),
        head<NXGuitarAmpJCM800>("lead800",
                                { { "preamp", [](auto& a, float v) { a.volume.setValue(v); } },
                                  { "bass", [](auto& a, float v) { a.bass.setValue(v); } },
                                  { "middle", [](auto& a, float v) { a.middle.setValue(v); } },
                                  { "treble", [](auto& a, float v) { a.treble.setValue(v); } },
                                  { "presence", [](auto& a, float v) { a.presence.setValue(v); } },
                                  { "post", [](auto& a, float v) { a.postEQSwitch.setEnabled(v > 0.5f); } } },
                                { {},
                                  { { "preamp", 0 } },
                                  { { "preamp", 10 } },
                                  { { "bass", 0 } },
                                  { { "bass", 10 } },
                                  { { "middle", 0 }, { "treble", 0 }, { "presence", 0 } },
                                  { { "middle", 10 }, { "treble", 10 }, { "presence", 10 } },
                                  { { "post", 1 } } }),
        head<NXGuitarAmpTriple>("metaltreble",
                                { { "channel", setTriple<P::ChannelIndex> },
                                  { "ch1mode", setTriple<P::Ch1Mode> },
                                  { "ch2mode", setTriple<P::Ch2Mode> },
                                  { "ch3gain", setTriple<P::Ch3Gain> },
                                  { "ch3bass", setTriple<P::Ch3Bass> },
                                  { "ch3treble", setTriple<P::Ch3Treble> } },
                                { {},
                                  { { "ch3gain", 8 } },
                                  { { "ch3bass", 0 }, { "ch3treble", 10 } },
                                  { { "channel", 0 }, { "ch1mode", 1 } },
                                  { { "channel", 1 }, { "ch2mode", 1 } } }),
        head<NXGuitarAmpDouble>(
            "mesadouble",
            { { "channel", [](auto& a, float v) { a.selectChannel(static_cast<int>(v)); } },
              { "ch3gain", setDoubleChannel3<D::gainKnob> },
              { "ch3bass", setDoubleChannel3<D::bassKnob> },
              { "ch3treble", setDoubleChannel3<D::trebleKnob> } },
            { {}, { { "ch3gain", 8 } }, { { "ch3bass", 0 }, { "ch3treble", 10 } }, { { "channel", 0 } } }),
        head<PedalDeluxe5E3>("pedal-deluxe", { { "drive", [](auto& a, float v) { a.drive.setValue(v); } } },
                             { {}, { { "drive", 0 } }, { { "drive", 10 } } }),
        head<PedalChamp>("pedal-champ", { { "drive", [](auto& a, float v) { a.drive.setValue(v); } } },
                         { {}, { { "drive", 5 } }, { { "drive", 10 } } }),
        head<PedalTS808>("pedal-ts808",
                         { { "drive", [](auto& a, float v) { a.drive.setValue(v); } },
                           { "tone", [](auto& a, float v) { a.tone.setValue(v); } } },
                         { {}, { { "tone", 0 } }, { { "tone", 10 } }, { { "drive", 10 } } }),
        head<PedalBossHM2>("pedal-hm2", { { "distortion", [](auto& a, float v) { a.distortion.setValue(v); } } },
                           { {}, { { "distortion", 0 } }, { { "distortion", 10 } } }),
    };
    return all;
}

// The label is the row's key in the table as well as the text in failure messages. It follows the
// order in which the knobs are written, so even swapping two knobs in a setting makes a new key
// that the stored table lacks.
juce::String labelOf(const Knobs& knobs)
{
    juce::StringArray items;
    for (const auto& [knob, value] : knobs)
        items.add(knob + "=" + juce::String(value));
    // No knobs would join to an empty text, so the row of an untouched amp gets a word for its
    // key.
    return knobs.empty() ? juce::String("defaults") : items.joinIntoString(" ");
}

/** The head's output over the four tones. */
juce::AudioBuffer<float> renderOf(const Head& h, const Knobs& knobs)
{
    // Both channels carry the same signal.
    juce::AudioBuffer<float> input(2, renderLength);
    // A new AudioBuffer holds whatever was in its memory, and the tones below are added to it
    // rather than copied in.
    input.clear();
    // The four tones at 0.05 each can line up to a peak of 0.2 at most.
    for (const double hz : tones)
        for (int c = 0; c < 2; ++c)
            input.addFrom(c, 0, AmpRenderRig::sine(rate, hz, renderLength, 0.05f), c, 0, renderLength);
    // The amp is declared before the rig that plays it, so it is destroyed after it.
    auto amp = h.make(knobs);
    AmpRenderRig rig(*amp, rate, 256);
    return rig.render(input, {});
}

/** The head's output levels in dB at measuredHz over the second half of the render. */
Levels levelsOf(const Head& h, const Knobs& knobs)
{
    // One render serves all six levels, since the tones sound together.
    const auto out = renderOf(h, knobs);
    Levels levels;
    for (const double hz : measuredHz)
    {
        // Integer halves give 5512 frames from frame 5512, which end at 11024, inside the 11025
        // rendered.
        const double amplitude = amplitudeAt(out, rate, hz, renderLength / 2, renderLength / 2);
        // The inner limit keeps log10 away from zero: an amplitude of 0 counts as 1e-30, or -600
        // dB, which the outer limit then lifts to -100. An amplitude of 0.1 gives -20 dB.
        levels.push_back(std::max(floorDb, 20.0 * std::log10(std::max(amplitude, 1e-30))));
    }
    return levels;
}

// The folder is found from the test data directory the build defines: with that at tests/data, the
// sibling step leads to tests/amps/golden.
juce::File tableOf(const Head& h)
{
    return juce::File(ZORV_TEST_DATA_DIR).getSiblingFile("amps").getChildFile("golden").getChildFile(h.name + ".txt");
}

/** "label: level level ...", one line per setting; '#' starts a comment. */
std::map<juce::String, Levels> readTable(const juce::File& file)
{
    // A file that does not exist reads as empty text and leaves this map empty; the test then
    // reports the row it misses with the file's path.
    std::map<juce::String, Levels> table;
    juce::StringArray lines;
    lines.addLines(file.loadFileAsString());
    for (const auto& line : lines)
    {
        // The '#' check is needed besides the colon check, because the heading writeTable puts on
        // top has a colon of its own.
        if (line.startsWithChar('#') || !line.containsChar(':'))
            continue;
        // The row is cut at its last colon, the label before it and the levels after. The trim
        // drops the space that follows the colon, which would otherwise make an empty first token
        // and count as a level of 0.
        Levels levels;
        for (const auto& token :
             juce::StringArray::fromTokens(line.fromLastOccurrenceOf(":", false, false).trim(), " ", ""))
            levels.push_back(token.getDoubleValue());
        // Should a label occur twice, the later row replaces the earlier one.
        table[line.upToLastOccurrenceOf(":", false, false)] = levels;
    }
    return table;
}

// Renders every setting of the head and replaces its whole table, so rows of settings since
// removed disappear from the file.
void writeTable(const Head& h)
{
    // The heading starts with '#', so readTable passes over it.
    juce::String text = "# " + h.name + ": output levels in dB at";
    for (const double hz : measuredHz)
        text << " " << hz;
    text << " Hz (floored at " << floorDb << "), written by ZORV_WRITE_GOLDEN=1 (tests/amps/HeadGoldenTest.cpp)\n";
    for (const auto& knobs : h.settings)
    {
        // The label comes from labelOf here as in the comparing test, which is what lets the test
        // find its row.
        text << labelOf(knobs) << ":";
        for (const double level : levelsOf(h, knobs))
            text << " " << juce::String(level, 3);
        text << "\n";
    }
    // The text is complete before the file is touched. A failed ASSERT leaves just this function,
    // so the caller goes on to the heads after it.
    ASSERT_TRUE(tableOf(h).replaceWithText(text)) << tableOf(h).getFullPathName();
}

// One level out of a fresh render. hz must equal an entry of measuredHz exactly, as the index
// comes from a search by ==: 5270 gives 3, while a frequency not listed would index past the
// levels.
double levelAt(const Head& h, const Knobs& knobs, double hz)
{
    const auto levels = levelsOf(h, knobs);
    const auto at = std::find(std::begin(measuredHz), std::end(measuredHz), hz) - std::begin(measuredHz);
    return levels[static_cast<size_t>(at)];
}

// The name must be one from heads(), because the search result is dereferenced without a check.
const Head& headNamed(const juce::String& name)
{
    return *std::find_if(heads().begin(), heads().end(), [&name](const Head& h) { return h.name == name; });
}
} // namespace

TEST(HeadGolden, EveryHeadSoundsAsItsTableAtEachSetting)
{
    // Writing needs the value 1 exactly; with the variable unset or set to anything else the test
    // compares.
    const bool write = juce::String(std::getenv("ZORV_WRITE_GOLDEN")) == "1";
    for (const auto& h : heads())
    {
        if (write)
        {
            // A writing run compares nothing, so it says nothing about whether the sound changed;
            // the difference in the table files does.
            writeTable(h);
            continue;
        }
        const auto table = readTable(tableOf(h));
        for (const auto& knobs : h.settings)
        {
            const auto label = labelOf(knobs);
            // The trace lasts for this pass of the loop and is attached to each failure in it, so
            // the checks below need not name the head or the setting.
            SCOPED_TRACE(testing::Message()
                         << h.name << " at " << label
                         << ": if the sound is meant to change, write the tables again with\n"
                            "  ZORV_WRITE_GOLDEN=1 build/tests/zorv_tests --gtest_filter='HeadGolden.*'\n"
                            "and commit tests/amps/golden/ with the change");
            // at() would throw on a missing row, so this ends the test first, with the path of the
            // file that lacks it.
            ASSERT_EQ(table.count(label), 1u) << "no row in " << tableOf(h).getFullPathName();
            const auto levels = levelsOf(h, knobs);
            const auto& golden = table.at(label);
            // The loop below indexes both lists by the same i, so a row with too few numbers must
            // stop here.
            ASSERT_EQ(golden.size(), levels.size());
            // These are EXPECTs so that a changed sound shows every tone that moved, which hints
            // at the stage behind it.
            for (size_t i = 0; i < levels.size(); ++i)
                EXPECT_NEAR(levels[i], golden[i], toleranceDb) << measuredHz[i] << " Hz";
        }
    }
}

// Turns one knob at a time from its low to its high end, the others at their defaults, and reads
// the level at a tone in the band it should lift. Unlike the golden tables this holds through an
// intended change of sound.
TEST(HeadGolden, ToneKnobsRaiseTheirBands)
{
    struct Case
    {
        const char* head;
        const char* knob;
        // The ends of the knob's own scale, which differ: the tweed's tone starts at 1 and goes to
        // 12, the Jazz 120's bass runs from 0 to 10.
        float low, high;
        double hz;
    };
    // The Lead 800's treble is read at 1730 Hz and its presence at 5270 Hz, so each is judged at a
    // tone of its own.
    const Case cases[] = {
        { "tweed57", "tone", 1, 12, 5270 },          { "twang65", "bass", 1, 10, 110 },
        { "twang65", "middle", 1, 10, 470 },         { "twang65", "treble", 1, 10, 5270 },
        { "jazz120", "bass", 0, 10, 110 },           { "jazz120", "middle", 0, 10, 470 },
        { "jazz120", "treble", 0, 10, 5270 },        { "lead800", "bass", 0, 10, 110 },
        { "lead800", "middle", 0, 10, 470 },         { "lead800", "treble", 0, 10, 1730 },
        { "lead800", "presence", 0, 10, 5270 },      { "metaltreble", "ch3bass", 0, 10, 110 },
        { "metaltreble", "ch3treble", 0, 10, 1730 }, { "mesadouble", "ch3bass", 0, 10, 110 },
        { "mesadouble", "ch3treble", 0, 10, 5270 },  { "pedal-ts808", "tone", 0, 10, 1730 },
    };
    for (const auto& c : cases)
    {
        const auto& h = headNamed(c.head);
        // The high end must win by more than 1 dB, a hundred times the golden tolerance: with -30
        // dB at the low end, -29 dB is not enough.
        EXPECT_GT(levelAt(h, { { c.knob, c.high } }, c.hz), levelAt(h, { { c.knob, c.low } }, c.hz) + 1.0)
            << c.head << " " << c.knob << " at " << c.hz << " Hz";
    }
    // The Jazz 120's bass and middle own no stage: they move its voicing.
    EXPECT_EQ(NXGuitarAmpJC120().getSubProcessors().size(), 6u);
}

// Compares whole renders and not levels, because a knob held at its end must give the very same
// output as the end itself.
TEST(HeadGolden, KnobsBeyondTheirEndsSoundAsTheirEnds)
{
    struct Case
    {
        const char* head;
        // Both list the same knobs, so the two renders differ in nothing but the values.
        Knobs beyond, end;
    };
    // The tweed case moves three knobs at once: tone 0 must act as 1, gain 14 as 12 and master -2
    // as 1. The other cases check both ends of one knob, each in a row of its own.
    const Case cases[] = {
        { "tweed57",
          { { "tone", 0 }, { "gain", 14 }, { "master", -2 } },
          { { "tone", 1 }, { "gain", 12 }, { "master", 1 } } },
        { "jazz120", { { "distortion", 12 } }, { { "distortion", 10 } } },
        { "jazz120", { { "distortion", -1 } }, { { "distortion", 0 } } },
        { "pedal-champ", { { "drive", 13 } }, { { "drive", 10 } } },
        { "pedal-champ", { { "drive", -4 } }, { { "drive", 0 } } },
    };
    // Each side builds its own amp, so neither starts from the other's state.
    for (const auto& c : cases)
        EXPECT_TRUE(identical(renderOf(headNamed(c.head), c.beyond), renderOf(headNamed(c.head), c.end)))
            << c.head << " " << labelOf(c.beyond);
}
