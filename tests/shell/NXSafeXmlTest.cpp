/*
 * Fixes which bytes NXSafeXml hands to the JUCE parser and which it turns away beforehand. Tables
 * of small documents cover encoding, entities, truncated roots and nesting. NXXmlNesting counts
 * depth by scanning the text, and that count is compared with known figures and with the depth of
 * the trees the parser builds. The nesting bound is then tried from both sides: just at and beyond
 * it, and against the shipped resources and scores, which have to stay far below it. The last case
 * times two parses running at once.
 */
#include "base/NXSafeXml.h"
#include "GpTestData.h"
#include "base/NXXmlNesting.h"
#include "tab/NXGPXReader.h"
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <thread>
#include <tuple>

TEST(NXSafeXmlTest, RefusesWhatTheParserCannotTakeSafely)
{
    struct Case
    {
        std::string bytes;
        bool parses;
    };
    // Processing instructions pass only as the leading declaration. The second ENTITY case spells
    // the word with a dotless i (U+0131), whose upper case is a plain I, and must be refused like
    // the ordinary spelling. Predefined and numeric character references stay allowed, as does a
    // bare ampersand inside CDATA.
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

    // The last argument is the size bound in bytes: 100 bytes against 99 are one too many.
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
    // The pairs sit on either side of each border. ED 9F BF is U+D7FF and passes, while ED A0 80
    // would be U+D800, the first surrogate. F4 8F BF BF is U+10FFFF, and F4 90 80 80 would be
    // U+110000. E0 9E 8C decodes to U+078C, which fits in two bytes, so its three-byte form is
    // over-long.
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
    // Guards the row at index 11 against edits: 13 bytes of text plus eleven three-byte sequences
    // make 46. Rows added before it shift the index.
    EXPECT_EQ(cases[11].bytes.size(), 46u);
    for (const auto& c : cases)
        EXPECT_EQ(NXSafeXml::isStrictUtf8(c.bytes.data(), c.bytes.size()), c.strict) << c.what;
    EXPECT_EQ(NXSafeXml::parse("<a>\xe0\x9e\x8c</a>", 12), nullptr);
}

namespace
{
std::string repeated(const std::string& unit, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += unit;
    return text;
}

// The limit lies far above the depths in the table, so the full count comes back and not a scan
// cut short.
int depthOf(const std::string& text)
{
    return NXXmlNesting::depthOf(text.data(), text.size(), 100000);
}

/** The depth of a parsed tree, walked without recursion. */
int treeDepth(const juce::XmlElement& root)
{
    int deepest = 0;
    // A vector serves as the stack, each entry carrying its level with the root at 1. Recursion
    // here would spend call stack on every level of the document.
    std::vector<std::pair<const juce::XmlElement*, int>> open { { &root, 1 } };
    while (!open.empty())
    {
        const auto [element, level] = open.back();
        open.pop_back();
        deepest = std::max(deepest, level);
        // Text nodes are skipped because depth counts elements only.
        for (auto* child : element->getChildIterator())
            if (!child->isTextElement())
                open.emplace_back(child, level + 1);
    }
    return deepest;
}
} // namespace

