// Beat playback: what one hit of the tab player sends the guitar logic. Key switches go in as MIDI
// events and notes as control messages, exactly as live playing does, so that string choice, legato,
// harmonics and release noises treat the tab like a player. Audio thread; nothing here allocates.

#include "base/KRLocalPluginController.h"
#include "engine/NXInstrument.h"
#include "music/NXStrummer.h"
#include "music/NXUtility.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include "tab/NXTabPlayer.h"
#include <algorithm>
#include <cmath>

namespace
{
namespace id = QOMParamId;

// Key switches and effect keys of the guitar logic.
constexpr int susKey = 24, naturalHarmonicKey = 25, palmMuteKey = 26, slideInOutKey = 27;
constexpr int legatoSlideKey = 28, hammerKey = 29;
constexpr int strumKeyAllMuted = 77, strumEndNoiseKey = 92, ghostNoteKey = 91, deadNoteKeys = 93;
// Indexed by string count minus string number, so the first entry belongs to the lowest string: on
// six strings, string 6 takes entry 0 and string 1 takes entry 5.
constexpr int slapKeys[6] = { 102, 101, 103, 89, 92, 90 };
constexpr int keySwitchVelocity = 80;
/** Velocity 127 is reserved for harmonics. */
constexpr int harmonicVelocity = 127;
constexpr int accentVelocity = 126;
/** Sample groups by string, added to the string number. */
constexpr int hammerGroup = 6, popGroup = 36;
/** The editor's pick animation: flag 2 for a down-stroke, 3 for an up-stroke. */
constexpr int downStrokeFlag = 2;
constexpr int userChordType = 30;

// Accepts null, so that callers can ask about a previous beat that does not exist.
bool stroked(const NXTabBeat* b) noexcept
{
    return b != nullptr && b->effect.strokeDirection != 0;
}

// Turns the song's string number (1 = highest) into a slot counted from the lowest string: string
// 6 gives slot 0, string 4 gives slot 2. The clamp keeps the result a valid index for the
// per-string arrays; string 7 would give -1 and lands on slot 0.
int slotOf(const NXTabNote& note) noexcept
{
    return std::clamp(6 - note.string, 0, NXTabPlayer::stringSlots - 1);
}

/** Part of a beat after which a slide out sets off. */
double slideOutFraction(const NXTabBeat& b) noexcept
{
    const int t = b.firstVoice().duration.ticks();
    if (t <= tabTicksPerQuarter)
        return 0.5;
    if (t > 2 * tabTicksPerQuarter - 1)
        return 0.25;
    // Falls evenly from one half at a quarter note to one quarter at a half note. A dotted quarter
    // has 1440 ticks: 0.5 - 0.25 * 480 / 960 = 0.375.
    return 0.5 - 0.25 * (t - tabTicksPerQuarter) / static_cast<double>(tabTicksPerQuarter);
}

// Length in quarter notes: an eighth has 480 ticks and gives 0.5. A duration that cannot be timed
// gives 0, which startModule refuses, so such an ornament starts no module.
double durationQuarters(const NXTabDuration& d) noexcept
{
    return d.isTimeable() ? d.ticks() / static_cast<double>(tabTicksPerQuarter) : 0.0;
}
} // namespace

// ---- sending ------------------------------------------------------------------------------------

void NXTabPlayer::sendNote(int type, int slot, int fret, int velocity, int group)
{
    NXCtrlMsg msg;
    msg.type = type;
    msg.ext.string = slot;
    // The guitar logic plays frets 0..22 only, whatever the file or a capo adds up to.
    msg.ext.fret = std::clamp(fret, 0, topFret);
    msg.ext.velocity = velocity;
    msg.ext.group = group;
    instrument->dispatchCtrlMsg(msg);
}

