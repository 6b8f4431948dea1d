// The tab player through the guitar logic's entry points: what each hit sends (key switches, notes,
// velocities, strums), the play order through repeats and endings, the tuning it sets, its modules,
// its transport and the song hand-over from another thread.
#include "../guitar/GuitarRig.h"
#include "TabTestSongs.h"
#include "engine/NXControlModule.h"
#include "params/QOMParamIds.h"
#include "tab/NXTabConversion.h"
#include "tab/NXTabPlayer.h"
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace
{
namespace id = QOMParamId;

/** Stands in for the control module: records what reaches it and lets nothing sound. */
struct Recorder : NXControlModule
{
    struct Key
    {
        int key, velocity;
        bool on;
    };
    // Only status 0x90 counts as a press; any other status is stored with `on` false, so releases
    // stay in the list without satisfying hasKey().
    void processMidi(NXMidiEvent& event, NXCtrlMsg& msg) override
    {
        keys.push_back({ event.data1, event.data2, event.status == 0x90 });
        msg.type = NXCtrlMsg::NoAction;
    }
    void processCtrlMsg(NXCtrlMsg& msg) override
    {
        // The copy must be taken before the type is overwritten: noteOns() selects by type and
        // would otherwise find nothing.
        messages.push_back(msg);
        msg.type = NXCtrlMsg::NoAction;
    }
    // Keeps the order of arrival, so index 0 is the first note sent since `messages` was last
    // cleared.
    std::vector<NXCtrlMsg> noteOns() const
    {
        std::vector<NXCtrlMsg> out;
        for (const auto& m : messages)
            if (m.type == NXCtrlMsg::NoteOn)
                out.push_back(m);
        return out;
    }
    bool hasKey(int key) const
    {
        return std::any_of(keys.begin(), keys.end(), [key](const Key& k) { return k.key == key && k.on; });
    }
    std::vector<NXCtrlMsg> messages;
    std::vector<Key> keys;
};

// Strings count from 1, the highest. The default velocity 95 passes through the player's mapping
// unchanged, so tests that don't care about velocity can ignore the mapping.
NXTabNote note(int string, int fret, int velocity = 95)
{
    NXTabNote n;
    n.string = string;
    n.value = fret;
    n.velocity = velocity;
    return n;
}

/** A song of one-beat measures, each a whole note with the given notes. */
NXTabSong songOf(const std::vector<std::vector<NXTabNote>>& measures, int durationValue = 1)
{
    NXTabSong song = makeGuitarSong(static_cast<int>(measures.size()), 1);
    song.tempo = 120;
    auto& track = song.tracks[0];
    // MIDI pitches from the highest string down to the lowest, the order in which a track stores
    // its strings. They are the standard tuning from which the tuner test measures its offsets.
    const int standard[6] = { 64, 59, 55, 50, 45, 40 };
    for (int s = 0; s < 6; ++s)
        track.strings[static_cast<size_t>(s)].value = standard[s];
    for (size_t m = 0; m < measures.size(); ++m)
    {
        // Only the first beat is filled, and an inner list without notes leaves that beat silent.
        // Tests that need more beats resize the measure themselves.
        auto& beat = track.measures[m].beats[0];
        beat.firstVoice().duration.value = durationValue;
        beat.firstVoice().notes = measures[m];
    }
    return song;
}

class TabPlayerTest : public ::testing::Test
{
protected:
    TabPlayerTest()
    {
        rig.params.firstPreparation = 1;
        // A quarter note every 100 frames keeps the songs short.
        rig.params.timing.ppqPerSample = 0.01;
        set(QOMParamId::tabVelocityProportion, 100.0f);
        // Only the instrument's pointer is redirected. The player under test still belongs to the
        // rig's own control module, which is why player() goes through rig.control.
        rig.instrument.controlModule = &recorder;
    }
    // `recorder` is declared after `rig` and so is destroyed first. Without this step the
    // instrument would still point to the dead recorder while the rig is torn down.
    ~TabPlayerTest() override { rig.instrument.controlModule = &rig.control; }

    NXTabPlayer& player() { return rig.control.tabPlayer; }
    void set(int parameter, float value) { rig.params.setParameter(parameter, value); }
    float get(int parameter) { return rig.params.getParameter(parameter); }
    // Starts the song through the play parameter, as a user's switch would. A failed ASSERT
    // returns only from this helper, so the calling test goes on to its own checks.
    void play(NXTabSong song)
    {
        ASSERT_TRUE(player().setSong(std::move(song)));
        set(id::tabPlay, 1.0f);
        ASSERT_TRUE(player().on);
    }
    void render(int frames) { rig.render(frames); }
    /** The real value of the player's last setting of an automatable parameter (it sends normalised ones). */
    float lastSetFromAudio(int parameter)
    {
        // Searches from the newest entry back, so a value sent twice yields the later one. The
        // result -100 means the parameter was never sent and matches none of the expected tunings.
        for (auto it = rig.api.fromAudio.rbegin(); it != rig.api.fromAudio.rend(); ++it)
            if (it->first == parameter)
                return rig.params.params[static_cast<size_t>(parameter)]->deNormalize(it->second);
        return -100.0f;
    }

    zorvtest::GuitarRig rig;
    Recorder recorder;
};
} // namespace

