#pragma once
// Control messages and MIDI events: the plain value records that carry every note and command
// between the control module, the clocked modules, the instrument, the voice module and the
// controller's queues. They are copied, never shared by pointer across threads.

#include <cstdint>

/** The note part of a control message. Defaults are those of a fresh message. */
struct NXCtrlExt
{
    int32_t group = -1;
    int32_t markerGroup = -1;
    int32_t note = -1;
    int32_t inputNote = -1;
    int32_t velocity = -1;
    int32_t midiOutVelocity = -1;
    int32_t transpose = 0;
    int32_t string = -1;
    int32_t fret = -1;
    int32_t playedString = -1;
    int32_t playedFret = -1;
    bool uiNote = false;
    bool midiEcho = false;
    bool followsBend = true;
    bool auxFlag1 = false;
    bool withHarmonic = false; // releasing the note also releases its natural-harmonic companion
    bool strummed = false;
    bool auxFlag3 = false;
    float attackOffset = 0.0f;
    bool cuttable = true;
    int32_t auxValue1 = -1;
    int32_t auxValue2 = -1;
    int32_t auxValue3 = 0;
    int32_t auxValue4 = 0;
    float auxReal = -1.0f;
    bool auxFlag4 = false;
};

struct NXCtrlMsg
{
    /** Type codes the engine acts on; 6..29 are the controller's commands. */
    enum Type : int32_t
    {
        NoteOn = 0,
        NoteOff = 1,
        Hold = 2,
        CutNoteOff = 3,
        ReleaseAll = 4,
        FastReleaseAll = 5,
        StartAutoModWheel = 27,
        StopAutoModWheel = 28,
        NoAction = 30
    };

    int32_t type = NoAction;
    NXCtrlExt ext;
    bool processed = false;

    /** True for the types that are echoed to MIDI out. */
    bool isEchoedType() const noexcept { return type == NoteOn || type == NoteOff || type == CutNoteOff; }
};

/** One two- or three-byte MIDI message with its frame offset in the current block. */
struct NXMidiEvent
{
    int32_t size = 0;
    uint8_t status = 0;
    uint8_t channel = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    int32_t position = -1; // -1 for events queued by the editor
    bool fromHost = false;

    /** Builds an event from raw bytes; returns false (and leaves the event alone) for any other size. */
    bool setFromBytes(const uint8_t* bytes, int numBytes, int samplePosition) noexcept
    {
        if (numBytes != 2 && numBytes != 3)
            return false;
        size = numBytes;
        status = static_cast<uint8_t>(bytes[0] & 0xF0);
        channel = static_cast<uint8_t>(bytes[0] & 0x0F);
        data1 = bytes[1];
        if (numBytes == 3)
            data2 = bytes[2];
        position = samplePosition;
        fromHost = true;
        return true;
    }
};
