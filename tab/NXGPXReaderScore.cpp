// The GPIF score document of a Guitar Pro 6 file. The document lists rhythms, bars, voices, beats and
// notes once each in flat sections linked by numeric ids; the reader collects the sections and then
// assembles the song tree by id (hash lookups, the first element with an id wins).
#include "base/NXSafeXml.h"
#include "tab/NXGP3Reader.h"
#include "tab/NXGPXReader.h"
#include <climits>
#include <unordered_map>

namespace
{
using Element = juce::XmlElement;

// The four characters that XML itself counts as white space. Other Unicode blanks, such as a
// no-break space, are ordinary characters here and end a number instead of being skipped.
bool isBlank(juce::juce_wchar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/** The number at p as C reads one: leading blanks, a sign, the digits up to the first other character. */
int parseNumberAt(juce::String::CharPointerType p)
{
    // The loop needs no test for the end of the text: the closing zero is not blank, so it stops
    // there.
    while (isBlank(*p))
        ++p;
    // One sign at most is taken. In "--5" the second minus is no digit, so the result is 0.
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    int64_t value = 0;
    // The running value is capped at INT_MAX + 1 after each digit, so the 64-bit product stays
    // small however many digits follow. The extra one lets "-2147483648" come out exactly, while
    // "99999999999" is brought down to INT_MAX by the last line. Text without digits gives 0, and
    // "12.5" gives 12.
    while (*p >= '0' && *p <= '9')
    {
        value = juce::jmin<int64_t>(value * 10 + (*p++ - '0'), int64_t { INT_MAX } + 1);
    }
    value = negative ? -value : value;
    return static_cast<int>(juce::jlimit<int64_t>(INT_MIN, INT_MAX, value));
}

// Empty text gives 0, so a missing attribute or element cannot be told from a written zero by the
// number alone. Callers that need the difference test for the element or attribute first.
int parseNumber(const juce::String& text)
{
    return parseNumberAt(text.getCharPointer());
}

// Takes the first text node directly below the element and ignores text nested deeper. A null
// element gives empty text, so the result of a failed child() lookup can be passed straight in.
juce::String textOf(const Element* element)
{
    if (element == nullptr)
        return {};
    for (auto* child : element->getChildIterator())
        if (child->isTextElement())
            return child->getText();
    return {};
}

// A missing element, an empty one and one that holds no number all read as 0.
int numberOf(const Element* element)
{
    return parseNumber(textOf(element));
}

/** Numbers of a blank-separated list; runs of separators give no empty items. Each item is read where
    it stands in the text: the lists of beats and notes are long, and a text of its own for every item
    would cost more than the number. */
std::vector<int> numbersOf(const Element* element)
{
    // The text is kept in a local because the loop below walks a pointer through its characters.
    const auto text = textOf(element);
    std::vector<int> numbers;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        if (isBlank(*p))
        {
            ++p;
            continue;
        }
        // parseNumberAt gets the pointer by value, so p still stands at the start of the item; the
        // loop after it moves p to the next blank. Whatever follows the digits is skipped with the
        // item: "7x 8" gives 7 and 8. An item without digits gives 0 and still takes its place in
        // the list.
        numbers.push_back(parseNumberAt(p));
        while (!p.isEmpty() && !isBlank(*p))
            ++p;
    }
    return numbers;
}

/** The first child whose name matches, ignoring case (looked up inside an element already held). */
const Element* child(const Element* element, const char* name)
{
    // Null in gives null out, so lookups can be nested, as in child(child(e, "XProperties"),
    // "XProperty"), with one test at the end.
    if (element == nullptr)
        return nullptr;
    for (auto* c : element->getChildIterator())
        if (c->getTagName().equalsIgnoreCase(name))
            return c;
    return nullptr;
}

// An element without an id attribute gets the id 0 and is found by references to 0.
int idOf(const Element& element)
{
    return parseNumber(element.getStringAttribute("id"));
}

// Puts the one leading character of the model's texts in front: "Song" becomes "tSong". Empty text
// stays empty, so a field that is not filled in can still be recognised as such.
juce::String prefixed(const juce::String& text)
{
    return text.isEmpty() ? text : "t" + text;
}

/** The eight numbers of a bend or whammy-bar curve in the model's units. */
struct Curve
{
    // The defaults are a flat curve from position 0 to 1200 with both middle points at 600.
    // Offsets are multiplied by 12 and values divided by 25, so an offset of 50 lands on 600 and a
    // value of 100 becomes 4. Properties the document leaves out keep these defaults.
    int originPosition = 0, originValue = 0;
    int middle1Position = 600, middle1Value = 0;
    int middle2Position = 600, middle2Value = 0;
    int destinationPosition = 1200, destinationValue = 0;

    /** Applies one property whose name begins with prefix; false when it is no curve property. */
    bool apply(const juce::String& name, const char* prefix, const Element& property)
    {
        // The same key names serve bends and whammy bars and differ in the prefix:
        // "BendOriginOffset" with the prefix "Bend" leaves the key "OriginOffset".
        if (!name.startsWith(prefix))
            return false;
        const auto key = name.substring(static_cast<int>(strlen(prefix)));
        // The number is read as an integer before it is scaled, so a fraction is lost: "33.3"
        // counts as 33 and gives position 396. The division by 25 also drops its remainder, so a
        // value of 60 becomes 2.
        const int n = numberOf(child(&property, "Float"));
        if (key == "OriginOffset")
            originPosition = n * 12;
        else if (key == "OriginValue")
            originValue = n / 25;
        else if (key == "MiddleOffset1")
            middle1Position = n * 12;
        else if (key == "MiddleOffset2")
            middle2Position = n * 12;
        else if (key == "MiddleValue")
            originValue = middle1Value = middle2Value = n / 25;
        else if (key == "DestinationOffset")
            destinationPosition = n * 12;
        else if (key == "DestinationValue")
            destinationValue = n / 25;
        else
            return false;
        return true;
    }

