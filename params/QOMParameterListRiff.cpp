// The riffer's cases of the dispatcher, the riff file and the riff rows of the plug-in state.
// Riff files come from users and presets: a document is read whole into a riff of its own and
// checked before it replaces the current riff, so a damaged or hostile file changes nothing.

#include "base/KRLocalPluginController.h"
#include "base/NXPluginExtAPI.h"
#include "base/NXSafeFile.h"
#include "base/NXSafeXml.h"
#include "engine/NXInstrument.h"
#include "guitar/QEFRiffer.h"
#include "music/NXConstants.h"
#include "music/NXSequencer.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include <algorithm>
#include <mutex>
#include <optional>

namespace
{
namespace id = QOMParamId;
// Appended by riffFileOf to riff.name, so the name held in a riff carries no extension of its own.
constexpr const char* riffExtension = ".griff";
// Handed to the XML parser as the size limit for a riff file, so it applies before a single note
// is read.
constexpr size_t maxRiffFileBytes = 4 * 1024 * 1024;
/** Bounds that keep a hostile file from making the riffer loop or export for ever. */
constexpr int maxRiffMeasures = 256;
// The 4097th note of one row makes readRiffNotes fail, which refuses the whole riff and does not
// merely shorten the row.
constexpr int maxNotesPerRow = 4096;
// Unlike the note limit this one truncates: points past the 64th are still checked but not stored,
// and the riff loads.
constexpr size_t maxBendPoints = 64;
// Highest step counted from zero. stepOf accepts one more than this because the file counts steps
// from one.
constexpr int maxStep = 1 << 20;
constexpr int maxDurationPercentage = 1000;
/** The bend heights the bend editor offers, in quarter tones. */
constexpr int lowestBend = 0;
constexpr int highestBend = 4;

// Turns a name from the file into its index in the table. A missing or unknown name gives the
// fallback, so the index can be used on the table without another check as long as the fallback
// lies inside it.
template <size_t N> int indexIn(const std::array<const char*, N>& table, const juce::String& text, int fallback)
{
    const int found = indexOfName(table, text.toStdString());
    return found >= 0 ? found : fallback;
}

// Converts a step counted from one in the file to one counted from zero: 1 becomes 0 and 17
// becomes 16. A missing attribute reads as 0 and gives -1, so the result runs from -1 to maxStep.
// writeStepSpan is the inverse.
int stepOf(const juce::XmlElement& note, const char* attribute)
{
    // Clamped before counting from zero: the lowest int a file can hold has no number below it.
    return std::clamp(note.getIntAttribute(attribute), 0, maxStep + 1) - 1;
}

// Forces the value into the MIDI velocity range; a missing attribute gives 0.
int velocityOf(const juce::XmlElement& note, const char* attribute)
{
    return std::clamp(note.getIntAttribute(attribute), 0, 127);
}

/** A note's bend curve as the bend editor makes it: heights it offers, at places within the note, in
    order. False for any other point: a riff holding one is refused, since a curve of no number or
    thousands of quarter tones high plays no pitch a guitar could. */
bool readBendPoints(const juce::XmlElement& element, std::vector<NXBendPoint>& points)
{
    // Each child element counts as a point whatever its tag, so an unrelated child would be
    // checked as one too.
    for (const auto* point : element.getChildIterator())
    {
        const double position = point->getStringAttribute("Position").getDoubleValue();
        const int value = NXSafeXml::readInt(*point, "Value", 0);
        // The first point is compared with 0, which rules out negative places. Two points at the
        // same place are allowed, since the test below is "not less than".
        const double previous = points.empty() ? 0.0 : points.back().position;
        // The place test is written as a negated range because every comparison with a NaN is
        // false: in this form a NaN is refused, while testing for "too small or too large" would
        // let it through.
        if (!(position >= previous && position <= 1.0) || value < lowestBend || value > highestBend)
            return false;
        // Once the list is full, later points are measured against the last one kept, because
        // previous is taken from the stored points.
        if (points.size() < maxBendPoints)
            points.push_back({ position, value });
    }
    return true;
}

/** A string note, or none when its bend curve is none the bend editor could make. */
std::optional<NXRiffNote> readStringNote(const juce::XmlElement& element)
{
    NXRiffNote note;
    // Index 0 is the fallback for all the name tables in this function, so an unknown
    // articulation, legato, bend or vibrato name becomes the first entry of its table and the note
    // is kept.
    note.articulation = indexIn(QEFRiffer::articulationAcronyms_, element.getStringAttribute("Articulation"), 0);
    note.fret = element.getIntAttribute("Fret");
    // High frets come down by one octave: 23 becomes 11 and 24 becomes 12. The subtraction happens
    // once, not until the fret is below 23.
    if (note.fret >= 23)
        note.fret -= 12;
    note.velocity = velocityOf(element, "Velocity");
    note.offVelocity = velocityOf(element, "Off-Velocity");
    note.begin = stepOf(element, "Begin");
    note.end = stepOf(element, "End");
    note.legato = indexIn(NXRiffNote::legatoNames_, element.getStringAttribute("Legato"), 0);
    note.bendType = indexIn(NXRiffNote::bendTypeNames_, element.getStringAttribute("Bend-Type"), 0);
    // Points are read only for a note that has a bend type. With type 0 any children are ignored,
    // which matches createRiffXml, where such a note is written without points.
    if (note.bendType != 0 && !readBendPoints(element, note.bendPoints))
        return std::nullopt;
    note.vibratoType = indexIn(NXRiffNote::vibratoTypeNames_, element.getStringAttribute("Vibrato-Type"), 0);
    note.vibratoPercentage = element.getIntAttribute("Vibrato-Percentage");
    // Past 100 % a note sounds its whole length; the bound keeps its length in ticks within an int.
    note.durationPercentage = std::clamp(element.getIntAttribute("Duration-Percentage", 100), 0, maxDurationPercentage);
    note.kind = NXRiffNote::StringNote;
    return note;
}

// Reads the notes that stand outside a string: effects and chords. An FX value of 1 marks an
// effect; any other value, or none, makes the note a chord entry.
NXRiffNote readOtherNote(const juce::XmlElement& element)
{
    NXRiffNote note;
    note.velocity = velocityOf(element, "Velocity");
    note.begin = stepOf(element, "Begin");
    note.end = stepOf(element, "End");
    // These fields are set here because an effect returns early, before the chord attributes are
    // read.
    note.offVelocity = 0;
    note.fret = 0;
    note.strumTime = 0;
    note.strumDown = false;
    if (element.getIntAttribute("FX") == 1)
    {
        note.kind = NXRiffNote::FxNote;
        note.articulation = indexIn(QEFRiffer::fxNames_, element.getStringAttribute("Articulation"), 0);
        return note;
    }
    note.kind = NXRiffNote::ChordEntry;
    note.strumDown = element.getStringAttribute("Direction") == "Down";
    note.strumTime = element.getIntAttribute("Strum-Time");
    note.articulation = indexIn(QEFRiffer::articulationAcronyms_, element.getStringAttribute("Articulation"), 0);
    note.legato = indexIn(NXRiffNote::legatoNames_, element.getStringAttribute("Legato"), 0);
    note.chordRoot = indexIn(NOTE_NAMES, element.getStringAttribute("Chord-Root"), 0);
    note.chordType = indexIn(CHORD_TYPE_NAMES, element.getStringAttribute("Chord-Type"), 0);
    // Positions are counted from one in the file and from zero in memory. A missing attribute
    // gives index 0, and a number past the table gives the last entry.
    note.chordPos =
        std::clamp(element.getIntAttribute("Chord-Pos", 1), 1, static_cast<int>(CHORD_POS_NAMES.size())) - 1;
    return note;
}

/** Reads the notes of a riff element; fails, saying why, when a row would hold more notes than a riff
    can or a note's bend curve is none the bend editor could make. */
juce::Result readRiffNotes(const juce::XmlElement& root, NXRiff& riff)
{
    // Notes are taken from the first Measure child if there is one, otherwise from the root
    // itself, which is the layout createRiffXml writes. Further Measure elements are not read.
    const juce::XmlElement* container = &root;
    for (const auto* child : root.getChildIterator())
        if (child->getTagName().equalsIgnoreCase("Measure"))
        {
            container = child;
            break;
        }
    const auto tooManyNotes = juce::Result::fail("too many notes");
    // Returns false only when the row has grown past its limit; a skipped note counts as success.
    // The note is stored before the size is tested, so after a failure the riff is partly filled
    // and its caller has to discard it.
    auto append = [&riff](int row, NXRiffNote note)
    {
        auto& notes = riff.rows[static_cast<size_t>(row)];
        // A note that ends before it begins covers no step: the riffer could start it but never find it.
        if (note.end < note.begin)
            return true;
        note.row = row;
        notes.push_back(std::move(note));
        return notes.size() <= static_cast<size_t>(maxNotesPerRow);
    };
    for (const auto* child : container->getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase("String"))
        {
            // A missing ID reads as 0, so the whole String element is skipped and the rest of the
            // riff still loads.
            const int stringId = child->getIntAttribute("ID");
            // Strings are numbered 6 (lowest) to 1; anything else names no string.
            if (stringId < 1 || stringId > 6)
                continue;
            for (const auto* element : child->getChildIterator())
            {
                auto note = readStringNote(*element);
                if (!note.has_value())
                    return juce::Result::fail("a bend point out of range (places 0 to 1 along the note, in order; "
                                              "heights 0 to " +
                                              juce::String(highestBend) + " quarter tones)");
                // Row 0 is the lowest string: ID 6 goes to row 0 and ID 1 to row 5. createRiffXml
                // turns this round with the same subtraction.
                if (!append(6 - stringId, std::move(*note)))
                    return tooManyNotes;
            }
        }
        else if (child->getTagName().equalsIgnoreCase("Note"))
        {
            NXRiffNote note = readOtherNote(*child);
            if (!append(note.kind == NXRiffNote::FxNote ? NXRiff::fxRow : NXRiff::chordRow, std::move(note)))
                return tooManyNotes;
        }
    }
    return juce::Result::ok();
}