TEST_F(TabPlayerTest, WithoutASongThePlaySwitchStaysOff)
{
    set(id::tabPlay, 1.0f);
    EXPECT_FALSE(player().on);
    EXPECT_EQ(get(id::tabPlay), 0.0f);
}

TEST_F(TabPlayerTest, RepeatsWithAlternateEndingsPlayInOrderThenTheSongStops)
{
    // A (repeat open), B (ending 1, closes the repeat once), C (ending 2), D.
    auto song = songOf({ { note(1, 1) }, { note(1, 2) }, { note(1, 3) }, { note(1, 4) } });
    // The path is A, B, back to A, then past B because its ending has had its pass, then C and D.
    // That gives frets 1, 2, 1, 3, 4.
    auto& measures = song.tracks[0].measures;
    measures[0].header.repeatOpen = true;
    measures[1].header.alternateEndings = 1;
    measures[1].header.repeatClose = 1;
    measures[2].header.alternateEndings = 2;
    play(std::move(song));

    // A 4/4 bar takes 400 frames. Five bars are played, so the song ends at frame 2000 and the
    // rest of the 4000 frames shows that nothing follows.
    render(10 * 400);
    std::vector<int> frets;
    for (const auto& m : recorder.noteOns())
        frets.push_back(m.ext.fret);
    EXPECT_EQ(frets, (std::vector<int> { 1, 2, 1, 3, 4 }));
    EXPECT_FALSE(player().on) << "looping off: the song ends";
    EXPECT_EQ(get(id::tabPlay), 0.0f);
}

TEST_F(TabPlayerTest, AMeasureLastsItsTimeSignatureHoweverFewBeatsItHolds)
{
    // 4/4 bars: two eighths and nothing more (a bar left unfinished), an empty bar, then a quarter.
    NXTabSong song = songOf({ { note(1, 1) }, {}, { note(1, 3) } }, 4);
    auto& measures = song.tracks[0].measures;
    measures[0].beats.resize(2);
    measures[0].beats[0].firstVoice().duration.value = 8;
    measures[0].beats[1].firstVoice().duration.value = 8;
    measures[0].beats[1].firstVoice().notes = { note(1, 2) };
    measures[1].beats.clear();
    play(std::move(song));

    // A quarter note lasts 100 frames: the notes fall at 0, 50 and 800 (the third bar's line).
    std::vector<int> frames;
    // Rendering in steps of 10 frames dates each note by the start of the step it fell in, hence
    // the tolerance of 10 below.
    for (int frame = 0; frame < 1000; frame += 10)
    {
        render(10);
        // Adds one entry for each note-on that arrived during this step, so `frames` runs parallel
        // to noteOns().
        for (size_t n = frames.size(); n < recorder.noteOns().size(); ++n)
            frames.push_back(frame);
    }
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_NEAR(frames[1], 50, 10);
    EXPECT_NEAR(frames[2], 800, 10) << "the next bar starts on its bar line";
}

TEST_F(TabPlayerTest, LoopingStartsTheSongOver)
{
    set(id::tabLoop, 1.0f);
    play(songOf({ { note(1, 1) }, { note(1, 2) } }));
    // Five bars take 2000 frames; the extra 100 reach into the sixth, whose note completes the
    // third pass through the two-bar song.
    render(5 * 400 + 100);
    std::vector<int> frets;
    for (const auto& m : recorder.noteOns())
        frets.push_back(m.ext.fret);
    EXPECT_EQ(frets, (std::vector<int> { 1, 2, 1, 2, 1, 2 }));
    EXPECT_TRUE(player().on);
}

