#include "base/NXXmlNesting.h"
#include <algorithm>
#include <juce_core/juce_core.h>
#include <string_view>

namespace NXXmlNesting
{
namespace
{
/** The parser's reading position over the text, moved as the parser moves it. The end of the text
    reads as the NUL the parser stops at. Once the parser runs out of data it opens no element again
    (every level returns at its next step), so the scan stops there. */
class Scan
{
public:
    Scan(const char* bytes, size_t size, int depthLimit) : text(bytes, size), limit(depthLimit) {}

    int run()
    {
        if (!text.empty() && readProlog())
            readDocumentElement();
        return deepest;
    }

private:
    enum class Element
    {
        none,   // no element here: the parent stops reading its children
        closed, // an element without children (self-closing, or ended by an error in its tag)
        open    // an element whose children follow
    };

    bool atEnd() const { return at >= text.size(); }
    char byte(size_t ahead = 0) const { return at + ahead < text.size() ? text[at + ahead] : '\0'; }
    bool startsWith(std::string_view prefix) const { return text.compare(at, prefix.size(), prefix) == 0; }

    /** The character at a position and its length in bytes (the text is strict UTF-8). */
    juce::juce_wchar characterAt(size_t position, size_t& length) const
    {
        if (position >= text.size())
        {
            length = 0;
            return 0;
        }
        const auto lead = static_cast<unsigned char>(text[position]);
        length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        return lead < 0x80 ? lead : *juce::CharPointer_UTF8(text.data() + position);
    }

    juce::juce_wchar current() const
    {
        size_t length = 0;
        return characterAt(at, length);
    }

    void advance()
    {
        size_t length = 0;
        characterAt(at, length);
        at += length;
    }

    juce::juce_wchar readNextChar()
    {
        if (atEnd())
            outOfData = true;
        const auto c = current();
        advance();
        return c;
    }

    /** The parser's name characters, decided by the same library calls. */
    static bool isIdentifierChar(juce::juce_wchar c)
    {
        if (c < 0x80)
            return juce::CharacterFunctions::isLetterOrDigit(static_cast<char>(c)) || c == '_' || c == '-' ||
                   c == ':' || c == '.';
        return c >= 0xA0 && juce::CharacterFunctions::isLetterOrDigit(c);
    }

    void skipToken()
    {
        while (isIdentifierChar(current()))
            advance();
    }

    /** From opener bytes on, past the next close; out of data (staying put) when there is none. */
    bool skipPast(std::string_view close, size_t opener)
    {
        const auto found = text.find(close, at + opener);
        if (found == std::string_view::npos)
        {
            outOfData = true;
            return false;
        }
        at = found + close.size();
        return true;
    }

    /** Whitespace, comments and processing instructions, as the parser skips them between items. */
    void skipNextWhiteSpace()
    {
        for (;;)
        {
            while (!atEnd() && juce::CharacterFunctions::isWhitespace(current()))
                advance();
            if (atEnd())
            {
                outOfData = true;
                return;
            }
            if (startsWith("<!--"))
            {
                if (!skipPast("-->", 4))
                    return;
            }
            else if (startsWith("<?"))
            {
                if (!skipPast("?>", 2))
                    return;
            }
            else
                return;
        }
    }

    /** The XML declaration and a DOCTYPE (whose brackets the parser counts); false when the parser
        gives up on them before any element. */
    bool readProlog()
    {
        skipNextWhiteSpace();
        if (startsWith("<?xml"))
        {
            const auto end = text.find("?>", at);
            if (end == std::string_view::npos)
                return false;
            at = end + 2;
            skipNextWhiteSpace();
        }
        if (startsWith("<!DOCTYPE"))
        {
            at += 9;
            for (int open = 1; open > 0;)
            {
                const auto c = readNextChar();
                if (outOfData)
                    return false;
                open += c == '<' ? 1 : c == '>' ? -1 : 0;
            }
        }
        return true;
    }

    bool takeIgnoringCase(std::string_view word)
    {
        auto position = at;
        for (const char letter : word)
        {
            size_t length = 0;
            const auto c = characterAt(position, length);
            if (juce::CharacterFunctions::compareIgnoreCase(c, static_cast<juce::juce_wchar>(letter)) != 0)
                return false;
            position += length;
        }
        at = position;
        return true;
    }

