/*
 * Checks how an NXStrummer turns a chord into a timed series of string strikes. init picks the
 * strings, their order and the gaps between them, and sends a fast release where one is due; after
 * that each onHit plays on until it returns true. Most tests call these two directly, while one
 * hands the strummer to the instrument's clock and measures the frames. The fixture collects the
 * resulting control messages, and the parameterised cases list which strings remain at which
 * velocity.
 */
#include "music/NXStrummer.h"
#include "TestEnvironment.h"
#include "engine/NXControlModule.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include <gtest/gtest.h>
#include <ostream>

namespace
{
struct Sent
{
    // A copy, so that it stays valid after processCtrlMsg has returned.
    NXCtrlMsg msg;
    int frame;
};

/** Records what reaches the control module; the strum noise bypasses it. */
struct RecordingControl : NXControlModule
{
    void processMidi(NXMidiEvent&, NXCtrlMsg&) override {}
    void processCtrlMsg(NXCtrlMsg& msg) override { sent.push_back({ msg, instrument->frameIndex }); }
    NXInstrument* instrument = nullptr;
    std::vector<Sent> sent;
};

// One fret per string, from index 0: -1 means the string isn't played and 0 that it sounds open.
// This chord therefore plays strings 1 to 5.
constexpr NXChordFrets cMajorOpen { -1, 3, 2, 0, 1, 0 };
constexpr NXChordFrets allStrings { 3, 2, 0, 0, 0, 3 };

class NXStrummerTest : public ::testing::Test
{
protected:
    NXStrummerTest()
    {
        control.instrument = &instrument;
        instrument.controlModule = &control;
        chord.frets = cMajorOpen;
        strummer.chord = &chord;
    }

    /** The strings of the entries that play, in order. */
    std::vector<int> playedStrings() const
    {
        std::vector<int> strings;
        // endIndex is exclusive. Only this range of notes is played; thinning narrows it.
        for (int i = strummer.firstIndex; i < strummer.endIndex; ++i)
            strings.push_back(strummer.notes[static_cast<size_t>(i)].string);
        return strings;
    }

    /** The strum-noise group that init would play. */
    int noiseGroup(NXStrummer::Strum_Type type, int velocity, bool thin)
    {
        // Local lists and bounds take the result, so the range that init left in the strummer can
        // still be examined.
        std::vector<NXCtrlExt> order;
        int first = 0, end = 0;
        NXCtrlExt noise;
        strummer.setStrumNotes(type, order, velocity, first, end, noise, thin);
        return noise.group;
    }

    void render(int frames)
    {
        juce::AudioBuffer<float> buffer(2, frames);
        instrument.renderBlock(const_cast<float**>(buffer.getArrayOfWritePointers()), 2, frames);
    }

    NXInstrument instrument { 4096, NXSamplePool::getInstance(), nullptr };
    RecordingControl control;
    NXChordV1 chord;
    // Comes after the instrument whose address it keeps, so it is destroyed first.
    NXStrummer strummer { &instrument };
    double oneFrame = 1.0;
};

TEST_F(NXStrummerTest, ADownstrokeSpreadsThePlayedStringsEvenlyOverTheStrumTime)
{
    // In the calls to init, the second argument selects palm muting, the fourth, when true, leaves
    // out the fast release, and the last turns on thinning by velocity.
    strummer.init(NXStrummer::StrumDown, false, 100, true, false);
    EXPECT_EQ(playedStrings(), (std::vector<int> { 1, 2, 3, 4, 5 }));
    // Five strings have four gaps, in fractions of the strum time. Each is 1/5 and not 1/4,
    // because a fifth share follows the last string before the strum ends.
    ASSERT_EQ(strummer.gaps.size(), 4u);
    for (double gap : strummer.gaps)
        EXPECT_NEAR(gap, 0.2, 1e-12);
    EXPECT_EQ(noiseGroup(NXStrummer::StrumDown, 100, false), 72);
    EXPECT_TRUE(control.sent.empty()) << "no fast release before an open strum";

    // A strum time of 100 frames: the strings sound 20 frames apart and the strum then ends.
    instrument.addClock(&strummer, 100.0, 1.0, &oneFrame, 0.0, true, false, true);
    // Longer than the 100 frames of the strum, so that its end falls within the block too.
    render(120);
    ASSERT_EQ(control.sent.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        const auto& [msg, frame] = control.sent[i];
        EXPECT_EQ(msg.type, NXCtrlMsg::NoteOn);
        EXPECT_EQ(msg.ext.string, static_cast<int>(i) + 1);
        EXPECT_EQ(msg.ext.fret, cMajorOpen[i + 1]);
        EXPECT_TRUE(msg.ext.strummed);
        EXPECT_EQ(msg.ext.velocity, 100);
        // Strikes are due at frames 0, 20, 40, 60 and 80; one frame of tolerance allows for
        // rounding in the clock.
        EXPECT_NEAR(frame, 20 * static_cast<int>(i), 1);
    }
    EXPECT_TRUE(instrument.clocks.empty()) << "a finished strum leaves the clock list";
}

struct ThinCase
{
    const char* what;
    NXChordFrets frets;
    NXStrummer::Strum_Type type;
    int velocity;
    // In the order they are struck, so an upstroke lists them from high to low.
    std::vector<int> strings;
    int noiseGroup;