TEST_F(TabPlayerTest, VelocitiesAreMappedScaledAndReservedForHarmonics)
{
    struct Case
    {
        float proportion;
        NXTabNote n;
        int expected; // -1: nothing sent
    };
    auto accented = note(1, 3, 95);
    accented.effect.accentuated = true;
    auto artificial = note(1, 3, 95);
    artificial.effect.harmonic = true;
    artificial.effect.harmonicType = 1;
    auto naturalOff = note(1, 4, 95);
    naturalOff.effect.harmonic = true;
    auto naturalOn = note(1, 12, 95);
    naturalOn.effect.harmonic = true;
    // Ordinary velocities end at 125 here (127 becomes 125), which leaves 126 to tell an accent
    // and 127 an artificial harmonic. A natural harmonic sounds at fret 12 with its plain
    // velocity, while at fret 4 no note is sent at all.
    const Case cases[] = { { 100, note(1, 0, 95), 95 }, { 100, note(1, 0, 111), 110 }, { 100, note(1, 0, 127), 125 },
                           { 50, note(1, 0, 79), 40 },  { 100, accented, 126 },        { 100, artificial, 127 },
                           { 100, naturalOff, -1 },     { 100, naturalOn, 95 } };
    for (const auto& c : cases)
    {
        // The recorder outlives each case; without clearing, the notes of earlier cases would be
        // counted in ons.size().
        recorder.messages.clear();
        set(id::tabPlay, 0.0f);
        set(id::tabVelocityProportion, c.proportion);
        play(songOf({ { c.n } }));
        // One frame is enough, because the first beat is hit at the very start of the song.
        render(1);
        const auto ons = recorder.noteOns();
        if (c.expected < 0)
            EXPECT_TRUE(ons.empty()) << c.n.value;
        else
        {
            ASSERT_EQ(ons.size(), 1u) << c.n.value;
            EXPECT_EQ(ons[0].ext.velocity, c.expected) << c.n.velocity;
            EXPECT_EQ(ons[0].ext.string, 5) << "string 1 is the highest slot";
        }
    }
}

TEST_F(TabPlayerTest, AChordOfThreeVelocitiesAndANaturalHarmonicKeySwitch)
{
    auto harmonic = note(2, 12);
    harmonic.effect.harmonic = true;
    auto song = songOf({ { note(1, 0, 95), note(2, 0, 111), note(3, 0, 127) } });
    play(std::move(song));
    render(1);
    std::vector<int> velocities;
    for (const auto& m : recorder.noteOns())
        velocities.push_back(m.ext.velocity);
    // The notes go out in the order the beat stores them, string 1 first, and each string keeps
    // its own mapped velocity instead of sharing one for the chord.
    EXPECT_EQ(velocities, (std::vector<int> { 95, 110, 125 }));
    EXPECT_TRUE(recorder.hasKey(24)) << "every untied beat selects Sus first";
}

TEST_F(TabPlayerTest, TheTrackTuningSetsTheStringTuners)
{
    struct Case
    {
        std::vector<int> offsets;  // per string from the highest, semitones from standard
        std::vector<float> tuners; // 300 (lowest) .. 305
    };
    // The two lists run in opposite directions: lowering only the lowest string puts -2 last in
    // the offsets and first in the tuners. Five semitones down on every string leaves all tuners
    // at 0; it is not cut to some nearest value.
    const Case cases[] = { { { -2, -2, -2, -2, -2, -2 }, { -2, -2, -2, -2, -2, -2 } },
                           { { 0, 0, 0, 0, 0, -2 }, { -2, 0, 0, 0, 0, 0 } },
                           { { -5, -5, -5, -5, -5, -5 }, { 0, 0, 0, 0, 0, 0 } } };
    for (const auto& c : cases)
    {
        set(id::tabPlay, 0.0f);
        auto song = songOf({ { note(1, 0) } });
        const int standard[6] = { 64, 59, 55, 50, 45, 40 };
        for (int s = 0; s < 6; ++s)
            song.tracks[0].strings[static_cast<size_t>(s)].value = standard[s] + c.offsets[static_cast<size_t>(s)];
        // Without this, a tuner value sent for the previous case could pass for one sent by this
        // song.
        rig.api.fromAudio.clear();
        play(std::move(song));
        std::vector<float> tuners;
        for (int k = 0; k < 6; ++k)
            tuners.push_back(lastSetFromAudio(id::firstStringTuning + k));
        EXPECT_EQ(tuners, c.tuners) << c.offsets[0];
    }
}

