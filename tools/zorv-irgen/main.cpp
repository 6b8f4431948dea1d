// Writes the synthetic cabinet, room and reverb impulse responses that the program embeds:
//   zorv-irgen <output folder>
// Mono (cabinets) or stereo (room) PCM WAV, 44.1 kHz, 24 bits, without metadata, so that the
// same build always writes the same bytes.

#include "ImpulseResponseDesign.h"
#include <iostream>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// The list has to hold at least one channel, and all of them must be equally long: the first one's
// frame count is applied to every pointer.
bool writeWav(const juce::File& file, const std::vector<std::vector<float>>& channels)
{
    // JUCE opens an existing file for appending, so without the deletion a second run would put
    // its bytes after the old ones.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(
        stream.get(), ImpulseResponseDesign::sampleRate, static_cast<unsigned int>(channels.size()), 24, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer now owns the stream and deletes it; until here the unique_ptr did, which covers
    // the early return above.
    stream.release();
    std::vector<const float*> pointers;
    for (const auto& ch : channels)
        pointers.push_back(ch.data());
    return writer->writeFromFloatArrays(pointers.data(), static_cast<int>(pointers.size()),
                                        static_cast<int>(channels.front().size()));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: zorv-irgen <output folder>\n";
        return 2;
    }
    namespace D = ImpulseResponseDesign;
    // An absolute argument replaces the working directory, a relative one is resolved against it.
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    if (!folder.createDirectory())
    {
        std::cerr << "zorv-irgen: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }
    // Each write stands to the left of "&& ok", so one failure does not skip the remaining files,
    // yet ok stays false from then on.
    bool ok = true;
    for (int c = 0; c < static_cast<int>(D::cabinets().size()); ++c)
        for (int m = 0; m < static_cast<int>(D::microphones().size()); ++m)
            ok = writeWav(folder.getChildFile(D::cabinetFileName(c, m)), { D::cabinetResponse(c, m) }) && ok;
    ok = writeWav(folder.getChildFile("RoomRecto87.wav"), D::roomResponse()) && ok;
    for (int r = 0; r < static_cast<int>(D::reverbs().size()); ++r)
        ok = writeWav(folder.getChildFile(D::reverbs()[static_cast<size_t>(r)].fileName), D::reverbResponse(r)) && ok;
    if (!ok)
        std::cerr << "zorv-irgen: could not write every response into " << folder.getFullPathName() << "\n";
    return ok ? 0 : 1;
}
