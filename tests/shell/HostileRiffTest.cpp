// Riffs whose bend curves no bend editor makes (thousands of quarter tones up or down, places of no
// number, points out of order) and a pitch wheel of no number, played through the processor while the
// host plays. A riff file holding such a curve is refused and says why, keeping the riff in use; the
// same curve reaching the riffer by another road plays every block in bounded time with finite
// output; and the host's next note sounds, at its own pitch.
#include "PlayingHost.h"
#include "SoundMeasures.h"
#include "SustainLibrary.h"
#include "params/QOMParamIds.h"
#include "shell/Zorv3AudioProcessor.h"
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace hostileriff
{
namespace id = QOMParamId;
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int riffKey = 106;
constexpr int laterNote = 64; // E4
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();

struct Case
{
    const char* name;
    std::vector<NXBendPoint> points; // empty: a held host note under the pitch wheel instead of a riff
    float pitchWheel = 0.0f;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

/** Two notes on the high string: the first, two beats long, bent along the points; then fret 2. */
NXRiff bentRiff(const std::vector<NXBendPoint>& points, const juce::File& folder)
{
    NXRiff riff;
    riff.folder = folder.getFullPathName().toStdString();
    riff.name = "Hostile";
    riff.tempo = 120;
    riff.timeSignature = 2; // 4/4
    riff.quantize = 2;      // 1/16
    NXRiffNote bent;
    bent.row = 5;
    bent.end = 7;
    bent.bendType = 1;
    bent.bendPoints = points;
    NXRiffNote next;
    next.row = 5;
    next.begin = 8;
    next.end = 11;
    next.fret = 2;
    riff.rows[5] = { bent, next };
    return riff;
}

/** The riff's file as the riff writer makes it, each bend point's place in text as a file may hold it. */
void writeRiffFile(const NXRiff& riff)
{
    auto xml = QOMParameterList::createRiffXml(riff);
    auto point = riff.rows[5].front().bendPoints.begin();
    auto* bent = xml->getChildByName("String")->getFirstChildElement();
    for (auto* element : bent->getChildWithTagNameIterator("Bend-Point"))
    {
        const double place = (point++)->position;
        element->setAttribute("Position", std::isnan(place)   ? juce::String("nan")
                                          : std::isinf(place) ? juce::String("1e999")
                                                              : juce::String(place, 17));
    }
    ASSERT_TRUE(xml->writeTo(QOMParameterList::riffFileOf(riff)));
}

class HostileRiffTest : public ::testing::TestWithParam<Case>
{
protected:
    static void SetUpTestSuite() { library = new zorvtest::SustainLibrary; }
    static void TearDownTestSuite()
    {
        delete library;
        library = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(library->made);
        processor = std::make_unique<Zorv3AudioProcessor>();
        processor->waitUntilLoaded();
        processor->prepareToPlay(rate, blockSize);
        processor->setPlayHead(&host);
    }

    void TearDown() override
    {
        processor.reset();
        folder.deleteRecursively();
    }

    /** Renders the seconds given with the MIDI key (velocity 0: none) at the first frame; every block
        must return in bounded time with finite output. Returns the output, mono. */
    std::vector<float> play(double seconds, int key = -1, int velocity = 100)
    {
        std::vector<float> mono;
        juce::AudioBuffer<float> buffer(2, blockSize);
        for (int done = 0; done < static_cast<int>(seconds * rate); done += blockSize)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            if (done == 0 && key >= 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, key, static_cast<juce::uint8>(velocity)), 0);
            const auto started = std::chrono::steady_clock::now();
            processor->processBlock(buffer, midi);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
            EXPECT_LT(took.count(), 0.5) << "a block at " << done / rate << " s";
            host.ppq += blockSize * host.bpm / 60.0 / rate;
            for (int i = 0; i < blockSize; ++i)
                mono.push_back(buffer.getSample(0, i) + buffer.getSample(1, i));
        }
        const auto finite = std::all_of(mono.begin(), mono.end(), [](float v) { return std::isfinite(v); });
        EXPECT_TRUE(finite) << "the output holds values of no number";
        return mono;
    }

    QOMParameterList& params() { return processor->getParameterList(); }

    static zorvtest::SustainLibrary* library;
    const juce::File folder = juce::File::createTempFile("hostile-riffs");
    zorvtest::PlayingHost host;
    std::unique_ptr<Zorv3AudioProcessor> processor;
};

zorvtest::SustainLibrary* HostileRiffTest::library = nullptr;
} // namespace hostileriff

using hostileriff::HostileRiffTest;

TEST_P(HostileRiffTest, IsRefusedFromAFilePlaysInBoundedTimeOtherwiseAndTheNextNoteSounds)
{
    using namespace hostileriff;
    const Case& c = GetParam();
    params().setParameter(id::pitchBend, c.pitchWheel);
    if (c.points.empty())
        play(0.5, laterNote - 5);
    else
    {
        ASSERT_TRUE(folder.createDirectory());
        const auto riff = bentRiff(c.points, folder);
        writeRiffFile(riff);
        const auto before = params().riffCopy();
        const auto loaded = params().loadRiff(riff);
        EXPECT_TRUE(loaded.failed());
        EXPECT_TRUE(loaded.getErrorMessage().startsWith("Riff not loaded: a bend point out of range"))
            << loaded.getErrorMessage();
        EXPECT_EQ(params().riffCopy().name, before.name) << "the riff in use stays";

        // An edit or a state of a build that took such a curve: the riffer plays it.
        params().commitRiff(bentRiff(c.points, folder));
        play(1.2, riffKey);
        play(0.1, riffKey, 1); // stops the riff
    }
    play(0.4, laterNote - 5, 0);
    const auto heard = play(0.5, laterNote);
    const size_t from = static_cast<size_t>(0.1 * rate), frames = static_cast<size_t>(0.3 * rate);
    EXPECT_GT(zorvtest::rmsDb(heard.data() + from, frames), -40.0) << "the next note sounds";
    const double hz = zorvtest::partialHz(heard.data() + from, frames, rate, zorvtest::noteHz(laterNote));
    EXPECT_NEAR(zorvtest::centsBetween(hz, zorvtest::noteHz(laterNote)), 0.0, 20.0) << "at its pitch";
}

INSTANTIATE_TEST_SUITE_P(
    Curves, HostileRiffTest,
    ::testing::Values(hostileriff::Case { "ThreeThousandQuarterTonesUp", { { 0.0, 0 }, { 0.5, 3000 } } },
                      hostileriff::Case { "ThreeThousandQuarterTonesDown", { { 0.0, 0 }, { 0.5, -3000 } } },
                      hostileriff::Case { "HighestInt", { { 0.0, 0 }, { 0.5, std::numeric_limits<int32_t>::max() } } },
                      hostileriff::Case { "LastPlaceOfNoNumber", { { 0.0, 0 }, { hostileriff::notANumber, 4 } } },
                      hostileriff::Case { "PlaceOfNoNumberBetween",
                                          { { 0.0, 0 }, { hostileriff::notANumber, 2 }, { 0.5, 4 } } },
                      hostileriff::Case { "InfinitePlace", { { 0.0, 0 }, { hostileriff::infinite, 4 } } },
                      hostileriff::Case { "OutOfOrder", { { 0.0, 0 }, { 0.9, 4 }, { 0.2, 0 }, { 0.2 + 1e-12, 4 } } },
                      hostileriff::Case { "PitchWheelOfNoNumber", {}, std::numeric_limits<float>::quiet_NaN() }),
    [](const auto& info) { return std::string(info.param.name); });
