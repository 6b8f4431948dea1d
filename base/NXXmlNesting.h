#pragma once
// How deep the framework's XML parser nests on a document, found without parsing it. The parser calls
// itself once per element level, and deleting, copying or writing the tree it builds recurse the same
// way: a document nested a few thousand levels deep overflows the stack of a host's worker thread.
//
// The scan takes the parser's own steps on a counter, in one pass and in constant stack: what it skips
// (comments, CDATA sections, processing instructions, the XML declaration, a DOCTYPE, quoted attribute
// values, entities), where an element opens, closes or closes itself, and where the parser carries on
// after an error (it does not stop at one). Any other way of counting (tags alone, quotes anywhere in a
// tag) can be led to count less than the parser nests.

#include <cstddef>

namespace NXXmlNesting
{
/** The deepest element level the framework's parser reaches on the UTF-8 text (1 for a lone root, 0
    for no element), or limit + 1 as soon as it passes limit. The text must be strict UTF-8 without
    NUL bytes and without entities that expand to markup (NXSafeXml refuses those first). */
int depthOf(const char* text, size_t numBytes, int limit);
} // namespace NXXmlNesting
