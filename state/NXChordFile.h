#pragma once
// The chord bank file (".chords"): the bank's author, category and key and, per slot, its root,
// type, voicing position and six frets. The same "Chords" element sits inside the plug-in state.
//
// Files come from users and presets: reading checks the whole document first and reports what is
// wrong, so that a damaged bank changes nothing. Pure functions on values, any thread.

#include "music/NXChordV1.h"
#include <array>
#include <juce_core/juce_core.h>
#include <memory>
#include <optional>
#include <vector>

/** The record of the current bank file. */
struct NXChordFile
{
    static constexpr const char* extension = ".chords";
    static constexpr int slotCount = 24;

    /** Folder of the file, without a trailing separator. */
    juce::String folder;
    /** File name without extension. */
    juce::String name = "Default";
    juce::String author = "Norvox";
    /** Index into CATEGORIES. */
    int32_t category = 0;
    /** Index into NOTE_NAMES: the bank's transposition. */
    int32_t key = 0;

    juce::File getFile() const { return juce::File(folder).getChildFile(name + extension); }
};

/** A chord bank document as read, checked, before it is applied to the bank. */
struct NXChordBankDocument
{
    /** One "Chord" element that names a slot. */
    struct Slot
    {
        int slot = 0;
        int root = 0;
        int type = 0;
        /** The file's "Pos" less one: 0..2 preset voicings, 3 user voicing. */
        int voicing = 0;
        /** Fret per string, lowest first, for the strings the element names. */
        std::array<std::optional<int32_t>, 6> frets;
    };

    juce::String author;
    int category = 12;
    int key = 11;
    std::vector<Slot> slots;

    /** The "Chords" element of a bank; voicings are the slots' voicing parameters. */
    static std::unique_ptr<juce::XmlElement> create(const NXChordFile& file,
                                                    const std::array<NXChordV1, NXChordFile::slotCount>& chords,
                                                    const std::array<int, NXChordFile::slotCount>& voicings);

    /** Reads a "Chords" element (its tag is not compared); fails, naming the fault, for a document
        that no bank would write. Elements naming no slot or string are skipped. */
    static juce::Result read(const juce::XmlElement& element, NXChordBankDocument& document);

    /** Largest chord bank file we read: a bank is a few kilobytes. */
    static constexpr size_t maxFileBytes = 1024 * 1024;
};