// Counts steps from one again, so that a span written here and read through stepOf comes back
// unchanged.
void writeStepSpan(juce::XmlElement& element, const NXRiffNote& note)
{
    element.setAttribute("Begin", note.begin + 1);
    element.setAttribute("End", note.end + 1);
}
} // namespace

// ---- parameters

void QOMParameterList::registerRiffEffects()
{
    // The whole id range gets the common handler first. An id added between these two ends is
    // covered as well, and needs its own case in applyRiffSetting to have an effect.
    for (int k = id::riffMetronome; k <= id::diceRecord; ++k)
        effects[static_cast<size_t>(k)] = &QOMParameterList::applyRiffSetting;
    // Assigned after the loop, so these two handlers win even if their ids lie inside the range.
    effects[id::riffSync] = &QOMParameterList::applyRiffSync;
    effects[id::riffPlay] = &QOMParameterList::applyRiffPlay;
}

// Connects the riffer to this object's riff and brings it up to date with the stored parameters.
// The riffer keeps a pointer to the riff member, so later loads replace the contents of that
// member and never the object.
void QOMParameterList::setUpRiffer()
{
    NXRiffer* r = riffer;
    if (r == nullptr)
        return;
    {
        std::lock_guard<NXRecursiveMutex> guard(r->lock);
        r->riff = &riff;
        // A chord preview strums while the riff is stopped: the strummer then counts the host's time.
        if (r->step == nullptr)
            r->step = &timing.ppqPerSample;
    }
    // Replays each stored value as if it had just been changed. The comparison leaves out ids in
    // the range that have another handler, so setting up does not start playback, for example.
    for (int k = id::riffMetronome; k <= id::diceRecord; ++k)
        if (effects[static_cast<size_t>(k)] == &QOMParameterList::applyRiffSetting)
            applyRiffSetting({ k, getParameter(k), static_cast<int>(getParameter(k)), getParameter(k) > 0.5f, 0.0f });
    r->setTimeSignature(riff.timeSignature);
    r->setQuantize(riff.quantize);
    applyRiffClock();
}

