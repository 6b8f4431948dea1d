#include "tools/zorv-render/HostStateCheck.h"
#include "shell/NXSafeXml.h"
#include "shell/NXStateFraming.h"
#include <juce_audio_processors/format_types/LV2_SDK/serd/serd/serd.h>

namespace HostStateCheck
{
namespace
{
/** JUCE's VST3 hosting keeps the component state as base-64 text in an "IComponent" element of a
    framed "VST3PluginState" document. */
juce::String vst3Refusal(const juce::MemoryBlock& state)
{
    juce::String why;
    const auto wrapper = NXStateFraming::unframe(state.getData(), state.getSize(), &why);
    if (wrapper == nullptr)
        return "a VST3 host state that is " + why;
    const auto* component = wrapper->hasTagName("VST3PluginState") ? wrapper->getChildByName("IComponent") : nullptr;
    juce::MemoryBlock componentState;
    if (component == nullptr || !componentState.fromBase64Encoding(component->getAllSubText()) ||
        componentState.isEmpty())
        return "a VST3 host state without a readable component state";
    return {};
}

struct TurtleReading
{
    juce::String error;
    bool holdsPluginState = false;
};

SerdStatus noteError(void* handle, const SerdError* error)
{
    auto& reading = *static_cast<TurtleReading*>(handle);
    if (reading.error.isEmpty())
        reading.error = "line " + juce::String(error->line) + ", column " + juce::String(error->col);
    return SERD_SUCCESS;
}

// JUCE's LV2 plug-ins keep their state as one string under "<plug-in URI>:StateString".
SerdStatus noteStatement(void* handle, SerdStatementFlags, const SerdNode*, const SerdNode*, const SerdNode* predicate,
                         const SerdNode* object, const SerdNode*, const SerdNode*)
{
    const juce::String name(juce::CharPointer_UTF8(reinterpret_cast<const char*>(predicate->buf)), predicate->n_bytes);
    if (name.endsWith(":StateString") && object->type == SERD_LITERAL)
        static_cast<TurtleReading*>(handle)->holdsPluginState = true;
    return SERD_SUCCESS;
}

/** JUCE's LV2 hosting reads the state text with lilv, as Turtle. */
juce::String lv2Refusal(const juce::MemoryBlock& state)
{
    if (!NXSafeXml::isStrictUtf8(state.getData(), state.getSize()) ||
        std::memchr(state.getData(), 0, state.getSize()) != nullptr)
        return "an LV2 state text that is not UTF-8 text";
    const auto text = state.toString();
    TurtleReading reading;
    auto* reader = serd_reader_new(SERD_TURTLE, &reading, nullptr, nullptr, nullptr, noteStatement, nullptr);
    serd_reader_set_error_sink(reader, noteError, &reading);
    const auto status = serd_reader_read_string(reader, reinterpret_cast<const uint8_t*>(text.toRawUTF8()));
    serd_reader_free(reader);
    if (status != SERD_SUCCESS)
        return "an LV2 state text that is damaged (no Turtle from " +
               (reading.error.isNotEmpty() ? reading.error : juce::String("its start")) + " on)";
    if (!reading.holdsPluginState)
        return "an LV2 state text that holds no state of the plug-in";
    return {};
}
} // namespace

juce::String refusalOf(const juce::String& formatName, const juce::MemoryBlock& state)
{
    if (formatName == "VST3")
        return vst3Refusal(state);
    if (formatName == "LV2")
        return lv2Refusal(state);
    return {}; // a VST2 bank is binary and is not read here
}
} // namespace HostStateCheck
