/*
 * Pins down the byte frame around the plug-in's saved state: a 4-byte magic number, a 4-byte text
 * length, both little-endian, then the XML text and one zero byte, 9 bytes more than the text. One
 * test takes a real saved state apart, one feeds hand-built frames to unframe, and one sends
 * damaged states through the processor itself. The processor tests remove the settings and wait
 * for loading to finish before they take a state, so that a load still running cannot change what
 * they compare.
 */
#include "shell/NXStateFraming.h"
#include "TestEnvironment.h"
#include "shell/Zorv3AudioProcessor.h"
#include <gtest/gtest.h>

namespace
{
// The length is written as given and not derived from the text, so a test can make the two
// disagree. writeInt stores the low byte first, as the frame needs.
juce::MemoryBlock blob(juce::uint32 magic, juce::int32 length, const std::string& text, bool terminator = true)
{
    juce::MemoryOutputStream out;
    out.writeInt(static_cast<int>(magic));
    out.writeInt(length);
    out.write(text.data(), text.size());
    if (terminator)
        out.writeByte(0);
    return out.getMemoryBlock();
}
} // namespace

TEST(NXStateFramingTest, SavedBlobIsFramedAsHostsExpect)
{
    zorvtest::removeSettings();
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    // Nine is the size of a frame without text. Checking it first keeps the reads and the
    // subtraction below within the data.
    ASSERT_GT(saved.getSize(), 9u);
    const auto* bytes = static_cast<const char*>(saved.getData());
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes), 0x21324356u);
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), saved.getSize() - 9);
    EXPECT_EQ(bytes[saved.getSize() - 1], 0);
    const juce::String text(bytes + 8, saved.getSize() - 9);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE(text.containsAnyOf("\r\n")) << "one line";
    // The first and the last position agree when the tag does not occur a second time, so the
    // state is not nested in or followed by another one.
    EXPECT_EQ(text.indexOf("<QEF_STATE"), text.lastIndexOf("<QEF_STATE"));
}

TEST(NXStateFramingTest, UnframingRefusesDamagedBlobs)
{
    const std::string xml = "<QEF_STATE a=\"1\"/>";
    struct Case
    {
        juce::MemoryBlock bytes;
        bool accepted;
    };
    // A length beyond the data and a lacking final zero are tolerated. A wrong magic number, a
    // length of zero or below, text that does not parse and a frame that ends after its header are
    // refused.
    const Case cases[] = {
        { blob(0x21324356, static_cast<juce::int32>(xml.size()), xml), true },
        { blob(0x21324356, 100000, xml), true }, // length cut to the data present
        { blob(0x21324356, static_cast<juce::int32>(xml.size()), xml, false), true },
        { blob(0x21324357, static_cast<juce::int32>(xml.size()), xml), false },
        { blob(0x21324356, 0, xml), false },
        { blob(0x21324356, -5, xml), false },
        { blob(0x21324356, 9, "not xml!!"), false },
        { blob(0x21324356, 1, ""), false },
        { juce::MemoryBlock("\x56\x43\x32\x21\x01\x00\x00\x00", 8), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NXStateFraming::unframe(c.bytes.getData(), c.bytes.getSize()) != nullptr, c.accepted)
            << c.bytes.toBase64Encoding();
}

TEST(NXStateFramingTest, ARefusedBlobChangesNoParameterAndSaysSoInTheNoticeAndTheLog)
{
    zorvtest::CapturedLog log;
    zorvtest::removeSettings();
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    // A parameter is moved by hand first, so the state compared at the end contains a change that
    // a refused blob could undo.
    processor.setParameterFromGUI(2, 1.5f);
    juce::MemoryBlock before;
    processor.getStateInformation(before);
    const auto* saved = static_cast<const char*>(before.getData());
    // One bit flipped in the frame, and one that undoes the closing tag.
    juce::MemoryBlock flippedTag(before), flippedMagic(before);
    const auto closing = juce::String(saved + 8, before.getSize() - 9).lastIndexOf("</QEF_STATE>");
    ASSERT_GT(closing, 0);
    // The position counts from the start of the text, hence the 8 header bytes added. Flipping the
    // lowest bit turns "<" (0x3C) into "=" (0x3D), so the root element is never closed. On the
    // next line the same flip turns the first byte 0x56 into 0x57.
    static_cast<char*>(flippedTag.getData())[8 + static_cast<size_t>(closing)] ^= 0x01;
    static_cast<char*>(flippedMagic.getData())[0] ^= 0x01;

    const std::string notXml = "this is not a state";
    // The blob cut in half still carries its old length. Since unframing cuts a length to the data
    // present, it is the unfinished XML that gets this one refused.
    const juce::MemoryBlock refused[] = {
        {},                                             // empty
        juce::MemoryBlock(saved, before.getSize() / 2), // cut
        flippedTag,
        flippedMagic,
        blob(0x21324356, 0, "<a/>"),
        blob(0x21324356, static_cast<juce::int32>(notXml.size()), notXml),
        juce::MemoryBlock("\x56\x43", 2),
    };
    for (const auto& bad : refused)
    {
        // Cleared for each blob, so the notice found in the log must have been written for this
        // one and not for its predecessor.
        log.lines.clear();
        processor.setStateInformation(bad.getData(), static_cast<int>(bad.getSize()));
        const auto notice = processor.getStateNotice();
        EXPECT_TRUE(notice.contains("nothing was restored, the sound in use is kept")) << notice;
        EXPECT_TRUE(log.lines.contains(notice)) << bad.getSize();
    }
    juce::MemoryBlock after;
    processor.getStateInformation(after);
    EXPECT_EQ(before, after);

    processor.setStateInformation(before.getData(), static_cast<int>(before.getSize()));
    EXPECT_EQ(processor.getStateNotice(), "") << "a state that comes back clears the notice";
}
