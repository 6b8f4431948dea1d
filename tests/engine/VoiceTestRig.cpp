/*
 * Gives a test an instrument with a temporary sample library, playable at two levels. noteOn and
 * send go through the voice module's message handling, and render mixes the whole instrument;
 * playVoice renders one voice by itself. Sets must be loaded before notes are sent, and those
 * added successfully are removed from the shared pool at the end.
 */
#include "VoiceTestRig.h"
#include "music/NXUtility.h"

namespace zorvtest
{
VoiceTestRig::VoiceTestRig(int polyphony, bool streaming, int heads)
    : instrument(heads, NXSamplePool::getInstance(), nullptr, polyphony, streaming), headLength(heads)
{
    // The table and its flag are global, so only the first rig in the process fills it.
    if (!NXUtility::hasInited)
    {
        fillPowerOf2Table();
        NXUtility::hasInited = true;
    }
    instrument.name = "ZORVNk";
    instrument.setSampleRate(44100.0f);
    instrument.velocityGain[127] = 1.0f;
}

VoiceTestRig::~VoiceTestRig()
{
    // Voices stop first, since they point at samples that removeDB takes out of the pool.
    instrument.voiceModule.stopAllVoices();
    for (const auto& name : loaded)
        NXSamplePool::getInstance()->removeDB(name);
}

void VoiceTestRig::load(const SampleSetSpec& spec)
{
    const auto config = library.writeSet(spec);
    // headLength is the value the instrument was built with. A failed addDB is not reported, so a
    // test should check the sample it looks up.
    if (NXSamplePool::getInstance()->addDB(config.getFullPathName().toStdString(), spec.name, headLength,
                                           &instrument) == 0)
        loaded.push_back(spec.name);
}

NXSample* VoiceTestRig::noteOn(int group, int note, int velocity, int transpose, bool cuttable)
{
    NXCtrlMsg msg;
    msg.type = NXCtrlMsg::NoteOn;
    msg.ext.group = group;
    msg.ext.note = note;
    msg.ext.velocity = velocity;
    msg.ext.transpose = transpose;
    msg.ext.cuttable = cuttable;
    return instrument.voiceModule.configVoices(msg);
}

void VoiceTestRig::send(NXCtrlMsg::Type type, int group, int note, int transpose)
{
    // Velocity and cuttable keep the message's defaults.
    NXCtrlMsg msg;
    msg.type = type;
    msg.ext.group = group;
    msg.ext.note = note;
    msg.ext.transpose = transpose;
    instrument.voiceModule.configVoices(msg);
}

std::vector<float> VoiceTestRig::playVoice(int index, int frames)
{
    std::vector<float> left(static_cast<size_t>(frames)), right(left.size());
    NXVoice* voice = instrument.voiceModule.getVoice(index);
    // render may handle fewer frames than asked for, so the loop advances by what it returns. Once
    // the voice ends, the rest of the buffer stays at zero.
    for (int done = 0; done < frames && voice->isActive();)
        done += voice->render(left.data() + done, right.data() + done, frames - done, 0);
    return left;
}

std::vector<float> VoiceTestRig::render(int frames)
{
    std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
    float* outputs[2] = { left.data(), right.data() };
    instrument.renderBlock(outputs, 2, frames);
    return left;
}
} // namespace zorvtest