// Sends the present interval to the riffer by one of two ways: directly where the clocks may be
// touched, otherwise as a request. Callers need not know which thread they are on.
void QOMParameterList::applyRiffClock()
{
    NXRiffer* r = riffer;
    if (r == nullptr)
        return;
    if (mayTouchClocks())
        r->applyGrid(riffInterval(), r->gridMultiplier());
    else
        r->requestGrid(riffInterval(), r->gridMultiplier());
}

// Copies one parameter into the riffer, converting the stored step into the riffer's unit where
// the two differ. Ids without a case are ignored.
void QOMParameterList::applyRiffSetting(const Change& change)
{
    NXRiffer* r = riffer;
    if (r == nullptr)
        return;
    switch (change.id)
    {
    case id::riffMetronome:
        r->metronomeOn = change.on;
        break;
    case id::riffSwing:
        r->swing = change.whole;
        break;
    case id::riffVelocityHumanize:
        r->velocityHumanize = change.whole;
        break;
    case id::riffVelocityProportion:
        // The parameter counts steps of ten from 10 %: 0 gives 10 and 9 gives 100. The duration
        // below is scaled the same way.
        r->velocityPercent = 10 * change.whole + 10;
        break;
    case id::riffInsertVelocity:
        r->newNoteVelocity = change.whole;
        break;
    case id::riffDuration:
        r->durationPercent = 10 * change.whole + 10;
        break;
    case id::riffMetronomeSound:
        r->metronomeSound = change.whole;
        break;
    case id::riffMetronomeVelocity:
        r->metronomeVelocity = change.whole;
        break;
    case id::diceNumbers:
        // The parameter starts at 0 but the count at 1, so its lowest setting still asks for one
        // note per measure.
        r->diceNotesPerMeasure = change.whole + 1;
        break;
    case id::diceKey:
        r->setDiceScaleKey(change.whole);
        break;
    case id::diceStyle:
        r->diceStyle = change.whole;
        break;
    case id::diceVelocityVariation:
        // Steps of five, so a stored 3 becomes 15.
        r->diceVelocityVariation = 5 * change.whole;
        break;
    case id::diceRecord:
        r->diceRecord = change.on;
        break;
    default:
        break;
    }
}