TEST_F(TabPlayerTest, StrokeBeatsStrumWithTheStrokeLength)
{
    set(id::tabFixedByStrum, 0.0f);
    set(id::tabStrumTimeProportion, 100.0f);
    rig.params.timing.tempo = 120.0;
    // Five notes on a six-string track: string 6 is left out on purpose, to show how a string
    // without a note appears in the strummed chord.
    auto song = songOf({ { note(1, 0), note(2, 1), note(3, 0), note(4, 2), note(5, 3) } }, 4);
    song.tracks[0].measures[0].beats[0].effect.strokeDirection = 2;
    song.tracks[0].measures[0].beats[0].effect.strokeValue = 16;
    play(std::move(song));
    // Starting the song already sends settings such as the tuning. Clearing after play() leaves
    // only what the first frame sends.
    rig.api.fromAudio.clear();
    render(1);
    const auto strumTime = std::find_if(rig.api.fromAudio.begin(), rig.api.fromAudio.end(),
                                        [](const auto& p) { return p.first == id::strumTime; });
    ASSERT_NE(strumTime, rig.api.fromAudio.end());
    // A quarter lasts 0.5 s at 120 BPM and a sixteenth is a quarter of that, 0.125 s, which the
    // proportion of 100 leaves unscaled.
    EXPECT_FLOAT_EQ(strumTime->second, 0.125f) << "a sixteenth at 120 BPM";
    EXPECT_TRUE(rig.control.strummer.on);
    // An exact count, since finding the strummer would not reveal that it had been added to the
    // clocks twice.
    EXPECT_EQ(std::count(rig.instrument.clocks.begin(), rig.instrument.clocks.end(), &rig.control.strummer), 1);
    // Chord frets run from the lowest string up, the reverse of the note list: no note on string 6
    // gives -1, then come fret 3 on string 5, 2 on string 4, 0, 1 and 0.
    const NXChordFrets expected { -1, 3, 2, 0, 1, 0 };
    EXPECT_EQ(player().strumChord.frets, expected);
}

TEST_F(TabPlayerTest, ATrillAlternatesHammerAndPullOffGroups)
{
    auto trill = note(3, 5);
    trill.effect.trill = true;
    trill.effect.trillFret = 7;
    trill.effect.trillDuration.value = 16; // a quarter of a quarter: 25 frames here
    play(songOf({ { trill } }, 4));
    // With 25 frames between hits, notes fall at 0, 25, 50 and 75, so 80 frames hold the four that
    // are required.
    render(80);
    const auto ons = recorder.noteOns();
    ASSERT_GE(ons.size(), 4u);
    EXPECT_EQ(ons[0].ext.fret, 5);
    EXPECT_EQ(ons[1].ext.fret, 7);
    // The group is the string slot plus an offset for the articulation. String 3 lies in slot 3
    // (string 1 is slot 5), so a hammer-on gives 9 and a pull-off 33.
    EXPECT_EQ(ons[1].ext.group, 3 + 6) << "up to the trill fret as a hammer-on";
    EXPECT_EQ(ons[2].ext.fret, 5);
    EXPECT_EQ(ons[2].ext.group, 3 + 30) << "back down as a pull-off";
}

TEST(TabModules, BendAndVibratoCurves)
{
    const std::vector<NXTabBendPoint> bend { { 0, 0, false }, { 600, 4, false }, { 1200, 4, false } };
    double value = 0.0;
    bool finished = false;
    // The centre 0.5 means no bend, so a curve starting at height 0 has to begin there.
    ASSERT_TRUE(NXTabBendModule::curveValue(bend, 0, value, finished));
    EXPECT_DOUBLE_EQ(value, 0.5);
    EXPECT_FALSE(NXTabBendModule::curveValue(bend, 601, value, finished)) << "written every 8 hits only";
    ASSERT_TRUE(NXTabBendModule::curveValue(bend, 1200, value, finished));
    EXPECT_TRUE(finished);
    // One unit of bend height moves the value by 1/48, so height 4 ends at about 0.583.
    EXPECT_NEAR(value, 0.5 + 4.0 / 48.0, 1e-9);
    // A dip mirrors a rise about the centre.
    const std::vector<NXTabBendPoint> rise { { 0, 0, false }, { 1200, 8, false } };
    const std::vector<NXTabBendPoint> dip { { 0, 0, false }, { 1200, -8, false } };
    double up = 0.0, down = 0.0;
    // The return values can be ignored: 400 is a multiple of 8, so a value is written at this
    // position for both curves.
    NXTabBendModule::curveValue(rise, 400, up, finished);
    NXTabBendModule::curveValue(dip, 400, down, finished);
    EXPECT_NEAR(up - 0.5, 0.5 - down, 1e-9);

    // The value climbs by 0.01 per unit to 0.96 at 96, is still there at 104 and is back at 0 by
    // 200. A negative result, as for 9, is no curve value; positions between the multiples of 8
    // give none. With `false` the height is 0.74 of this: 0.08 becomes 0.0592.
    EXPECT_DOUBLE_EQ(NXTabVibratoModule::valueAt(8, true), 0.08);
    EXPECT_DOUBLE_EQ(NXTabVibratoModule::valueAt(96, true), 0.96);
    EXPECT_DOUBLE_EQ(NXTabVibratoModule::valueAt(104, true), 0.96);
    EXPECT_DOUBLE_EQ(NXTabVibratoModule::valueAt(200, true), 0.0);
    EXPECT_LT(NXTabVibratoModule::valueAt(9, true), 0.0);
    EXPECT_NEAR(NXTabVibratoModule::valueAt(8, false), 0.0592, 1e-9);
}

