#pragma once
// Prints what the tab readers found in a file as tab-separated lines: an F line for the file, a T line
// per track and an M line per measure. Columns follow the reference table of the shared test files;
// "-" stands in a column the song model has no counterpart for.

#include "tab/NXTabFileReader.h"
#include <ostream>

class TabInfoPrinter
{
public:
    /** Prints the lines for one file; returns false (after an F line with the error) when it is refused. */
    static bool print(std::ostream& out, const juce::String& shownPath, const juce::File& file);

    static juce::String escape(const juce::String& text);
    /** The version as the file's bytes give it: "v5.10" after "FICHIER GUITAR PRO ", or the GPX magic. */
    static juce::String fileVersion(const juce::MemoryBlock& bytes, bool container);
    /** The first sixteen notes of a track's first voice: string:fret:duration, notes of a beat joined by
        "+" highest string first, beats by blanks, rests skipped; "t" marks a tied note, "p" a drum note. */
    static juce::String firstNotes(const NXTabTrack& track, int count = 16);

    /** Counts of notes by effect, in the reference table's key order (only the keys the model has). */
    static juce::String noteEffects(const NXTabTrack& track);
    /** Counts of beats by effect, over the model's beats (voices share a beat). */
    static juce::String beatEffects(const NXTabTrack& track);

private:
    template <typename Visit> static void forEachNote(const NXTabTrack& track, Visit visit)
    {
        for (const auto& measure : track.measures)
            for (const auto& beat : measure.beats)
                for (const auto& voice : beat.voices)
                    for (const auto& note : voice.notes)
                        visit(note);
    }

    static void printTrack(std::ostream& out, int index, const NXTabTrack& track);
    static void printHeader(std::ostream& out, int index, const NXTabMeasureHeader& header);
};
