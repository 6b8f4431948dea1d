#include "shell/NXSafeXml.h"
#include <gtest/gtest.h>

TEST(NXSafeXmlTest, RefusesWhatTheParserCannotTakeSafely)
{
    struct Case
    {
        std::string bytes;
        bool parses;
    };
    const Case cases[] = {
        { "<a b=\"1\"/>", true },
        { "<?xml version=\"1.0\"?>\r\n<a/>", true },
        { "", false },
        { std::string("<a>\0</a>", 8), false },
        { "<a>\xff</a>", false },
        { "<a>\xc4", false },
        { "<a><?x?></a>", false },
        { "<?xml version=\"1.0\"?><a><?> </a>", false },
        { "not xml", false },
        // Cut inside the first tag: the parser gives a root with nothing in it, and no error.
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<QEF_STATE Name=\"Default\" Ver=\"3.2", false },
        { "<Riff Measures=\"2\"", false },
        { "<Riff", false },
        { "<a b=\"1\"/>\n<!-- saved -->\n", true },
        // An entity the parser reads as markup: it reads past its copy of the entity.
        { "<a>&<G>&#x;></a>", false },
        { "<!DOCTYPE a [<!ENTITY e \"<b>\">]><a>&e;</a>", false },
        { "<!DOCTYPE a [<!eNt\xc4\xb1tY e \"<b>\">]><a>&e;</a>", false },
        { "<a b=\"&amp;\">&lt;&#60;<![CDATA[Rock & Roll]]></a>", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NXSafeXml::parse(c.bytes.data(), c.bytes.size()) != nullptr, c.parses) << c.bytes;

    const std::string big(100, ' ');
    EXPECT_FALSE(NXSafeXml::isAcceptable(big.data(), big.size(), 99));
}

TEST(NXSafeXmlTest, TakesOnlyStrictUtf8)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool strict;
    };
    const std::string overLongRun = "\xe0\x9e\x8c\xe0\x9e\x8c\xe0\x9e\x8c\xe0\x9e\x8c\xe0\x9e\x8c\xe0\x9e\x8c"
                                    "\xe0\x9e\x8c\xe0\x9e\x8c\xe0\x9e\x8c\xe0\x9e\x8c\xe0\x9e\x8c";
    const Case cases[] = {
        { "empty", "", true },
        { "ASCII", "Open", true },
        { "two bytes", "\xc3\xa9", true },
        { "three bytes", "\xe4\xb8\xad\xe6\x96\x87", true },
        { "four bytes", "\xf0\x9f\x8e\xb8", true },
        { "highest code point", "\xf4\x8f\xbf\xbf", true },
        { "last before the surrogates", "\xed\x9f\xbf", true },
        { "over-long two bytes", "\xc0\xaf", false },
        { "over-long C1", "\xc1\xbf", false },
        { "over-long three bytes", "\xe0\x9e\x8c", false },
        { "over-long four bytes", "\xf0\x8f\xbf\xbf", false },
        { "the damaged translation table", std::string("\ncountries:\x01l") + overLongRun, false },
        { "high surrogate", "\xed\xa0\x80", false },
        { "low surrogate", "\xed\xbf\xbf", false },
        { "above U+10FFFF", "\xf4\x90\x80\x80", false },
        { "lead byte F5", "\xf5\x80\x80\x80", false },
        { "lone continuation", "a\x80", false },
        { "cut two bytes", "a\xc3", false },
        { "cut three bytes", "\xe4\xb8", false },
        { "cut four bytes", "\xf0\x9f\x8e", false },
        { "second byte not a continuation", "\xe4\x41\xad", false },
        { "third byte not a continuation", "\xe4\xb8\x41", false },
    };
    EXPECT_EQ(cases[11].bytes.size(), 46u);
    for (const auto& c : cases)
        EXPECT_EQ(NXSafeXml::isStrictUtf8(c.bytes.data(), c.bytes.size()), c.strict) << c.what;
    EXPECT_EQ(NXSafeXml::parse("<a>\xe0\x9e\x8c</a>", 12), nullptr);
}