TEST_F(TabPlayerTest, FretsAreClampedToTheNeck)
{
    auto grace = note(1, 5);
    grace.effect.grace = true;
    // The grace note is sent before its main note, so the first note-on carries this fret, brought
    // down from 40 to 22.
    grace.effect.graceFret = 40;
    play(songOf({ { grace } }, 4));
    render(1);
    const auto ons = recorder.noteOns();
    ASSERT_FALSE(ons.empty());
    EXPECT_EQ(ons[0].ext.fret, 22) << "a grace fret beyond the neck";
}

TEST_F(TabPlayerTest, TransportCommandsMoveByMeasuresAndMarkers)
{
    auto song = songOf({ { note(1, 0) }, { note(1, 1) }, { note(1, 2) }, { note(1, 3) } });
    song.tracks[0].measures[2].header.markerName = "tChorus";
    // The song is set but never started: the commands have to move the position of a stopped
    // player too.
    ASSERT_TRUE(player().setSong(std::move(song)));
    player().runCommand(NXTabPlayer::previousMarkerCommand, 0, 0);
    EXPECT_EQ(player().currentMeasure(), 0) << "no marker before the first measure";
    player().runCommand(NXTabPlayer::nextMarkerCommand, 0, 0);
    EXPECT_EQ(player().currentMeasure(), 2);
    player().runCommand(NXTabPlayer::lastMeasureCommand, 0, 0);
    EXPECT_EQ(player().currentMeasure(), 3);
    player().runCommand(NXTabPlayer::nextMeasureCommand, 0, 0);
    EXPECT_EQ(player().currentMeasure(), 3) << "nothing after the last measure";
    player().runCommand(NXTabPlayer::previousMeasureCommand, 0, 0);
    EXPECT_EQ(player().currentMeasure(), 2);
    // The argument is a measure index counted from 0, so 1 leads to the second measure.
    player().runCommand(NXTabPlayer::jumpCommand, 1, 0);
    EXPECT_EQ(player().currentMeasure(), 1);
    // Valid indices are 0 to 3. The first one past the end and a negative one are refused with
    // false, not moved to the nearest measure.
    EXPECT_FALSE(player().jumpToBeat(4, 0));
    EXPECT_FALSE(player().jumpToBeat(-1, 0));
    player().runCommand(NXTabPlayer::firstMeasureCommand, 0, 0);
    EXPECT_EQ(player().currentMeasure(), 0);
}

TEST_F(TabPlayerTest, ASongWithoutTempoPlaysAt120AndTrackChoicesMustBePlayable)
{
    auto song = songOf({ { note(1, 0) } });
    song.tempo = 0;
    auto drums = song.tracks[0];
    drums.percussion = true;
    song.tracks.push_back(drums);
    // The list is now guitar, drums, guitar, which puts a refused track between two playable ones.
    // Pushing a vector's own element is allowed even when the vector has to grow.
    song.tracks.push_back(song.tracks[0]);
    ASSERT_TRUE(player().setSong(std::move(song)));
    EXPECT_EQ(player().getSong().tempo, 120);
    set(id::tabSync, 0.0f);
    // A host tempo unlike the song's shows which one counts: with sync off the interval is 60 /
    // 120 = 0.5 s, where the host's 60 BPM would give 1 s.
    rig.params.timing.tempo = 60.0;
    EXPECT_DOUBLE_EQ(player().clockInterval(), 0.5);

    set(id::tabTrack, 1.0f);
    EXPECT_EQ(get(id::tabTrack), 0.0f) << "a drum track is refused";
    set(id::tabTrack, 2.0f);
    EXPECT_EQ(get(id::tabTrack), 2.0f);
    EXPECT_EQ(player().getTrackIndex(), 2);
}

TEST_F(TabPlayerTest, ASongPublishedFromAnotherThreadIsAdoptedAtTheNextBlock)
{
    ASSERT_TRUE(player().setSong(songOf({ { note(1, 1) } })));
    // From now on this thread is the audio thread.
    rig.params.audioThread = std::this_thread::get_id();
    std::thread loader([this] { ASSERT_TRUE(player().setSong(songOf({ { note(1, 2) }, { note(1, 3) } }))); });
    // The load is complete before anything is checked, so the old song seen next is due to the
    // hand-over and not to a slow thread.
    loader.join();
    EXPECT_EQ(player().getTrack().measures.size(), 1u) << "the audio side keeps its song until it adopts";
    player().adoptPublishedSong();
    EXPECT_EQ(player().getTrack().measures.size(), 2u);
    EXPECT_EQ(player().currentMeasure(), 0);
    // Starts at a value no track has, so the 0 checked below must have been written by
    // shareSong().
    int track = -1;
    EXPECT_EQ(player().shareSong(&track)->tracks[0].measures.size(), 2u);
    EXPECT_EQ(track, 0);
}