void NXTabPlayer::sendKey(int key, int velocity, bool noteOn)
{
    if (instrument == nullptr)
        return;
    NXMidiEvent event;
    event.size = 3;
    event.status = noteOn ? 0x90 : 0x80;
    // MIDI data bytes carry seven bits. The clamp comes before the cast, so an out-of-range value
    // stops at the limit instead of wrapping round.
    event.data1 = static_cast<uint8_t>(std::clamp(key, 0, 127));
    event.data2 = static_cast<uint8_t>(std::clamp(velocity, 0, 127));
    event.position = -1;
    instrument->processMidiEvent(event);
}

void NXTabPlayer::sendCommand(int type)
{
    if (instrument == nullptr)
        return;
    NXCtrlMsg msg;
    msg.type = type;
    instrument->dispatchCtrlMsg(msg);
}

// Rounds the dynamics of the song to even steps before scaling; values not listed, such as 95,
// pass unchanged. The loudest, 127, becomes 125, which keeps it off the value reserved for
// harmonics as long as nothing raises it later.
int NXTabPlayer::mapVelocity(int velocity) noexcept
{
    switch (velocity)
    {
    case 31:
        return 30;
    case 47:
        return 50;
    case 63:
        return 60;
    case 79:
        return 80;
    case 111:
        return 110;
    case 127:
        return 125;
    default:
        return velocity;
    }
}

// Scales the velocity by a percentage, then shifts it by a random whole number from -spread to
// +spread. With velocity 79, proportion 50 and spread 5: 79 maps to 80, halves to 40, and random %
// 11 - 5 gives a result from 35 to 45. The result is not clamped; callers do that, and
// simpleNoteOn needs the raw value first.
int NXTabPlayer::humanise(int velocity, float proportion, float spread, uint64_t random) noexcept
{
    int v = static_cast<int>(mapVelocity(velocity) * (static_cast<double>(proportion) / 100.0));
    // A negative spread counts as 0; the modulus below is then 1 and the shift is always 0.
    const int s = std::max(0, static_cast<int>(spread));
    return v + static_cast<int>(random % static_cast<uint64_t>(2 * s + 1)) - s;
}

int NXTabPlayer::humanisedVelocity(int velocity) const
{
    const float proportion = param(id::tabVelocityProportion);
    const float spread = param(id::tabVelocityHuman);
    // The lower limit is 1 because a MIDI note-on with velocity 0 means note-off.
    return std::clamp(humanise(velocity, proportion, spread, NXUtility::xorshf96()), 1, 127);
}

// ---- modules ------------------------------------------------------------------------------------

template <typename Module>
Module* NXTabPlayer::startModule(std::array<Module, NXTabModulePool::perKind>& kind, const NXTabNote& source,
                                 double moduleInterval) noexcept
{
    // Written as a negated comparison so that NaN is refused along with zero and negative
    // intervals.
    if (!(moduleInterval > 0.0))
        return nullptr;
    Module* module = NXTabModulePool::take(kind);
    if (module == nullptr)
        return nullptr;
    if (!module->takeNote(source))
    {
        // The module has not joined the list of running modules yet, so it has to be handed back
        // to the pool here.
        module->inUse = false;
        return nullptr;
    }
    // The qualified name calls NXClock's own turnOn, even where the module's type overrides it.
    module->NXClock::turnOn(moduleInterval, 1.0, step, position, false, true, true);
    // endModulesOfNote compares this address with the incoming beat, so that modules just started
    // for that beat survive the clean-up of the one before.
    module->ownerBeat = beat;
    modules.push_back(module);
    return module;
}