    // Origin and destination are written in any case; a middle point is left out when it adds
    // nothing. With the defaults the first middle point has the origin's value and the second has
    // the first one's position, so both drop out and two points remain, (0, 0) and (1200, 0).
    std::vector<NXTabBendPoint> points() const
    {
        std::vector<NXTabBendPoint> result { { originPosition, originValue, false } };
        if (middle1Position != originPosition && middle1Value != originValue)
            result.push_back({ middle1Position, middle1Value, false });
        if (middle2Position != middle1Position)
            result.push_back({ middle2Position, middle2Value, false });
        result.push_back({ destinationPosition, destinationValue, false });
        return result;
    }
};

// The velocities rise in steps of 16 from 15 to 127. The whole text must match, in capitals, so
// the order of the table does not matter and "P" is not taken for "PP". Anything else gets the
// value of "MF".
int dynamicVelocity(const juce::String& text)
{
    static const std::pair<const char*, int> table[] = { { "PPP", 15 }, { "PP", 31 }, { "P", 47 },   { "MP", 63 },
                                                         { "MF", 79 },  { "F", 95 },  { "FF", 111 }, { "FFF", 127 } };
    for (const auto& [name, velocity] : table)
        if (text == name)
            return velocity;
    return 79;
}

/** A beat that the document gives no dynamic sounds mezzo-forte, not silent. */
int velocityOf(const NXTabBeat& beat)
{
    return beat.dynamicVelocity > 0 ? beat.dynamicVelocity : 79;
}

// The parts of a whammy-bar curve are separate properties beside the one that switches the bar on,
// in no order the code relies on. They are gathered in one Curve and turned into points after the
// loop.
void readBeatProperties(const Element& properties, NXTabBeat& beat)
{
    auto& effect = beat.effect;
    Curve curve;
    for (auto* property : properties.getChildIterator())
    {
        if (!property->hasAttribute("name"))
            continue;
        const auto name = property->getStringAttribute("name");
        // Direction 1 stands for "Up" and 2 for any other text, a missing Direction included. Zero
        // is kept for no stroke at all, which readBeat tests.
        if (name == "Brush")
            effect.strokeDirection = textOf(child(property, "Direction")) == "Up" ? 1 : 2;
        else if (name == "Slapped")
            effect.slapping = true;
        else if (name == "Popped")
            effect.popping = true;
        else if (name == "VibratoWTremBar")
            effect.vibrato = true;
        else if (name == "WhammyBar")
        {
            effect.hasTremoloBar = true;
            effect.tremoloBarType = 6;
        }
        else
            curve.apply(name, "WhammyBar", *property);
    }
    // Without a "WhammyBar" property the gathered curve is discarded, even when some of its parts
    // were given.
    if (effect.hasTremoloBar)
        effect.tremoloBarPoints = curve.points();
}

// Takes the first XProperty of the beat and turns its number into a note value: 60 gives 1920 / 60
// = 32 and 120 gives 16. Numbers below 31, and so also a missing one that reads as 0, give 64;
// this keeps zero out of the division and caps the result at 64. Without an XProperty the stroke
// value stays as it was.
void readStrokeSpeed(const Element& beatElement, NXTabBeatEffect& effect)
{
    const auto* property = child(child(&beatElement, "XProperties"), "XProperty");
    if (property == nullptr)
        return;
    const int v = numberOf(child(property, "Int"));
    effect.strokeValue = v >= 31 ? 1920 / v : 64;
}

/** The model's harmonic type for a score's harmonic name; the kinds the model has keep their own. */
int harmonicTypeOf(const juce::String& name)
{
    // Names are compared exactly, and any name outside the table gets type 1. The caller asks only
    // when the document has an HType element, so 1 does not stand for "no harmonic".
    static const std::pair<const char*, int> types[] = {
        { "Natural", 0 }, { "Tap", 2 }, { "Pinch", 3 }, { "Semi", 4 }
    };
    for (const auto& [text, type] : types)
        if (name == text)
            return type;
    return 1;
}

// Works as readBeatProperties does: flags go straight into the note, while the parts of a bend are
// collected and applied at the end. The string number is stored as the document counts it and is
// turned round later, in placeNotes.
void readNoteProperties(const Element& properties, NXTabNote& note)
{
    auto& effect = note.effect;
    Curve curve;
    for (auto* property : properties.getChildIterator())
    {
        if (!property->hasAttribute("name"))
            continue;
        const auto name = property->getStringAttribute("name");
        if (name == "String")
            note.string = numberOf(child(property, "String"));
        else if (name == "Fret")
            note.value = numberOf(child(property, "Fret"));
        else if (name == "Tapped")
            effect.tapped = true;
        else if (name == "HarmonicType")
        {
            // The note becomes a harmonic only when the type is really given; the property by
            // itself changes nothing.
            if (const auto* type = child(property, "HType"))
            {
                effect.harmonic = true;
                effect.harmonicType = harmonicTypeOf(textOf(type));
            }
        }
        else if (name == "HarmonicFret")
        {
            // A missing HFret leaves harmonicData alone instead of setting it to 0. A fractional
            // fret keeps its whole part.
            if (const auto* fret = child(property, "HFret"))
                effect.harmonicData = numberOf(fret);
        }
        else if (name == "PalmMuted")
            effect.palmMute |= child(property, "Enable") != nullptr;
        else if (name == "Muted")
            effect.deadNote |= child(property, "Enable") != nullptr;
        else if (name == "Bended")
            effect.bend = true;
        else if (name == "HopoOrigin")
            effect.hammer = true;
        else if (name == "Slide")
        {
            effect.slide = true;
            // The bits are tried from the highest down and the first one set decides, because the
            // model holds a single slide type. Flags of 6 have bits 1 and 2 set and give type 2.
            // Flags of 0 mark the note as sliding but leave the type at its default.
            const int flags = numberOf(child(property, "Flags"));
            // Bit 0 is a shift slide and bit 1 a legato slide, as in version 5 files.
            static constexpr int typeByBit[6] = { 0, 1, 2, 3, 4, 5 };
            for (int bit = 5; bit >= 0; --bit)
                if (flags & (1 << bit))
                {
                    effect.slideType = typeByBit[bit];
                    break;
                }
        }
        else
            curve.apply(name, "Bend", *property);
    }
    // This waits for the end of the loop because "Bended" may come before or after the properties
    // that shape the curve. A curve without "Bended" is not used.
    if (effect.bend)
        effect.bendPoints = curve.points();
}

// Reads one note on its own, before it is known which beats use it or on which track it sounds.
// Velocity comes later from the beat, and the final string number and trill fret from the track.
NXTabNote readNote(const Element& element)
{
    NXTabNote note;
    note.string = -1; // until the document names one; a note without a string is dropped
    auto& effect = note.effect;
    // The id is kept in the effect, where the placeholders of readBeat keep theirs too;
    // linkNotesIntoBeats matches the two.
    effect.sourceId = idOf(element);
    for (auto* c : element.getChildIterator())
    {
        const auto& tag = c->getTagName();
        if (tag == "Properties")
            readNoteProperties(*c, note);
        else if (tag == "AntiAccent")
            effect.ghostNote = textOf(c).toLowerCase() == "normal";
        else if (tag == "LetRing")
            effect.letRing = true;
        else if (tag == "Trill")
        {
            effect.trill = true;
            effect.trillFret = numberOf(c); // a MIDI note until the track's tuning is known
            effect.trillDuration.value = 32;
        }
        else if (tag == "Accent")
        {
            // The number is a set of bits, so several marks can apply at once: 9 is 8 + 1 and
            // makes the note both accentuated and staccato.
            const int a = numberOf(c);
            effect.staccato = (a & 1) != 0;
            effect.heavyAccentuated = (a & 4) != 0;
            effect.accentuated = (a & 8) != 0;
        }
        else if (tag == "Tie")
        {
            // A note in the middle of a chain of ties has both flags set. finishTrack relies on
            // this to link each note to the one before it.
            note.tieOrigin = c->getStringAttribute("origin").toLowerCase() == "true";
            note.tied = c->getStringAttribute("destination").toLowerCase() == "true";
        }
        else if (tag == "Vibrato")
            effect.vibrato = true;
    }
    return note;
}

// Reads a rhythm into a duration that beats copy by id.
NXTabDuration readRhythm(const Element& element)
{
    NXTabDuration duration;
    for (auto* c : element.getChildIterator())
    {
        const auto& tag = c->getTagName();
        if (tag == "NoteValue")
        {
            static const std::pair<const char*, int> values[] = { { "Whole", 1 },  { "Half", 2 },  { "Quarter", 4 },
                                                                  { "Eighth", 8 }, { "16th", 16 }, { "32nd", 32 },
                                                                  { "64th", 64 } };
            const auto text = textOf(c);
            // A quarter note stands in for a note value that is not in the table.
            duration.value = 4;
            for (const auto& [name, value] : values)
                if (text == name)
                    duration.value = value;
        }
        else if (tag == "PrimaryTuplet")
        {
            // A triplet has num 3 and den 2: three notes in the time of two. A missing num reads
            // as 0 and is caught by the check after the loop, which falls back to 1 in the time of
            // 1.
            duration.tupletEnters = parseNumber(c->getStringAttribute("num"));
            duration.tupletTimes = parseNumber(c->getStringAttribute("den"));
        }
        else if (tag == "AugmentationDot")
            duration.dotted = true;
    }
    // A tuplet of no notes, or of negative time, cannot be timed.
    if (duration.tupletEnters <= 0 || duration.tupletTimes < 0)
        duration.tupletEnters = duration.tupletTimes = 1;
    // The checks above run for rhythms without a tuplet as well, so tupletEnters is at least 1 in
    // whatever leaves here.
    return duration;
}

// Collects the sections of one document and links them into the song it was given. Until they are
// linked, lists hold placeholders: default records that carry nothing but the id of the real one.
// The song is held by reference and must outlive the reader.
struct ScoreReader
{
    explicit ScoreReader(NXTabSong& target) : song(target) {}

