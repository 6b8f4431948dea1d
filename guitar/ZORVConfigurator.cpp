#include "guitar/ZORVConfigurator.h"
#include "base/LocalAppInfo.h"
#include "base/NXProperty.h"
#include "base/NXSafeXml.h"
#include "dsp/effects/NXFxModuleV1.h"
#include "dsp/framework/SwitchableAmpProcessor.h"
#include "engine/NXInstrument.h"
#include "engine/NXSample.h"
#include "engine/NXSamplePool.h"
#include "music/NXUtility.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace
{
enum class StartRule
{
    global, // "M-Start Time"
    fortyMs,
    zero
};

enum class EnvelopeRule
{
    global,
    shortAttack,
    fixed
};

/** How the configurator treats the voices of one sample group. */
struct GroupRule
{
    StartRule start = StartRule::global;
    EnvelopeRule envelope = EnvelopeRule::global;
    bool holdPedal = true;
    int gainId = -1; // the parameter whose smoothed value scales the group, -1 for none
    float gainFactor = 1.0f;
};

struct GroupRange
{
    int first, last;
    GroupRule rule;
};

constexpr int lastRuledGroup = 90;

// Groups not listed play with the global start, the global envelope, the hold pedal and unit gain.
const GroupRange groupRanges[] = {
    { 6, 6, { StartRule::global, EnvelopeRule::global, false, QOMParamId::fretGain } },
    { 7, 12, { StartRule::fortyMs, EnvelopeRule::shortAttack } },
    { 31, 36, { StartRule::fortyMs, EnvelopeRule::shortAttack } },
    { 43, 43, { StartRule::zero, EnvelopeRule::fixed, false, QOMParamId::fxGain, 0.5f } },
    { 44, 49, { StartRule::zero, EnvelopeRule::fixed, false, QOMParamId::releaseGain } },
    { 50, 50, { StartRule::global, EnvelopeRule::fixed, false, QOMParamId::fxGain, 2.0f } },
    { 51, 51, { StartRule::global, EnvelopeRule::global, false, QOMParamId::fxGain } },
    { 52, 52, { StartRule::global, EnvelopeRule::fixed, false, QOMParamId::fxGain, 2.0f } },
    { 53, 58, { StartRule::zero, EnvelopeRule::shortAttack } },
    { 65, 65, { StartRule::global, EnvelopeRule::fixed, true, QOMParamId::fxGain } },
    { 66, 71, { StartRule::zero, EnvelopeRule::shortAttack } },
    { 72, 76, { StartRule::global, EnvelopeRule::fixed, true, QOMParamId::strokeVolume } },
    { 77, 82, { StartRule::zero, EnvelopeRule::shortAttack } },
    { 89, 90, { StartRule::global, EnvelopeRule::fixed, false, QOMParamId::fxGain } },
};

const std::array<GroupRule, lastRuledGroup + 1>& groupRuleTable()
{
    static const auto table = []
    {
        std::array<GroupRule, lastRuledGroup + 1> rules {};
        for (const auto& range : groupRanges)
            std::fill(rules.begin() + range.first, rules.begin() + range.last + 1, range.rule);
        return rules;
    }();
    return table;
}

const GroupRule& ruleOf(int group) noexcept
{
    static const GroupRule plain;
    if (group < 0 || group > lastRuledGroup)
        return plain;
    return groupRuleTable()[static_cast<size_t>(group)];
}

const GroupRule& ruleOf(const NXSample* sample) noexcept
{
    return ruleOf(sample != nullptr ? sample->groupID : -1);
}

/** Groups whose pick attack is randomised: natural harmonics, palm mutes and sustains. */
bool hasRandomPickAttack(int group) noexcept
{
    return (group >= 13 && group <= 18) || (group >= 25 && group <= 30) || (group >= 83 && group <= 88);
}

/** The decimal integer at the start of a text, as the C library reads it; 0 without digits. */
int readDecimal(const juce::String& text)
{
    const long value = std::strtol(text.toRawUTF8(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

/** A layer or cycle of the table, which counts from 1, as a 0-based index; a count at the bottom of
    the int range stays there rather than wrapping round. */
int readCount(const juce::String& text)
{
    const long value = std::strtol(text.toRawUTF8(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, static_cast<long>(INT_MIN) + 1, INT_MAX) - 1);
}

/** Attack tables are small text files; anything far larger is not one. */
constexpr juce::int64 maxAttackTableBytes = 16 * 1024 * 1024;

/** A database name may only name a file inside the library folder. */
bool isPlainFileName(const std::string& name)
{
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
}
} // namespace

ZORVConfigurator::ZORVConfigurator(NXInstrument* owner, NXParameterList* list) : instrument(owner), params(list)
{
    // Room for every voice of the largest pool, so that listing a release never allocates.
    releasingVoices.reserve(1024);
}

ZORVConfigurator::~ZORVConfigurator()
{
    if (instrument->configurator == this)
        instrument->configurator = nullptr;
}

QOMParameterList& ZORVConfigurator::list() const noexcept
{
    return *static_cast<QOMParameterList*>(params);
}

NXParamFloat& ZORVConfigurator::floatParam(int id) const noexcept
{
    return *static_cast<NXParamFloat*>(&*params->params[static_cast<size_t>(id)]);
}

void ZORVConfigurator::configuratorInitOrReset()
{
    releasingVoices.clear();
}

double ZORVConfigurator::startPosition(int group) const noexcept
{
    // The start counts frames at the rate the sounds were voiced at, 44.1 or 48 kHz: a voice reads
    // its recording's own frames, so counted at 192 kHz a 35 ms start would lie 152 ms into it.
    const float sampleRate = std::clamp(instrument->sampleRate, 44100.0f, 48000.0f);
    switch (ruleOf(group).start)
    {
    case StartRule::zero:
        return 0.0;
    case StartRule::fortyMs:
        return std::trunc(0.04 * sampleRate + 0.5);
    case StartRule::global:
        break;
    }
    const auto startMs = static_cast<int>(params->getParameter(QOMParamId::startTime));
    const float product = static_cast<float>(startMs) * sampleRate;
    return std::trunc(static_cast<double>(product) / 1000.0 + 0.5);
}

void ZORVConfigurator::fillEnvelope(int group, NXEnvelopeConfig& envelope) const noexcept
{
    const auto msParam = [this](int id)
    { return static_cast<float>(static_cast<int>(params->getParameter(id))) / 1000.0f; };
    const auto rule = ruleOf(group).envelope;
    if (rule == EnvelopeRule::fixed)
    {
        envelope.attackTime = 0.005f;
        envelope.decayTime = 0.5f;
        envelope.sustain = 0.0f;
        envelope.releaseTime = 10.0f;
    }
    else
    {
        envelope.attackTime =
            rule == EnvelopeRule::shortAttack ? 0.005f : std::max(msParam(QOMParamId::attackTime), 0.001f);
        envelope.decayTime = std::max(msParam(QOMParamId::decayTime), 0.02f);
        envelope.sustain = params->getParameter(QOMParamId::sustainLevel);
        envelope.releaseTime = std::max(msParam(QOMParamId::releaseTime), 0.001f);
    }
    envelope.fastReleaseTime = 0.05f;
    envelope.longRelease = false;
}

void ZORVConfigurator::applyStrumEnvelope(NXEnvelopeConfig& envelope) const noexcept
{
    // Body response and mute depth are read as stored: in seconds.
    if (static_cast<int>(params->getParameter(QOMParamId::strumAdsrSwitch)) == 0)
    {
        envelope.releaseTime = std::max(floatParam(QOMParamId::strumBodyResponse).value.load(), 0.001f);
    }
    else
    {
        envelope.attackTime = std::max(envelope.attackTime, 0.001f);
        envelope.decayTime = std::max(floatParam(QOMParamId::strumMuteDepth).value.load(), 0.02f);
        envelope.sustain = -40.0f;
        envelope.longRelease = false;
        envelope.releaseTime = 0.25f;
    }
    envelope.fastReleaseTime = 0.25f;
}

float ZORVConfigurator::pickAttackRatio(int noteGroup) const noexcept
{
    if (!hasRandomPickAttack(noteGroup))
        return 1.0f;
    const auto draw = static_cast<int>(NXUtility::xorshf96() % 21u) - 10;
    const float ratio = params->getParameter(QOMParamId::pickAttackRatio);
    const float hum = params->getParameter(QOMParamId::pickAttackHum);
    const float attackLevel = std::clamp(ratio + static_cast<float>(draw) * hum / 10.0f, 1.0f, 3.0f);
    return ratio / attackLevel;
}

void ZORVConfigurator::configVoicePreparation(NXVoice::VoiceConfig& config, NXSample* sample,
                                              NXEnvelopeConfig& envelope, NXCtrlExt& ext, NXVoice*, int) const
{
    const int group = sample != nullptr ? sample->groupID : -1;
    config.startPosition = startPosition(group);
    fillEnvelope(group, envelope);
    if (ruleOf(group).holdPedal && params->isOn(QOMParamId::holdPedal))
        envelope.longRelease = true;
    // Notes whose string and fret the strummer fixed ring with the strummer's own envelope.
    if (ext.strummed)
        applyStrumEnvelope(envelope);
    envelope.attackTime += ext.attackOffset;
    config.levelScale = pickAttackRatio(ext.group);
}

float ZORVConfigurator::attackGlideCoefficient() const noexcept
{
    // A 3 ms rise (10 to 90 %); recomputed only when the sample rate changes.
    if (glideRate != instrument->sampleRate)
    {
        glideRate = instrument->sampleRate;
        glideCoefficient = std::exp(-2.2f / (0.003f * glideRate));
    }
    return glideCoefficient;
}

void ZORVConfigurator::configVoiceSamples1(float& left, float& right, NXSample* sample, NXVoice* voice) const
{
    const auto& rule = ruleOf(sample);
    const float gain = rule.gainId < 0 ? 1.0f : floatParam(rule.gainId).smoothedValue() * rule.gainFactor;
    const float bodyRatio = params->getParameter(QOMParamId::pickAttackRatio);

    // The pick attack plays at the note's own ratio; from the attack end on, the ratio glides to the
    // body's, so the attack sounds "M-Pick A Ratio" times louder than the body.
    float divisor = bodyRatio;
    if (sample != nullptr && sample->attackEnd != 0)
    {
        divisor = voice->getConfig().levelScale;
        if (voice->getPosition() >= static_cast<double>(sample->attackEnd))
        {
            const float c = attackGlideCoefficient();
            divisor = (1.0f - c) * bodyRatio + c * divisor;
            voice->setLevelScale(divisor);
        }
    }
    left = divisor > 0.0f ? left * gain / divisor : left * gain;
    right = left;
}

void ZORVConfigurator::configInstSamples1(float& left, float& right) const
{
    left *= list().leftPanGain.smoothedValue();
    right *= list().rightPanGain.smoothedValue();
    const float master = floatParam(QOMParamId::masterVol).smoothedValue();
    left *= master;
    right *= master;
}

void ZORVConfigurator::configSoundMode(const std::vector<std::vector<float*>>& buffers, int numFrames, NXFxModuleV1* fx,
                                       int)
{
    if (numFrames <= 0 || buffers.empty() || buffers[0].size() < 2)
        return;
    float* left = buffers[0][0];
    float* right = buffers[0][1];
    auto& mid = floatParam(QOMParamId::mic1Vol);
    const int mode = static_cast<int>(params->getParameter(QOMParamId::soundMode));
    if (params->isOn(QOMParamId::doublingToggle) || mode == 1)
    {
        for (int i = 0; i < numFrames; ++i)
        {
            left[i] *= mid.smoothedValue();
            right[i] *= mid.smoothedValue();
        }
        return;
    }
    if (mode != 0 || fx == nullptr)
        return;
    // Stereo: mid ± a side signal that is the guitar high-passed, brightened and 2 ms late.
    fx->stereoHighPass.processMono(numFrames, right);
    fx->stereoShelf.processMono(numFrames, right);
    auto& delay = fx->stereoDelay;
    if (delay.isResizePending())
        delay.resize();
    auto& side = floatParam(QOMParamId::mic2Vol);
    for (int i = 0; i < numFrames; ++i)
    {
        const float m = left[i] * mid.smoothedValue();
        const float r = right[i] * mid.smoothedValue();
        const float d = delay.process(side.smoothedValue() * r * 0.5f);
        left[i] = m - d;
        right[i] = m + d;
    }
}

void ZORVConfigurator::configInstAmp(float** channels, int numChannels, int numFrames, SwitchableAmpProcessor* amp)
{
    if (amp == nullptr || numChannels < 1)
        return;
    if (numChannels > 1)
        amp->process(numFrames, channels);
    else
        amp->process(numFrames, channels[0]);
}

void ZORVConfigurator::configInstFX1(float** channels, int numChannels, int numFrames, NXFxModuleV1* fx) const
{
    if (fx != nullptr)
        fx->process(channels, numChannels, numFrames);
}

void ZORVConfigurator::configLiveVoiceEnvelope(NXVoice* voice, NXEnvelopeConfig::EnvType, float)
{
    auto& envelope = voice->getEnvelope();
    envelope.longRelease = params->isOn(QOMParamId::holdPedal);
    const float seconds = envelope.longRelease ? 90.0f : envelope.releaseTime;
    envelope.releaseCoef = 1.0f - std::exp(-1.0f / (instrument->sampleRate * seconds));
}

void ZORVConfigurator::hurryOldestRelease() noexcept
{
    auto oldest = std::find_if(releasingVoices.begin(), releasingVoices.end(),
                               [](const NXVoice* v) { return !v->isFastReleasing(); });
    if (oldest == releasingVoices.end())
        return;
    NXVoice* voice = *oldest;
    if (!voice->isActive() || !voice->isCuttable())
        return;
    // A voice that only now starts releasing is listed like any other (it is listed already).
    if (voice->startFastRelease() && !voice->isHeld())
        onVoiceStartRelease(voice);
}

void ZORVConfigurator::onVoiceStartRelease(NXVoice* voice)
{
    if (std::find(releasingVoices.begin(), releasingVoices.end(), voice) != releasingVoices.end())
        return;
    if (releasingVoices.size() >= releasingVoiceCap)
        hurryOldestRelease();
    releasingVoices.push_back(voice);
}

void ZORVConfigurator::onVoiceReset(NXVoice* voice)
{
    auto entry = std::find(releasingVoices.begin(), releasingVoices.end(), voice);
    if (entry != releasingVoices.end())
        releasingVoices.erase(entry);
}

bool ZORVConfigurator::applyAttackTable(const juce::String& text, const SampleFinder& findSample)
{
    juce::StringArray lines;
    lines.addLines(text);
    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens(line, "|", "");
        if (fields.size() != 2)
            return false;
        const auto key = juce::StringArray::fromTokens(fields[0], "-", "");
        if (key.size() != 4)
            return false;
        NXSample* sample = findSample(key[0].toStdString(), readDecimal(key[1]), readCount(key[2]), readCount(key[3]));
        if (sample == nullptr)
            return false;
        sample->attackEnd = readDecimal(fields[1]);
    }
    return true;
}

bool ZORVConfigurator::loadSampleHelper1(std::string dbName)
{
    const auto folder = NXProperty::readKey("inst", LocalAppInfo::getInstance().getAppName(), "InstDir").toString();
    // A missing setting reads as a marker text, which is no absolute folder: the table is skipped.
    if (folder.isEmpty() || !juce::File::isAbsolutePath(folder) || !isPlainFileName(dbName))
        return true;
    const auto table = juce::File(folder).getChildFile("attack-" + juce::String(dbName) + ".dat");
    if (!table.existsAsFile())
        return true;
    if (table.getSize() > maxAttackTableBytes)
        return false;
    // A table that is not strict UTF-8 is damaged: refused like one that does not parse.
    juce::MemoryBlock bytes;
    if (!table.loadFileAsData(bytes) ||
        (bytes.getSize() > 0 &&
         !NXSafeXml::isAcceptable(bytes.getData(), bytes.getSize(), static_cast<size_t>(maxAttackTableBytes))))
        return false;
    auto* pool = NXSamplePool::getInstance();
    return applyAttackTable(juce::String::createStringFromData(bytes.getData(), static_cast<int>(bytes.getSize())),
                            [&](const std::string& group, int note, int layer, int cycle)
                            { return pool->getSample(dbName, group, note, layer, cycle); });
}
