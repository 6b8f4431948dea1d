#pragma once
// Bounded little-endian reader over the bytes of a Guitar Pro 3-5 file. Every byte of a tab file is
// outside input: a read past the end, or a count that cannot fit in the bytes left, ends the load with
// NXTabLoadError instead of reading undefined memory or allocating without bound.

#include <cstddef>
#include <cstdint>
#include <juce_core/juce_core.h>
#include <stdexcept>

/** What a Guitar Pro reader throws on a file it refuses; the message says why (and, once the
    readers add it, where), for the log and the tab page. */
class NXTabLoadError : public std::runtime_error
{
public:
    NXTabLoadError() : std::runtime_error("load tab failed") {}
    explicit NXTabLoadError(const std::string& why) : std::runtime_error(why) {}
};

class NXTabInputStream
{
public:
    NXTabInputStream(const uint8_t* bytes, size_t size) noexcept : data(bytes), end(size) {}

    [[noreturn]] static void fail(const std::string& why) { throw NXTabLoadError(why); }

    int readByte() { return static_cast<int8_t>(take(1)[0]); }
    int readUnsignedByte() { return take(1)[0]; }
    int readInt();
    void skip(size_t count) { take(count); }

    /** An int n, then n bytes made into a text (n <= 0: empty, nothing more read). */
    juce::String readText();
    /** A field of k bytes whose first byte counts the text after it (kept as the text's first character). */
    juce::String readFixedText(size_t k);
    /** Red, green, blue and an ignored byte, as 0xFFRRGGBB. */
    int readColor();

    size_t remaining() const noexcept { return end - position; }
    size_t getPosition() const noexcept { return position; }

    /** Fails unless count items of at least bytesEach bytes can still follow. */
    void requireCount(int64_t count, size_t bytesEach) const;

    /** The text a run of file bytes stands for: it ends at the first zero byte; the first byte (the
        file's length byte) is kept as one character; the rest is UTF-8 when valid, else Windows-1252. */
    static juce::String makeText(const uint8_t* bytes, size_t size);

private:
    /** Out of line, so that take, called for every field of a file, stays small enough to be inlined. */
    [[noreturn]] static void failEnded();

    const uint8_t* take(size_t count)
    {
        if (count > end - position)
            failEnded();
        const uint8_t* at = data + position;
        position += count;
        return at;
    }

    const uint8_t* data;
    size_t end;
    size_t position = 0;
};
