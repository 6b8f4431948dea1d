#pragma once
// Reads a Guitar Pro 6 file: a container ("BCFZ" compressed or "BCFS" stored) holding a small file
// system whose entry "score.gpif" is the score as a GPIF XML document.
//
// Everything happens in memory on the loading thread: the container is unpacked into a byte image,
// the score entry is taken out of it, and parseSong builds the song from the document. Nothing is
// written to disk, so two loads (in two instances or processes) never share a file. The reader throws
// nothing: a container or score it cannot read at all is refused with the reason; what it cannot read
// inside a readable score is missing from the song.

#include "tab/NXTabSong.h"
#include <cstdint>
#include <vector>

class NXGPXReader
{
public:
    /** Upper bound of an unpacked container (and of the score document): no real score comes near it,
        and a forged size field must not make the reader allocate without bound. */
    static constexpr size_t maxImageBytes = 64u * 1024u * 1024u;

    NXGPXReader(const uint8_t* bytes, size_t size) noexcept : data(bytes), end(size) {}

    /** Reads the whole container into song (freshly constructed); why it is refused, or empty. */
    juce::String readSong(NXTabSong& song);

    /** One 8-bit field read through the bit reader, most significant bit first. */
    uint8_t readByte();

    /** The bytes of the last "score.gpif" entry of a file-system image (counted from the first byte after
        its "BCFS" magic); empty when there is none. */
    static std::vector<uint8_t> readUncompressedBuffer(const std::vector<uint8_t>& image);

    /** Builds the song from a GPIF document; false when the document is no readable XML, and then why
        (as NXSafeXml words it) goes to *why when it is given. */
    static bool parseSong(NXTabSong& song, const uint8_t* document, size_t size, juce::String* why = nullptr);

    /** Unpacks a "BCFZ" bit stream (the bytes after the magic) into its file-system image, without the
        inner magic. Stops at the end of the input, at the size cap, or at a back-reference that points
        before the start of the output. */
    std::vector<uint8_t> decompress();

private:
    /** A field of count bits (at most 16), the first bit read most significant; false at the end of
        the input. Every byte is consumed from its most significant bit down. */
    bool readBitsHighFirst(int count, int& value);
    /** A field of count bits (at most 16), the first bit read least significant. */
    bool readBitsLowFirst(int count, int& value);
    /** Takes bytes into the bit buffer until it holds more than 56 bits or the input ends. */
    void refill();

    const uint8_t* data;
    size_t end;
    size_t position = 0;
    uint64_t bits = 0; // unread bits of the bytes taken so far, the next one highest
    int bitCount = 0;  // how many
    bool exhausted = false;
};
