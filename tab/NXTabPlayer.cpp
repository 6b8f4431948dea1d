// Loading, the hand-over of a song to the audio thread, the clock with repeats and endings, jumps and
// the transport commands. Beat playback is in NXTabPlayerBeats.cpp, the MIDI export in NXTabMidiExport.cpp.

#include "tab/NXTabPlayer.h"
#include "base/KRLocalPluginController.h"
#include "base/NXPluginExtAPI.h"
#include "engine/NXInstrument.h"
#include "music/NXStrummer.h"
#include "music/NXUtility.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include "tab/NXTabFileReader.h"
#include <algorithm>

namespace
{
namespace id = QOMParamId;

/** The refresh flag that makes the tab page follow the play position. */
constexpr int tabPositionFlag = 10;
/** A let-ring list holds this many notes; the oldest gives way (a chord rings on six strings). */
constexpr size_t heldNotesPerString = 16;
/** Endings are bits of an int: a pass beyond them matches no ending. */
constexpr int maxAlternatePass = 30;
/** The standard open strings, lowest first. */
constexpr int openStringNotes[6] = { 40, 45, 50, 55, 59, 64 };
/** A song without a usable tempo plays at this one. */
constexpr int fallbackTempo = 120;

// Bit n of the mask stands for pass n, counted from 0: a mask of 5 (binary 101) matches passes 0
// and 2. The range test comes first so that the shift stays within an int.
bool hasEnding(int mask, int pass) noexcept
{
    return pass >= 0 && pass <= maxAlternatePass && ((mask >> pass) & 1) != 0;
}

int songTempo(const NXTabSong* song) noexcept
{
    return song != nullptr && song->tempo > 0 ? song->tempo : fallbackTempo;
}
} // namespace

NXTabPlayer::NXTabPlayer(NXStrummer* chordStrummer, NXRiffer* riffPlayer, NXPluginExtAPI* api, NXInstrument* owner,
                         QOMParameterList* params, KRLocalPluginController* ctrl)
    : instrument(owner), strummer(chordStrummer), riffer(riffPlayer), extAPI(api), parameterList(params),
      controller(ctrl)
{
    autoDelete = false;
    followHost = true;
    // Room is taken here, off the audio thread, so that a list kept within this size can grow
    // there without allocating.
    for (auto& held : heldNotes)
        held.reserve(heldNotesPerString);
    // 5 kinds of 24 modules make 120 pointers, one for each module in the pool, so listing a
    // running module does not make the vector reallocate.
    modules.reserve(NXTabModulePool::total);
    const auto link = [this](auto& kind)
    {
        for (auto& module : kind)
            module.player = this;
    };
    link(pool.noteModules);
    link(pool.trills);
    link(pool.tremoloPickings);
    link(pool.bends);
    link(pool.vibratos);
}

NXTabPlayer::~NXTabPlayer()
{
    // A record may still be waiting on either side of the hand-over; these two are raw pointers,
    // while the record being played goes with its unique_ptr.
    delete incoming.exchange(nullptr);
    delete retired.exchange(nullptr);
}

// ---- loading and hand-over ------------------------------------------------------------------------

bool NXTabPlayer::load(const juce::String& path)
{
    return load(path, Resume {});
}

bool NXTabPlayer::load(const juce::String& path, const Resume& resume)
{
    auto read = NXTabFileReader::readFile(juce::File::createFileWithoutCheckingPath(path));
    loadError = read.error;
    // Both separators are cut in turn, so a path written in either style leaves the bare file
    // name; a name without a separator passes through whole.
    const auto fileName = path.fromLastOccurrenceOf("/", false, false).fromLastOccurrenceOf("\\", false, false);
    bool loaded = false;
    if (read.song != nullptr)
    {
        if (read.song->title.isEmpty())
            read.song->title = "t" + fileName.upToLastOccurrenceOf(".", false, false);
        loaded = setSong(std::move(*read.song), &resume);
    }
    // Taken after setSong has returned: publish locks the same mutex, which is not recursive, so
    // holding it across that call would deadlock.
    std::lock_guard<std::mutex> lock(publishLock);
    if (loaded)
        statusText = "Tab loaded: " + fileName;
    else
    {
        // A refused file changes nothing: the song loaded before plays on, and the page says so.
        statusText = "Tab not loaded: " + fileName + " (" + loadError + ")";
        if (latestSong != nullptr)
            statusText << "; the tab loaded before is kept";
    }
    return loaded;
}

