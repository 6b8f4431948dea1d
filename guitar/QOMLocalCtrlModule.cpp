/*
 * Turns note messages from the editor and the generators into placed guitar notes and their
 * releases, and ties the clocked players to the instrument and the parameter list for as long as
 * the module lives. A note-on entering processCtrlMsg can become a natural harmonic, a long string
 * slide, a legato join or an ordinary note; a note-off looks among the sounding harmonics before
 * the held notes. releaseKey does the same for played keys and also works through the per-string
 * stacks. Timed work goes through startClock, which puts clocks owned by the module into the
 * instrument's list, so the destructor has to take them out again.
 */
#include "guitar/QOMLocalCtrlModule.h"
#include "base/KRLocalPluginController.h"
#include "base/NXPluginExtAPI.h"
#include "engine/NXInstrument.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>

namespace
{
namespace id = QOMParamId;

// Also the limit at which appendBounded drops the oldest entry, since it compares a list's size
// with its reserved capacity.
constexpr size_t noteListCapacity = 128;

} // namespace

// Members are built in the order the class declares them, and pluginApi, parameterList and
// controller come after the clocked modules. The modules therefore receive the constructor's
// arguments, because those three members are not set yet.
QOMLocalCtrlModule::QOMLocalCtrlModule(NXPluginExtAPI* api, NXInstrument* owner, QOMParameterList* list,
                                       KRLocalPluginController* ctrl)
    : instrument(owner), autoModWheel(0.0025, 1.0, 0.0f, 200, owner), octaver(owner), strummer(owner),
      sequencer(owner, ctrl), riffer(openStringNotes, api, owner, ctrl, &autoModWheel, &strummer),
      tabPlayer(&strummer, &riffer, api, owner, list, ctrl), pluginApi(api), parameterList(list), controller(ctrl)
{
    for (auto* notes : { &heldNotes, &harmonicNotes, &legatoKeyNotes, &partitionScratch })
        notes->reserve(noteListCapacity);
    // A repeat key gathers the held and the harmonic notes.
    releaseOnNextNote.reserve(2 * noteListCapacity);
    for (auto& notes : stringNotes)
        notes.reserve(noteListCapacity);
    chordKeys.reserve(noteListCapacity);
    // A chord change sends at most three messages per held note.
    chordChangeMessages.reserve(3 * noteListCapacity);

    instrument->controlModule = this;
    // Has to come before initPosition, which reads the open strings to set the hand window.
    std::copy(std::begin(GB_OPEN_STRING_NOTES), std::end(GB_OPEN_STRING_NOTES), openStringNotes);
    parameterList->articulation = 92;
    raiseFlag(articulationFlag);
    initPosition();
    parameterList->manualString = -1;
    raiseFlag(manualStringFlag);
    parameterList->capoKeyMode = false;
    raiseFlag(capoKeyModeFlag);
    for (auto& delay : stringDelays)
        delay.instrument = instrument;
    moduleDelay.instrument = instrument;
    for (auto& delay : alignmentDelays)
        delay.instrument = instrument;
    // The parameter list points the strummer at the chord of the current chord mode.
    parameterList->strummer = &strummer;
    parameterList->pointStrummerAtChord();
    parameterList->sequencer = &sequencer;
    parameterList->setUpSequencer();
    parameterList->riffer = &riffer;
    // The lambda captures the list pointer by value and not the module, so it reads no member of
    // this object.
    riffer.importChord = [list = parameterList] { return list->followedChord(); };
    parameterList->setUpRiffer();
}