TEST(NXSafeXmlTest, CountsNestingAsTheParserNests)
{
    const std::string fifty = repeated("<a>", 50);
    struct Case
    {
        const char* what;
        std::string text;
        int depth;
    };
    // Examples of the error cases: in "<a>&x</a>;" the entity swallows the close tag up to the
    // semicolon, so fifty of them leave fifty open elements inside r, which makes 51. In
    // "<r><a></a" followed by fifty "<a>", the unfinished close tag runs to the first '>' and uses
    // up one "<a>", leaving 49 inside r, which makes 50.
    const Case cases[] = {
        { "a lone root", "<r/>", 1 },
        { "no element", "just text", 0 },
        { "declaration, DOCTYPE and comments",
          "<?xml version=\"1.0\"?><!DOCTYPE r [<!ELEMENT r ANY>]><!-- <x><x> --><r/>", 1 },
        { "self-closing children", "<r><a/><a x='1'/><a><b/></a></r>", 3 },
        { "markup inside a comment", "<r><!-- <a><a><a> --></r>", 1 },
        { "markup inside CDATA", "<r><![CDATA[<a><a><a>]]></r>", 1 },
        { "'>' and '<' in quoted values", "<r x=\">\" y='<a><a>'><b z=\"/>\"/></r>", 2 },
        { "a gap after '<'", "<r>< a>< b/></a></r>", 3 },
        { "a comment inside a tag", "<r <!-- > --> ><a/></r>", 2 },
        // After an error the parser goes on: these are what a count of tags or quotes alone misses.
        { "a quote that starts no value", "<r><a \"" + fifty + "\"", 51 },
        { "a named entity reads to its ';' across close tags", "<r>" + repeated("<a>&x</a>;", 50) + "</r>", 51 },
        { "a hexadecimal entity takes the '<' after it", "<r>" + repeated("<a>&#x</a>", 50) + "</r>", 51 },
        { "a decimal entity reads to its ';'", "<r>" + repeated("<a>&#1</a>;", 50) + "</r>", 51 },
        { "markup after '<!' that is no comment", "<r><p><!x" + fifty + ">", 51 },
        { "a tag ended by an illegal character", "<r><a %>" + fifty, 51 },
        { "a close tag that ends at the next '>'", "<r><a></a" + fifty, 50 },
        { "an unterminated comment ends it", "<r><a><!--" + fifty, 2 },
        { "an unterminated CDATA ends it", "<r><![CDATA[" + fifty, 1 },
        { "a DOCTYPE that never closes", "<!DOCTYPE r [<x>" + fifty, 0 },
        { "a declaration that never closes", "<?xml " + fifty, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(depthOf(c.text), c.depth) << c.what;

    // On well-formed documents the count is the depth of the tree the parser builds.
    const auto quotedMarkup = repeated("<a x=\"&amp;>\">", 40) + repeated("</a>", 40);
    // The second document is 41 levels deep, forty elements inside r. Each has a '>' within its
    // quoted value, which must not end the tag.
    const std::vector<std::string> wellFormed { "<r><a><b><c/></b></a><a/></r>", "<r>" + quotedMarkup + "</r>" };
    for (const auto& text : wellFormed)
    {
        const auto tree = juce::parseXML(juce::String(text));
        ASSERT_NE(tree, nullptr) << text;
        EXPECT_EQ(depthOf(text), treeDepth(*tree)) << text;
    }
    // The text is 50 deep, but with a limit of 10 the answer is 11. A result above the limit means
    // "too deep" and is not the real depth.
    EXPECT_EQ(NXXmlNesting::depthOf(fifty.data(), fifty.size(), 10), 11) << "the scan stops past its limit";
}

TEST(NXSafeXmlTest, RefusesADocumentNestedDeeperThanTheBoundWithItsReason)
{
    for (const int depth : { NXSafeXml::maxNestingDepth, NXSafeXml::maxNestingDepth + 1, 30000 })
    {
        // The root counts as one level, so depth - 1 inner elements give exactly the wanted depth:
        // 256 is accepted, 257 refused. On success the reason stays empty.
        const auto text = "<r>" + repeated("<a>", depth - 1) + repeated("</a>", depth - 1) + "</r>";
        juce::String why;
        const auto document = NXSafeXml::parse(text.data(), text.size(), NXSafeXml::maxDocumentBytes, &why);
        EXPECT_EQ(document != nullptr, depth <= NXSafeXml::maxNestingDepth) << depth;
        EXPECT_EQ(why, depth <= NXSafeXml::maxNestingDepth ? juce::String() : "nested deeper than 256 levels") << depth;
    }
}

TEST(NXSafeXmlTest, OurDocumentsAndTheGuitarProScoresNestFarLessDeepThanTheBound)
{
    // The bound must never refuse a real file: every file we ship and every score of the Guitar Pro
    // files we have nests far less deep.
    const auto root = juce::File(ZORV_TEST_DATA_DIR).getParentDirectory().getParentDirectory();
    int deepest = 0;
    juce::String deepestName;
    // Keeps the greatest depth together with the name of its file, so a failure can say which
    // document caused it.
    const auto measure = [&](const juce::String& name, const void* data, size_t size)
    {
        const int depth = NXXmlNesting::depthOf(static_cast<const char*>(data), size, NXSafeXml::maxNestingDepth);
        if (depth > deepest)
            std::tie(deepest, deepestName) = std::make_tuple(depth, name);
    };
    int documents = 0;
    for (const auto& file : root.getChildFile("resources").findChildFiles(juce::File::findFiles, true))
    {
        juce::MemoryBlock bytes;
        // The size test comes first, so large files are not loaded at all. Resources that do not
        // parse as XML are passed over without failing.
        if (file.getSize() < 16 * 1024 * 1024 && file.loadFileAsData(bytes) &&
            NXSafeXml::parse(bytes.getData(), bytes.getSize()) != nullptr)
        {
            measure(file.getFileName(), bytes.getData(), bytes.getSize());
            ++documents;
        }
    }
    auto scores = root.getChildFile("resources").findChildFiles(juce::File::findFiles, true, "*.gpx");
    // The extra folder of scores is optional. An empty File stands for its absence, and then only
    // the shipped scores are measured.
    if (const auto corpus = gpTestDataFolder(); corpus != juce::File())
        scores.addArray(corpus.findChildFiles(juce::File::findFiles, true, "*.gpx"));
    for (const auto& file : scores)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE(file.loadFileAsData(bytes));
        // The first four bytes are a tag that is stripped below. Without this check the unsigned
        // subtraction of 4 would wrap on a shorter file.
        ASSERT_GT(bytes.getSize(), 4u);
        const auto* data = static_cast<const uint8_t*>(bytes.getData());
        NXGPXReader reader(data + 4, bytes.getSize() - 4);
        // Only "BCFZ" marks a compressed image. Otherwise the bytes after the tag are taken as the
        // image as they stand.
        const auto image = std::memcmp(data, "BCFZ", 4) == 0 ? reader.decompress()
                                                             : std::vector<uint8_t>(data + 4, data + bytes.getSize());
        const auto score = NXGPXReader::readUncompressedBuffer(image);
        ASSERT_FALSE(score.empty()) << file.getFullPathName();
        measure(file.getFileName(), score.data(), score.size());
        ++documents;
    }
    // Guards against an empty pass: with no files found, the deepest level would be 0 and the
    // check below would hold for nothing.
    EXPECT_GT(documents, 40);
    std::cout << "deepest of " << documents << " documents: " << deepest << " levels (" << deepestName << ")\n";
    EXPECT_LE(deepest, 20) << deepestName;
}

TEST(NXSafeXmlTest, TwoDocumentsParsedAtOnceTakeNoLongerThanOneAfterTheOther)
{
    // An instance's loading thread reads its sample set's configuration while the host restores
    // another instance's state: both parse at once, and neither may stall the other.
    std::string text = "<DBConfigs>";
    for (int i = 0; i < 20000; ++i)
        text += "<Sample Id=\"" + std::to_string(i) + "\" Note=\"40\" Layer=\"2\" Offset=\"1024\"/>";
    text += "</DBConfigs>";
    const auto parse = [&text] { EXPECT_NE(NXSafeXml::parse(text.data(), text.size()), nullptr); };
    const auto seconds = [](const std::function<void()>& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // A slow moment of a shared machine is not a stall: the bound is met if one of three tries meets it.
    juce::String tries;
    bool met = false;
    for (int attempt = 0; attempt < 3 && !met; ++attempt)
    {
        // The comma runs the two parses strictly in turn on this thread, which gives the time to
        // compare with.
        const double oneAfterTheOther = seconds([&] { parse(), parse(); });
        const double atOnce = seconds(
            [&]
            {
                std::thread other(parse);
                parse();
                // The join lies inside the timed work, so the measured time ends when the slower
                // of the two parses does.
                other.join();
            });
        // If one parse takes 100 ms, the pair in turn takes 200 ms and the bound for both at once
        // is 300 ms. The margin absorbs thread start-up and noise.
        met = atOnce < 1.5 * oneAfterTheOther;
        tries << "at once " << atOnce << " s, one after the other " << oneAfterTheOther << " s\n";
    }
    EXPECT_TRUE(met) << tries;
}
