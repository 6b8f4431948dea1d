#include "tab/NXTabInputStream.h"
#include "base/NXSafeXml.h"
#include <cstring>

namespace
{
// Windows-1252 differs from Latin-1 only in 0x80..0x9F; Guitar Pro 3-5 files store their texts so.
constexpr juce::juce_wchar cp1252High[32] = { 0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                              0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178 };

juce::juce_wchar fromCp1252(uint8_t byte)
{
    return byte >= 0x80 && byte < 0xA0 ? cp1252High[byte - 0x80] : static_cast<juce::juce_wchar>(byte);
}

bool isAscii(const uint8_t* bytes, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] >= 0x80)
            return false;
    return true;
}
} // namespace

void NXTabInputStream::failEnded()
{
    fail("the file ends too early (cut short or damaged)");
}

int NXTabInputStream::readInt()
{
    const uint8_t* b = take(4);
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

juce::String NXTabInputStream::readText()
{
    const int n = readInt();
    if (n <= 0)
        return {};
    const size_t size = static_cast<size_t>(n);
    return makeText(take(size), size);
}

juce::String NXTabInputStream::readFixedText(size_t k)
{
    // The first byte counts the text's bytes: what follows them in the field is left over from
    // earlier edits of the file, never part of the text.
    const uint8_t* field = take(k);
    return k == 0 ? juce::String() : makeText(field, std::min(k, size_t { 1 } + field[0]));
}

int NXTabInputStream::readColor()
{
    const uint8_t* b = take(4);
    return static_cast<int>(0xFF000000u | (static_cast<uint32_t>(b[0]) << 16) | (static_cast<uint32_t>(b[1]) << 8) |
                            b[2]);
}

void NXTabInputStream::requireCount(int64_t count, size_t bytesEach) const
{
    if (count > 0 && static_cast<uint64_t>(count) > remaining() / juce::jmax<size_t>(1, bytesEach))
        fail("the file ends before the " + std::to_string(count) + " items it announces (cut short or damaged)");
}

juce::String NXTabInputStream::makeText(const uint8_t* bytes, size_t size)
{
    const auto* zero = static_cast<const uint8_t*>(std::memchr(bytes, 0, size));
    const size_t length = zero != nullptr ? static_cast<size_t>(zero - bytes) : size;
    if (length == 0)
        return {};
    const auto* chars = reinterpret_cast<const char*>(bytes);
    // A first byte below 0x80 stands for itself in both readings, so such a text is made in one piece.
    if (bytes[0] < 0x80 && isAscii(bytes, length))
        return juce::String(chars, length);
    if (bytes[0] < 0x80 && NXSafeXml::isStrictUtf8(chars, length))
        return juce::String::fromUTF8(chars, static_cast<int>(length));
    const uint8_t* rest = bytes + 1;
    const size_t restLength = length - 1;
    juce::String text = juce::String::charToString(fromCp1252(bytes[0]));
    if (restLength == 0) // the framework's length-limited constructor still looks at the first byte
        return text;
    if (isAscii(rest, restLength))
        return text + juce::String(reinterpret_cast<const char*>(rest), restLength);
    const auto* restChars = reinterpret_cast<const char*>(rest);
    // Anything but strict UTF-8 is read as the format's own code page: the framework would keep an
    // over-long form as it came and overrun the copies it makes of the text.
    if (NXSafeXml::isStrictUtf8(restChars, restLength))
        return text + juce::String::fromUTF8(restChars, static_cast<int>(restLength));
    juce::String decoded;
    decoded.preallocateBytes(restLength * 3);
    for (size_t i = 0; i < restLength; ++i)
        decoded += juce::String::charToString(fromCp1252(rest[i]));
    return text + decoded;
}