    NXTabSong& song;
    // Beats copy their duration from here while they are read, so this map must be filled before
    // the first beat; read() sees to that.
    std::unordered_map<int, NXTabDuration> rhythms;
    // A voice is kept as a measure of which only sourceId and beats are filled in.
    std::vector<NXTabMeasure> voices;
    // While the links are made, the indexes hold pointers into these lists, so nothing may be
    // added to or removed from a list as long as its index is in use.
    std::vector<NXTabBeat> beats;
    std::vector<NXTabNote> notes;
    /** The tempo automations in document order. */
    struct TempoChange
    {
        int bar;
        double position; // within the bar, 0 at its start
        int bpm;
    };
    std::vector<TempoChange> tempoChanges;

    // Tags outside the table are passed over. When a tag is repeated the last one stands, even if
    // it is empty.
    void readScoreInfo(const Element& score)
    {
        for (auto* c : score.getChildIterator())
        {
            const auto& tag = c->getTagName();
            // Every text of the model carries one leading character that viewers drop (the length byte
            // in version 3-5 files), so all of them get it here, not only the title and tab author.
            const auto text = prefixed(textOf(c));
            static const std::pair<const char*, juce::String NXTabSong::*> fields[] = {
                { "Title", &NXTabSong::title },         { "SubTitle", &NXTabSong::subtitle },
                { "Artist", &NXTabSong::artist },       { "Album", &NXTabSong::album },
                { "Words", &NXTabSong::words },         { "Music", &NXTabSong::music },
                { "Copyright", &NXTabSong::copyright }, { "Tabber", &NXTabSong::tabAuthor }
            };
            for (const auto& [name, field] : fields)
                if (tag == name)
                    song.*field = text;
        }
    }

