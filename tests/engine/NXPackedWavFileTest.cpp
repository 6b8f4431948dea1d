/*
 * Checks the reader of samples packed one after another in a file, and the file handle under it.
 * Fixtures are built as floats, encoded to bytes by ZorvPackedWriter, written to a temporary
 * folder and read back, so expected values come from the same floats. A reader first takes a
 * header at an offset, and the file is acquired before frames are read. readFrames returns the
 * position at which the next read goes on, which the loop tests use to check where a read wrapped.
 * The last two tests cover NXDBFile alone: its count of users and the names it refuses.
 */
#include "engine/NXPackedWavFile.h"
#include "TestEnvironment.h"
#include "ZorvPackedWriter.h"
#include "engine/NXDBFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
// A folder of packed files written from inline fixtures.
class PackedFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = zorvtest::freshTempFolder("zorv-packed");
        ASSERT_TRUE(folder.createDirectory());
    }
    void TearDown() override { folder.deleteRecursively(); }

    // Each file gets its own name from the count so far. The NXDBFile sits behind a unique_ptr, so
    // the returned reference stays valid when the vector grows.
    NXDBFile& writeFile(const std::vector<unsigned char>& bytes)
    {
        const std::string name = "f" + std::to_string(files.size()) + ".pack";
        folder.getChildFile(name).replaceWithData(bytes.data(), bytes.size());
        files.push_back(std::make_unique<NXDBFile>("DB", name, folder.getFullPathName().toStdString()));
        return *files.back();
    }

    // A sample whose frame i holds f(i, channel).
    static ZorvPcm pcm(int channels, int bytesPerSample, uint64_t frames, const std::function<float(uint64_t, int)>& f)
    {
        ZorvPcm p;
        p.channels = channels;
        p.bytesPerSample = bytesPerSample;
        for (uint64_t i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                p.samples.push_back(f(i, c));
        return p;
    }

    // A mono 16-bit ramp: every frame has its own value, exactly representable.
    static float ramp(uint64_t i, int channel)
    {
        // Values start at -30000 / 32768 for frame 0 and stay inside the 16-bit range, and a
        // divisor that is a power of two keeps them exact in a float. Unblended frames can
        // therefore be compared with EXPECT_EQ; frame 999 is -29001 / 32768.
        return static_cast<float>(static_cast<int>(i % 60000) - 30000 + channel) / 32768.0f;
    }

    NXPackedWavFile open(const ZorvPcm& p, uint64_t cue = 0)
    {
        NXPackedWavFile reader;
        EXPECT_TRUE(reader.readHeader(&writeFile(ZorvPackedWriter::encode(p)), 0, cue));
        EXPECT_TRUE(reader.getFile()->acquire());
        return reader;
    }

    // What the blend makes of frame p of x (one channel).
    static float blended(const ZorvPcm& x, int channels, int64_t p, int c, int loopStart, int loopEnd)
    {
        // k counts frames from the start of the 441-frame zone before the loop end. With a loop of
        // 1000 to 5000, frame 4990 has k = 431 and mixes 10/441 of itself with 431/441 of frame
        // 990. The formula needs loopStart to be at least 441, or the second index would fall
        // before the samples.
        const int64_t k = p - (loopEnd - 441);
        const float keep = static_cast<float>(441 - k) / 441;
        const float take = static_cast<float>(k) / 441;
        return x.samples[p * channels + c] * keep + x.samples[(loopStart - 441 + k) * channels + c] * take;
    }

    juce::File folder;
    std::vector<std::unique_ptr<NXDBFile>> files;
};

std::vector<unsigned char> oneFrame(int bytesPerSample, std::vector<unsigned char> pcmBytes)
{
    ZorvPcm p;
    p.bytesPerSample = bytesPerSample;
    p.samples = { 0.0f };
    auto bytes = ZorvPackedWriter::encode(p);
    // The raw bytes replace the encoded silence behind the header, so the conversion is not
    // checked against the writer's own. There must be no more of them than bytesPerSample, as the
    // copy does not grow the buffer.
    std::copy(pcmBytes.begin(), pcmBytes.end(), bytes.begin() + NXPackedWavFile::headerBytes);
    return bytes;
}
} // namespace