void NXTabPlayer::startBeatModules(const NXTabBeat& b)
{
    const NXTabBeat* next = followingBeat(measureIndex, beatIndex);
    // Curve positions run from 0 to 1200 over the note, so curveLength / 1200 is the time of one
    // position. If the next beat holds a tied note, the curve stretches over both: two quarter
    // beats give 2 / 1200 of a quarter per position.
    const double curveLength =
        beatQuarters(b) + (next != nullptr && next->hasTiedNote != 0 ? beatQuarters(*next) : 0.0);
    if (b.effect.hasTremoloBar && b.effect.tremoloBarPoints.size() <= NXTabModule::maxCurvePoints)
        // The bar's curve goes into the module's own note: its storage is made with the pool.
        if (auto* bar = startModule(pool.bends, NXTabNote(), curveLength / 1200.0))
            bar->note.effect.bendPoints.assign(b.effect.tremoloBarPoints.begin(), b.effect.tremoloBarPoints.end());
    if (b.effect.vibrato)
    {
        NXTabNote wobble;
        wobble.effect.vibrato = true;
        if (auto* module = startModule(pool.vibratos, wobble, 0.005))
            module->beatLevel = true;
    }
    // Slide out downwards, handled once for the whole beat and not per note; the module carries an
    // otherwise empty note.
    if (b.slide && b.slideType == 2)
    {
        NXTabNote slideOut;
        slideOut.effect.slide = true;
        slideOut.effect.slideType = 2;
        if (auto* module = startModule(pool.noteModules, slideOut, slideOutFraction(b) * beatQuarters(b)))
            module->noteOn = true;
    }
    for (const auto& n : b.firstVoice().notes)
    {
        if (n.effect.bend && n.effect.bendPoints.size() <= NXTabModule::maxCurvePoints)
            startModule(pool.bends, n, curveLength / 1200.0);
        if (n.effect.vibrato)
            if (auto* module = startModule(pool.vibratos, n, 0.0025))
                module->beatLevel = false;
        // Slide out upwards, per note. A fret that already sounds at 22 has no room above it and
        // is left out.
        if (n.effect.slide && n.effect.slideType == 3 && n.value > 0 && capo() + n.value <= 21)
        {
            const double x = slideOutFraction(b) * beatQuarters(b);
            // The slide aims four frets up, or at the top fret from 19 on. With capo 2, fret 5
            // sounds at 7 and the target is 9, sounding at 11; fret 18 sounds at 20 and the target
            // is 22 - 2 = 20, sounding at 22.
            NXTabNote target;
            // The modules add the capo: the fret sent stays within the neck.
            target.value = capo() + n.value < 19 ? n.value + 4 : topFret - capo();
            target.velocity = n.velocity;
            target.string = n.string;
            target.effect.slide = true;
            target.effect.slideType = 3;
            if (auto* landing = startModule(pool.noteModules, target, x + 0.1))
                landing->noteOn = true;
            // The second module is due a tenth of a quarter after the first and carries the
            // note-off, so the landing fret is only touched briefly.
            if (auto* end = startModule(pool.noteModules, target, x + 0.2))
                end->noteOn = false;
        }
    }
}

// ---- beats --------------------------------------------------------------------------------------