    void readMasterTrack(const Element& master)
    {
        // A document without automations leaves song.tempo at the value the song came with.
        const auto* automations = child(&master, "Automations");
        if (automations == nullptr)
            return;
        // The value may carry more than the tempo: of "120 2" the part before the first blank is
        // taken, 120. A missing bar or position reads as 0, which is the start of the song.
        for (auto* automation : automations->getChildIterator())
            if (textOf(child(automation, "Type")) == "Tempo")
                tempoChanges.push_back(
                    { parseNumber(textOf(child(automation, "Bar"))),
                      textOf(child(automation, "Position")).getDoubleValue(),
                      parseNumber(textOf(child(automation, "Value")).upToFirstOccurrenceOf(" ", false, false)) });
        // The song's tempo is the one in force where it starts; later changes (even in the first bar)
        // belong to the bars they are in.
        for (const auto& change : tempoChanges)
            if (change.bar == 0 && change.position <= 0.0 && change.bpm > 0)
            {
                song.tempo = change.bpm;
                break;
            }
    }

    /** The tempo in force at the start of each of count bars: a change at a bar's very start, else
        the last change (in document order) of the bars before; 0 before the first change. */
    std::vector<int> tempiAtBarStarts(size_t count) const
    {
        // Two values are needed for a bar, the one it starts with and the one it hands on. With
        // 100 at position 0 of bar 1 and 140 at position 0.5, bar 1 gets 100 and bar 2 gets 140.
        std::vector<int> atStart(count, 0), last(count, 0);
        for (const auto& change : tempoChanges)
        {
            // Bars outside the song and tempos of zero or less are passed over. The test also
            // protects the indexing below and keeps 0 free to mean that there is no change.
            if (change.bar < 0 || static_cast<size_t>(change.bar) >= count || change.bpm <= 0)
                continue;
            const auto bar = static_cast<size_t>(change.bar);
            // Of several changes at the very start of a bar the first counts, the same choice
            // readMasterTrack makes for the song's tempo; for the value handed on, the last one
            // counts.
            if (change.position <= 0.0 && atStart[bar] == 0)
                atStart[bar] = change.bpm;
            last[bar] = change.bpm;
        }
        std::vector<int> inForceAtStart(count, 0);
        int inForce = 0;
        for (size_t bar = 0; bar < count; ++bar)
        {
            if (atStart[bar] > 0)
                inForce = atStart[bar];
            // The result is stored between the two updates: a change at the start must already
            // count for this bar, a later one only from the next bar on.
            inForceAtStart[bar] = inForce;
            if (last[bar] > 0)
                inForce = last[bar];
        }
        return inForceAtStart;
    }

    // Adds a track without measures. The order in which tracks are added is the order in which
    // dealBars hands out the bars.
    void readTrack(const Element& element)
    {
        NXTabTrack track;
        track.number = idOf(element);
        if (const auto* name = child(&element, "Name"))
            track.name = prefixed(textOf(name));
        // This flag has two effects further on: such a track takes two bars in a row in dealBars,
        // and read() does not pass it to finishTrack.
        if (const auto* instrument = child(&element, "Instrument"))
            track.otherInstrument = instrument->getStringAttribute("ref").toLowerCase().endsWith("-gs");
        if (const auto* properties = child(&element, "Properties"))
            for (auto* property : properties->getChildIterator())
            {
                const auto name = property->getStringAttribute("name");
                if (name == "Tuning")
                {
                    // The pitches are listed from the lowest string up, the model counts from the
                    // highest, so the list is walked backwards. "40 45 50 55 59 64" makes string 1
                    // pitch 64 and string 6 pitch 40. placeNotes depends on this order when it
                    // looks a string up by its number.
                    const auto pitches = numbersOf(child(property, "Pitches"));
                    int number = 1;
                    for (auto it = pitches.rbegin(); it != pitches.rend(); ++it)
                        track.strings.push_back({ number++, *it });
                }
                else if (name == "CapoFret")
                    track.capo = numberOf(child(property, "Fret"));
            }
        if (const auto* midi = child(&element, "GeneralMidi"))
            track.percussion = midi->getStringAttribute("table") == "Percussion";
        song.tracks.push_back(std::move(track));
    }