QOMLocalCtrlModule::~QOMLocalCtrlModule()
{
    // The instrument outlives the module: leave it no pointer to a clock or module that is gone.
    std::vector<NXClock*> owned = { &moduleDelay, &legatoKeyToggle, &noteSlider, &autoModWheel, &octaver, &strummer };
    for (auto& delay : stringDelays)
        owned.push_back(&delay);
    for (auto& slider : stringSliders)
        owned.push_back(&slider);
    for (auto& delay : alignmentDelays)
        owned.push_back(&delay);
    // Idle clocks are passed too: the loop does not ask which of them are in the list.
    for (NXClock* clock : owned)
        instrument->removeClock(clock);
    // The transports report their switch to the host as they stop, and the processor that would
    // take the report may be gone already: they only leave the list.
    for (NXClock* transport : std::initializer_list<NXClock*> { &sequencer, &riffer, &tabPlayer })
        instrument->forgetClock(transport);
    // Each back pointer is cleared only while it still names this module's object, so one that has
    // been set to another object since then is left alone.
    if (instrument->controlModule == this)
        instrument->controlModule = nullptr;
    if (parameterList->strummer == &strummer)
        parameterList->strummer = nullptr;
    if (parameterList->sequencer == &sequencer)
        parameterList->sequencer = nullptr;
    if (parameterList->riffer == &riffer)
        parameterList->riffer = nullptr;
}

void QOMLocalCtrlModule::tuneString(int string, int offset) noexcept
{
    // The offset counts from standard tuning and not from the current note, so repeated calls do
    // not add up: string 0 with offset -2 gives 38 however often it is sent. Other string numbers
    // are ignored.
    if (string >= 0 && string < 6)
        openStringNotes[string] = GB_OPEN_STRING_NOTES[string] + offset;
}

void QOMLocalCtrlModule::startAutoModWheel()
{
    // A wheel already in the clock list is left as it is, so a second start command does not
    // restart it.
    if (clockRunning(autoModWheel))
        return;
    auto& timing = parameterList->timing;
    instrument->addClock(&autoModWheel, autoModWheel.baseInterval, autoModWheel.baseMultiplier, &timing.ppqPerSample,
                         parameterList->hostPosition, true, false, true);
}

void QOMLocalCtrlModule::stopAutoModWheel()
{
    instrument->removeClock(&autoModWheel);
}

void QOMLocalCtrlModule::initPosition()
{
    parameterList->setParameter(id::capo, 0.0f);
    parameterList->position = 0;
    windowLowNote = openStringNotes[0];
    // The window runs from the lowest open string to the top fret on the highest one. In standard
    // tuning that ends at 64 + 12 = 76, or at 64 + 4 = 68 with capo logic on.
    windowTopFret = isOn(id::capoLogic) ? 4 : 12;
    windowHighNote = openStringNotes[5] + windowTopFret;
    raiseFlag(positionFlag);
    positionAtEvent = 0;
}

float QOMLocalCtrlModule::param(int parameter) const noexcept
{
    return parameterList->getParameter(parameter);
}

int QOMLocalCtrlModule::intParam(int parameter) const noexcept
{
    // Truncates toward zero, so 49.9 counts as 49 in comparisons such as the one in
    // alignsToPickAttack.
    return static_cast<int>(param(parameter));
}

bool QOMLocalCtrlModule::isOn(int parameter) const noexcept
{
    return param(parameter) >= 0.5f;
}

int QOMLocalCtrlModule::capo() const noexcept
{
    return intParam(id::capo);
}

int QOMLocalCtrlModule::tuning(int string) const noexcept
{
    // Relies on the string tuning parameters having consecutive ids, in string order.
    return intParam(id::firstStringTuning + string);
}

void QOMLocalCtrlModule::raiseFlag(int index) noexcept
{
    controller->raiseRefreshFlag(index);
}

void QOMLocalCtrlModule::sendMessage(NXCtrlMsg& msg) noexcept
{
    instrument->dispatchCtrlMsg(msg);
}

void QOMLocalCtrlModule::startClock(NXClock& clock, double intervalMs, bool immediate)
{
    // The module owns every clock it starts: none is deleted by the list.
    constexpr bool autoDelete = false;
    auto& timing = parameterList->timing;
    // Counted from this frame, not from the block's first: the next block re-bases every clock on the
    // host's position, which would otherwise cut the wait short by the frames that came before it.
    const double now = parameterList->hostPosition + instrument->frameIndex * timing.ppqPerSample;
    if (clockRunning(clock))
        clock.turnOn(intervalMs, timing.ppqPerMs, &timing.ppqPerSample, now, immediate, autoDelete, true);
    else
        instrument->addClock(&clock, intervalMs, timing.ppqPerMs, &timing.ppqPerSample, now, immediate, autoDelete,
                             true);
}