    // GoogleTest prints the parameter with this, so a failing case shows its description.
    friend std::ostream& operator<<(std::ostream& out, const ThinCase& c) { return out << c.what; }
};

class StrumThinning : public NXStrummerTest, public ::testing::WithParamInterface<ThinCase>
{
};

TEST_P(StrumThinning, SofterStrumsPlayFewerStrings)
{
    const auto& c = GetParam();
    chord.frets = c.frets;
    strummer.init(c.type, false, c.velocity, false, true);
    EXPECT_EQ(playedStrings(), c.strings);
    // Thinning must be on here as in init above, because it affects the noise group as well.
    EXPECT_EQ(noiseGroup(c.type, c.velocity, true), c.noiseGroup);
}

// A very soft upstroke skips the highest string and takes up to three after it: 5 4 3 2 1 becomes
// 4 3 2, but with only 5 4 3 there it becomes 4 3. The value 3 in the last case matches none of
// the stroke types, so no string is collected and the group is -1.
const ThinCase thinCases[] = {
    { "down, hard: all", cMajorOpen, NXStrummer::StrumDown, 100, { 1, 2, 3, 4, 5 }, 72 },
    { "down, medium: four", cMajorOpen, NXStrummer::StrumDown, 80, { 1, 2, 3, 4 }, 72 },
    { "down, soft: the three lowest", cMajorOpen, NXStrummer::StrumDown, 50, { 1, 2, 3 }, 72 },
    { "down upper, hard: the four upper", allStrings, NXStrummer::StrumDownUpper, 100, { 2, 3, 4, 5 }, 73 },
    { "down upper, medium: inner four", allStrings, NXStrummer::StrumDownUpper, 80, { 1, 2, 3, 4 }, 73 },
    { "down upper, soft, five strings", cMajorOpen, NXStrummer::StrumDownUpper, 40, { 2, 3, 4 }, 73 },
    { "up: highest first, all", cMajorOpen, NXStrummer::StrumUp, 100, { 5, 4, 3, 2, 1 }, 76 },
    { "up, medium", cMajorOpen, NXStrummer::StrumUp, 80, { 5, 4, 3, 2 }, 75 },
    { "up, soft: three from the top", cMajorOpen, NXStrummer::StrumUp, 40, { 5, 4, 3 }, 75 },
    { "up, very soft: inner strings", cMajorOpen, NXStrummer::StrumUp, 20, { 4, 3, 2 }, 76 },
    { "up, very soft, three strings", { -1, -1, -1, 0, 1, 0 }, NXStrummer::StrumUp, 20, { 4, 3 }, 76 },
    { "any other type collects nothing", cMajorOpen, static_cast<NXStrummer::Strum_Type>(3), 100, {}, -1 },
};

INSTANTIATE_TEST_SUITE_P(Cases, StrumThinning, ::testing::ValuesIn(thinCases));

TEST_F(NXStrummerTest, WithoutThinningEveryStringPlays)
{
    strummer.init(NXStrummer::StrumUp, false, 20, false, false);
    EXPECT_EQ(playedStrings(), (std::vector<int> { 5, 4, 3, 2, 1 }));
    // The same upstroke at velocity 40 gives group 75 when thinning is on.
    EXPECT_EQ(noiseGroup(NXStrummer::StrumUp, 40, false), 76);
    EXPECT_EQ(noiseGroup(NXStrummer::StrumDownUpper, 40, false), 73);
}

TEST_F(NXStrummerTest, AnEmptyChordOnlyReleasesFast)
{
    chord.frets = { -1, -1, -1, -1, -1, -1 };
    strummer.init(NXStrummer::StrumDown, false, 100, false, true);
    // The release is sent by init itself, before any onHit.
    ASSERT_EQ(control.sent.size(), 1u);
    EXPECT_EQ(control.sent[0].msg.type, NXCtrlMsg::FastReleaseAll);
    EXPECT_TRUE(strummer.onHit()) << "nothing to play: the strum ends at once";
    EXPECT_EQ(control.sent.size(), 1u);

    // A missing chord has to act like an empty one and end on the first hit.
    strummer.chord = nullptr;
    strummer.init(NXStrummer::StrumDown, false, 100, false, true);
    EXPECT_TRUE(strummer.onHit());
}

TEST_F(NXStrummerTest, APalmMutedStrumReleasesFirstAndPlaysTheMutedGroups)
{
    strummer.init(NXStrummer::StrumDown, true, 100, false, false);
    ASSERT_EQ(control.sent.size(), 1u);
    EXPECT_EQ(control.sent[0].msg.type, NXCtrlMsg::FastReleaseAll);
    std::vector<int> groups;
    // Stands in for the clock: true means the strum is over, so the gaps play no part here.
    while (!strummer.onHit())
        ;
    // Starts at 1 to pass over the fast release.
    for (size_t i = 1; i < control.sent.size(); ++i)
        groups.push_back(control.sent[i].msg.ext.group);
    // The muted group is 30 minus the string: string 1 gives 29 and string 5 gives 25.
    EXPECT_EQ(groups, (std::vector<int> { 29, 28, 27, 26, 25 })) << "strings 1 to 5";
}

TEST_F(NXStrummerTest, TimingHumanisationMovesGapsButKeepsTheStrumLength)
{
    // In percent of a gap: 0.2 may move by 0.02, to between 0.18 and 0.22.
    strummer.timingRandom = 10;
    for (int strum = 0; strum < 20; ++strum)
    {
        strummer.init(NXStrummer::StrumDown, false, 100, false, false);
        ASSERT_EQ(strummer.gaps.size(), 4u);
        double total = 0.0;
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_GE(strummer.gaps[i], 0.18 - 1e-12);
            EXPECT_LE(strummer.gaps[i], 0.22 + 1e-12);
            total += strummer.gaps[i];
        }
        // The last gap isn't held to that band. With the other three at 0.22 it is 0.8 - 0.66 =
        // 0.14, and with them at 0.18 it is 0.26.
        EXPECT_NEAR(total + strummer.gaps[3], 0.8, 1e-12) << "the last gap takes what remains";
    }
}