// Factor that stretches the riff's steps against the host's quarters. With the host at 120 and a
// riff at 60 it is 2, so a quarter of the riff lasts two of the host's; at equal tempos, or when
// synced, it is 1.
double QOMParameterList::riffInterval() const
{
    // Until the first block the host tempo is unknown (-1): the riff then plays at its own tempo's
    // pace against 120, and a riff without a tempo follows the host.
    const double told = timing.tempo;
    // The tempo is tested and used from one local copy, so both see the same value.
    const double hostTempo = told > 0.0 ? told : 120.0;
    // This test also protects the division below: the tempo is read from the file without a lower
    // bound and can be zero or negative.
    if (isOn(id::riffSync) || riff.tempo <= 0)
        return 1.0;
    return hostTempo / riff.tempo;
}

// Gives the riffer the riff's grid again along with the new interval. commitRiff and
// convertPatternToRiff set the sync parameter to its own value to get here after they have changed
// the riff.
void QOMParameterList::applyRiffSync(const Change&)
{
    NXRiffer* r = riffer;
    if (r == nullptr)
        return;
    r->setTimeSignature(riff.timeSignature);
    r->setQuantize(riff.quantize);
    applyRiffClock();
}

void QOMParameterList::applyRiffPlay(const Change& change)
{
    NXRiffer* r = riffer;
    // Before the first preparation, while a state is loading or without a riffer, the request is
    // dropped; the switch is then set back to the riffer's real state below.
    if (r != nullptr && firstPreparation != 0 && !loading)
    {
        if (!mayTouchClocks())
        {
            // Clocks may not be changed from this thread, so the start or stop travels as a
            // command through the controller.
            NXCtrlMsg msg;
            msg.type = change.on ? KRLocalPluginController::riffOnCommand : KRLocalPluginController::riffOffCommand;
            controller->queueCommand(msg);
        }
        else
            restartRiffer(change.on);
    }
    // The switch shows whether the riffer plays; a queued change shows once the audio thread made it.
    params[id::riffPlay]->storeValue(isRunning(r) ? 1.0f : 0.0f);
}

// Takes the riffer off the clock list and clears its switch. Unlike restartRiffer(false) it does
// not bring back the saved play mode and auto legato.
void QOMParameterList::stopRiffer()
{
    if (isRunning(riffer))
        instrument->removeClock(riffer);
    params[id::riffPlay]->storeValue(0.0f);
}