    /** As much as the parser takes for an entity: a named one to its ';' (even across markup), a
        numeric one to the character that ends its digits, that character included. */
    void readEntity()
    {
        ++at; // '&'
        for (const std::string_view known : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            if (takeIgnoringCase(known))
                return;
        if (byte() != '#')
        {
            skipPast(";", 0);
            return;
        }
        ++at;
        if (byte() == 'x' || byte() == 'X')
        {
            ++at;
            for (int digits = 0; byte() != ';'; advance())
                if (juce::CharacterFunctions::getHexDigitValue(current()) < 0 || ++digits > 8)
                    break;
            advance();
        }
        else if (byte() >= '0' && byte() <= '9')
        {
            for (int digits = 0;; advance())
            {
                if (atEnd())
                    return;
                if (byte() == ';' || ++digits > 12)
                    break;
            }
            advance();
        }
    }

    void readQuotedString()
    {
        const auto quote = static_cast<char>(readNextChar());
        const char stops[] = { quote, '&', '\0' };
        while (!outOfData)
        {
            if (atEnd())
                outOfData = true;
            else if (byte() == quote)
            {
                ++at;
                return;
            }
            else if (byte() == '&')
                readEntity();
            else
                at = std::min(text.find_first_of(stops, at), text.size());
        }
    }

    /** One element's tag, counted at its level. */
    Element readElement(int level)
    {
        skipNextWhiteSpace();
        if (outOfData || byte() != '<')
            return Element::none;
        ++at;
        if (!isIdentifierChar(current()))
        {
            skipNextWhiteSpace(); // the parser allows a gap after the '<'
            if (!isIdentifierChar(current()))
                return Element::none;
        }
        deepest = std::max(deepest, level);
        skipToken();
        for (;;)
        {
            skipNextWhiteSpace();
            if (outOfData)
                return Element::closed;
            if (byte() == '/' && byte(1) == '>')
            {
                at += 2;
                return Element::closed;
            }
            if (byte() == '>')
            {
                ++at;
                return Element::open;
            }
            // An attribute, or an error that ends the tag (its children are then read as the parent's).
            if (!isIdentifierChar(current()))
                return Element::closed;
            skipToken();
            skipNextWhiteSpace();
            if (readNextChar() != '=')
                return Element::closed;
            skipNextWhiteSpace();
            if (byte() != '"' && byte() != '\'')
                return Element::closed;
            readQuotedString();
        }
    }

    /** Character data up to the next markup that is not a comment; false when the data runs out. */
    bool readText()
    {
        for (;;)
        {
            if (atEnd())
            {
                outOfData = true;
                return false;
            }
            if (startsWith("<!--"))
            {
                if (!skipPast("-->", 4))
                    return false;
            }
            else if (byte() == '<')
                return true;
            else if (byte() == '&')
                readEntity();
            else
                at = std::min(text.find_first_of("<&", at), text.size());
        }
    }

    /** An element's children up to the next child element (true) or to the end of the element (false). */
    bool readChildrenUpToElement()
    {
        for (;;)
        {
            const auto beforeWhitespace = at;
            skipNextWhiteSpace();
            if (outOfData)
                return false;
            if (byte() != '<')
            {
                at = beforeWhitespace; // the text keeps its leading whitespace
                if (!readText())
                    return false;
            }
            else if (byte(1) == '/')
            {
                const auto close = text.find('>', at);
                if (close != std::string_view::npos)
                    at = close + 1;
                return false;
            }
            else if (startsWith("<![CDATA["))
            {
                if (!skipPast("]]>", 9))
                    return false;
            }
            else
                return true;
        }
    }

    void readDocumentElement()
    {
        int level = 0; // elements whose children are being read
        for (;;)
        {
            const auto element = readElement(level + 1);
            if (outOfData || deepest > limit)
                return;
            if (element == Element::open)
                ++level;
            else if (element == Element::none && level > 0)
                --level; // the parent stops at what is no element
            while (level > 0 && !readChildrenUpToElement())
            {
                if (outOfData)
                    return;
                --level;
            }
            if (level == 0)
                return;
        }
    }

    const std::string_view text;
    const int limit;
    size_t at = 0;
    int deepest = 0;
    bool outOfData = false;
};
} // namespace

int depthOf(const char* text, size_t numBytes, int limit)
{
    return Scan(text, numBytes, limit).run();
}
} // namespace NXXmlNesting