bool QOMLocalCtrlModule::clockRunning(NXClock& clock)
{
    // Membership in the instrument's list decides here, compared by address, whereas
    // freeAlignmentDelay goes by a delay's own on flag.
    const auto& clocks = instrument->clocks;
    return std::find(clocks.begin(), clocks.end(), &clock) != clocks.end();
}

void QOMLocalCtrlModule::stopClock(NXClock& clock)
{
    instrument->removeClock(&clock);
}

bool QOMLocalCtrlModule::alignsToPickAttack(int group) const noexcept
{
    // These are the groups legatoGroupBase yields outside slide mode once the string is taken off:
    // 12 - string gives 7 to 12 for moves up, 36 - string gives 31 to 36 for moves down. The limit
    // of 49 keeps the wait in sendMaybeDelayed, 50 minus the start time, at 1 ms or more.
    const bool hammerOnOrPullOff = (group >= 7 && group <= 12) || (group >= 31 && group <= 36);
    return hammerOnOrPullOff && intParam(id::startTime) <= 49;
}

void QOMLocalCtrlModule::sendMaybeDelayed(NXCtrlMsg& msg, bool delayed)
{
    // A null pointer means either that no delay was asked for or that the pool is used up; both
    // send the message at once.
    auto* delay = delayed ? freeAlignmentDelay() : nullptr;
    if (delay == nullptr)
    {
        sendMessage(msg);
        return;
    }
    // Hammer-on and pull-off samples start 40 ms in, ordinary ones at the start time: wait out the
    // difference so that both land on the beat together.
    delay->useMessage = true;
    delay->message = msg;
    startClock(*delay, 50.0 - intParam(id::startTime), false);
}

NXCtrlMsgDelay* QOMLocalCtrlModule::freeAlignmentDelay() noexcept
{
    // All of them waiting means dozens of legato notes inside 50 ms: the next one plays unaligned.
    for (auto& delay : alignmentDelays)
        if (!delay.on)
            return &delay;
    return nullptr;
}

void QOMLocalCtrlModule::reset()
{
    chordKeys.clear();
    // -1 stands for no key held.
    capoKeyNote = heldSusPmKey = strumActionKey = patternKey = -1;
    userChordLatch = false;
    if (isOn(id::sequencerPlay))
        pluginApi->setParameterFromAudio(id::sequencerPlay, 0.0f);
    if (isOn(id::tabPlay))
    {
        pluginApi->setParameterFromAudio(id::tabPlay, 0.0f);
        // A tab that follows the host is not rewound here.
        if (!isOn(id::tabFollowsHost))
            tabPlayer.jumpToBeat(0, 0);
    }
}

