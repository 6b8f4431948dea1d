/*
 * Loads one plug-in at a time and renders songs through it block by block into memory. load finds
 * a description, reusing a remembered one while the files are unchanged, and creates the instance;
 * state and parameters can then be set before render plays a MidiSong with automation. The other
 * methods use the instance without checking it, so load must have succeeded first. Loading a
 * plug-in or a state also restarts a clock that render waits on before the first block.
 */
#include "tools/zorv-render/OfflineHost.h"
#include "base/NXSafeFile.h"
#include "tools/zorv-render/HostStateCheck.h"
#include "tools/zorv-render/RenderPlayHead.h"
#include <algorithm>
#include <cmath>

namespace
{
/** The latest change to a plug-in file, or to any file of a bundle (its binary is inside). */
juce::Time newestModification(const juce::File& plugin)
{
    auto newest = plugin.getLastModificationTime();
    // Rewriting a file deep inside a bundle need not touch the bundle folder's own time, so the
    // files are asked one by one.
    if (plugin.isDirectory())
        for (const auto& inside : plugin.findChildFiles(juce::File::findFiles, true))
            newest = std::max(newest, inside.getLastModificationTime());
    return newest;
}

// Hosts save a few kilobytes of state; a far larger file is not a state blob.
constexpr juce::int64 maxStateFileBytes = 64 * 1024 * 1024;
// A bundle's manifest lists a handful of resources.
constexpr juce::int64 maxManifestBytes = 1024 * 1024;
// The render is held in memory: an hour of audio at most.
constexpr double maxRenderSeconds = 60.0 * 60.0;

juce::Result failLoading(const juce::File& pluginPath, const juce::String& why)
{
    return juce::Result::fail("cannot load plug-in " + pluginPath.getFullPathName() + ": " + why);
}

/** Every <URI> an LV2 bundle's manifest names. */
juce::StringArray urisInManifest(const juce::File& bundle)
{
    const auto manifest = bundle.getChildFile("manifest.ttl");
    juce::StringArray uris;
    // A missing or oversized manifest gives an empty list, which callers treat as a bundle that
    // declares nothing.
    if (!manifest.existsAsFile() || manifest.getSize() > maxManifestBytes)
        return uris;
    const auto text = manifest.loadFileAsString();
    // This is a plain text scan, not a Turtle parse: it collects whatever stands between "<" and
    // the next ">", including prefixes and file names. findLv2Description sorts out which of them
    // are plug-ins. An unclosed "<" ends the scan.
    for (int open = text.indexOfChar('<'); open >= 0; open = text.indexOfChar(open + 1, '<'))
    {
        const int close = text.indexOfChar(open + 1, '>');
        if (close < 0)
            break;
        uris.addIfNotAlreadyThere(text.substring(open + 1, close));
    }
    return uris;
}

/** Another bundle in the given folders that declares the URI, or an empty File. */
juce::File otherBundleDeclaring(const juce::String& uri, const juce::File& bundle, const juce::FileSearchPath& folders)
{
    for (int i = 0; i < folders.getNumPaths(); ++i)
        for (const auto& other : folders[i].findChildFiles(juce::File::findDirectories, false, "*.lv2"))
            if (other.getLinkedTarget() != bundle.getLinkedTarget() && urisInManifest(other).contains(uri))
                return other;
    return {};
}
} // namespace

OfflineHost::OfflineHost(double rate, int block) : sampleRate(rate), blockSize(block)
{
    formats.addFormat(new juce::VST3PluginFormat());
    formats.addFormat(new juce::VSTPluginFormat());
    formats.addFormat(new juce::LV2PluginFormat());
}