// Starts the riffer from its beginning, or stops it. It changes the clock list directly, so it may
// be called only where mayTouchClocks() holds.
void QOMParameterList::restartRiffer(bool play)
{
    NXRiffer* r = riffer;
    // A riffer that is already playing is taken out first, so a restart does not add the same
    // clock twice.
    if (isRunning(r))
        instrument->removeClock(r);
    auto restore = [this](int parameter, float normalised)
    {
        auto& param = *params[static_cast<size_t>(parameter)];
        // The saved values are normalised. An automatable parameter takes them in that form, any
        // other one needs its plain value, hence the conversion.
        pluginApi->setParameterFromAudio(parameter, param.automatable ? normalised : param.deNormalize(normalised));
    };
    if (!play)
    {
        restore(id::playMode, savedPlayModeNormalised);
        restore(id::autoLegato, savedAutoLegatoNormalised);
        return;
    }
    // Play mode and auto legato are noted at each start and put back at the stop, so what the
    // player had chosen returns when the riff ends.
    savedPlayModeNormalised = params[id::playMode]->transParamFromUi(params[id::playMode]->readValue());
    savedAutoLegatoNormalised = params[id::autoLegato]->transParamFromUi(params[id::autoLegato]->readValue());
    // The strum sequencer and the tab player are switched off before the riffer's clock is added,
    // so that only one of the three plays.
    pluginApi->setParameterFromAudio(id::sequencerPlay, 0.0f);
    pluginApi->setParameterFromAudio(id::tabPlay, 0.0f);
    // Counted from the key's frame, not from the block's first: the next block re-bases the clock on
    // the host's position, which would otherwise bring every step early by the frames before the key.
    const double now = hostPosition + instrument->framesIntoBlock() * timing.ppqPerSample;
    // The step length is given in quarters. The cast keeps the fraction: without it a step shorter
    // than a quarter would divide to 0.
    instrument->addClock(r, riffInterval(), static_cast<double>(r->stepTicks) / NXRiffer::ticksPerQuarter,
                         &timing.ppqPerSample, now, true, false, true);
}

// ---- riff file

std::unique_ptr<juce::XmlElement> QOMParameterList::createRiffXml(const NXRiff& riff)
{
    // Table entries are written as names, not as indices, so a file keeps its meaning if a table
    // is reordered. The layout has to stay in step with loadRiffAttribute and readRiffNotes.
    auto root = std::make_unique<juce::XmlElement>("Riff");
    root->setAttribute("Author", juce::String(riff.author));
    root->setAttribute("Category", nameAt(CATEGORIES, riff.category));
    root->setAttribute("Measures", riff.measures);
    root->setAttribute("Time-Signature", nameAt(TIME_SIGNATURES, riff.timeSignature));
    root->setAttribute("Quantize", nameAt(QUANTIZES, riff.quantize));
    root->setAttribute("Tempo", riff.tempo);
    root->setAttribute("Key", nameAt(NOTE_NAMES, riff.key));
    root->setAttribute("Type", nameAt(NXRiff::typeNames_, riff.type));
    root->setAttribute("Chord", juce::String(riff.chord));
    root->setAttribute("Rating", riff.rating);
    for (int i = 0; i < 6; ++i)
    {
        const auto& notes = riff.rows[static_cast<size_t>(i)];
        // A string without notes gets no element; on loading, its row simply stays empty.
        if (notes.empty())
            continue;
        auto* string = root->createNewChildElement("String");
        string->setAttribute("ID", 6 - i);
        for (const auto& note : notes)
        {
            auto* element = string->createNewChildElement("Note");
            element->setAttribute("FX", "0");
            element->setAttribute("Velocity", note.velocity);
            element->setAttribute("Off-Velocity", note.offVelocity);
            writeStepSpan(*element, note);
            element->setAttribute("Articulation", nameAt(QEFRiffer::articulationAcronyms_, note.articulation));
            element->setAttribute("Fret", note.fret);
            element->setAttribute("Legato", nameAt(NXRiffNote::legatoNames_, note.legato));
            element->setAttribute("Bend-Type", nameAt(NXRiffNote::bendTypeNames_, note.bendType));
            element->setAttribute("Vibrato-Type", nameAt(NXRiffNote::vibratoTypeNames_, note.vibratoType));
            element->setAttribute("Vibrato-Percentage", note.vibratoPercentage);
            element->setAttribute("Duration-Percentage", note.durationPercentage);
            // Points left on a note whose bend type is 0 are not written, just as the reader would
            // not read them.
            if (note.bendType != 0)
                for (const auto& point : note.bendPoints)
                {
                    auto* bend = element->createNewChildElement("Bend-Point");
                    bend->setAttribute("Position", point.position);
                    bend->setAttribute("Value", point.value);
                }
        }
    }
    // Effects carry only what readOtherNote reads for them. The FX value of 1 is what separates
    // them from the chords that follow.
    for (const auto& note : riff.rows[NXRiff::fxRow])
    {
        auto* element = root->createNewChildElement("Note");
        element->setAttribute("FX", "1");
        element->setAttribute("Velocity", note.velocity);
        writeStepSpan(*element, note);
        element->setAttribute("Articulation", nameAt(QEFRiffer::fxNames_, note.articulation));
    }
    for (const auto& note : riff.rows[NXRiff::chordRow])
    {
        auto* element = root->createNewChildElement("Note");
        element->setAttribute("FX", "2");
        element->setAttribute("Direction", note.strumDown ? "Down" : "Up");
        element->setAttribute("Velocity", note.velocity);
        element->setAttribute("Strum-Time", note.strumTime);
        writeStepSpan(*element, note);
        element->setAttribute("Articulation", nameAt(QEFRiffer::articulationAcronyms_, note.articulation));
        element->setAttribute("Legato", nameAt(NXRiffNote::legatoNames_, note.legato));
        element->setAttribute("Chord-Root", nameAt(NOTE_NAMES, note.chordRoot));
        element->setAttribute("Chord-Type", nameAt(CHORD_TYPE_NAMES, note.chordType));
        // Back to counting from one, as readOtherNote expects.
        element->setAttribute("Chord-Pos", note.chordPos + 1);
    }
    return root;
}