TEST_F(PackedFixture, ConvertsPcmToFloats)
{
    struct Case
    {
        int bytesPerSample;
        std::vector<unsigned char> pcm;
        float expected;
    };
    // Bytes are little-endian and signed: 00 00 80 is -8388608, which over 8388608 is -1, while
    // the highest value, 8388607, stays just below 1. FF FF FF checks that the sign is carried up
    // from 24 bits: it is -1 and not 16777215.
    const Case cases[] = {
        { 3, { 0xFF, 0xFF, 0x7F }, 8388607.0f / 8388608.0f },
        { 3, { 0x00, 0x00, 0x80 }, -1.0f },
        { 3, { 0x01, 0x00, 0x00 }, 1.0f / 8388608.0f },
        { 3, { 0xFF, 0xFF, 0xFF }, -1.0f / 8388608.0f },
        { 2, { 0x00, 0x80 }, -1.0f },
        { 2, { 0xFF, 0x7F }, 32767.0f / 32768.0f },
    };
    for (const auto& c : cases)
    {
        NXPackedWavFile reader;
        ASSERT_TRUE(reader.readHeader(&writeFile(oneFrame(c.bytesPerSample, c.pcm)), 0, 0));
        EXPECT_EQ(reader.getIs16Bit(), c.bytesPerSample == 2 ? 1 : 0);
        ASSERT_TRUE(reader.getFile()->acquire());
        float value = 99.0f;
        EXPECT_EQ(reader.readFrames(&value, 0, 1, 0, 0, 0), 1u);
        EXPECT_EQ(value, c.expected);
        reader.getFile()->release();
    }
}

TEST_F(PackedFixture, HeaderCheckRejectsDamagedHeaders)
{
    const auto good = ZorvPackedWriter::encode(pcm(1, 2, 8, ramp));
    struct Case
    {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> damage;
        uint64_t cue;
    };
    // The damaged bytes show the layout: 18 of magic, one each for channels and bytes per sample,
    // eight for the frame count with the lowest at 20, then a tag up to byte 31. Setting byte 27
    // to 0x40 asks for 2^62 + 8 frames, whose size in bytes no longer fits a signed 64-bit number.
    const Case cases[] = {
        { "first magic byte", [](auto& b) { b[0] = 'N'; }, 0 },
        { "last magic byte", [](auto& b) { b[17] = 'X'; }, 0 },
        { "no channels", [](auto& b) { b[18] = 0; }, 0 },
        { "three channels", [](auto& b) { b[18] = 3; }, 0 },
        { "8-bit", [](auto& b) { b[19] = 1; }, 0 },
        { "32-bit", [](auto& b) { b[19] = 4; }, 0 },
        { "no frames", [](auto& b) { std::fill(b.begin() + 20, b.begin() + 28, 0); }, 0 },
        { "cue past the frames", [](auto&) {}, 9 },
        { "tag", [](auto& b) { b[31] = 'n'; }, 0 },
        { "more frames than the file holds", [](auto& b) { b[20] = 9; }, 0 },
        { "huge frame count", [](auto& b) { b[27] = 0x40; }, 0 },
        { "cut short", [](auto& b) { b.resize(20); }, 0 },
    };
    for (const auto& c : cases)
    {
        auto bytes = good;
        c.damage(bytes);
        NXPackedWavFile reader;
        EXPECT_FALSE(reader.readHeader(&writeFile(bytes), 0, c.cue)) << c.what;
        EXPECT_FALSE(reader.isValid()) << c.what;
        // A refused header must also leave the file closed, as the caller has acquired nothing to
        // release.
        EXPECT_FALSE(reader.getFile()->isOpen()) << c.what;
    }
    NXPackedWavFile reader;
    EXPECT_TRUE(reader.readHeader(&writeFile(good), 0, 8)) << "a cue offset equal to the frame count is allowed";
    EXPECT_FALSE(reader.readHeader(&writeFile(good), -1, 0)) << "negative offset";
    EXPECT_FALSE(reader.readHeader(nullptr, 0, 0)) << "no packed file";
}

TEST_F(PackedFixture, FindsSamplesAtTheirOffsetAndSkipsTheCue)
{
    const auto first = ZorvPackedWriter::encode(pcm(1, 2, 10, ramp));
    const auto p = pcm(2, 3, 300, [](uint64_t i, int c) { return static_cast<float>(i) / 1024.0f - c * 0.5f; });
    auto bytes = first;
    const auto second = ZorvPackedWriter::encode(p);
    bytes.insert(bytes.end(), second.begin(), second.end());

    NXPackedWavFile reader;
    ASSERT_TRUE(reader.readHeader(&writeFile(bytes), static_cast<int64_t>(first.size()), 100));
    EXPECT_EQ(reader.getNumChannels(), 2);
    EXPECT_EQ(reader.getNumFrames(), 200u);
    // The data start counts from the sample's own offset, not from the file's start: 32 header
    // bytes plus 100 cue frames of 6 bytes.
    EXPECT_EQ(reader.getDataStart(), 32 + 600);
    EXPECT_EQ(reader.getSampleRate(), 44100.0f);
    ASSERT_TRUE(reader.getFile()->acquire());
    float frame[2] = {};
    EXPECT_EQ(reader.readFrames(frame, 0, 1, 0, 0, 0), 1u);
    EXPECT_EQ(frame[0], p.samples[200]);
    EXPECT_EQ(frame[1], p.samples[201]);
    reader.getFile()->release();
}