    // Builds the header that the bar at this index shares across all tracks; the number shown
    // starts at 1. Start tick and tempo are left to timeHeaders, which needs the complete list.
    void readMasterBar(const Element& element, int index)
    {
        NXTabMeasureHeader header;
        header.number = index + 1;
        for (auto* c : element.getChildIterator())
        {
            const auto& tag = c->getTagName();
            if (tag == "Time")
            {
                // "6/8" is split into 6 and 8.
                const auto text = textOf(c);
                const int numerator = parseNumber(text.upToFirstOccurrenceOf("/", false, false));
                const int denominator = parseNumber(text.fromLastOccurrenceOf("/", false, false));
                // A signature that cannot be timed keeps the default.
                if (numerator > 0 && denominator > 0 && (denominator & (denominator - 1)) == 0 && denominator <= 256)
                {
                    header.timeSignature.numerator = numerator;
                    header.timeSignature.denominator.value = denominator;
                }
            }
            else if (tag == "Repeat")
            {
                header.repeatOpen = c->getStringAttribute("start").toLowerCase() == "true";
                // The document counts how often the passage is played, the model how often it is
                // repeated, so a count of 2 becomes 1. A closing repeat without a count is stored
                // as -1.
                if (c->getStringAttribute("end").toLowerCase() == "true")
                    header.repeatClose =
                        c->hasAttribute("count") ? parseNumber(c->getStringAttribute("count")) - 1 : -1;
            }
            else if (tag == "AlternateEndings")
            {
                // Ending k sets bit k - 1, so "1 2" gives 3. The shift is done on an unsigned
                // number because ending 32 reaches the sign bit of an int.
                for (int k : numbersOf(c))
                    if (k >= 1 && k <= 32) // the mask has 32 bits
                        header.alternateEndings |= static_cast<int>(1u << (k - 1));
            }
            else if (tag == "Section")
                header.markerName = "t" + textOf(child(c, "Text"));
            else if (tag == "TripletFeel")
            {
                const auto text = textOf(c);
                // "NoTripletFeel" gives 0 and "Triplet16th" 2; any other text counts as 1.
                header.tripletFeel = text == "NoTripletFeel" ? 0 : text == "Triplet16th" ? 2 : 1;
            }
        }
        song.measureHeaders.push_back(std::move(header));
    }

    // The bars stand in one flat list that runs through all tracks before the next bar begins, so
    // they are dealt out in turn. A track marked otherInstrument takes two in succession. With a
    // plain track A followed by such a track B, four bars go to A, B, B and A again.
    void dealBars(const Element& bars)
    {
        // The turn is also taken modulo the number of tracks, which must not be zero.
        if (song.tracks.empty())
            return; // bars before any track have nowhere to go
        size_t t = 0;
        bool firstOfPair = true;
        for (auto* bar : bars.getChildIterator())
        {
            if (bar->getTagName() != "Bar")
                continue;
            // Of the voices listed for a bar the first one is used.
            const auto voiceIds = numbersOf(child(bar, "Voices"));
            const int v = voiceIds.empty() ? 0 : voiceIds.front();
            auto& track = song.tracks[t];
            if (v >= 0)
            {
                track.measures.emplace_back();
                // For now this is the id of a voice; linkVoicesIntoMeasures looks it up and fills
                // in the beats.
                track.measures.back().sourceId = v;
            }
            if (track.otherInstrument && firstOfPair)
                firstOfPair = false;
            else
            {
                // The turn passes on after a plain track's bar or after the second bar of a pair,
                // and the next track starts with a fresh pair.
                firstOfPair = true;
                t = (t + 1) % song.tracks.size();
            }
        }
    }

    // Makes one placeholder beat for each id in the list, in playing order. A voice without a
    // Beats element is kept and stays empty, so references to it still find something.
    void readVoice(const Element& element)
    {
        NXTabMeasure voice;
        voice.sourceId = idOf(element);
        if (const auto* beatList = child(&element, "Beats"))
        {
            const auto ids = numbersOf(beatList);
            voice.beats.resize(ids.size());
            for (size_t i = 0; i < ids.size(); ++i)
                voice.beats[i].sourceId = ids[i];
        }
        voices.push_back(std::move(voice));
    }

    // Notes are entered as placeholders, while the rhythm is resolved at once because read() has
    // loaded the rhythms beforehand. Later elements can override earlier ones: a brush and an
    // arpeggio write the same strokeDirection.
    void readBeat(const Element& element)
    {
        NXTabBeat beat;
        beat.sourceId = idOf(element);
        auto& effect = beat.effect;
        for (auto* c : element.getChildIterator())
        {
            const auto& tag = c->getTagName();
            if (tag == "Notes")
            {
                const auto ids = numbersOf(c);
                auto& placeholders = beat.firstVoice().notes;
                const size_t first = placeholders.size(); // a beat may list its notes in more than one list
                placeholders.resize(first + ids.size());
                for (size_t i = 0; i < ids.size(); ++i)
                    placeholders[first + i].effect.sourceId = ids[i];
            }
            else if (tag == "Rhythm")
            {
                // A reference to an unknown rhythm leaves the beat its default duration.
                const auto found = rhythms.find(parseNumber(c->getStringAttribute("ref")));
                if (found != rhythms.end())
                    beat.firstVoice().duration = found->second;
            }
            else if (tag == "Tremolo")
            {
                const auto text = textOf(c);
                beat.tremoloPicking = true;
                beat.tremoloPickingDuration.value = text == "1/2" ? 8 : text == "1/4" ? 16 : 32;
            }
            else if (tag == "Fadding")
                effect.fadeIn |= textOf(c) == "FadeIn";
            else if (tag == "Arpeggio")
                effect.strokeDirection = textOf(c) == "Up" ? 1 : 2;
            else if (tag == "Properties")
                readBeatProperties(*c, beat);
            else if (tag == "FreeText")
                beat.text = "t" + textOf(c);
            else if (tag == "Dynamic")
                beat.dynamicVelocity = dynamicVelocity(textOf(c));
            else if (tag == "GraceNotes")
                beat.graceBeat = true;
        }
        // Done after the loop because the direction can come from either Arpeggio or Properties,
        // and the speed has a meaning only when there is a stroke.
        if (effect.strokeDirection != 0)
            readStrokeSpeed(element, effect);
        beats.push_back(std::move(beat));
    }

