/*
 * Turns float samples into packed records and appends them to numbered files, reporting where each
 * record landed. write encodes first, because the record's size decides whether startFile must
 * open the next file. The running byte count of the current file doubles as the offset of the next
 * record, so it is reset with each new file and grows only after a successful write.
 */
#include "ZorvPackedWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int headerBytes = 32;

// Keeps the low bytes only, so a negative value passed as two's complement comes out right: -1 in
// two bytes is FF FF.
void putLittleEndian(unsigned char* out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

int64_t quantise(float sample, int bytesPerSample)
{
    const double full = bytesPerSample == 2 ? 32768.0 : 8388608.0;
    const double scaled = std::round(static_cast<double>(sample) * full);
    // The positive end is one step short: 1.0 in 16 bits scales to 32768 and is held at 32767,
    // where it would otherwise wrap to the lowest value.
    return static_cast<int64_t>(std::clamp(scaled, -full, full - 1.0));
}
} // namespace

ZorvPackedWriter::ZorvPackedWriter(juce::File folder_, std::string setName_, int64_t maxFileBytes_)
    : folder(std::move(folder_)), setName(std::move(setName_)), maxFileBytes(maxFileBytes_)
{
}

std::vector<unsigned char> ZorvPackedWriter::encode(const ZorvPcm& pcm)
{
    const auto width = static_cast<size_t>(pcm.bytesPerSample);
    std::vector<unsigned char> out(headerBytes + pcm.samples.size() * width);
    std::memcpy(out.data(), "nxwvPleaseDontHack", 18);
    out[18] = static_cast<unsigned char>(pcm.channels);
    out[19] = static_cast<unsigned char>(pcm.bytesPerSample);
    putLittleEndian(out.data() + 20, pcm.getNumFrames(), 8);
    std::memcpy(out.data() + 28, "boom", 4);
    unsigned char* pcmBytes = out.data() + headerBytes;
    for (float sample : pcm.samples)
    {
        putLittleEndian(pcmBytes, static_cast<uint64_t>(quantise(sample, pcm.bytesPerSample)), pcm.bytesPerSample);
        pcmBytes += width;
    }
    return out;
}

ZorvPackedWriter::Location ZorvPackedWriter::write(const ZorvPcm& pcm)
{
    const auto bytes = encode(pcm);
    const auto size = static_cast<int64_t>(bytes.size());
    // The fileBytes > 0 test lets a record larger than the limit go into an empty file by itself
    // instead of opening files without end.
    if ((stream == nullptr || (fileBytes > 0 && fileBytes + size > maxFileBytes)) && !startFile())
        return {};
    Location where { fileNames.back(), fileBytes };
    if (!stream->write(bytes.data(), bytes.size()))
        return {};
    fileBytes += size;
    totalBytes += size;
    return where;
}

void ZorvPackedWriter::flush()
{
    if (stream != nullptr)
        stream->flush();
}

bool ZorvPackedWriter::startFile()
{
    flush();
    const auto name = setName + "_" + std::to_string(fileNames.size() + 1) + ".pack";
    const auto file = folder.getChildFile(name);
    // juce::FileOutputStream appends to an existing file, so an old one must go first or the
    // offsets counted from 0 would point into its data.
    file.deleteFile();
    stream = std::make_unique<juce::FileOutputStream>(file);
    if (stream->failedToOpen())
        return false;
    // The name is recorded only once the file is open, so a failed attempt does not use up a
    // number.
    fileNames.push_back(name);
    fileBytes = 0;
    return true;
}
