#pragma once
// Parsing XML that comes from outside the plug-in (host state, settings, presets, library files).
// The framework's parser can read past its buffer on invalid UTF-8, can stall on some inputs with
// NUL bytes and calls itself once per element level, so every outside document passes these checks
// (size, UTF-8, markup, nesting depth) before it is parsed.

#include <juce_core/juce_core.h>
#include <memory>

namespace NXSafeXml
{
/** Largest outside XML document we accept. */
constexpr size_t maxDocumentBytes = 16 * 1024 * 1024;

/** Deepest element nesting we accept. The parser, and the tree it builds, take stack in proportion to
    the depth: 256 levels parse on a thread with a 512 KB stack, where a few thousand end a host's
    worker thread. No document of ours nests more than 4 levels, nor any Guitar Pro score we have 9. */
constexpr int maxNestingDepth = 256;

/** True when the bytes are UTF-8 as the standard defines it: every character in its shortest form,
    no UTF-16 surrogate (U+D800 to U+DFFF), nothing above U+10FFFF, no sequence cut short. The
    framework checks only the marker bits: it keeps an over-long form as it came and later sizes
    its copies by the shorter form, writing past their end. Every outside text passes this check
    before the framework sees it. */
bool isStrictUtf8(const void* data, size_t numBytes);

/** Why the bytes are refused as an outside text, worded to follow "is" ("nested deeper than 256
    levels"), or empty when they are a size we accept, strict UTF-8, free of NUL bytes and of the markup
    the parser mishandles, and nested no deeper than maxNestingDepth. */
juce::String refusalOf(const void* data, size_t numBytes, size_t maxBytes = maxDocumentBytes);

/** True when refusalOf finds nothing to refuse. */
bool isAcceptable(const void* data, size_t numBytes, size_t maxBytes = maxDocumentBytes);

/** Parses the bytes as a document; null when they fail the checks or do not parse, and then why
    (worded as refusalOf words it) goes to *why when it is given. */
std::unique_ptr<juce::XmlElement> parse(const void* data, size_t numBytes, size_t maxBytes = maxDocumentBytes,
                                        juce::String* why = nullptr);

/** True for a regular file (after links): devices, pipes and folders are never read as documents,
    since a path from outside could name one that never ends. */
bool isRegularFile(const juce::File& file);

/** Reads and parses a regular file; null when it is missing, too large, unsafe or not XML, and why as
    parse gives it. */
std::unique_ptr<juce::XmlElement> parseFile(const juce::File& file, size_t maxBytes = maxDocumentBytes,
                                            juce::String* why = nullptr);

/** Reads a file and parses only its outermost element (tag and attributes), for listings; null as
    parseFile gives it. */
std::unique_ptr<juce::XmlElement> parseFileOuterElement(const juce::File& file, size_t maxBytes = maxDocumentBytes,
                                                        juce::String* why = nullptr);

/** An integer attribute read as C reads one: leading blanks, a sign, the digits up to the first
    other character (none reads 0); numbers beyond 32 bits saturate instead of overflowing. */
int readInt(const juce::XmlElement& element, const juce::Identifier& name, int fallback);
} // namespace NXSafeXml