// Fills only the riff's header. Name, folder, file ownership and notes are left to the caller,
// which lets the state rows and the riff files share this function.
void QOMParameterList::loadRiffAttribute(const juce::XmlElement* xml, NXRiff& riff)
{
    riff.author = xml->getStringAttribute("Author").toStdString();
    // The fallbacks 12, 10, 6 and 11 in this function are indices into their tables, so a change
    // to the order of a table changes what a missing attribute means.
    riff.category = indexIn(CATEGORIES, xml->getStringAttribute("Category"), 12);
    riff.measures = std::clamp(xml->getIntAttribute("Measures", 1), 1, maxRiffMeasures);
    riff.timeSignature = indexIn(TIME_SIGNATURES, xml->getStringAttribute("Time-Signature"), 10);
    riff.quantize = indexIn(QUANTIZES, xml->getStringAttribute("Quantize"), 6);
    // A missing tempo gives 120. Zero and negative numbers are kept, and riffInterval lets such a
    // riff follow the host.
    riff.tempo = xml->getIntAttribute("Tempo", 120);
    riff.key = indexIn(NOTE_NAMES, xml->getStringAttribute("Key"), 11);
    riff.type = indexIn(NXRiff::typeNames_, xml->getStringAttribute("Type"), 0);
    riff.chord = xml->getStringAttribute("Chord").toStdString();
    riff.rating = xml->getIntAttribute("Rating");
}

void QOMParameterList::loadRiffFromXml(const juce::XmlElement* xml)
{
    if (xml == nullptr)
        return;
    // Starting from a copy keeps the current name and folder, which the XML read here does not
    // supply. The copied notes have to be cleared before reading, as new ones are appended.
    NXRiff loaded = riffCopy();
    loadRiffAttribute(xml, loaded);
    loaded.clear();
    if (readRiffNotes(*xml, loaded).wasOk())
        commitRiff(std::move(loaded));
}