void NXTabPlayer::beatOn()
{
    // Needs beat to be set, and playedBeat still to point at the beat before it. After a restart
    // the old beat no longer counts as a predecessor.
    const NXTabBeat& b = *beat;
    const NXTabBeat* previous = restartPending ? nullptr : playedBeat;
    const auto& notes = b.firstVoice().notes;
    const bool tiedBeat = b.hasTiedNote != 0;

    if (!tiedBeat && !restartPending)
    {
        // Bend and vibrato are reset only on a beat without ties; on a tied beat they would jump
        // while a note is still sounding.
        setParameter(id::pitchBend, 0.5f);
        setParameter(id::vibrato, 0.0f);
        // Strumming is switched off on the first plain beat after a stroke. The tie test is needed
        // because a tied beat skips this block: after stroke, tied beat, plain beat, the
        // predecessor is the tied one and may not be a stroke itself.
        if (previous != nullptr && (stroked(previous) || previous->hasTiedNote != 0) && !stroked(&b))
            setParameter(id::strumToggle, 0.0f);
    }

    // A beat without notes is a rest. With a tie or a pending restart it changes nothing;
    // otherwise it ends what is held.
    if (notes.empty())
    {
        if (tiedBeat || restartPending)
            return;
        if (stroked(previous) && !stroked(&b))
            sendKey(strumEndNoiseKey, 30, true);
        // Forgets slides and hammers, so that the first note after the rest is struck anew and not
        // joined legato.
        for (int i = 0; i < std::min(stringCount(), stringSlots); ++i)
        {
            lastEffects[static_cast<size_t>(i)].slide = false;
            lastEffects[static_cast<size_t>(i)].hammer = false;
        }
        releaseHeldNotes(false);
        return;
    }

    // Let ring: a new note on a ringing string ends what rang there, unless it joins it legato.
    for (const auto& n : notes)
    {
        if (n.effect.deadNote)
            continue;
        const int s = slotOf(n);
        auto& held = heldNotes[static_cast<size_t>(s)];
        const auto& last = lastEffects[static_cast<size_t>(s)];
        if (!held.empty() && !last.hammer && !last.slide)
        {
            // A tied note is the ringing note itself, so it is only taken off the list and not
            // cut; if it is marked let ring too, it goes back on below.
            if (!n.tied)
                sendNote(NXCtrlMsg::CutNoteOff, s, capo() + held.front().value);
            held.clear();
        }
        if (n.effect.letRing)
        {
            // Drops the oldest entry when the list is full, because a push_back beyond the
            // capacity would allocate on the audio thread.
            if (held.size() == held.capacity())
                held.erase(held.begin());
            held.push_back({ n.value, n.string, n.tieOrigin });
        }
    }

    // Key switches go out ahead of the notes they are to shape. A beat with a tied note sends none
    // of these, even if new notes stand beside the tied one.
    if (!tiedBeat)
    {
        sendKey(susKey, keySwitchVelocity, true);
        sendKey(susKey, keySwitchVelocity, false);
        if (b.slide && b.slideType == 4)
        {
            sendCommand(NXCtrlMsg::ReleaseAll);
            sendKey(slideInOutKey, keySwitchVelocity, true);
        }
        if (b.harmonic)
            sendKey(naturalHarmonicKey, keySwitchVelocity, true);
        if (b.palmMute)
        {
            sendKey(palmMuteKey, keySwitchVelocity, true);
            sendKey(palmMuteKey, keySwitchVelocity, false);
        }
    }

    startBeatModules(b);

    if (stroked(&b))
        playStroke(b, previous);
    else
    {
        // The beat's dead notes share one key sound, and simpleNoteOn then drops them, so a mixed
        // beat gives both the dead sound and its fretted notes.
        if (b.deadNote)
            playDeadNoteBeat(b);
        playBeatNotes(b);
    }

    // Stored only after the notes have gone out: playBeatNotes reads these entries as the effects
    // of the previous note on the string, and an earlier update would make a note follow its own
    // hammer or slide.
    for (const auto& n : notes)
    {
        auto& last = lastEffects[static_cast<size_t>(slotOf(n))];
        last.slide = n.effect.slide;
        last.slideType = n.effect.slideType;
        last.hammer = n.effect.hammer;
    }
}