void QOMLocalCtrlModule::releaseKey(int inputNote, int offVelocity, int channel)
{
    // A key that ends a harmonic ends nothing else: the function returns before it looks at the
    // held notes or the string stacks.
    const auto harmonicOfThisKey = [&](const NXCtrlExt& n) { return n.note + n.transpose == inputNote; };
    if (releaseHarmonic(harmonicOfThisKey, false))
        return;
    const auto fromThisKey = [&](const NXCtrlExt& n) { return releasedByKey(n, inputNote, channel); };
    // Notes that stay held move to the front and the released ones form the tail, which is erased
    // in one go after the loop has sent their releases.
    auto released = partitionHeldNotes(std::not_fn(fromThisKey));
    // Taken before the erase, so it is true when the released note was the sole one held.
    const bool onlyNote = heldNotes.size() == 1;
    for (auto it = released; it != heldNotes.end(); ++it)
    {
        // Copied first because releaseNote takes its argument by non-const reference, while the
        // slide-out end needs the note as it was.
        NXCtrlExt note = *it;
        releaseNote(*it, false);
        if (onlyNote && note.group >= 66 && note.group <= 71)
            playSlideOutEnd(note, offVelocity);
    }
    heldNotes.erase(released, heldNotes.end());

    // Notes below the top of a string's stack were cut already: they go silently.
    NXCtrlExt last;
    // Tells whether last was filled. If the key ended the top note on several strings, the highest
    // such string that did not go back to an earlier note supplies it.
    bool kept = false;
    const int articulation = parameterList->articulation;
    for (auto& onString : stringNotes)
    {
        const bool onTop = !onString.empty() && fromThisKey(onString.back());
        NXCtrlExt top = onTop ? onString.back() : NXCtrlExt {};
        if (onTop)
            onString.pop_back();
        onString.erase(std::remove_if(onString.begin(), onString.end(), fromThisKey), onString.end());
        if (!onTop)
            continue;
        // A note remains under the lifted one, so the string goes on sounding it instead of
        // ending. This is skipped while the legato key chord is active.
        if (!onString.empty() && !legatoKeyActive && (articulation == 97 || articulation == 98))
        {
            returnToPreviousNote(top, onString.back());
            continue;
        }
        last = top;
        // The release is never louder than the note: a note of velocity 90 let go at 64 releases
        // at 64, one of velocity 50 stays at 50. With automatic off velocity the note's own value
        // is used.
        last.velocity = isOn(id::autoOffVelocity) ? top.velocity : std::min(top.velocity, offVelocity);
        kept = true;
        // A string that still has notes stacked gets no release sound.
        if (onString.empty())
            checkRelease(last, top.velocity);
    }
    if (std::all_of(std::begin(stringNotes), std::end(stringNotes), [](const auto& s) { return s.empty(); }))
    {
        endArticulationWithLastNote();
        if (kept)
            playFretSound(last);
    }
}

void QOMLocalCtrlModule::playSlideOutEnd(const NXCtrlExt& note, int offVelocity)
{
    // A slide-out ends with the finger leaving the string: its fret sound comes at once.
    NXCtrlMsg fret;
    fret.type = NXCtrlMsg::NoteOn;
    fret.ext = note;
    fret.ext.group = 6;
    fret.ext.note = 0;
    fret.ext.velocity = isOn(id::autoOffVelocity) ? note.velocity : std::min(note.velocity, offVelocity);
    fret.processed = true;
    sendMessage(fret);
}

void QOMLocalCtrlModule::returnToPreviousNote(NXCtrlExt& lifted, const NXCtrlExt& previous)
{
    lifted.uiNote = false;
    releaseNote(lifted, true);
    // Lifting a hammered finger pulls off, lifting a pulled one hammers back; slides slide back.
    NXCtrlExt back = previous;
    // The returning note takes the loudness of the one just lifted, not the one it was first
    // played with.
    back.velocity = lifted.velocity;
    const int s = previous.string;
    const int g = lifted.group;
    // Each range is a base minus the string, so the string is taken off the opposite base. A
    // hammer-on on string 2 has group 12 - 2 = 10 and returns as 36 - 2 = 34, a pull-off. Any
    // other group leaves the earlier note's own group in place.
    if (g >= 7 && g <= 12)
        back.group = 36 - s;
    else if (g >= 31 && g <= 36)
        back.group = 12 - s;
    else if (g >= 53 && g <= 58)
        back.group = 82 - s;
    else if (g >= 77 && g <= 82)
        back.group = 58 - s;
    legatoCheckPos(back, lifted);
    lastPushedNote = back;
    appendBounded(legatoKeyNotes, back);
    // The string's stack is not pushed to, because the earlier note is already its top entry; that
    // entry keeps its old group and velocity.
    appendBounded(heldNotes, back);
    NXCtrlMsg msg;
    msg.type = NXCtrlMsg::NoteOn;
    msg.ext = back;
    msg.processed = true;
    if (back.uiNote)
        controller->notifyUiNoteUpdate(msg);
    sendMaybeDelayed(msg, alignsToPickAttack(back.group));
}