// Fills the riff it is given and leaves the member riff alone. When the notes fail, the header has
// already been overwritten, so callers should pass a copy they can throw away.
juce::Result QOMParameterList::readRiffFile(const juce::File& file, NXRiff& into)
{
    if (!file.existsAsFile())
        return juce::Result::fail("Riff not loaded: file not found: " + file.getFullPathName());
    const auto document = NXSafeXml::parseFile(file, maxRiffFileBytes);
    if (document == nullptr || !document->hasTagName("Riff"))
        return juce::Result::fail("Riff not loaded: damaged or not a riff: " + file.getFullPathName());
    loadRiffAttribute(document.get(), into);
    into.clear();
    const auto notes = readRiffNotes(*document, into);
    if (notes.failed())
        return juce::Result::fail("Riff not loaded: " + notes.getErrorMessage() + ": " + file.getFullPathName());
    // Claimed only once the whole file has been accepted.
    into.ownsFile = true;
    return juce::Result::ok();
}

// The last step of a load: swaps in a riff that has been checked. The lock is held for the swap
// and the riffer's reset together, so the riffer cannot meet new notes with its old playing state.
void QOMParameterList::commitRiff(NXRiff&& loaded, bool saved)
{
    NXRiffer* r = riffer;
    {
        // Stays empty when there is no riffer, in which case no lock is needed and the riff is
        // marked saved or unsaved directly.
        std::unique_lock<NXRecursiveMutex> guard;
        if (r != nullptr)
            guard = std::unique_lock<NXRecursiveMutex>(r->lock);
        riff = std::move(loaded);
        if (r != nullptr)
            r->riffInital(saved);
        else
            riff.setSaveState(saved);
    }
    // The riffer takes the riff's grid and, unless it follows the host, its tempo.
    setParameter(id::riffSync, getParameter(id::riffSync));
    // Raised after the lock is released and the new riff is in place, so whoever answers the flag
    // finds the new riff.
    if (controller != nullptr)
        controller->raiseRefreshFlag(NXRiffer::riffChangedFlag);
}

// Hands out a snapshot taken under the riffer's lock, so callers can write or alter it at leisure.
// The returned copy is made before the guard lets go.
NXRiff QOMParameterList::riffCopy() const
{
    std::unique_lock<NXRecursiveMutex> guard;
    if (riffer != nullptr)
        guard = std::unique_lock<NXRecursiveMutex>(riffer->lock);
    return riff;
}

// Exports the strum pattern to a temporary file and has the riffer read it back as a riff of one
// measure.
juce::Result QOMParameterList::convertPatternToRiff()
{
    if (riffer == nullptr || sequencer == nullptr)
        return juce::Result::fail("Strum pattern not converted: no riffer");
    // The file is written before the lock: the riffer may be playing until the riff is swapped.
    const juce::String path(sequencer->generateFile());
    if (path.isEmpty())
        return juce::Result::fail("Strum pattern not converted: nothing to convert");
    {
        // Grid, tempo and notes change under one lock, so the riffer does not play the new notes
        // on the old grid.
        std::unique_lock<NXRecursiveMutex> guard(riffer->lock);
        riff.quantize = sequencer->quantize;
        riffer->setQuantize(sequencer->quantize);
        riffer->setTimeSignature(sequencer->timeSignature);
        riff.timeSignature = sequencer->timeSignature;
        riffer->swing = static_cast<int32_t>(getParameter(id::sequencerSwing));
        // Riff tempos are whole numbers: a host at 119.6 gives 120. Before the first block the
        // tempo is -1, which riffInterval takes as "follow the host".
        riff.tempo = juce::roundToInt(timing.tempo);
        riff.measures = 1;
        riffer->convertMidiToRiff(path, 0, true, static_cast<int32_t>(getParameter(id::capo)), true);
        riffer->riffInital();
    }
    // The file only carries the pattern from the sequencer to the riffer and is of no use after
    // the conversion.
    juce::File(path).deleteFile();
    setParameter(id::riffSync, getParameter(id::riffSync));
    if (controller != nullptr)
        controller->raiseRefreshFlag(NXRiffer::riffChangedFlag);
    return juce::Result::ok();
}

// Builds the path from folder and name, or returns an empty File when the name is not a plain file
// name or the folder is not absolute. Callers must test for the empty File before reading or
// writing.
juce::File QOMParameterList::riffFileOf(const NXRiff& riff)
{
    const juce::String name(riff.name);
    if (!NXSafeFile::isPlainFileName(name) || !juce::File::isAbsolutePath(riff.folder))
        return {};
    return juce::File(riff.folder).getChildFile(name + riffExtension);
}

