#include "tab/NXGPXReader.h"
#include <array>
#include <cstring>
#include <memory>

namespace
{
constexpr size_t sectorBytes = 4096;

constexpr auto reversedBytes = []
{
    std::array<uint8_t, 256> table {};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            table[static_cast<size_t>(b)] |= static_cast<uint8_t>(((b >> i) & 1) << (7 - i));
    return table;
}();

int32_t int32At(const std::vector<uint8_t>& image, size_t at)
{
    return static_cast<int32_t>(static_cast<uint32_t>(image[at]) | (static_cast<uint32_t>(image[at + 1]) << 8) |
                                (static_cast<uint32_t>(image[at + 2]) << 16) |
                                (static_cast<uint32_t>(image[at + 3]) << 24));
}

bool nameIs(const std::vector<uint8_t>& image, size_t at, const char* name)
{
    const size_t length = std::strlen(name);
    if (at + length >= image.size() || std::memcmp(image.data() + at, name, length) != 0)
        return false;
    return image[at + length] == 0; // the stored name ends there (127 bytes leave room for the zero)
}
} // namespace

inline void NXGPXReader::refill()
{
    // Whole bytes are taken ahead, as many as the buffer holds: one refill serves many fields. Away from
    // the end of the input they come in one load.
    if (end - position >= 8)
    {
        const auto next = juce::ByteOrder::bigEndianInt64(data + position);
        const int taken = (64 - bitCount) / 8;
        bits = taken == 8 ? next : (bits << (taken * 8)) | (next >> (64 - taken * 8));
        bitCount += taken * 8;
        position += static_cast<size_t>(taken);
        return;
    }
    for (; bitCount <= 56 && position < end; bitCount += 8)
        bits = (bits << 8) | data[position++];
}

inline bool NXGPXReader::readBitsHighFirst(int count, int& value)
{
    if (bitCount < count)
    {
        refill();
        if (bitCount < count)
        {
            exhausted = true;
            return false;
        }
    }
    bitCount -= count;
    value = static_cast<int>((bits >> bitCount) & ((1u << count) - 1u));
    return true;
}

inline bool NXGPXReader::readBitsLowFirst(int count, int& value)
{
    int highFirst = 0;
    if (!readBitsHighFirst(count, highFirst))
        return false;
    const int reversed16 = (reversedBytes[static_cast<size_t>(highFirst & 0xFF)] << 8) |
                           reversedBytes[static_cast<size_t>((highFirst >> 8) & 0xFF)];
    value = reversed16 >> (16 - count);
    return true;
}

uint8_t NXGPXReader::readByte()
{
    int value = 0;
    readBitsHighFirst(8, value);
    return static_cast<uint8_t>(value);
}

std::vector<uint8_t> NXGPXReader::decompress()
{
    // Bytes the bit reader took ahead but did not use go back: the size field is whole bytes.
    position -= static_cast<size_t>(bitCount / 8);
    bitCount %= 8;
    if (end - position < 4 || bitCount != 0)
        return {};
    const uint32_t expected = static_cast<uint32_t>(data[position]) | (static_cast<uint32_t>(data[position + 1]) << 8) |
                              (static_cast<uint32_t>(data[position + 2]) << 16) |
                              (static_cast<uint32_t>(data[position + 3]) << 24);
    position += 4;
    const size_t target = juce::jmin<size_t>(expected, maxImageBytes);
    // The bit reader runs on a copy held in locals: written through the output's bytes, the members
    // could be changed as far as the compiler knows, and every field read would reload them.
    NXGPXReader in = *this;
    // The output is made in the image it becomes, so that no second block of its size is taken and
    // copied into at the end (a fresh block faulted its pages in on every read). It grows only when the
    // size field understated it. The slack is for the block copies below, which write past their count.
    constexpr size_t block = 16;
    std::vector<uint8_t> out(juce::jmin<size_t>(target, (end - position) * 16 + 16) + block);
    size_t size = 0; // bytes of out produced
    const auto makeRoom = [&out, &size](size_t count)
    {
        if (out.size() - size < count)
            out.resize(juce::jmax(out.size() * 2, size + count));
    };
    while (size < target && !in.exhausted)
    {
        int kind = 0;
        if (!in.readBitsHighFirst(1, kind))
            break;
        if (kind == 1)
        {
            int wordSize = 0, offset = 0, length = 0;
            if (!in.readBitsHighFirst(4, wordSize) || !in.readBitsLowFirst(wordSize, offset) ||
                !in.readBitsLowFirst(wordSize, length))
                break;
            if (static_cast<size_t>(offset) > size)
                break; // points before the output: the stream is damaged
            // At most offset bytes are copied, so source and destination never overlap. Most copies
            // are a few bytes from far enough back to be moved as one block of 16, too short to be
            // worth a call; the bytes past the count are room, written again later.
            const auto count = static_cast<size_t>(juce::jmin(offset, length));
            const bool asBlock = count <= block && static_cast<size_t>(offset) >= block;
            makeRoom(asBlock ? block : count);
            uint8_t* to = out.data() + size;
            const uint8_t* from = to - offset;
            if (asBlock)
            {
                uint8_t bytes[block];
                std::memcpy(bytes, from, block);
                std::memcpy(to, bytes, block);
            }
            else
                std::memcpy(to, from, count);
            size += count;
        }
        else
        {
            int count = 0;
            if (!in.readBitsLowFirst(2, count))
                break;
            makeRoom(3);
            if (in.bitCount < 24)
                in.refill();
            if (in.bitCount >= 24)
            {
                // Nearly every run is of three bytes: they are taken in one field, and all three are
                // written (past a shorter run's end they are room, written again later).
                const auto run = static_cast<uint32_t>(in.bits >> (in.bitCount - 24));
                in.bitCount -= 8 * count;
                uint8_t* to = out.data() + size;
                to[0] = static_cast<uint8_t>(run >> 16);
                to[1] = static_cast<uint8_t>(run >> 8);
                to[2] = static_cast<uint8_t>(run);
                size += static_cast<size_t>(count);
                continue;
            }
            for (int i = 0; i < count; ++i)
            {
                int value = 0;
                if (!in.readBitsHighFirst(8, value))
                    break;
                out[size++] = static_cast<uint8_t>(value);
            }
        }
    }
    *this = in;
    if (size < 4)
        return {};
    out.resize(size);
    out.erase(out.begin(), out.begin() + 4); // the inner "BCFS" magic
    return out;
}