juce::Result OfflineHost::load(const juce::File& pluginPath)
{
    // The old instance goes first, so after a failed load there is no plug-in at all.
    plugin.reset();
    // A DAW describes a plug-in once, when it scans, and instantiates it from its list afterwards:
    // describing a VST3 or VST2 creates and destroys a whole instance.
    const auto key = pluginPath.getFullPathName();
    const auto modified = newestModification(pluginPath);
    auto known = descriptions.find(key);
    // A new path or a changed modification time means describing again; otherwise the stored
    // description is used as it is.
    if (known == descriptions.end() || known->second.lastFileModTime != modified)
    {
        juce::PluginDescription found;
        auto result = findDescription(pluginPath, found);
        if (result.failed())
            return result;
        // Stores the time that the comparison above will use on the next load, covering the files
        // inside a bundle as well.
        found.lastFileModTime = modified;
        known = descriptions.insert_or_assign(key, found).first;
    }
    const auto& description = known->second;

    juce::String error;
    // Held values are kept by parameter index, which means nothing for a different plug-in.
    heldParameters.clear();
    plugin = formats.createPluginInstance(description, sampleRate, blockSize, error);
    if (plugin == nullptr)
        return failLoading(pluginPath, error.isNotEmpty() ? error : "the plug-in refused to start");
    startedLoadingAtMs = juce::Time::getMillisecondCounterHiRes();
    return juce::Result::ok();
}

juce::Result OfflineHost::findDescription(const juce::File& pluginPath, juce::PluginDescription& description)
{
    if (!pluginPath.exists())
        return failLoading(pluginPath, "no such file or folder");

    const auto extension = pluginPath.getFileExtension().toLowerCase();
    const juce::String formatName = extension == ".vst3"  ? "VST3"
                                    : extension == ".lv2" ? "LV2"
                                    : extension == ".so"  ? "VST"
                                                          : "";
    if (formatName.isEmpty())
        return failLoading(pluginPath, "not a .vst3 or .lv2 bundle or a VST2 .so");

    for (auto* format : formats.getFormats())
    {
        if (format->getName() != formatName)
            continue;
        if (formatName == "LV2")
            return findLv2Description(pluginPath, *format, description);
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile(found, pluginPath.getFullPathName());
        if (found.isEmpty())
            return failLoading(pluginPath, "found no " + formatName + " plug-in in it");
        // When a file offers several plug-ins, the first one is taken.
        description = *found.getFirst();
        return juce::Result::ok();
    }
    // Reached only when no registered format carries the wanted name.
    return failLoading(pluginPath, formatName + " hosting is not built into this host");
}

juce::Result OfflineHost::findLv2Description(const juce::File& bundle, juce::AudioPluginFormat& format,
                                             juce::PluginDescription& description)
{
    // JUCE's LV2 host knows plug-ins by URI, from the folders it has searched: it searched its
    // default folders when it started (searching one again only reloads it); add the bundle's own
    // folder, then take the plug-in the bundle's manifest declares.
    const auto defaults = format.getDefaultLocationsToSearch();
    juce::FileSearchPath folders;
    // For a bundle that lies directly in a default folder the list stays empty, and the search
    // below only returns what is already known.
    if (!defaults.isFileInPath(bundle, false))
        folders.add(bundle.getParentDirectory());
    const auto known = format.searchPathsForPlugins(folders, false, false);
    for (const auto& uri : urisInManifest(bundle))
    {
        // Drops the manifest's other URIs, such as classes and binaries, which the format does not
        // list as plug-ins.
        if (!known.contains(uri))
            continue;
        // The host keeps the first bundle it saw for a URI, and it searches ~/.lv2, /usr/lib/lv2 and
        // /usr/local/lib/lv2 first: a copy there would silently stand in for this bundle.
        const auto other = otherBundleDeclaring(uri, bundle, defaults);
        if (other != juce::File())
            return failLoading(bundle, "another bundle declares the same plug-in, and LV2 hosts may load it instead: " +
                                           other.getFullPathName());
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile(found, uri);
        if (!found.isEmpty())
        {
            description = *found.getFirst();
            return juce::Result::ok();
        }
    }
    return failLoading(bundle, "the bundle declares no LV2 plug-in that loads");
}