TEST_F(PackedFixture, ReadsAtTheEndAreCutOrEmpty)
{
    auto reader = open(pcm(1, 2, 1000, ramp));
    // 7 lies outside the range of the samples, so an element still holding it was not written.
    std::vector<float> dst(50, 7.0f);
    EXPECT_EQ(reader.readFrames(dst.data(), 1000, 10, 0, 0, 0), 1000u);
    EXPECT_EQ(dst[0], 7.0f) << "nothing read, nothing written";
    EXPECT_EQ(reader.readFrames(dst.data(), 990, 50, 0, 0, 0), 1000u);
    EXPECT_EQ(dst[9], ramp(999, 0));
    EXPECT_EQ(dst[10], 7.0f) << "frames past the end are left alone";
}

TEST_F(PackedFixture, LongReadsCrossChunksUnchanged)
{
    // Stereo 24-bit: 43712 frames per chunk, so this read takes three chunks.
    const auto p =
        pcm(2, 3, 100000, [](uint64_t i, int c) { return static_cast<float>((i * 7 + c) % 8000) / 8192.0f - 0.5f; });
    auto reader = open(p);
    // The chunks hold 43712, 43712 and 12576 frames. The values repeat every 8000 frames, which
    // does not divide 43712, so a chunk read twice or out of place would show.
    std::vector<float> dst(200000);
    EXPECT_EQ(reader.readFrames(dst.data(), 0, 100000, 0, 0, 0), 100000u);
    EXPECT_EQ(dst, p.samples);
}

TEST_F(PackedFixture, WrappingReadBlendsThenContinuesAtTheLoopStart)
{
    const int loopStart = 1000, loopEnd = 5000;
    const auto p = pcm(1, 2, 6000, ramp);
    auto reader = open(p);
    std::vector<float> dst(30);
    // Ten frames lead up to the loop end and 20 follow from the loop start, so the next position
    // is 1020.
    EXPECT_EQ(reader.readFrames(dst.data(), loopEnd - 10, 30, 1, loopStart, loopEnd), uint64_t(loopStart + 20));
    for (int i = 0; i < 10; ++i) // k = 431 .. 440
        EXPECT_FLOAT_EQ(dst[i], blended(p, 1, loopEnd - 10 + i, 0, loopStart, loopEnd)) << i;
    for (int i = 10; i < 30; ++i)
        EXPECT_EQ(dst[i], p.samples[loopStart + i - 10]) << i;
}

TEST_F(PackedFixture, StereoBlendMatchesTheFormula)
{
    const int loopStart = 2000, loopEnd = 4000;
    const auto p = pcm(2, 3, 5000, [](uint64_t i, int c) { return std::sin(0.01f * i + c) * 0.7f; });
    auto reader = open(p);
    std::vector<float> dst(2 * 600);
    // 500 frames reach the loop end and 100 go on from 2000. Of the 500 only the last 441 are
    // blended; the first 59 come back as stored.
    EXPECT_EQ(reader.readFrames(dst.data(), loopEnd - 500, 600, 1, loopStart, loopEnd), uint64_t(loopStart + 100));
    for (int i = 0; i < 500; ++i)
        for (int c = 0; c < 2; ++c)
        {
            const int64_t frame = loopEnd - 500 + i;
            const float expected =
                frame < loopEnd - 441 ? p.samples[frame * 2 + c] : blended(p, 2, frame, c, loopStart, loopEnd);
            // The sine is rounded to 24-bit steps of about 1.2e-7, hence a tolerance and no exact
            // compare.
            EXPECT_NEAR(dst[i * 2 + c], expected, 1e-6f) << i;
        }
    // At the last frame the loop start's predecessor has taken over (440/441), so the jump is seamless.
    EXPECT_NEAR(dst[499 * 2], p.samples[(loopStart - 1) * 2], 0.01f);
}