    /** A record of a section and how many places still name it. */
    template <typename Record> struct Named
    {
        // Points into the list given to index(), so it is valid only while that list is neither
        // resized nor destroyed.
        Record* record;
        // Counted by index() and used up by take(), one for each place. If take() were called more
        // often than was counted, the later callers would get a record that has already been moved
        // away.
        int uses = 0;

        /** The record for one place that names it: a copy while others still do, the record itself
            for the last (a record named once, as most are, is moved instead of copied). */
        Record take() { return --uses == 0 ? std::move(*record) : *record; }
    };

    /** The records by id (the first record with an id wins), with the uses that the ids of the
        placeholders give them. */
    template <typename Record, typename IdOf>
    static std::unordered_map<int, Named<Record>> index(std::vector<Record>& records, IdOf id,
                                                        const std::vector<int>& references)
    {
        std::unordered_map<int, Named<Record>> byId;
        byId.reserve(records.size());
        // emplace leaves an existing entry alone, which is what makes the first record with an id
        // win.
        for (auto& record : records)
            byId.emplace(id(record), Named<Record> { &record });
        // The list must hold one entry for each later call of take(), repeats included. An id
        // named by three places gives uses of 3: two copies, then a move. Ids without a record are
        // passed over here and again when linking.
        for (const int reference : references)
        {
            const auto found = byId.find(reference);
            if (found != byId.end())
                ++found->second.uses;
        }
        return byId;
    }

    /** Every note placeholder of every beat, in order. */
    std::vector<int> noteReferences() const
    {
        std::vector<int> ids;
        ids.reserve(notes.size());
        for (const auto& beat : beats)
            for (const auto& placeholder : beat.firstVoice().notes)
                ids.push_back(placeholder.effect.sourceId);
        return ids;
    }

    // Replaces the placeholder notes of all beats by the real ones. It must run before
    // linkBeatsIntoVoices, which copies or moves the beats away together with their notes.
    void linkNotesIntoBeats()
    {
        auto noteById = index(
            notes, [](const NXTabNote& n) { return n.effect.sourceId; }, noteReferences());
        for (auto& beat : beats)
        {
            auto& placeholders = beat.firstVoice().notes;
            size_t linked = 0; // each placeholder's id is read before its place is taken
            for (size_t i = 0; i < placeholders.size(); ++i)
            {
                const auto found = noteById.find(placeholders[i].effect.sourceId);
                if (found == noteById.end())
                    continue; // a note id that names nothing plays nothing
                NXTabNote note = found->second.take();
                // The velocity belongs to the beat, so a note named by two beats gets a different
                // one in each copy.
                note.velocity = velocityOf(beat);
                if (beat.tremoloPicking)
                {
                    note.effect.tremoloPicking = true;
                    note.effect.tremoloPickingDuration = beat.tremoloPickingDuration;
                }
                if (note.effect.tapped)
                    beat.effect.tapping = true;
                NXGP3Reader::sumBeatEffect(note, beat);
                keepAt(placeholders, linked++, std::move(note));
            }
            // Cuts off the places left over by unknown ids. For the ids 5, 99 and 7, with no note
            // 99, notes 5 and 7 move to places 0 and 1 and the list shrinks to two.
            placeholders.resize(linked);
        }
    }

