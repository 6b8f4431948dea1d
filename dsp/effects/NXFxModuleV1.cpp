#include "dsp/effects/NXFxModuleV1.h"
#include "engine/NXInstrument.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include <algorithm>

namespace
{
// The delay lines are laid out for the highest rate a host offers and the longest time they take,
// so that a resize the audio thread performs after a change never allocates.
constexpr float highestRate = 192000.0f;
constexpr float stereoDelaySeconds = 0.002f;
constexpr float longestDoublingSeconds = 0.05f;
/** How long the worker sleeps when nobody wakes it: settings stored while the host runs no blocks
    are served within it. */
constexpr int workerIdlePollMs = 250;
} // namespace

NXFxModuleV1::NXFxModuleV1(NXInstrument* owner, NXParameterList* params)
    : stereoDelay(highestRate, stereoDelaySeconds), instrument(owner), parameters(params),
      doublingLine(highestRate, longestDoublingSeconds), wetBuffer(2, maxSlice), sendBuffer(2, maxSlice),
      reverbInput(2, maxSlice)
{
    doublingLine.changeSampleRate(44100.0f);
    doublingLine.changeDelayTime(0.001f);
    doublingLine.resize();
    prepareStereoMode();
    owner->fxModule = this;
    if (auto* list = dynamic_cast<QOMParameterList*>(params))
        list->fxModule = this;
    init();
    worker = std::thread([this] { workerLoop(); });
}

NXFxModuleV1::~NXFxModuleV1()
{
    stopping = true;
    workerWake.release();
    worker.join();
}

void NXFxModuleV1::init()
{
    wetBuffer.setSize(2, maxSlice);
    sendBuffer.setSize(2, maxSlice);
    reverbInput.setSize(2, maxSlice);
}

void NXFxModuleV1::workerLoop()
{
    while (!stopping.load())
    {
        serviceNow();
        workerWake.waitFor(workerIdlePollMs);
    }
}

bool NXFxModuleV1::needsService() const noexcept
{
    return compressor.needsService() || delay.needsService(isDelayHeard()) || reverb.needsService();
}

void NXFxModuleV1::serviceNow()
{
    const std::lock_guard<std::mutex> guard(serviceLock);
    compressor.serviceCurve();
    delay.service(isDelayHeard());
    reverb.service();
}

void NXFxModuleV1::reInit(bool useDefaultRate)
{
    sampleRate = useDefaultRate ? 44100.0f : instrument->sampleRate;
    compressor.setSampleRate(sampleRate);
    delay.reInit(sampleRate);
    // Taps that sound in the state the host restored have their lines backed before the first block.
    delay.service(isDelayHeard());
    eq.setSampleRate(sampleRate);
    // The reverb's engines are loaded at the host's rate once it prepares: built at the default
    // rate while the plug-in is created, they would cost every scan their transforms.
    if (!useDefaultRate)
        reverb.prepareToPlay(sampleRate, maxSlice);
    updateDoublingFrames();
    prepareStereoMode();
}

void NXFxModuleV1::setDoublingDelay(float milliseconds) noexcept
{
    doublingSeconds = milliseconds / 1000.0f;
    updateDoublingFrames();
}

void NXFxModuleV1::updateDoublingFrames() noexcept
{
    doublingFrames = std::clamp(static_cast<int>(doublingSeconds * sampleRate), 1,
                                static_cast<int>(highestRate * longestDoublingSeconds));
    doublingChanged = true;
}

void NXFxModuleV1::prepareStereoMode()
{
    stereoHighPass.prepare(sampleRate, 300.0f, 2, 1.0f);
    stereoShelf.prepare(rbjHighShelf, sampleRate, 4000.0f, 1.0f, 6.0f);
    stereoDelay.reset();
    stereoDelay.changeSampleRate(sampleRate);
}

void NXFxModuleV1::updateBPM(double tempo, int denominator)
{
    delay.updateBPM(tempo, denominator);
}

void NXFxModuleV1::setMasterSwitch(bool on)
{
    if (on)
    {
        if (eq.isEnabled())
            eq.fadeInWorkingInstances();
        if (reverb.isOn())
            reverb.requestEngineReset();
        return;
    }
    if (eq.isEnabled())
        eq.startFadeOut();
    if (reverb.isOn())
        reverb.startFadeOut();
}

void NXFxModuleV1::runDoubling(float* right, int n) noexcept
{
    if (doublingChanged.exchange(false))
        doublingLine.changeDelaySamples(doublingFrames);
    if (doublingLine.isResizePending())
        doublingLine.resize();
    for (int i = 0; i < n; ++i)
        right[i] = doublingLine.process(right[i]);
}

bool NXFxModuleV1::isDelayHeard() const noexcept
{
    return parameters->isOn(QOMParamId::fxOn) && parameters->isOn(QOMParamId::delayOn);
}

bool NXFxModuleV1::isRackActive() const noexcept
{
    return parameters->isOn(QOMParamId::fxOn) || eq.isFading() || reverb.isFadingOut();
}

void NXFxModuleV1::process(float** channels, int numChannels, int numFrames) noexcept
{
    // What the last block or a setter left due is served while this block plays (or, offline,
    // while the waits below look for it).
    if (needsService())
        workerWake.release();
    if (numChannels >= 2 && parameters->isOn(QOMParamId::doublingToggle))
        runDoubling(channels[1], numFrames);
    if (instrument->rendersOffline())
        delay.awaitLinesOffline(isDelayHeard());
    delay.applySettings();
    eq.applySettings();
    if (numChannels != 2 || !isRackActive())
        return;
    const juce::ScopedNoDenormals noDenormals;
    for (int done = 0; done < numFrames; done += maxSlice)
        processSlice(channels[0] + done, channels[1] + done, std::min(maxSlice, numFrames - done));
}

void NXFxModuleV1::processSlice(float* left, float* right, int n) noexcept
{
    float* block[2] = { left, right };
    if (parameters->isOn(QOMParamId::compressorOn))
    {
        if (instrument->rendersOffline())
            compressor.awaitCurveOffline();
        compressor.process(n, left, right);
    }
    if (eq.isRunning())
        eq.processBlock(block, n);
    const bool delayOn = parameters->isOn(QOMParamId::delayOn) && delay.enabledCount > 0;
    const bool reverbOn = reverb.isOn() || reverb.isFadingOut();
    if (!delayOn && !reverbOn)
        return;
    float* const* wet = wetBuffer.getArrayOfWritePointers();
    float* const* send = sendBuffer.getArrayOfWritePointers();
    if (delayOn)
        delay.process(n, left, right, wet, send);
    if (reverbOn)
    {
        if (instrument->rendersOffline())
            reverb.awaitServiceOffline();
        const float* const* input = block;
        if (delayOn)
        {
            float* const* in = reverbInput.getArrayOfWritePointers();
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::add(in[c], block[c], send[c], n);
            input = in;
        }
        reverb.process(input, send, 2, n);
    }
    for (int c = 0; c < 2; ++c)
    {
        if (delayOn)
            juce::FloatVectorOperations::add(block[c], wet[c], n);
        if (reverbOn)
            juce::FloatVectorOperations::add(block[c], send[c], n);
    }
}