void QOMLocalCtrlModule::processCtrlMsg(NXCtrlMsg& msg)
{
    switch (msg.type)
    {
    case NXCtrlMsg::NoteOn:
        // A false result means nothing is to sound from this message now, for example because a
        // string slider has taken the note over.
        if (!placeEditorNote(msg.ext))
            msg.type = NXCtrlMsg::NoAction;
        instrument->frameCounter = 0;
        break;
    case NXCtrlMsg::NoteOff:
    case NXCtrlMsg::CutNoteOff:
        // releaseMessageNote sends the releases itself, so the incoming message is turned into no
        // action afterwards.
        releaseMessageNote(msg);
        msg.type = NXCtrlMsg::NoAction;
        break;
    case NXCtrlMsg::ReleaseAll:
    case NXCtrlMsg::FastReleaseAll:
        releaseAll(msg);
        break;
    default:
        break;
    }
    raiseFlag(fretboardFlag);
}

int QOMLocalCtrlModule::legatoGroupBase(int articulation, int fromFret, int toFret) noexcept
{
    // Equal frets would count as a move down; placeLegatoFromHeld skips this call for them.
    const bool up = toFret > fromFret;
    if (articulation != 97)
        return up ? 12 : 36;
    // Legato slides neither start from nor end on an open string: those are picked.
    return up ? (fromFret <= 0 || toFret <= 1 ? 88 : 82) : (toFret > 0 ? 58 : 88);
}

bool QOMLocalCtrlModule::placeLegatoFromHeld(NXCtrlExt& note)
{
    const int articulation = parameterList->articulation;
    if (articulation != 97 && articulation != 98)
        return false;
    auto held = std::find_if(heldNotes.begin(), heldNotes.end(),
                             [&](const NXCtrlExt& h) { return h.playedString == note.string; });
    if (held == heldNotes.end() || note.string < 0 || note.string > 5 || note.fret < 0 || note.fret > topFret)
        return false;
    const NXCtrlExt previous = *held;
    const int f = note.fret;
    // Striking the sounding fret again is no legato move: the note keeps the group it came with
    // and the hand stays, but it is still pushed as a note on this string.
    if (f != previous.playedFret)
    {
        const int base = legatoGroupBase(articulation, previous.playedFret, f);
        note.playedString = note.string;
        note.playedFret = f;
        note.group = base - note.string;
        legatoMovesPosition = note.velocity > 63;
        legatoCheckPos(note, previous);
    }
    // The fret already includes the capo, so it adds straight to the open string: fret 7 on string
    // 1 in standard tuning is 45 + 7 = 52.
    note.note = f + openStringNotes[note.string];
    standardArticulationProcess(note);
    return true;
}

void QOMLocalCtrlModule::releaseAll(NXCtrlMsg& msg)
{
    const bool layered = msg.type == NXCtrlMsg::FastReleaseAll;
    for (auto* notes : { &heldNotes, &harmonicNotes })
    {
        for (auto& note : *notes)
            releaseNote(note, layered);
        notes->clear();
    }
    // The stacks are emptied without sending releases of their own; those went out for the held
    // notes and harmonics above.
    for (auto& notes : stringNotes)
        notes.clear();
    // The editor gets one message with the release type and no particular note, rather than one
    // for each note.
    NXCtrlMsg cleared;
    cleared.type = msg.type;
    controller->notifyUiNoteUpdate(cleared);
    legatoKeyNotes.clear();
    resetLegatoTrackers();
    endArticulationWithLastNote();
}

bool QOMLocalCtrlModule::placeEditorNote(NXCtrlExt& note)
{
    // Has to precede the capo addition, since nhFretboardNoteOn expects the fret above the capo.
    // Velocity 127 goes on to the ordinary placement even in this articulation.
    if (parameterList->articulation == 93 && note.velocity != 127)
        return nhFretboardNoteOn(note);
    // The fretboard, the generators and the chord logic name a string and a fret above the capo.
    note.fret += capo();
    if (startStringSlide(note))
        return false;
    return placeLegatoFromHeld(note) ? standardPushNote(note) : standardNoteOn(note);
}