juce::String OfflineHost::describe() const
{
    const auto yesNo = [](bool value) { return juce::String(value ? "yes" : "no"); };
    juce::String text;
    text << "name: " << plugin->getName() << "\n"
         << "inputs: " << plugin->getTotalNumInputChannels() << "\n"
         << "outputs: " << plugin->getTotalNumOutputChannels() << "\n"
         << "accepts MIDI: " << yesNo(plugin->acceptsMidi()) << "\n"
         << "produces MIDI: " << yesNo(plugin->producesMidi()) << "\n"
         << "parameters: " << plugin->getParameters().size() << "\n";
    return text;
}

juce::MemoryBlock OfflineHost::saveState() const
{
    juce::MemoryBlock state;
    plugin->getStateInformation(state);
    return state;
}

juce::Result OfflineHost::saveStateFile(const juce::File& file) const
{
    const auto state = saveState();
    return NXSafeFile::replaceWithData(file, state.getData(), state.getSize());
}

// A file that cannot be read is a failure, but a state the host library would drop returns ok and
// leaves the plug-in untouched. Only refusal tells that apart from a loaded state. It is written
// in that case alone, so the caller should pass in an empty string.
juce::Result OfflineHost::loadStateFile(const juce::File& file, juce::String* refusal)
{
    const auto fail = [&file](const juce::String& why)
    { return juce::Result::fail("cannot read state file " + file.getFullPathName() + ": " + why); };
    if (!file.existsAsFile())
        return fail("no such file");
    if (file.getSize() > maxStateFileBytes)
        return fail("larger than " + juce::String(maxStateFileBytes) + " bytes");
    juce::MemoryBlock state;
    if (!file.loadFileAsData(state))
        return fail("unreadable");
    if (state.isEmpty())
        return fail("empty");
    if (const auto why = HostStateCheck::refusalOf(plugin->getPluginDescription().pluginFormatName, state);
        why.isNotEmpty())
    {
        if (refusal != nullptr)
            *refusal = "state file " + file.getFullPathName() + " refused, the plug-in keeps its sound: it is " + why;
        return juce::Result::ok();
    }
    // The size limit above keeps the size well within an int.
    plugin->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    // Restarts the settling time, so that the next render counts it from this state and not from
    // the creation of the plug-in.
    startedLoadingAtMs = juce::Time::getMillisecondCounterHiRes();
    return juce::Result::ok();
}