TEST_F(NXStrummerTest, HumanisedVelocitiesStayInTheMidiRange)
{
    strummer.velocityRandom = 5;
    // Both values lie close to an end of the range, where a random change could step over it.
    for (const int velocity : { 127, 2 })
        for (int strum = 0; strum < 20; ++strum)
        {
            control.sent.clear();
            strummer.init(NXStrummer::StrumDown, false, velocity, false, false);
            while (!strummer.onHit())
                ;
            for (const auto& sent : control.sent)
            {
                // The lower bound is 1 because MIDI reads a note-on with velocity 0 as a note-off.
                EXPECT_GE(sent.msg.ext.velocity, 1);
                EXPECT_LE(sent.msg.ext.velocity, 127);
            }
        }
}

TEST_F(NXStrummerTest, StrummingUsesTheListsReservedAtConstruction)
{
    // A vector that grows beyond its capacity moves to new memory, so an unchanged address shows
    // that init didn't allocate for these lists.
    const auto* notes = strummer.notes.data();
    const auto* gaps = strummer.gaps.data();
    // Six played strings are the largest case, with six notes and five gaps.
    chord.frets = allStrings;
    strummer.init(NXStrummer::StrumDown, false, 100, true, false);
    EXPECT_EQ(strummer.notes.data(), notes);
    EXPECT_EQ(strummer.gaps.data(), gaps);
}
} // namespace