TEST_F(TabPlayerTest, AReloadResumesAtTheMeasureTheAudioThreadShowsWhenItAdoptsTheSong)
{
    ASSERT_TRUE(player().setSong(makeGuitarSong(8, 4)));
    rig.params.audioThread = std::this_thread::get_id();
    ASSERT_TRUE(player().jumpToBeat(5, 2));
    // Asks to keep the position but names no measure: the measure is read when the song is
    // adopted, not when it is loaded.
    NXTabPlayer::Resume resume;
    resume.trackIndex = 0;
    resume.keepPosition = true;
    // Joining inside the lambda makes each reload finish before the test goes on, and keeps
    // `resume` and `bars` alive for as long as the loader uses them.
    const auto reload = [&](int bars)
    {
        std::thread loader([&] { ASSERT_TRUE(player().setSong(makeGuitarSong(bars, 4), &resume)); });
        loader.join();
    };
    reload(8);
    EXPECT_EQ(player().measureIndex, 5) << "the loading thread writes no position";
    EXPECT_EQ(player().beatIndex, 2);
    // The host moves the player before the block that adopts the song: the resume follows the move.
    ASSERT_TRUE(player().jumpToBeat(3, 1));
    player().adoptPublishedSong();
    // The measure of the later jump wins over measure 5, where the player stood at the load. The
    // beat is not kept: playing resumes at the start of the measure, although the jump went to
    // beat 1.
    EXPECT_EQ(player().measureIndex, 3);
    EXPECT_EQ(player().beatIndex, 0);
    EXPECT_EQ(player().shownPosition().measure, 3);
    EXPECT_EQ(player().shownPosition().beat, 0);

    // A song without that measure starts at its beginning.
    ASSERT_TRUE(player().jumpToBeat(6, 0));
    reload(2);
    player().adoptPublishedSong();
    EXPECT_EQ(player().measureIndex, 0);
}

TEST(TabConversion, MeasuresBecomeStrumPatternEvents)
{
    // Builds one measure with a beat per velocity, each a down stroke over all six open strings.
    auto strummed = [](std::vector<int> velocities)
    {
        NXTabSong song = makeGuitarSong(1, static_cast<int>(velocities.size()));
        auto& beats = song.tracks[0].measures[0].beats;
        for (size_t i = 0; i < beats.size(); ++i)
        {
            beats[i].effect.strokeDirection = 2;
            for (int s = 1; s <= 6; ++s)
                beats[i].firstVoice().notes.push_back(note(s, 0, velocities[i]));
        }
        return song.tracks[0].measures[0];
    };
    // Each event holds a key, a velocity and its first and last step. A bar has 16 steps, so a
    // quarter covers four, such as 4 to 7. The velocities are mapped as well: 79 becomes 80.
    const std::vector<NXSEQNote> downs { { 72, 95, 0, 3 }, { 72, 80, 4, 7 }, { 72, 95, 8, 11 }, { 72, 80, 12, 15 } };
    EXPECT_EQ(NXTabConversion::measureToPatternEvents(strummed({ 95, 79, 95, 79 })), downs);

    auto withRest = strummed({ 95, 95, 95, 95 });
    withRest.beats[1].firstVoice().notes.clear();
    // A rest after a played beat is an event of its own, with key 78 and velocity 30 over the
    // steps of that beat.
    EXPECT_EQ(NXTabConversion::measureToPatternEvents(withRest)[1], (NXSEQNote { 78, 30, 4, 7 }));
    auto firstRest = strummed({ 95, 95, 95, 95 });
    firstRest.beats[0].firstVoice().notes.clear();
    EXPECT_EQ(NXTabConversion::measureToPatternEvents(firstRest).size(), 3u) << "a first-beat rest adds nothing";
}