// Renders the song from its start in blocks of at most blockSize frames. result is replaced once
// the length check has passed; a song that is too long leaves it as it was.
juce::Result OfflineHost::render(const MidiSong& song, double tailSeconds, RenderResult& result,
                                 const std::vector<AutomationPoint>& automation)
{
    const auto toSamples = [this](double seconds)
    { return static_cast<juce::int64>(std::llround(seconds * sampleRate)); };
    const auto lastEvent = toSamples(song.getLastEventSeconds());
    // Without a tail the last event still needs a frame to land in.
    const auto length = std::max(lastEvent + toSamples(tailSeconds), lastEvent + 1);
    // A file may place an event days away; the whole render is held in memory, so refuse that.
    if (length > toSamples(maxRenderSeconds))
        return juce::Result::fail("the song and its tail last longer than " + juce::String(maxRenderSeconds / 60.0) +
                                  " minutes");

    auto& processor = *plugin;
    RenderPlayHead playHead(song.getTempoMap(), song.getTimeSignature(), sampleRate);
    // The play head lives on this stack frame, so it has to be detached again before returning.
    processor.setPlayHead(&playHead);
    processor.setNonRealtime(true);
    processor.setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor.prepareToPlay(sampleRate, blockSize);
    // Sent again on each render, after prepareToPlay and after any state that was loaded since, so
    // a value from setParameter wins over the state's. The pointers need no check because
    // setParameter holds only indices that exist.
    for (const auto& [index, value] : heldParameters)
        processor.getParameters()[index]->setValueNotifyingHost(value);
    waitUntilSettled();

    const int numOutputs = processor.getTotalNumOutputChannels();
    result = {};
    result.audio.setSize(numOutputs, static_cast<int>(length));
    // processBlock reads inputs and writes outputs in the same buffer, so it needs the larger
    // channel count: 2 inputs and 6 outputs take 6 channels.
    juce::AudioBuffer<float> block(std::max(processor.getTotalNumInputChannels(), numOutputs), blockSize);
    juce::MidiBuffer midi;
    const auto& events = song.getEvents();
    int nextEvent = 0;
    auto points = automation;
    // The sort is stable, so points with equal times keep the caller's order and the later one has
    // the last word.
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
    size_t nextPoint = 0;

    for (juce::int64 start = 0; start < length; start += blockSize)
    {
        // The last block may be short: 1000 frames in blocks of 512 are played as 512 and 488.
        const int frames = static_cast<int>(std::min<juce::int64>(blockSize, length - start));
        midi.clear();
        // nextEvent carries over between blocks, so each message is sent once, at an offset within
        // its block: sample 700 in the block starting at 512 gets offset 188. As length lies
        // beyond the last event, none is left over.
        for (; nextEvent < events.getNumEvents(); ++nextEvent)
        {
            const auto& message = events.getEventPointer(nextEvent)->message;
            const auto position = toSamples(message.getTimeStamp());
            if (position >= start + frames)
                break;
            midi.addEvent(message, static_cast<int>(position - start));
        }

        applyAutomation(points, nextPoint, start);
        // The plug-in hears silence on its inputs.
        block.clear();
        // The view shares the block's memory and only shortens it, so the plug-in sees exactly the
        // frames that remain.
        juce::AudioBuffer<float> view(block.getArrayOfWritePointers(), block.getNumChannels(), frames);
        playHead.setTimeInSamples(start);
        processor.processBlock(view, midi);

        for (int channel = 0; channel < numOutputs; ++channel)
            result.audio.copyFrom(channel, static_cast<int>(start), view, channel, 0, frames);
        // The buffer that brought the events in now holds whatever the plug-in left in it, and
        // that is what counts as its MIDI output.
        collectMidiOut(midi, start, result);
    }

    processor.releaseResources();
    processor.setPlayHead(nullptr);
    return juce::Result::ok();
}

// Sets the value at once and remembers it for later renders. An index out of range yields a null
// parameter and is ignored, without being held.
void OfflineHost::setParameter(int index, float normalisedValue)
{
    if (auto* parameter = plugin->getParameters()[index])
    {
        parameter->setValueNotifyingHost(normalisedValue);
        heldParameters[index] = normalisedValue;
    }
}

void OfflineHost::applyAutomation(const std::vector<AutomationPoint>& automation, size_t& next,
                                  juce::int64 blockStart) const
{
    const auto& parameters = plugin->getParameters();
    // Changes happen only at block starts, so a point waits for the first block that begins at or
    // after its time. At 48000 Hz with blocks of 512, a point at 0.02 s is sample 960 and takes
    // effect at 1024. A point later than the last block's start is not applied. next belongs to
    // render and keeps the place between calls.
    for (; next < automation.size() && automation[next].seconds * sampleRate <= static_cast<double>(blockStart); ++next)
        if (auto* parameter = parameters[automation[next].parameterIndex])
            parameter->setValueNotifyingHost(automation[next].normalisedValue);
}

void OfflineHost::collectMidiOut(const juce::MidiBuffer& midi, juce::int64 blockStart, RenderResult& result) const
{
    for (const auto metadata : midi)
        result.midiOut.push_back({ blockStart + metadata.samplePosition, metadata.getMessage() });
}

void OfflineHost::waitUntilSettled() const
{
    // Only what is left of settleSeconds is slept, so a render that starts late enough after the
    // last load does not wait at all.
    const auto remaining = startedLoadingAtMs + settleSeconds * 1000.0 - juce::Time::getMillisecondCounterHiRes();
    if (remaining > 0.0)
        juce::Thread::sleep(static_cast<int>(remaining));
}