juce::String NXTabPlayer::loadStatus() const
{
    std::lock_guard<std::mutex> lock(publishLock);
    return statusText;
}

bool NXTabPlayer::setSong(NXTabSong newSong, const Resume* resume)
{
    // The track test comes before the first change to shared state, which is what lets a refusal
    // leave the song loaded before in place.
    int playable = newSong.firstPlayableTrack();
    if (playable < 0)
    {
        loadError = "no playable six-string guitar track";
        return false;
    }
    // A tempo of 0 or less would stretch every beat without end: such a song plays at 120.
    if (newSong.tempo <= 0)
        newSong.tempo = fallbackTempo;
    auto next = std::make_unique<Loaded>();
    if (resume != nullptr)
    {
        // The default index of -1, an index past the last track and an unplayable track all fail
        // this test, and the first playable track found above stands.
        const int t = resume->trackIndex;
        if (t >= 0 && t < static_cast<int>(newSong.tracks.size()) &&
            newSong.tracks[static_cast<size_t>(t)].isPlayableGuitar())
            playable = t;
        next->resume = *resume;
    }
    // From here the song is const and shared between threads, so corrections such as the tempo
    // above have to be made before this line.
    next->song = std::make_shared<const NXTabSong>(std::move(newSong));
    next->trackIndex = playable;
    next->freshSong = true;
    if (parameterList != nullptr)
    {
        auto& trackParam = *parameterList->params[id::tabTrack];
        // The range runs from 0 to the last index, 0 to 3 for four tracks. The size cannot be 0
        // here, because a playable track was found.
        trackParam.setRange(0.0f, static_cast<float>(next->song->tracks.size() - 1));
        trackParam.defaultValue = static_cast<float>(playable);
        trackParam.storeValue(static_cast<float>(playable));
        parameterList->markEcho(id::tabTrack);
    }
    publish(std::move(next));
    return true;
}

// Works in one of two ways: with direct installation the current record is changed in place,
// otherwise a new record sharing the same song goes through publish. Sharing the pointer matters,
// since install compares songs to tell a track change, which keeps the measure, from a new song.
bool NXTabPlayer::chooseTrack(int index)
{
    const auto playableIn = [index](const NXTabSong& song)
    {
        return index >= 0 && index < static_cast<int>(song.tracks.size()) &&
               song.tracks[static_cast<size_t>(index)].isPlayableGuitar();
    };
    if (installsDirectly())
    {
        // Taken before current is looked at, because another thread installing directly could
        // replace that record in the meantime.
        const auto direct = directTurn();
        if (current == nullptr || !playableIn(*current->song))
            return false;
        current->trackIndex = index;
        latestTrack = index;
        applyTrackChoice();
        return true;
    }
    auto next = std::make_unique<Loaded>();
    {
        std::lock_guard<std::mutex> lock(publishLock);
        if (latestSong == nullptr || !playableIn(*latestSong))
            return false;
        next->song = latestSong;
    }
    next->trackIndex = index;
    publish(std::move(next));
    return true;
}

// The song is null before the first load and the track is then -1. The caller's reference keeps
// the song alive however many loads follow.
std::shared_ptr<const NXTabSong> NXTabPlayer::shareSong(int* trackIndexOut) const
{
    std::lock_guard<std::mutex> lock(publishLock);
    if (trackIndexOut != nullptr)
        *trackIndexOut = latestTrack;
    return latestSong;
}