void NXTabPlayer::playStroke(const NXTabBeat& b, const NXTabBeat* previous)
{
    const auto& notes = b.firstVoice().notes;
    if (previous != nullptr && (previous->hasTiedNote != 0 || stroked(previous)))
    {
        const auto& before = previous->firstVoice().notes;
        // True when a string used in both beats changes its fret, say string 2 from fret 3 to fret
        // 5. Strings used in only one of the beats do not count. Such a change releases the old
        // chord first, unless one of its notes is to ring on.
        const bool changed = std::any_of(notes.begin(), notes.end(),
                                         [&](const NXTabNote& n)
                                         {
                                             return std::any_of(before.begin(), before.end(),
                                                                [&](const NXTabNote& p)
                                                                { return p.string == n.string && p.value != n.value; });
                                         });
        const bool ringing =
            std::any_of(before.begin(), before.end(), [](const NXTabNote& p) { return p.effect.letRing; });
        if (changed && !ringing)
            sendCommand(NXCtrlMsg::FastReleaseAll);
    }
    setParameter(id::strumToggle, 1.0f);

    strumChord.root = "C";
    strumChord.type = "Maj";
    strumChord.voicing = 0;
    strumChord.updatePresetIndexAndFrets();
    // Comes after the update above, so that no fret of the C major preset stays in the chord. A
    // fret of -1 marks a string that is not played.
    strumChord.type = "User";
    strumChord.frets.fill(-1);
    int velocitySum = 0;
    for (const auto& n : notes)
    {
        if (!n.effect.deadNote && !n.tied && n.value >= 0)
            strumChord.frets[static_cast<size_t>(slotOf(n))] = std::min(n.value, topFret);
        velocitySum += humanisedVelocity(n.velocity);
    }
    // beatOn returns early for a beat without notes, so the divisor is at least 1. Tied and dead
    // notes count as well: 80, 90 and 91 give 261 / 3 = 87.
    const int averageVelocity = velocitySum / static_cast<int>(notes.size());
    // The strummer is given the address of the member, so a later stroke that rewrites strumChord
    // changes the chord it points to.
    if (strummer != nullptr)
        strummer->chord = &strumChord;
    setParameter(id::detectedChordType, static_cast<float>(userChordType));

    // The test for a stroke value above 0 also guards the division below.
    if (!parameterList->isOn(id::tabFixedByStrum) && b.effect.strokeValue > 0)
    {
        const double quartersPerSecond = parameterList->timing.tempo / 60.0;
        // Stroke length in quarters divided by quarters per second gives seconds. At tempo 120 and
        // 100 percent, a stroke value of 8 gives 4 / 8 = 0.5 quarters, over 2 per second = 0.25.
        // The value 64 has a fixed time, whatever the tempo.
        const float strumTime = b.effect.strokeValue == 64
                                    ? 0.012f
                                    : static_cast<float>(param(id::tabStrumTimeProportion) / 100.0 *
                                                         (4.0 / b.effect.strokeValue) / quartersPerSecond);
        setParameter(id::strumTime, strumTime);
    }

    // True when the beat holds nothing but dead, tied or fretless notes. One key then stands for
    // the whole stroke and the strummer is not started.
    const bool allMuted = std::all_of(strumChord.frets.begin(), strumChord.frets.end(), [](int f) { return f == -1; });
    if (allMuted)
        sendKey(strumKeyAllMuted, averageVelocity, true);
    else if (strummer != nullptr)
    {
        if (b.palmMute)
            sendCommand(NXCtrlMsg::FastReleaseAll);
        const bool down = b.effect.strokeDirection == 2;
        const float strumMs = param(id::strumTime);
        strummer->init(down ? NXStrummer::StrumDown : NXStrummer::StrumUp, false,
                       b.effect.popping ? harmonicVelocity : averageVelocity, strumMs < 300.0f, false);
        auto& timing = parameterList->timing;
        // A strum still running is started over in place: the strummer never stands twice in the list.
        const auto& clocks = instrument->clocks;
        if (std::find(clocks.begin(), clocks.end(), strummer) != clocks.end())
            strummer->turnOn(strumMs, timing.ppqPerMs, &timing.ppqPerSample, position, true, false, true);
        else
            instrument->addClock(strummer, strumMs, timing.ppqPerMs, &timing.ppqPerSample, position, true, false, true);
        if (controller != nullptr)
            controller->raiseRefreshFlag(down ? downStrokeFlag : downStrokeFlag + 1);
    }
}

void NXTabPlayer::playDeadNoteBeat(const NXTabBeat& b)
{
    const int velocity = humanisedVelocity(b.deadNoteVelocity);
    // Steps through four neighbouring keys by beat, so that repeated dead notes do not sound
    // identical: beat index 5 gives 93 + 1 = 94. Slapping goes before a ghost note, and both
    // replace this choice.
    int key = deadNoteKeys + beatIndex % 4;
    if (b.effect.slapping)
    {
        const auto& notes = b.firstVoice().notes;
        const int k = notes.empty() ? -1 : stringCount() - notes.front().string;
        // A string beyond the six has no slap sound.
        if (k < 0 || k > 5)
            return;
        key = slapKeys[k];
    }
    else if (b.ghostNote)
        key = ghostNoteKey;
    sendKey(key, velocity, true);
}

