#pragma once
// Parsing XML that comes from outside the plug-in (host state, settings, presets, library files).
// The framework's parser can read past its buffer on invalid UTF-8 and can stall on some inputs
// with NUL bytes, so every outside document passes these checks before it is parsed.

#include <juce_core/juce_core.h>
#include <memory>

namespace NXSafeXml
{
/** Largest outside XML document we accept. */
constexpr size_t maxDocumentBytes = 16 * 1024 * 1024;

/** True when the bytes are UTF-8 as the standard defines it: every character in its shortest form,
    no UTF-16 surrogate (U+D800 to U+DFFF), nothing above U+10FFFF, no sequence cut short. The
    framework checks only the marker bits: it keeps an over-long form as it came and later sizes
    its copies by the shorter form, writing past their end. Every outside text passes this check
    before the framework sees it. */
bool isStrictUtf8(const void* data, size_t numBytes);

/** True when the bytes are a size we accept, strict UTF-8 and free of NUL bytes. */
bool isAcceptable(const void* data, size_t numBytes, size_t maxBytes = maxDocumentBytes);

/** Parses the bytes as a document; null when they fail the checks or do not parse. */
std::unique_ptr<juce::XmlElement> parse(const void* data, size_t numBytes, size_t maxBytes = maxDocumentBytes);

/** True for a regular file (after links): devices, pipes and folders are never read as documents,
    since a path from outside could name one that never ends. */
bool isRegularFile(const juce::File& file);

/** Reads and parses a regular file; null when it is missing, too large, unsafe or not XML. */
std::unique_ptr<juce::XmlElement> parseFile(const juce::File& file, size_t maxBytes = maxDocumentBytes);

/** Reads a file and parses only its outermost element (tag and attributes), for listings; null as
    parseFile gives it. */
std::unique_ptr<juce::XmlElement> parseFileOuterElement(const juce::File& file, size_t maxBytes = maxDocumentBytes);

/** An integer attribute read as C reads one: leading blanks, a sign, the digits up to the first
    other character (none reads 0); numbers beyond 32 bits saturate instead of overflowing. */
int readInt(const juce::XmlElement& element, const juce::Identifier& name, int fallback);
} // namespace NXSafeXml
