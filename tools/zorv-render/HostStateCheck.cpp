#include "tools/zorv-render/HostStateCheck.h"
#include "base/NXSafeXml.h"
#include "shell/NXStateFraming.h"
#include <juce_audio_processors/format_types/LV2_SDK/serd/serd/serd.h>
#include <string_view>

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

/** How deep the Turtle text nests blank nodes ("[") and collections ("("), which the Turtle reader
    reads by calling itself: brackets inside strings, IRIs and comments, and escaped ones, do not count.
    An escape outside a string (in a name) counts as its own character, so no bracket is missed. */
int turtleNesting(std::string_view text)
{
    int depth = 0, deepest = 0;
    for (size_t at = 0; at < text.size(); ++at)
    {
        const char c = text[at];
        if (c == '\\')
            ++at;
        else if (c == '#')
            at = std::min(text.find('\n', at), text.size());
        else if (c == '<')
            at = std::min(text.find('>', at), text.size());
        else if (c == '"' || c == '\'')
        {
            const bool isLong = text.compare(at, 3, std::string(3, c)) == 0;
            const std::string close = isLong ? std::string(3, c) : std::string(1, c);
            for (at += close.size(); at < text.size() && text.compare(at, close.size(), close) != 0; ++at)
                if (text[at] == '\\')
                    ++at;
            at += close.size() - 1;
        }
        else if (c == '[' || c == '(')
            deepest = std::max(deepest, ++depth);
        else if (c == ']' || c == ')')
            --depth;
    }
    return deepest;
}

// Our own state text nests two levels; the Turtle reader, like the XML parser, takes stack a level.
constexpr int maxTurtleNesting = NXSafeXml::maxNestingDepth;

/** JUCE's LV2 hosting reads the state text with lilv, as Turtle. */
juce::String lv2Refusal(const juce::MemoryBlock& state)
{
    if (!NXSafeXml::isStrictUtf8(state.getData(), state.getSize()) ||
        std::memchr(state.getData(), 0, state.getSize()) != nullptr)
        return "an LV2 state text that is not UTF-8 text";
    if (turtleNesting({ static_cast<const char*>(state.getData()), state.getSize() }) > maxTurtleNesting)
        return "an LV2 state text that is nested deeper than " + juce::String(maxTurtleNesting) + " levels";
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
