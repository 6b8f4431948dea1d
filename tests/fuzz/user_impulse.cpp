// A user impulse response is any file the user picks: it is rebuilt from its format and data
// chunks, checked, and read into the reverb's response, or refused with a reason, whatever its
// chunks claim.
#include "FuzzEnvironment.h"
#include "dsp/effects/NXReverbV1.h"

namespace
{
juce::File folder;
std::unique_ptr<NXReverbV1> reverb;
int serial = 0;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    folder = zorvfuzz::scratchFolder("impulse");
    reverb = std::make_unique<NXReverbV1>();
    reverb->prepareToPlay(44100.0f, 64);
    reverb->setIRType(NXReverbV1::userType);
    reverb->setPrepared(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A file the reverb read before is not read again: every input gets a name of its own.
    const auto file = folder.getChildFile("response" + juce::String(serial++ % 2) + ".wav");
    // Written through a stream: replaceWithData deletes the file for an empty input, and an empty
    // file is an input too.
    file.deleteFile();
    {
        juce::FileOutputStream out(file);
        out.write(data, size);
    }
    reverb->loadUserIR(file.getFullPathName());
    reverb->service();
    // A refusal always says why; a response that loads leaves no reason behind.
    const bool loaded = reverb->responses.size() > static_cast<size_t>(NXReverbV1::userType) &&
                        reverb->responses[NXReverbV1::userType]->name == file.getFullPathName();
    if (!loaded && reverb->getUserIRStatus().isEmpty())
        __builtin_trap();
    // The next input must not pass for this one.
    if (loaded)
        reverb->responses[NXReverbV1::userType]->name = {};
    return 0;
}