bool NXTabPlayer::installsDirectly() const noexcept
{
    return parameterList == nullptr || parameterList->mayTouchClocks();
}

void NXTabPlayer::publish(std::unique_ptr<Loaded> next)
{
    {
        // The inner block gives the lock back before anything is installed or freed, so readers
        // wait just for these two assignments.
        std::lock_guard<std::mutex> lock(publishLock);
        latestSong = next->song;
        latestTrack = next->trackIndex;
    }
    songLoaded = true;
    // adoptPublishedSong takes nothing while a retired record is waiting, so collecting it here
    // clears the way for the record about to be published.
    freeRetired();
    if (installsDirectly())
    {
        const auto direct = directTurn();
        // A record still waiting is older than this one; left there, a later block would install
        // it over the newer song.
        delete incoming.exchange(nullptr);
        install(std::move(next));
        freeRetired();
        return;
    }
    // A record the audio thread has not taken yet is simply replaced.
    delete incoming.exchange(next.release());
}

// The caller must keep the result in a named variable to the end of its work, as a discarded lock
// is released at once. On the audio thread the result is empty and holds nothing.
std::unique_lock<std::mutex> NXTabPlayer::directTurn()
{
    if (parameterList != nullptr &&
        parameterList->audioThread.load(std::memory_order_relaxed) == std::this_thread::get_id())
        return {};
    return std::unique_lock<std::mutex>(directLock);
}

void NXTabPlayer::freeRetired() noexcept
{
    delete retired.exchange(nullptr);
}

// The flag does not count: several changes before the next block become one update, which reads
// the switch as it stands then.
void NXTabPlayer::requestIntervalUpdate() noexcept
{
    if (installsDirectly())
    {
        const auto direct = directTurn();
        applyIntervalChange();
    }
    else
        intervalChanged = true;
}

void NXTabPlayer::applyIntervalChange() noexcept
{
    const double next = clockInterval();
    // start is solved so that start + (eventShift + eventIndex) * next * multiplier equals the old
    // due position. With a hit due at 10, index 5, shift 0 and multiplier 1, a new interval of
    // 1.25 gives 10 - 6.25 = 3.75, and hit 5 still falls at 10.
    if (on && interval > 0.0)
        // Playing on from the next hit at the new speed, rather than catching up every hit since the
        // start of the song from a clock moved back to 0.
        start = duePosition() - (eventShift + eventIndex) * next * multiplier;
    else
    {
        start = 0.0;
        position = 0.0;
        eventIndex = 1.0;
    }
    interval = next;
}

void NXTabPlayer::adoptPublishedSong() noexcept
{
    // Done before the early return below, so a change of speed takes effect even when no song is
    // waiting.
    if (intervalChanged.exchange(false))
        applyIntervalChange();
    // The record replaced last time must be collected first: the audio thread never frees one.
    if (incoming.load() == nullptr || retired.load() != nullptr)
        return;
    // The exchange is tested again because a publisher may have emptied or replaced the slot since
    // the load above; whatever it yields belongs to this thread alone.
    if (Loaded* next = incoming.exchange(nullptr))
        install(std::unique_ptr<Loaded>(next));
}

