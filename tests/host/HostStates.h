#pragma once
// Reads and loads a state of the plug-in's own in a VST3 build, as a host saves and restores a
// project: JUCE's VST3 hosting keeps the plug-in's framed state inside a wrapper of its own, so the
// wrapper of a saved state is reused with the new state in its place.

#include "shell/NXStateFraming.h"
#include "tools/zorv-render/OfflineHost.h"

namespace zorvtest
{
/** The plug-in's own state, out of the wrapper in which JUCE's VST3 hosting keeps it. */
inline std::unique_ptr<juce::XmlElement> ownState(const OfflineHost& host)
{
    auto blob = host.saveState();
    const auto wrapper = NXStateFraming::unframe(blob.getData(), blob.getSize());
    const auto* component = wrapper != nullptr ? wrapper->getChildByName("IComponent") : nullptr;
    if (component == nullptr)
        return nullptr;
    blob.reset();
    blob.fromBase64Encoding(component->getAllSubText());
    return NXStateFraming::unframe(blob.getData(), blob.getSize());
}

inline juce::Result loadOwnState(OfflineHost& host, const juce::XmlElement& state)
{
    juce::MemoryBlock own, blob = host.saveState();
    NXStateFraming::frame(state, own);
    const auto wrapper = NXStateFraming::unframe(blob.getData(), blob.getSize());
    auto* component = wrapper != nullptr ? wrapper->getChildByName("IComponent") : nullptr;
    if (component == nullptr)
        return juce::Result::fail("the saved state has no VST3 component state");
    component->deleteAllTextElements();
    component->addTextElement(own.toBase64Encoding());
    NXStateFraming::frame(*wrapper, blob);
    juce::TemporaryFile file;
    if (!file.getFile().replaceWithData(blob.getData(), blob.getSize()))
        return juce::Result::fail("cannot write " + file.getFile().getFullPathName());
    return host.loadStateFile(file.getFile());
}
} // namespace zorvtest