    // Removes the grace beats of a voice and hands the first note of each to the first note of the
    // beat after it. A grace beat without notes, at the end of the voice, or before a beat without
    // notes is removed with no trace. This needs the real notes in place and must come before
    // finishTrack, or grace beats would take up time in the bar.
    static void foldGraceBeats(std::vector<NXTabBeat>& voiceBeats)
    {
        for (size_t i = 0; i < voiceBeats.size();)
        {
            if (!voiceBeats[i].graceBeat)
            {
                ++i;
                continue;
            }
            const auto& grace = voiceBeats[i];
            // The next beat may be a grace beat too. Of two in a row the first marks the second,
            // then the second marks the main note and goes as well, so the main note keeps the
            // fret of the last one.
            if (i + 1 < voiceBeats.size() && !grace.firstVoice().notes.empty() &&
                !voiceBeats[i + 1].firstVoice().notes.empty())
            {
                auto& effect = voiceBeats[i + 1].firstVoice().notes.front().effect;
                effect.grace = true;
                effect.graceFret = grace.firstVoice().notes.front().value;
                effect.graceVelocity = velocityOf(grace);
                effect.graceTransition = 1;
            }
            // The reference to the grace beat ends here. The index is not advanced because the
            // following beat has moved into this place.
            voiceBeats.erase(voiceBeats.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    // Each place gets a beat of its own, so folding the grace beats of one voice leaves the other
    // voices that name the same beats untouched.
    void linkBeatsIntoVoices()
    {
        std::vector<int> references;
        for (const auto& voice : voices)
            for (const auto& placeholder : voice.beats)
                references.push_back(placeholder.sourceId);
        auto beatById = index(
            beats, [](const NXTabBeat& b) { return b.sourceId; }, references);
        for (auto& voice : voices)
        {
            // Unlike an unknown note, an unknown beat is not dropped: its placeholder stays as a
            // beat without notes and with the default duration, and still takes its time in the
            // bar.
            for (auto& placeholder : voice.beats)
            {
                const auto found = beatById.find(placeholder.sourceId);
                if (found != beatById.end())
                    placeholder = found->second.take();
            }
            foldGraceBeats(voice.beats);
        }
    }

    // The last link: several measures may name the same voice, and each gets its own beats, which
    // finishTrack then times and places differently.
    void linkVoicesIntoMeasures()
    {
        std::vector<int> references;
        for (const auto& track : song.tracks)
            for (const auto& measure : track.measures)
                references.push_back(measure.sourceId);
        auto voiceById = index(
            voices, [](const NXTabMeasure& m) { return m.sourceId; }, references);
        for (auto& track : song.tracks)
            for (auto& measure : track.measures)
            {
                // Only the beats are taken over, since a stored voice has no header or position of
                // its own. A measure whose voice is unknown stays without beats.
                const auto found = voiceById.find(measure.sourceId);
                if (found != voiceById.end())
                    measure.beats = found->second.take().beats;
            }
    }

    /** Start ticks and tempo of the headers, as the version 3 to 5 readers give them. */
    void timeHeaders()
    {
        // The sum is kept in 64 bits and cut to INT_MAX only when stored, so a very long song
        // cannot overflow the header's start.
        int64_t start = tabFirstMeasureStart;
        const auto tempi = tempiAtBarStarts(song.measureHeaders.size());
        size_t index = 0;
        for (auto& header : song.measureHeaders)
        {
            header.start = static_cast<int>(juce::jmin<int64_t>(start, INT_MAX));
            // Bars before the first usable tempo change have 0 here and fall back to the song's
            // tempo.
            const int inForce = index == 0 ? 0 : tempi[index];
            ++index;
            header.tempo = inForce > 0 ? inForce : song.tempo;
            start += header.timeSignature.measureTicks();
        }
    }

    /** Model string numbers (1 = highest) from the document's (0 = lowest), trill frets from the track's
        own tuning; notes on strings the track does not have are dropped. */
    static void placeNotes(const NXTabTrack& track, NXTabBeat& beat)
    {
        const int stringCount = static_cast<int>(track.strings.size());
        auto& beatNotes = beat.firstVoice().notes;
        size_t kept = 0;
        for (size_t i = 0; i < beatNotes.size(); ++i)
        {
            auto& note = beatNotes[i];
            // On six strings the document's 0 becomes 6 and its 5 becomes 1. A note that was given
            // no string still has -1 and is dropped. On a track without a tuning no number is in
            // range, so all its notes go.
            const int number = stringCount - note.string;
            if (note.string < 0 || number < 1 || number > stringCount)
                continue;
            note.string = number;
            // The trill was read as a pitch and becomes a fret by subtracting the open string:
            // pitch 67 on a string tuned to 64 is fret 3. It can be done only here, where the
            // string number is known to be one of the track's.
            if (note.effect.trill)
                note.effect.trillFret -= track.strings[static_cast<size_t>(number - 1)].value;
            keepAt(beatNotes, kept++, std::move(note));
        }
        beatNotes.resize(kept);
    }

    /** Puts a kept record in place k of the records it is taken from (k at most its own place): lists
        are filtered where they stand, without a second list for every beat. */
    static void keepAt(std::vector<NXTabNote>& records, size_t k, NXTabNote&& record)
    {
        if (&records[k] != &record) // a vector moved into itself would be left empty
            records[k] = std::move(record);
    }

    // Completes one track in a single pass in bar order: headers, start ticks, string numbers,
    // horizontal positions and ties. The headers must have been timed already, because each
    // measure gets a copy of its header.
    void finishTrack(NXTabTrack& track)
    {
        if (track.measures.size() > song.measureHeaders.size())
            track.measures.resize(song.measureHeaders.size()); // bars without a master bar cannot be timed
        struct TieSource
        {
            // The value -1 means that no tie origin has been met on this string yet; a tied note
            // then carries -1 in all three of its links.
            int measure = -1, beat = -1, note = -1;
            bool letRing = false;
        };
        // Indexed by the model's string number, which starts at 1, so slot 0 is unused. placeNotes
        // has dropped notes outside the range, which is why the lookups below need no check.
        std::vector<TieSource> tieSources(track.strings.size() + 1);
        int x = 8;
        for (size_t i = 0; i < track.measures.size(); ++i)
        {
            auto& measure = track.measures[i];
            measure.header = song.measureHeaders[i];
            // Each bar starts from its own header and not from where the previous beats ended, so
            // a bar with too many or too few beats does not shift those after it.
            int start = measure.header.start;
            for (auto& beat : measure.beats)
            {
                beat.start = start;
                start += beat.firstVoice().duration.ticks();
                placeNotes(track, beat);
            }
            NXGP3Reader::beamMeasure(measure);
            measure.x = x;
            const int repeat = measure.header.repeatOpen ? 1 : 0;
            int p = 0;
            // The first bar begins its beats further in than later ones: at x = 8 without an
            // opening repeat they start at 8 + 23 + 20 = 51. A later bar adds 20 to x, and 20 more
            // when its time signature differs from that of the bar before.
            if (i == 0)
                p = x + 5 * repeat + 23;
            else
            {
                const int q = x + 8 * repeat;
                p = measure.header.timeSignature.sameAs(song.measureHeaders[i - 1].timeSignature) ? q : q + 20;
            }
            p += 20;
            for (size_t b = 0; b < measure.beats.size(); ++b)
            {
                auto& beat = measure.beats[b];
                beat.x = p;
                // The width follows from the duration, with extra room for each of the marks bend,
                // ghost note and trill that is set on the beat.
                p += NXGP3Reader::beatWidth(beat.firstVoice().duration.ticks()) + (beat.bend ? 6 : 0) +
                     (beat.ghostNote ? 3 : 0) + (beat.trill ? 10 : 0);
                auto& beatNotes = beat.firstVoice().notes;
                // A tie continues the last tie origin on the same string in an earlier beat.
                for (auto& note : beatNotes)
                {
                    const auto& source = tieSources[static_cast<size_t>(note.string)];
                    if (!note.tied)
                        continue;
                    note.tiedMeasure = source.measure;
                    note.tiedBeat = source.beat;
                    note.tiedNote = source.note;
                    // Let ring passes along a chain of ties, because the loop below records this
                    // note's own flag after it was set here.
                    if (source.letRing)
                        note.effect.letRing = true;
                }
                // Origins are recorded in a second loop, after all lookups of the beat. A note
                // that is both tied and an origin is thus linked to the earlier beat and not to
                // itself, and then serves as source for the next one.
                for (size_t n = 0; n < beatNotes.size(); ++n)
                    if (beatNotes[n].tieOrigin)
                        tieSources[static_cast<size_t>(beatNotes[n].string)] = {
                            static_cast<int>(i), static_cast<int>(b), static_cast<int>(n), beatNotes[n].effect.letRing
                        };
            }
            // The next bar starts where the last beat ended, 8 further on when this bar closes a
            // repeat.
            x = p + (measure.header.repeatClose > 0 ? 8 : 0);
        }
        const bool closes = !track.measures.empty() && track.measures.back().header.repeatClose > 0;
        track.width = x + (closes ? 8 : 11);
    }

    // Reads the sections in document order, then links from the inside out. The track list has to
    // come before the bars in the document, since dealBars needs to know the tracks.
    void read(const Element& root)
    {
        // The rhythms are taken out of turn because beats look them up while being read, and their
        // section may stand after the beats.
        if (const auto* section = child(&root, "Rhythms"))
            for (auto* rhythm : section->getChildIterator())
                if (rhythm->getTagName() == "Rhythm")
                    rhythms.emplace(idOf(*rhythm), readRhythm(*rhythm));
        for (auto* section : root.getChildIterator())
        {
            const auto& tag = section->getTagName();
            if (tag == "Score")
                readScoreInfo(*section);
            else if (tag == "MasterTrack")
                readMasterTrack(*section);
            else if (tag == "Tracks")
                forEachNamed(*section, "Track", [this](const Element& e, int) { readTrack(e); });
            else if (tag == "MasterBars")
            {
                reserveFor(song.measureHeaders, *section);
                forEachNamed(*section, "MasterBar", [this](const Element& e, int i) { readMasterBar(e, i); });
            }
            else if (tag == "Bars")
                dealBars(*section);
            else if (tag == "Voices")
            {
                reserveFor(voices, *section);
                forEachNamed(*section, "Voice", [this](const Element& e, int) { readVoice(e); });
            }
            else if (tag == "Beats")
            {
                reserveFor(beats, *section);
                forEachNamed(*section, "Beat", [this](const Element& e, int) { readBeat(e); });
            }
            else if (tag == "Notes")
            {
                reserveFor(notes, *section);
                forEachNamed(*section, "Note", [this](const Element& e, int) { notes.push_back(readNote(e)); });
            }
        }
        // The order matters: notes go into beats, beats into voices and voices into measures, each
        // step handing on records that are already complete. finishTrack comes last because it
        // copies the timed headers.
        linkNotesIntoBeats();
        linkBeatsIntoVoices();
        linkVoicesIntoMeasures();
        timeHeaders();
        for (auto& track : song.tracks)
            if (!track.otherInstrument)
                finishTrack(track);
    }

    /** Room for a section's records when it is the first of its kind (a document with many such
        sections grows the list as usual). */
    template <typename Record> static void reserveFor(std::vector<Record>& records, const Element& section)
    {
        // All children are counted, whatever their names, so this may reserve somewhat too much
        // for the section but not too little.
        if (records.empty())
            records.reserve(static_cast<size_t>(section.getNumChildElements()));
    }

    template <typename Visit> static void forEachNamed(const Element& section, const char* name, Visit visit)
    {
        // Only elements with the right name are counted, so a foreign element between two master
        // bars does not shift the bar numbers. The count starts again at 0 for each section.
        int i = 0;
        for (auto* c : section.getChildIterator())
            if (c->getTagName() == name)
                visit(*c, i++);
    }
};

} // namespace

// On failure the song is left untouched, since nothing is written before the document has been
// parsed as a whole.
bool NXGPXReader::parseSong(NXTabSong& song, const uint8_t* document, size_t size, juce::String* why)
{
    const auto root = NXSafeXml::parse(document, size, maxImageBytes, why);
    if (root == nullptr)
        return false;
    // Elements the reader does not know are ignored, so a readable document without any known
    // section also returns true and adds no tracks.
    ScoreReader(song).read(*root);
    return true;
}