void NXTabPlayer::playBeatNotes(const NXTabBeat& b)
{
    for (const auto& n : b.firstVoice().notes)
    {
        // A tied note still sounds from an earlier beat, so it is neither struck again nor given
        // new ornaments.
        if (n.tied)
            continue;
        const int s = slotOf(n);
        const auto& fx = n.effect;
        // Notes that slide out get none of these ornaments; their modules were made in
        // startBeatModules.
        if (fx.slideType != 2 && fx.slideType != 3)
        {
            if (fx.trill && !fx.harmonic)
                if (auto* trill = startModule(pool.trills, n, durationQuarters(fx.trillDuration)))
                {
                    // The plain fret sounds first, so the trill starts off its trill fret.
                    // endModulesOfNote reads this flag to know which fret has to be released.
                    trill->rising = fx.trillFret > n.value;
                    trill->onTrillFret = false;
                }
            if (fx.tremoloPicking)
                startModule(pool.tremoloPickings, n, durationQuarters(fx.tremoloPickingDuration));
            if (fx.staccato)
                if (auto* cut = startModule(pool.noteModules, n, 0.0625))
                    cut->noteOn = false;
        }
        // Still the previous note on this string. Its hammer or slide decides how this note is
        // joined, and the key has to go out before the note.
        const auto& last = lastEffects[static_cast<size_t>(s)];
        if (last.hammer)
            sendKey(hammerKey, n.velocity, true);
        else if (last.slide && (last.slideType == 0 || last.slideType == 1))
            sendKey(legatoSlideKey, n.velocity, true);

        // Slide in from above: a higher fret is struck now and the written one follows a tenth of
        // a quarter later. Fret 5 without capo starts from 9; from 19 on the start is the top
        // fret. At 22 nothing lies above, and the note is played without the slide.
        if (fx.slide && fx.slideType == 5 && n.value > 0 && capo() + n.value <= 21)
        {
            const int from = capo() + n.value >= 19 ? topFret : capo() + n.value + 4;
            sendNote(NXCtrlMsg::NoteOn, s, from, humanisedVelocity(n.velocity));
            if (auto* landing = startModule(pool.noteModules, n, 0.1))
                landing->noteOn = true;
        }
        else if (fx.grace && fx.graceOnBeat)
        {
            if (fx.graceDead)
                sendKey(deadNoteKeys, humanisedVelocity(fx.graceVelocity), true);
            else
                sendNote(NXCtrlMsg::NoteOn, s, capo() + fx.graceFret, humanisedVelocity(fx.graceVelocity));
            // In quarter notes: 3 is a sixteenth, 2 a thirty-second and anything else a
            // sixty-fourth. The main note is put off by this much.
            const double graceLength = fx.graceDuration == 3 ? 0.25 : (fx.graceDuration == 2 ? 0.125 : 0.0625);
            if (auto* main = startModule(pool.noteModules, n, graceLength))
                main->noteOn = true;
        }
        else
            simpleNoteOn(n);
    }
}

void NXTabPlayer::simpleNoteOn(const NXTabNote& n)
{
    // A note beyond the neck stays silent, since the clamp below would sound a wrong pitch: capo 3
    // and fret 20 make 23.
    if (n.value < 0 || capo() + n.value > topFret || n.effect.deadNote)
        return;
    const int raw =
        humanise(n.velocity, param(id::tabVelocityProportion), param(id::tabVelocityHuman), NXUtility::xorshf96());
    NXCtrlMsg msg;
    msg.type = NXCtrlMsg::NoteOn;
    msg.ext.string = slotOf(n);
    msg.ext.fret = std::clamp(capo() + n.value, 0, topFret);
    msg.ext.velocity = std::clamp(raw, 1, 127);
    const NXTabBeatEffect* fx = beat != nullptr ? &beat->effect : nullptr;
    if (fx != nullptr && fx->fadeIn)
        msg.ext.auxReal = 2.0f;
    // Without a bend of its own or a tremolo bar on the beat, the note is kept out of pitch bends,
    // so it holds its pitch while another string is bent.
    if (!((fx != nullptr && fx->hasTremoloBar) || n.effect.bend))
        msg.ext.followsBend = false;
    if (fx != nullptr && fx->popping)
        msg.ext.group = n.string + popGroup;
    // Stands after popping and so wins when a beat has both; an open string cannot be tapped and
    // keeps its group.
    if (fx != nullptr && fx->tapping && n.value > 0)
        msg.ext.group = n.string + hammerGroup;
    // Tests the unclamped value, so that a loud plain note does not turn into a harmonic: 125 at
    // 110 percent gives 137, which would clamp to 127 and is sent as 126 instead.
    if (n.effect.accentuated || n.effect.heavyAccentuated || raw >= harmonicVelocity)
        msg.ext.velocity = accentVelocity;
    // Has to follow the accent, whose velocity would otherwise replace the 127 that marks a
    // harmonic. A natural harmonic without capo keeps its normal velocity, as beatOn has already
    // sent the key switch for it.
    if (n.effect.harmonic)
    {
        if (n.effect.harmonicType != 0 || capo() != 0)
            msg.ext.velocity = harmonicVelocity;
        else if (n.value != 3 && n.value != 5 && n.value != 7 && n.value != 9 && n.value != 12)
            return; // no natural harmonic sounds there
    }
    instrument->dispatchCtrlMsg(msg);
}