bool QOMParameterList::saveRiff(NXRiff& riff)
{
    // Set before the path is built, because the file name comes from riff.name and an unsaved
    // riff's name ends in "*".
    riff.setSaveState(true);
    const auto file = riffFileOf(riff);
    if (file == juce::File() || !NXSafeFile::replaceWithXml(file, *createRiffXml(riff)).wasOk())
        return false;
    riff.ownsFile = true;
    return true;
}

juce::Result QOMParameterList::loadRiff(NXRiff record)
{
    // The file is read into a copy that already holds the record's name and folder, as the file
    // itself supplies neither.
    NXRiff loaded = record;
    const auto file = riffFileOf(record);
    if (file == juce::File())
        return juce::Result::fail("Riff not loaded: not a riff file name: " + juce::String(record.name));
    const auto result = readRiffFile(file, loaded);
    if (result.failed())
        return result;
    commitRiff(std::move(loaded));
    // Switching play on again restarts the riffer, so a riff loaded during playback begins at its
    // first step.
    if (isRunning(riffer))
        setParameter(id::riffPlay, 1.0f);
    return result;
}

// Only remembers the request; loadRequestedRiff carries it out. A second request before then
// replaces the first.
void QOMParameterList::requestRiffLoad(const juce::String& folder, const juce::String& name)
{
    requestedRiff = std::make_pair(folder, name);
}

juce::Result QOMParameterList::loadRequestedRiff()
{
    // Without a pending request the current folder and name are used, so the call reloads the
    // present riff from its file.
    auto record = riffCopy();
    if (requestedRiff.has_value())
    {
        record.folder = requestedRiff->first.toStdString();
        record.name = requestedRiff->second.toStdString();
        // Cleared before the load is tried, so a request that fails is not repeated by the next
        // call.
        requestedRiff.reset();
    }
    return loadRiff(std::move(record));
}

// ---- state rows

void QOMParameterList::writeRiffStateRows(juce::XmlElement& state) const
{
    state.createNewChildElement("Riff-Path")->setAttribute("Value", riffFolder);
    // One snapshot supplies the notes as well as path and name, so the row cannot mix two riffs.
    const auto current = riffCopy();
    auto row = createRiffXml(current);
    row->setAttribute("Path", juce::String(current.folder));
    row->setAttribute("Name", juce::String(current.name));
    // The parent element owns its children, so ownership is released to it here.
    state.addChildElement(row.release());
}

// The result says whether the row belongs to the riffer, not whether it could be used: a riff row
// with bad notes still returns true and leaves the current riff in place.
bool QOMParameterList::readRiffStateRow(const juce::XmlElement& row)
{
    const auto tag = row.getTagName();
    if (tag.equalsIgnoreCase("Riff-Path"))
    {
        const auto value = row.getStringAttribute("Value");
        // A folder that no longer exists on this machine is ignored and the present one stays.
        if (juce::File::isAbsolutePath(value) && juce::File(value).exists())
            riffFolder = value;
        return true;
    }
    if (!tag.equalsIgnoreCase("Riff"))
        return false;
    NXRiff loaded = riffCopy();
    const auto path = row.getStringAttribute("Path");
    const auto name = row.getStringAttribute("Name");
    // A riff with unsaved edits was saved with its "*": it comes back under its name, still unsaved.
    const auto plain = name.trimCharactersAtEnd("*");
    if (juce::File::isAbsolutePath(path) && juce::File(path).exists())
        loaded.folder = path.toStdString();
    // The name is checked without its "*", and a name that is no plain file name leaves the
    // current one standing.
    if (NXSafeFile::isPlainFileName(plain))
        loaded.name = plain.toStdString();
    // The file at folder and name may have changed since: it is no longer taken as this riff's own.
    loaded.ownsFile = false;
    loadRiffAttribute(&row, loaded);
    loaded.clear();
    // The second argument is the saved mark: "Solo*" comes back as "Solo" and unsaved, "Solo" as
    // saved.
    if (readRiffNotes(row, loaded).wasOk())
        commitRiff(std::move(loaded), !name.endsWithChar('*'));
    return true;
}