TEST_F(TabPlayerTest, MidiExportOfFourQuartersReadsBackWithJuce)
{
    auto song = songOf({ {} });
    auto& beats = song.tracks[0].measures[0].beats;
    beats.assign(4, beats[0]);
    for (auto& b : beats)
    {
        b.firstVoice().duration.value = 4;
        b.firstVoice().notes = { note(1, 0, 95) };
    }
    song.title = "tSong";
    ASSERT_TRUE(player().setSong(std::move(song)));
    rig.params.exportByChannel = true;
    // Slot 5 is string 1, the one that plays here. Its channel is stored from 0, while JUCE counts
    // channels from 1, so the note-offs below read 1.
    rig.params.stringChannels[5] = 0;

    const juce::File file(juce::String(player().generateFile()));
    // The title's first character is not part of the file name: "tSong" gives "Song.mid".
    EXPECT_EQ(file.getFileName(), "Song.mid");
    EXPECT_EQ(file.getParentDirectory().getFileName(), "Temp Mid Tab");
    juce::FileInputStream in(file);
    juce::MidiFile midi;
    int format = 0;
    ASSERT_TRUE(midi.readFrom(in, true, &format));
    EXPECT_EQ(format, 1);
    ASSERT_EQ(midi.getNumTracks(), 1);
    EXPECT_EQ(midi.getTimeFormat(), 480);

    std::vector<std::tuple<int, int, int, int>> events; // tick, kind (0 on, 1 off, 2 CC64), note, value
    for (const auto* holder : *midi.getTrack(0))
    {
        const auto& m = holder->message;
        const int tick = juce::roundToInt(m.getTimeStamp());
        // The last field differs by kind: a note-on stores its velocity, but a note-off stores its
        // channel, which is how the channel choice gets checked.
        if (m.isNoteOn())
            events.emplace_back(tick, 0, m.getNoteNumber(), m.getVelocity());
        else if (m.isNoteOff())
            events.emplace_back(tick, 1, m.getNoteNumber(), m.getChannel());
        else if (m.isController())
            events.emplace_back(tick, 2, m.getControllerNumber(), m.getControllerValue());
    }
    // A quarter is 480 ticks and each note ends 2 ticks before the next beat, at 478, 958, 1438
    // and 1918. The first note starts at tick 1, so that key switch 24 at tick 0 comes before it;
    // the switch is released at 60.
    const std::vector<std::tuple<int, int, int, int>> expected {
        { 0, 2, 64, 1 },    { 0, 0, 24, 30 },    { 1, 0, 64, 95 },   { 60, 1, 24, 1 },
        { 478, 1, 64, 1 },  { 480, 0, 64, 95 },  { 958, 1, 64, 1 },  { 960, 0, 64, 95 },
        { 1438, 1, 64, 1 }, { 1440, 0, 64, 95 }, { 1918, 1, 64, 1 },
    };
    EXPECT_EQ(events, expected);
}

TEST_F(TabPlayerTest, MidiExportWithoutSongOrWithAnUnsafeTitle)
{
    EXPECT_EQ(player().generateFile(), "");
    auto song = songOf({ { note(1, 0) } });
    // Used unchanged, the separators and parent steps in this title would lead out of the export
    // folder.
    song.title = "t../../evil/na:me";
    ASSERT_TRUE(player().setSong(std::move(song)));
    const juce::File file(juce::String(player().generateFile()));
    EXPECT_EQ(file.getParentDirectory().getFileName(), "Temp Mid Tab") << "the file stays in the export folder";
    EXPECT_TRUE(file.existsAsFile());
}