// Tells beatOff to leave out the note-off: for a note that is tied onward, a dead note, which has
// nothing to release, or one still held to ring.
bool NXTabPlayer::noteGoesOn(const NXTabNote& n, const NXTabBeat& next) const noexcept
{
    if (n.tieOrigin || n.effect.deadNote)
        return true;
    const auto& held = heldNotes[static_cast<size_t>(slotOf(n))];
    if (!held.empty() && held.front().value == n.value)
        return true;
    if (stroked(&next))
        return false;
    // The same fret struck again on the same string also counts, because a note-off names only
    // string and fret and could not tell the old note from the new one.
    const auto& notes = next.firstVoice().notes;
    return std::any_of(notes.begin(), notes.end(),
                       [&](const NXTabNote& o)
                       {
                           return o.string == n.string && o.value == n.value &&
                                  o.effect.harmonicData == n.effect.harmonicData && !o.effect.deadNote;
                       });
}

void NXTabPlayer::endModulesOfNote(const NXTabNote& n, const NXTabBeat& next)
{
    const auto& nextNotes = next.firstVoice().notes;
    for (size_t i = 0; i < modules.size();)
    {
        NXTabModule* q = modules[i];
        const auto& qn = q->note;
        // Vibrato and bend modules end with a note on any string, since a module made for a whole
        // beat carries only a default string number.
        if (q->ownerBeat == &next || !(qn.string == n.string || qn.effect.vibrato || qn.effect.bend))
        {
            ++i;
            continue;
        }
        // A trill may be caught on its other fret. The note-off from beatOff names the written
        // fret only, so the trill fret is released here, unless the next beat strikes it.
        auto* trill = dynamic_cast<NXTabTrillModule*>(q);
        if (trill != nullptr && qn.effect.trill && trill->onTrillFret)
        {
            const bool struckAgain =
                std::any_of(nextNotes.begin(), nextNotes.end(),
                            [&](const NXTabNote& o) { return o.string == n.string && o.value == qn.effect.trillFret; });
            if (!struckAgain)
                sendNote(NXCtrlMsg::NoteOff, slotOf(n), capo() + qn.effect.trillFret);
        }
        retire(q);
        // The index stays put after an erase, because the next module has moved into this place.
        modules.erase(modules.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Runs while playedBeat is still the old beat and beat already the new one; both are needed to
// decide what goes on.
void NXTabPlayer::beatOff()
{
    if (playedBeat == nullptr || beat == nullptr)
        return;
    for (const auto& n : playedBeat->firstVoice().notes)
    {
        // Modules of a note that is tied onward keep running, so a bend or vibrato carries on
        // through the tie.
        if (!n.tieOrigin)
            endModulesOfNote(n, *beat);
        if (!noteGoesOn(n, *beat))
            sendNote(NXCtrlMsg::NoteOff, slotOf(n), capo() + n.value);
    }
}