void NXTabPlayer::install(std::unique_ptr<Loaded> next) noexcept
{
    // The songs are compared as well as the flag: a track choice may have replaced a load that was
    // not yet taken up, and its record has freshSong false although its song is new here.
    const bool freshSong = next->freshSong || current == nullptr || current->song != next->song;
    // The store overwrites the slot, so it must be empty by now or the record in it would leak:
    // adoptPublishedSong checks that, and publish collects it beforehand.
    retired.store(current.release());
    current = std::move(next);
    // Nothing of the previous record may be read again: its modules, beats and held notes go.
    clearModules();
    for (auto& held : heldNotes)
        held.clear();
    playedBeat = nullptr;
    if (freshSong)
    {
        // Read before the resets below, since with a restart pending currentMeasure returns
        // measureIndex itself.
        const int shown = currentMeasure();
        const int passes = repeatCount;
        const int pass = alternatePass;
        measureIndex = 0;
        repeatCount = 0;
        alternatePass = 0;
        // Taken through the new record, because track still points into the song just replaced
        // until applyTrackChoice runs.
        const auto& measures = current->song->tracks[static_cast<size_t>(current->trackIndex)].measures;
        // A position outside the new track falls back to the beginning: measure index 12 is
        // dropped when the track has 10 measures.
        if (current->resume.keepPosition && shown >= 0 && shown < static_cast<int>(measures.size()))
        {
            measureIndex = shown;
            repeatCount = passes;
            alternatePass = pass;
        }
    }
    applyTrackChoice();
}

// Points track and beat into the current record and leaves a restart pending, so the next hit
// plays the new beat without ending an old one. The measure is kept if this track has it, and the
// beat goes back to the first.
void NXTabPlayer::applyTrackChoice() noexcept
{
    track = &current->song->tracks[static_cast<size_t>(current->trackIndex)];
    if (measureIndex < 0 || measureIndex >= static_cast<int>(track->measures.size()))
        measureIndex = 0;
    beatIndex = 0;
    beat = beatAt(measureIndex, 0);
    restartPending = true;
    // No beat of this record has been played, so the played position would still index the former
    // song; it is set to the start instead.
    if (playedBeat == nullptr)
    {
        playedMeasureIndex = measureIndex;
        playedBeatIndex = 0;
    }
    // The pages learn of a track or song the audio thread took up only here.
    raisePositionFlag();
}

// ---- positions ------------------------------------------------------------------------------------

const NXTabBeat* NXTabPlayer::beatAt(int measure, int beatNumber) const noexcept
{
    if (track == nullptr || measure < 0 || measure >= static_cast<int>(track->measures.size()))
        return nullptr;
    const auto& beats = measureAt(measure).beats;
    return beatNumber >= 0 && beatNumber < static_cast<int>(beats.size()) ? &beats[static_cast<size_t>(beatNumber)]
                                                                          : nullptr;
}

// Looks ahead in written order, without regard to repeats or endings. An empty next measure also
// gives null.
const NXTabBeat* NXTabPlayer::followingBeat(int measure, int beatNumber) const noexcept
{
    if (const NXTabBeat* next = beatAt(measure, beatNumber + 1))
        return next;
    return beatAt(measure + 1, 0);
}

double NXTabPlayer::beatQuarters(const NXTabBeat& b) noexcept
{
    // A quarter note counts 1.5 quarters with swing 1 and 0.5 with swing 2, so a long and short
    // pair still fills 2 quarters. The length comes from the first voice.
    const double swing = b.swing == 1 ? 1.5 : (b.swing == 2 ? 0.5 : 1.0);
    return swing * b.firstVoice().duration.ticks() / static_cast<double>(tabTicksPerQuarter);
}

float NXTabPlayer::param(int parameter) const
{
    return parameterList != nullptr ? parameterList->getParameter(parameter) : 0.0f;
}

void NXTabPlayer::setParameter(int parameter, float value)
{
    if (extAPI != nullptr)
        extAPI->setParameterFromAudio(parameter, value);
}

float NXTabPlayer::normalised(int parameter, float value) const
{
    return parameterList != nullptr ? parameterList->params[static_cast<size_t>(parameter)]->normalise(value) : 0.0f;
}

void NXTabPlayer::raisePositionFlag() noexcept
{
    // The position is stored before the flag is raised, so a page that answers the flag reads the
    // new position.
    publishPosition(currentMeasure(), currentBeat());
    if (controller != nullptr)
        controller->raiseRefreshFlag(tabPositionFlag);
}