TEST_F(PackedFixture, StraightReadsIntoTheBlendZone)
{
    const int loopStart = 1000, loopEnd = 5000, zone = loopEnd - 441;
    const auto p = pcm(1, 2, 6000, ramp);
    auto reader = open(p);
    std::vector<float> dst(200);

    // Ending 100 frames into the zone: only those 100 frames (k = 0 .. 99) are blended.
    EXPECT_EQ(reader.readFrames(dst.data(), zone - 100, 200, 1, loopStart, loopEnd), uint64_t(zone + 100));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(dst[i], p.samples[zone - 100 + i]);
    for (int i = 100; i < 200; ++i)
        EXPECT_FLOAT_EQ(dst[i], blended(p, 1, zone - 100 + i, 0, loopStart, loopEnd));

    // Ending on loopEnd - 1 hands back the loop start.
    EXPECT_EQ(reader.readFrames(dst.data(), loopEnd - 200, 200, 1, loopStart, loopEnd), uint64_t(loopStart));

    // With useLoop 2 the straight read is not blended and does not jump; the wrapping read still wraps.
    EXPECT_EQ(reader.readFrames(dst.data(), loopEnd - 200, 200, 2, loopStart, loopEnd), uint64_t(loopEnd));
    // Mode 2 leaves frame 4999 as recorded and returns 5000, where mode 1 returned 1000 for the
    // same read.
    EXPECT_EQ(dst[199], p.samples[loopEnd - 1]);
    EXPECT_EQ(reader.readFrames(dst.data(), loopEnd - 10, 30, 2, loopStart, loopEnd), uint64_t(loopStart + 20));
}

TEST_F(PackedFixture, LoopsOutsideTheSampleNeverWritePastTheRequest)
{
    const auto p = pcm(1, 2, 1000, ramp);
    auto reader = open(p);
    // Twice the 20 frames each call asks for, so a short overrun would change a 7 that the checks
    // look at.
    std::vector<float> dst(40, 7.0f);
    // A read that starts past the loop end plays on from the loop start.
    EXPECT_EQ(reader.readFrames(dst.data(), 900, 20, 1, 100, 800), 120u);
    EXPECT_EQ(dst[0], p.samples[100]);
    EXPECT_EQ(dst[20], 7.0f);
    // A loop start closer than 441 frames to the sample's start blends with silence before it.
    EXPECT_EQ(reader.readFrames(dst.data(), 790, 20, 1, 10, 800), 20u);
    EXPECT_EQ(dst[20], 7.0f);
    // A loop end past the sample is no loop.
    EXPECT_EQ(reader.readFrames(dst.data(), 990, 20, 1, 100, 2000), 1000u);
}

TEST(NXDBFileTest, TheLastReleaseClosesTheFile)
{
    const auto folder = zorvtest::freshTempFolder("zorv-db");
    ASSERT_TRUE(folder.createDirectory());
    folder.getChildFile("a.pack").replaceWithText("x");
    NXDBFile file("DB", "a.pack", folder.getFullPathName().toStdString());
    EXPECT_EQ(juce::File(file.getFullPath()), folder.getChildFile("a.pack"));

    EXPECT_TRUE(file.acquire());
    EXPECT_TRUE(file.acquire());
    // The uses go 2, 1, 2, 1, 0: only the step to 0 closes the file, so one user's release cannot
    // close it under another still reading.
    file.release();
    EXPECT_TRUE(file.isOpen()) << "one user still holds it";
    EXPECT_TRUE(file.acquire()) << "a third user while the second still reads";
    file.release();
    file.release();
    EXPECT_FALSE(file.isOpen()) << "the last release closes the descriptor";
    EXPECT_EQ(file.getOpenCount(), 0);
    file.release();
    EXPECT_EQ(file.getOpenCount(), 0) << "never below zero";

    EXPECT_TRUE(file.acquire());
    // closeNow() drops the count to 0 at once, even with a user still counted.
    file.closeNow();
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.getOpenCount(), 0);
    folder.deleteRecursively();
}

TEST(NXDBFileTest, NamesThatLeaveTheFolderNeverOpen)
{
    const auto folder = zorvtest::freshTempFolder("zorv-db");
    ASSERT_TRUE(folder.getChildFile("inner").createDirectory());
    // This file exists one level up, so "../outside.pack" fails because of its name and not
    // because nothing is there.
    folder.getChildFile("outside.pack").replaceWithText("x");
    const auto inner = folder.getChildFile("inner").getFullPathName().toStdString();
    for (const std::string name : { "../outside.pack", "sub/a.pack", "..", ".", "", "a\\b" })
    {
        NXDBFile file("DB", name, inner);
        EXPECT_FALSE(file.acquire()) << name;
        EXPECT_FALSE(file.isOpen()) << name;
    }
    NXDBFile relative("DB", "outside.pack", "FileNotFound");
    EXPECT_FALSE(relative.acquire()) << "a folder that is not absolute";
    // A plain name in a valid folder: here only the file is lacking, and the failed acquire must
    // not count as a use.
    NXDBFile missing("DB", "missing.pack", inner);
    EXPECT_FALSE(missing.acquire());
    EXPECT_EQ(missing.getOpenCount(), 0);
    folder.deleteRecursively();
}