std::vector<uint8_t> NXGPXReader::readUncompressedBuffer(const std::vector<uint8_t>& image)
{
    std::vector<uint8_t> score;
    if (image.size() < sectorBytes + 4)
        return score;
    constexpr size_t sizeField = 140;
    constexpr size_t listField = 148;
    for (size_t p = sectorBytes; p + 3 < image.size(); p += sectorBytes)
    {
        if (int32At(image, p) != 2)
            continue;
        if (p + listField + 4 > image.size())
            continue; // an entry cut off by the end of the image
        const bool isScore = nameIs(image, p + 4, "score.gpif");
        const int32_t fileSize = int32At(image, p + sizeField);
        if (isScore)
        {
            // Room for the whole entry at once (the sectors are copied in one by one), never more than
            // the image could give.
            score.clear();
            score.reserve(static_cast<size_t>(juce::jlimit<int64_t>(0, static_cast<int64_t>(image.size()), fileSize)));
        }
        size_t lastSector = 0;
        // The list ends at a zero or at the end of the image, whichever comes first.
        for (size_t at = p + listField; at + 4 <= image.size(); at += 4)
        {
            const int32_t sector = int32At(image, at);
            if (sector == 0)
                break;
            if (sector < 0)
                continue;
            lastSector = static_cast<size_t>(sector);
            if (!isScore || static_cast<int64_t>(score.size()) >= fileSize)
                continue;
            const size_t from = lastSector * sectorBytes;
            const size_t chunk =
                juce::jmin<size_t>(sectorBytes, static_cast<size_t>(fileSize - static_cast<int64_t>(score.size())));
            if (lastSector > image.size() / sectorBytes || from + chunk > image.size())
                continue; // a sector beyond the image holds nothing
            score.insert(score.end(), image.begin() + static_cast<std::ptrdiff_t>(from),
                         image.begin() + static_cast<std::ptrdiff_t>(from + chunk));
        }
        // Scanning resumes after the entry's data, but never moves back: a list naming earlier
        // sectors would otherwise send the scan round in a circle.
        if (lastSector > 0 && lastSector <= image.size() / sectorBytes)
            p = juce::jmax(p, lastSector * sectorBytes);
    }
    return score;
}

juce::String NXGPXReader::readSong(NXTabSong& song)
{
    if (end == 0)
        return "empty file";
    const bool compressed = end >= 4 && std::memcmp(data, "BCFZ", 4) == 0;
    const bool stored = end >= 4 && std::memcmp(data, "BCFS", 4) == 0;
    if (!compressed && !stored)
        return "not a Guitar Pro 6 file (no BCFZ or BCFS container at its start)";
    position = 4;
    std::vector<uint8_t> image;
    if (compressed)
        image = decompress();
    else
        image.assign(data + 4, data + juce::jmin(end, maxImageBytes + 4));
    if (image.empty())
        return "damaged Guitar Pro 6 file: its container is empty or cut short";
    // The image is kept until the song is built. Given back before the parse, as the largest block at
    // the top of the heap it went back to the system, and the parse took fresh pages again, each one
    // faulted in.
    const auto score = readUncompressedBuffer(image);
    if (score.empty())
        return "damaged Guitar Pro 6 file: no score inside its container (cut short?)";
    if (juce::String why; !parseSong(song, score.data(), score.size(), &why))
        return "damaged Guitar Pro 6 file: its score is not a readable document (" + why + ")";
    return {};
}