// ---- clock --------------------------------------------------------------------------------------

double NXTabPlayer::clockInterval() const noexcept
{
    if (parameterList == nullptr || parameterList->isOn(id::tabSync))
        return 1.0;
    // Before the host has told its tempo the list holds no usable one: play at the song's own.
    const double told = parameterList->timing.tempo;
    const double hostTempo = told > 0.0 ? told : 120.0;
    // A song at 100 under a host at 150 gets 1.5: each tab quarter takes 1.5 host quarters, which
    // at 150 last 0.6 seconds, the length of a quarter at 100.
    return hostTempo / songTempo(current != nullptr ? current->song.get() : nullptr);
}

bool NXTabPlayer::startOrStop(bool play)
{
    if (play && !on && hasSong())
    {
        setParameter(id::sequencerPlay, 0.0f);
        setParameter(id::riffPlay, 0.0f);
        auto& timing = parameterList->timing;
        instrument->addClock(this, clockInterval(), 1.0, &timing.ppqPerSample, parameterList->hostPosition, true, false,
                             true);
    }
    else if (!play && on)
        instrument->removeClock(this);
    return on;
}

void NXTabPlayer::turnOn(double newInterval, double newMultiplier, double* newStep, double newStart, bool immediate,
                         bool shouldAutoDelete, bool shouldFollowHost)
{
    if (on)
        return;
    NXClock::turnOn(newInterval, newMultiplier, newStep, newStart, immediate, shouldAutoDelete, shouldFollowHost);
    // Clears the random shift left by the last hit of the previous run, so the first beat is not
    // displaced by it.
    eventShift = 0.0;
    if (!restartPending)
    {
        // Playing resumes with the beat that sounded when it stopped.
        measureIndex = playedMeasureIndex;
        beatIndex = playedBeatIndex;
        beat = playedBeat;
        restartPending = true;
    }
    setParameter(id::playMode, 0.0f);
    setParameter(id::autoLegato, 0.0f);
    setParameter(id::bendRange, 1.0f);
    setParameter(id::autoMod, 0.0f);
    setParameter(id::chordMode, 1.0f);
    applyTrackTuning();
}