TEST_F(TabPlayerTest, AMeasureBecomesARiff)
{
    // Wraps a single measure in a track of its own, so the conversion always works on index 0 and
    // fills a fresh riff.
    const auto riffOf = [this](const NXTabMeasure& measure)
    {
        NXTabTrack track;
        track.measures = { measure };
        NXRiff riff;
        NXTabConversion::measureToRiff(track, 0, 240, 16, nullptr, rig.control.riffer, riff);
        return riff;
    };
    const auto beginsAndEnds = [](const std::vector<NXRiffNote>& row)
    {
        std::vector<std::pair<int, int>> out;
        for (const auto& n : row)
            out.emplace_back(n.begin, n.end);
        return out;
    };
    NXTabSong eighths = makeGuitarSong(1, 8);
    auto& measure = eighths.tracks[0].measures[0];
    for (auto& b : measure.beats)
    {
        b.firstVoice().duration.value = 8;
        b.firstVoice().notes = { note(1, 3, 127) };
    }
    const auto riff = riffOf(measure);
    // The bar has 16 steps, so an eighth covers two, and both ends are inclusive: 0 to 1, then 2
    // to 3. Row 5 belongs to string 1, as the rows count from the lowest string.
    EXPECT_EQ(beginsAndEnds(riff.rows[5]),
              (std::vector<std::pair<int, int>> {
                  { 0, 1 }, { 2, 3 }, { 4, 5 }, { 6, 7 }, { 8, 9 }, { 10, 11 }, { 12, 13 }, { 14, 15 } }));
    EXPECT_EQ(riff.rows[5][0].fret, 3);
    EXPECT_EQ(riff.rows[5][0].velocity, 125);

    NXTabSong triplets = makeGuitarSong(1, 3);
    for (auto& b : triplets.tracks[0].measures[0].beats)
    {
        b.firstVoice().duration.value = 8;
        b.firstVoice().duration.tupletEnters = 3;
        b.firstVoice().duration.tupletTimes = 2;
        b.firstVoice().notes = { note(6, 0) };
    }
    // Three eighths in the time of two last 4/3 steps each and start at 0, 1.33 and 2.67. Cut to
    // whole steps these are 0, 1 and 2, and each note ends just before the next start, the last
    // one at step 3.
    EXPECT_EQ(beginsAndEnds(riffOf(triplets.tracks[0].measures[0]).rows[0]),
              (std::vector<std::pair<int, int>> { { 0, 0 }, { 1, 1 }, { 2, 3 } }));

    auto strummed = measure;
    strummed.beats[0].effect.strokeDirection = 2;
    // Beat 1 also has a stroke direction, so its absence from the chord row comes from its dead
    // notes and not from a missing stroke.
    strummed.beats[1].firstVoice().notes = { note(2, 0), note(3, 0) };
    strummed.beats[1].firstVoice().notes[0].effect.deadNote = true;
    strummed.beats[1].firstVoice().notes[1].effect.deadNote = true;
    strummed.beats[1].deadNoteVelocity = 95;
    strummed.beats[1].effect.strokeDirection = 1;
    const auto mixed = riffOf(strummed);
    ASSERT_EQ(mixed.rows[NXRiff::chordRow].size(), 1u) << "a beat with a dead note makes no chord entry";
    EXPECT_TRUE(mixed.rows[NXRiff::chordRow][0].strumDown);
    EXPECT_EQ(mixed.rows[NXRiff::chordRow][0].velocity, 127) << "the first note's velocity, not mapped";
    ASSERT_EQ(mixed.rows[NXRiff::fxRow].size(), 1u) << "one FX note from the first dead note";
    EXPECT_EQ(mixed.rows[NXRiff::fxRow][0].articulation, 4) << "key 93 is FX index 4";
}

TEST_F(TabPlayerTest, AWideBendNeverLeavesThePitchBendRange)
{
    auto bent = note(3, 5);
    bent.effect.bend = true;
    // At 1/48 per unit these points would reach 0.5 + 40/48 = 1.33 and 0.5 - 40/48 = -0.33, so
    // both limits of the range are put to the test.
    bent.effect.bendPoints = { { 0, 0, false }, { 600, 40, false }, { 1200, -40, false } };
    play(songOf({ { bent } }, 4));
    rig.api.fromAudio.clear();
    render(100);
    int writes = 0;
    for (const auto& [parameter, value] : rig.api.fromAudio)
        if (parameter == id::pitchBend)
        {
            ++writes;
            EXPECT_GE(value, 0.0f);
            EXPECT_LE(value, 1.0f);
        }
    // Without a minimum count the range checks in the loop would also pass if no bend were ever
    // sent.
    EXPECT_GT(writes, 10);
}

TEST_F(TabPlayerTest, ATrackChoiceOrATempoChangeAndASongLoadFromTwoThreadsBeforeTheFirstBlockNeverMeet)
{
    // Before a block has run a state restore (choosing a track, or switching tab sync, which re-times
    // the song) and a tab page loading a song both act on the player at once: neither may read the
    // record the other frees.
    const std::vector<std::pair<const char*, std::function<void()>>> restores {
        { "track choice", [this] { player().chooseTrack(0); } },
        { "tab sync", [this] { set(id::tabSync, get(id::tabSync) > 0.5f ? 0.0f : 1.0f); } },
    };
    for (const auto& [what, restore] : restores)
    {
        SCOPED_TRACE(what);
        // The first song is in place before the second thread starts, so its actions find a song
        // to work on from the first call.
        ASSERT_TRUE(player().setSong(makeGuitarSong(2, 4)));
        std::atomic<bool> stop { false };
        std::thread restorer(
            [&stop, &action = restore]
            {
                while (!stop)
                    action();
            });
        // The many loads give the two threads time to overlap. The interleaving itself is not
        // asserted; a clash would show as a crash or in a thread checker.
        for (int load = 0; load < 200; ++load)
            ASSERT_TRUE(player().setSong(makeGuitarSong(2, 4)));
        stop = true;
        // The thread uses `stop`, which lives only for this pass of the loop, and destroying a
        // std::thread that is still joinable would end the program.
        restorer.join();
    }
}