bool QOMLocalCtrlModule::startStringSlide(const NXCtrlExt& note)
{
    if (parameterList->articulation != 97 || note.string < 0 || note.string > 5)
        return false;
    auto held = std::find_if(heldNotes.begin(), heldNotes.end(),
                             [&](const NXCtrlExt& h) { return h.playedString == note.string; });
    auto& slider = stringSliders[note.string];
    // A target of -1 marks an idle slider. While one is running, further notes on its string are
    // not turned into a new slide, and neither are moves of one or two frets.
    if (held == heldNotes.end() || slider.target != -1 || std::abs(note.fret - held->playedFret) <= 2)
        return false;
    // A long legato slide passes every fret between, each one a short legato step.
    const int c = capo();
    slider.instrument = instrument;
    // The slider counts frets above the capo, as editor messages do, and starts one fret past the
    // sounding note. With the capo at 2, a held fret 5 and a new fret 10, current becomes 5 - 2 +
    // 1 = 4 and target 10 - 2 = 8.
    slider.current = held->playedFret - c + (note.fret > held->playedFret ? 1 : -1);
    slider.target = note.fret - c;
    slider.ascending = slider.target > slider.current;
    slider.string = note.string;
    slider.velocity = slider.finalVelocity = held->velocity;
    // Velocity 127 gives 16, velocity 100 gives 43, and anything from 31 down gives 112, the
    // slowest step.
    slider.stepTime = 127 - std::max(note.velocity, 31) + 16; // harder notes slide faster
    startClock(slider, 112.0, true);
    return true;
}

void QOMLocalCtrlModule::endStringSlide(NXCtrlMsg& msg)
{
    if (msg.ext.string < 0 || msg.ext.string > 5)
        return;
    auto& slider = stringSliders[msg.ext.string];
    if (slider.target == -1 || msg.ext.fret != slider.target)
        return;
    // The slide stops where it has got to: that fret is the one let go.
    slider.target = -1;
    // current is the next fret to play, so the last one sounded lies one step behind it: 5 when an
    // ascending slide has reached 6. Let go before the first step, this gives the fret the slide
    // began from.
    msg.ext.fret = slider.current + (slider.ascending ? -1 : 1);
    stopClock(slider);
}

void QOMLocalCtrlModule::releaseMessageNote(NXCtrlMsg& msg)
{
    // Must run before the fret is read, because it may replace the slide's target in the message
    // with the fret really sounding; searching for the target would find no held note.
    endStringSlide(msg);
    const int fret = msg.ext.fret + capo();
    const bool layered = msg.type == NXCtrlMsg::CutNoteOff;
    const auto atClickedFret = [&](const NXCtrlExt& n)
    { return n.playedString == msg.ext.string && n.playedFret == fret; };
    if (releaseHarmonic(atClickedFret, layered))
        return;
    auto held = std::find_if(heldNotes.begin(), heldNotes.end(), atClickedFret);
    if (held == heldNotes.end())
        return;
    // The note is copied and taken off the list before its release is sent, so the emptiness tests
    // below describe what is left.
    NXCtrlExt note = *held;
    heldNotes.erase(held);
    const int ownVelocity = note.velocity;
    // A negative velocity in the message means none was given, and the note's own is used.
    const int offVelocity = msg.ext.velocity >= 0 ? msg.ext.velocity : ownVelocity;
    releaseNote(note, layered);
    note.velocity = isOn(id::autoOffVelocity) ? ownVelocity : std::min(offVelocity, ownVelocity);
    if (heldNotes.empty())
        endArticulationWithLastNote();
    // Strummed notes end here, without a release or fret sound, but they still count above in
    // ending the articulation with the last note.
    if (note.strummed)
        return;
    checkRelease(note, ownVelocity);
    // The fret sound follows only the last held note; lifting one note of a chord gives just its
    // release.
    if (heldNotes.empty())
        playFretSound(note);
}