// Strings are listed highest first, so string 0 is compared with the last open note. If each
// string is 3 semitones low, shift is 3 and all tuners get 0. With the lowest at -4 and the others
// at -2, shift is 2, giving -2 for the lowest and 0 for the rest.
void NXTabPlayer::applyTrackTuning() noexcept
{
    if (track == nullptr)
        return;
    const int n = std::min(static_cast<int>(track->strings.size()), stringSlots);
    int lo = 0, hi = -100;
    for (int i = 0; i < n; ++i)
    {
        const int d = track->strings[static_cast<size_t>(i)].value - openStringNotes[5 - i];
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    // A tuning more than two semitones down moves up as a whole until its highest string is in tune.
    const int shift = lo < -2 ? -hi : 0;
    for (int i = 0; i < n; ++i)
    {
        const int t = track->strings[static_cast<size_t>(i)].value - openStringNotes[5 - i] + shift;
        // The tuners are set from -2 to 0 semitones; a string outside that range, even after the
        // shift, leaves its tuner as it was.
        if (t >= -2 && t <= 0)
            setParameter(id::firstStringTuning + 5 - i,
                         normalised(id::firstStringTuning + 5 - i, static_cast<float>(t)));
    }
}

void NXTabPlayer::resetTuners() noexcept
{
    if (parameterList == nullptr)
        return;
    for (int i = 0; i < std::min(stringCount(), stringSlots); ++i)
    {
        const int tuner = id::firstStringTuning + 5 - i;
        setParameter(tuner, normalised(tuner, parameterList->params[static_cast<size_t>(tuner)]->defaultValue));
    }
}

// Undoes what turnOn and the beats set up. The last beat is ended first, while its modules and
// held notes still exist; with a restart pending there is no sounding beat to end.
void NXTabPlayer::turnOff()
{
    if (!on)
        return;
    if (!restartPending && playedBeat != nullptr)
        beatOff();
    // The list drops a clock that is off at its next tick; it is never entered twice (see playStroke).
    if (strummer != nullptr && strummer->on)
        strummer->turnOff();
    sendCommand(NXCtrlMsg::FastReleaseAll);
    clearModules();
    sendKey(24, 80, true);
    sendKey(24, 80, false);
    setParameter(id::bendRange, 0.1f);
    setParameter(id::pitchBend, 0.5f);
    setParameter(id::vibrato, 0.0f);
    setParameter(id::autoLegato, 0.5f);
    setParameter(id::chordMode, 0.0f);
    setParameter(id::strumToggle, 0.0f);
    NXClock::turnOff();
    // The memories have six slots while a track may have more strings, hence the smaller of the
    // two counts. Clearing them keeps a slide or hammer-on before the stop from affecting the
    // first note after it.
    for (int i = 0; i < std::min(stringCount(), stringSlots); ++i)
    {
        lastEffects[static_cast<size_t>(i)].slide = false;
        lastEffects[static_cast<size_t>(i)].hammer = false;
        heldNotes[static_cast<size_t>(i)].clear();
    }
    resetTuners();
}

bool NXTabPlayer::tick()
{
    // Modules go first so that a note-off due now is sent before the next beat's notes. A module
    // started by a beat in this call gets its first tick in the next one.
    tickModules();
    return NXClock::tick();
}

void NXTabPlayer::setPpqStart(double ppq)
{
    for (NXTabModule* module : modules)
        module->setPpqStart(ppq);
    NXClock::setPpqStart(ppq);
}

// The first note in a list speaks for its whole string and gets the one note-off; the rest are
// just forgotten. A tie origin is kept when keepTied is set, otherwise dropped without a note-off.
void NXTabPlayer::releaseHeldNotes(bool keepTied) noexcept
{
    for (auto& held : heldNotes)
    {
        if (held.empty())
            continue;
        const HeldNote& first = held.front();
        if (keepTied && first.tieOrigin)
            continue;
        // String 1 of six is slot 5 and string 6 is slot 0. The fret counts from the nut: a capo
        // at 2 and a note value of 3 give fret 5.
        if (!first.tieOrigin)
            sendNote(NXCtrlMsg::NoteOff, stringCount() - first.string, capo() + first.value);
        held.clear();
    }
}

bool NXTabPlayer::onHit()
{
    if (track == nullptr || beat == nullptr)
        return false;
    if (beatIndex == 0 && !restartPending)
    {
        // Beat 0 of measure 0 with both counters at 0 and no restart pending means that advance
        // wrapped round at the end. A repeat back to measure 0 has raised repeatCount, so it is
        // not taken for the end.
        if (measureIndex == 0 && !parameterList->isOn(id::tabLoop) && repeatCount == 0 && alternatePass == 0)
        {
            // turnOff must come before restartPending is set, as it ends the sounding beat only
            // while no restart is pending. The flag then makes the next start play from the
            // beginning rather than from the last beat.
            turnOff();
            restartPending = true;
            setParameter(id::tabPlay, 0.0f);
            raisePositionFlag();
            return true;
        }
        releaseHeldNotes(true);
    }
    // The new beat starts before the old one is ended, and playedBeat still names the old one
    // throughout. A pending restart has no old beat to end.
    beatOn();
    if (restartPending)
        restartPending = false;
    else
        beatOff();
    // Saved before advance moves measureIndex, beatIndex and beat on to the next hit.
    playedMeasureIndex = measureIndex;
    playedBeatIndex = beatIndex;
    playedBeat = beat;
    const double silence = advance();

    eventIndex += beatQuarters(*playedBeat) + silence;
    const int swing = std::max(0, static_cast<int>(param(id::tabSwing)));
    const uint64_t r = NXUtility::xorshf96();
    // A swing of 10 gives r % 21 - 10, a shift of -10 to 10 ticks, turned into quarters. It
    // replaces the previous shift instead of adding to it, so the beats do not drift.
    eventShift = (static_cast<double>(r % static_cast<uint64_t>(2 * swing + 1)) - swing) / tabTicksPerQuarter;
    raisePositionFlag();
    return false;
}

double NXTabPlayer::measureQuarters(int measure) const noexcept
{
    return std::max(measureAt(measure).header.timeSignature.measureTicks(), 0) /
           static_cast<double>(tabTicksPerQuarter);
}

// Within a measure this takes the next beat. At its end it goes back for a repeat, moves on
// through the alternate endings, or wraps to the start, and then skips measures without beats
// while adding up their silence.
double NXTabPlayer::advance() noexcept
{
    const int last = static_cast<int>(track->measures.size()) - 1;
    int m = measureIndex;
    int b = beatIndex;
    double silence = 0.0;
    const auto header = [this](int index) -> const NXTabMeasureHeader& { return measureAt(index).header; };
    if (b < static_cast<int>(measureAt(m).beats.size()) - 1)
        ++b;
    else
    {
        // A measure lasts what its time signature says, however few beats it holds (a bar left
        // unfinished): the next measure starts on its bar line, not right after the last beat.
        double filled = 0.0;
        for (const auto& played : measureAt(m).beats)
            filled += beatQuarters(played);
        // Three quarter beats in a 4/4 measure leave 1 quarter of silence; a measure filled past
        // its signature leaves 0 rather than a negative wait.
        silence = std::max(measureQuarters(m) - filled, 0.0);
        // repeatClose counts the extra passes: with 1, the first arrival raises repeatCount from 0
        // to 1 and goes back, the second fails the test and moves on.
        if (repeatCount < header(m).repeatClose)
        {
            ++repeatCount;
            if (m > 0 && !header(m).repeatOpen)
            {
                // Walks back to the nearest opening, or to measure 0 when there is none. A measure
                // that both opens and closes repeats itself and does not come here.
                int j = m - 1;
                while (j >= 1 && !header(j).repeatOpen)
                    --j;
                m = std::max(j, 0);
            }
        }
        else if (m != last)
        {
            ++m;
            const int mask = header(m).alternateEndings;
            if (mask != 0 && hasEnding(mask, alternatePass))
                alternatePass = std::min(alternatePass + 1, maxAlternatePass + 1);
            else if (mask != 0)
            {
                // Searches for an ending that holds this pass. On pass 1, measure 4 with mask 1
                // fails, and measure 5 with mask 2 is taken and raises the pass to 2. Failing
                // that, the measure after a repeat close is taken, and past the last measure the
                // song starts over.
                for (int j = m + 1;; ++j)
                {
                    if (j > last)
                    {
                        m = 0;
                        repeatCount = alternatePass = 0;
                        break;
                    }
                    if (hasEnding(header(j).alternateEndings, alternatePass))
                    {
                        m = j;
                        alternatePass = std::min(alternatePass + 1, maxAlternatePass + 1);
                        break;
                    }
                    if (header(j - 1).repeatClose > 0)
                    {
                        m = j;
                        break;
                    }
                }
            }
            // Reached only when moving forward, so entering a new repeated section resets the
            // counters while going back to its opening keeps them.
            if (header(m).repeatOpen)
                repeatCount = alternatePass = 0;
        }
        else
        {
            m = 0;
            repeatCount = alternatePass = 0;
        }
        // Measures without beats are silent for their length; past the last one the song starts
        // over, as at its end.
        for (int guard = 0; measureAt(m).beats.empty() && guard <= last; ++guard)
        {
            // guard limits the skipping to one round of the song, so a track with no beats at all
            // ends the loop too; beat is then null and onHit plays nothing.
            silence += measureQuarters(m);
            if (++m > last)
            {
                m = 0;
                repeatCount = alternatePass = 0;
            }
        }
        b = 0;
    }
    measureIndex = m;
    beatIndex = b;
    beat = beatAt(m, b);
    return silence;
}

bool NXTabPlayer::jumpToBeat(int measure, int beatNumber)
{
    if (!hasSong() || beatAt(measure, beatNumber) == nullptr)
        return false;
    if (on)
    {
        // Stopping and starting again releases the sounding notes and modules and starts the clock
        // afresh at the host position.
        turnOff();
        auto& timing = parameterList->timing;
        turnOn(interval, 1.0, &timing.ppqPerSample, parameterList->hostPosition, true, false, true);
    }
    // Stored after turnOn, which may put the position back to the beat played last.
    measureIndex = measure;
    beatIndex = beatNumber;
    beat = beatAt(measure, beatNumber);
    restartPending = true;
    // A jump into the middle of a repeated section keeps its counters; at the song's start or at
    // an opening they begin again.
    if ((measure == 0 && beatNumber == 0) || measureAt(measure).header.repeatOpen)
        repeatCount = alternatePass = 0;
    raisePositionFlag();
    return true;
}

void NXTabPlayer::runCommand(int code, int measure, int beatNumber)
{
    if (!hasSong())
        return;
    const int count = static_cast<int>(track->measures.size());
    // Relative moves count from the measure the page shows, not from the one advance has already
    // prepared.
    const int c = currentMeasure();
    const auto hasMarker = [this](int index) { return measureAt(index).header.markerName.isNotEmpty(); };
    switch (code)
    {
    case playCommand:
        setParameter(id::tabPlay, 1.0f);
        break;
    case stopCommand:
        setParameter(id::tabPlay, 0.0f);
        break;
    case jumpCommand:
        jumpToBeat(measure, beatNumber);
        break;
    case firstMeasureCommand:
        jumpToBeat(0, 0);
        break;
    case previousMarkerCommand:
        // The current measure is left out of the search, and without an earlier marker the
        // position stays as it is.
        for (int j = c - 1; j >= 0; --j)
            if (hasMarker(j))
            {
                jumpToBeat(j, 0);
                break;
            }
        break;
    case previousMeasureCommand:
        if (c >= 1)
            jumpToBeat(c - 1, 0);
        break;
    case nextMeasureCommand:
        if (c < count - 1)
            jumpToBeat(c + 1, 0);
        break;
    case nextMarkerCommand:
        for (int j = c + 1; j < count; ++j)
            if (hasMarker(j))
            {
                jumpToBeat(j, 0);
                break;
            }
        break;
    case lastMeasureCommand:
        jumpToBeat(count - 1, 0);
        break;
    default:
        break;
    }
}

// ---- modules ------------------------------------------------------------------------------------

void NXTabPlayer::retire(NXTabModule* module) noexcept
{
    // The qualified call runs the base class version even if a module overrides turnOff. Once
    // inUse is false the pool may hand the module out again, so the caller must also take it off
    // the list or it could be listed twice.
    module->NXClock::turnOff();
    module->inUse = false;
}

void NXTabPlayer::clearModules() noexcept
{
    for (NXTabModule* module : modules)
        retire(module);
    modules.clear();
}

void NXTabPlayer::tickModules() noexcept
{
    for (size_t i = 0; i < modules.size();)
    {
        NXTabModule* module = modules[i];
        // A module goes when its tick returns true or when it has switched itself off during the
        // tick.
        if (!module->tick() && module->on)
        {
            ++i;
            continue;
        }
        retire(module);
        // Erasing in place keeps the list in start order. The index is not raised, because the
        // next module has moved into this place.
        modules.erase(modules.begin() + static_cast<std::ptrdiff_t>(i));
    }
}
