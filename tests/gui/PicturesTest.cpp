// The embedded pictures against the manifest they were drawn from, and the drawers themselves.
#include "PictureDrawers.h"
#include "PictureManifest.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <map>

namespace
{
// Paths are relative to the folder two levels above ZORV_TEST_DATA_DIR. With a data directory of
// /r/tests/data, "resources/a.tsv" becomes /r/resources/a.tsv, so moving that directory to another
// depth breaks every manifest lookup here.
juce::File sourceFile(const char* relative)
{
    return juce::File(ZORV_TEST_DATA_DIR).getParentDirectory().getParentDirectory().getChildFile(relative);
}

// Both expectations are non-fatal, so the rows that did parse are still returned and checked by
// the caller. An empty result has to fail here, because the callers loop over the rows and a loop
// over nothing would pass.
std::vector<PictureSpec> loadManifest(const char* relative)
{
    juce::StringArray errors;
    auto specs = PictureManifest::load(sourceFile(relative), errors);
    EXPECT_TRUE(errors.isEmpty()) << errors.joinIntoString("\n");
    EXPECT_FALSE(specs.empty());
    return specs;
}

juce::Image frameOf(const juce::Image& strip, const PictureSpec& spec, int k)
{
    // Frames are stacked from top to bottom, and the clipped image refers to the strip's pixels
    // instead of copying them. In a strip 64 wide and 192 high with 3 frames, frame 2 covers the
    // rows 128 to 191.
    return strip.getClippedImage({ 0, k * spec.frameHeight(), spec.width, spec.frameHeight() });
}

// The loops run over the size of a alone, so the answer means something only for two images of one
// size, as two frames of one spec are.
bool samePixels(const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

/** Every frame differs from the next one, so a widget's state always shows. */
void expectNeighbouringFramesDiffer(const juce::Image& image, const PictureSpec& spec)
{
    // Three frames give the pairs 0-1 and 1-2. The last frame is not compared with the first, and
    // a picture with a single frame has no pair to check.
    for (int k = 0; k + 1 < spec.frames; ++k)
        EXPECT_FALSE(samePixels(frameOf(image, spec, k), frameOf(image, spec, k + 1)))
            << spec.file << ": frames " << k << " and " << k + 1 << " look the same";
}
} // namespace

TEST(Pictures, EveryManifestPictureIsEmbeddedAtItsSizeWithDistinctFrames)
{
    for (const auto& spec : loadManifest("resources/images/pictures.tsv"))
    {
        SCOPED_TRACE(spec.file.toStdString());
        int size = 0;
        const char* data = BinaryData::getNamedResource(spec.resourceName().toRawUTF8(), size);
        // Fatal, because the lines below read from data. It also ends the whole test, so the rows
        // after the first picture that is not embedded go unchecked.
        ASSERT_NE(data, nullptr) << "not embedded as " << spec.resourceName();
        const auto image = juce::ImageFileFormat::loadFrom(data, static_cast<size_t>(size));
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.getWidth(), spec.width);
        EXPECT_EQ(image.getHeight(), spec.height);
        EXPECT_EQ(spec.height, spec.frames * spec.frameHeight());
        expectNeighbouringFramesDiffer(image, spec);

        // Drawing is deterministic: the embedded bytes are what a fresh drawing gives now.
        const auto again = PictureDrawers::encodePng(PictureDrawers::draw(spec));
        // This compares PNG bytes, not pixels. A change in the encoder's output fails here even if
        // the picture looks the same, and a changed drawer fails until the embedded file is drawn
        // again.
        EXPECT_TRUE(again == juce::MemoryBlock(data, static_cast<size_t>(size)));
    }
}

TEST(Pictures, EveryRoleSampleDrawsDistinctFramesTheSameWayTwice)
{
    const auto samples = loadManifest("tools/zorv-pictures/role-samples.tsv");
    juce::StringArray drawersUsed;
    for (const auto& spec : samples)
    {
        SCOPED_TRACE(spec.file.toStdString());
        const auto image = PictureDrawers::draw(spec);
        ASSERT_TRUE(image.isValid()) << "unknown drawer " << spec.drawer;
        expectNeighbouringFramesDiffer(image, spec);
        EXPECT_TRUE(PictureDrawers::encodePng(image) == PictureDrawers::encodePng(PictureDrawers::draw(spec)));
        drawersUsed.addIfNotAlreadyThere(spec.drawer);
    }
    // The loop above goes from samples to drawers, this one goes back: a drawer added to names()
    // fails until role-samples.tsv has a row that uses it.
    for (auto& drawer : PictureDrawers::names())
        EXPECT_TRUE(drawersUsed.contains(drawer)) << "no sample shows the drawer " << drawer;
}

// One picture, one meaning: within a family (a page and its windows) no two controls show the same
// symbol or word, unless both rows say they stand for the same thing (one control in two skins).
TEST(Pictures, DistinctControlsOfOnePageHaveDistinctPictures)
{
    // The map holds pointers into specs below, so that vector must stay unchanged while the map is
    // in use.
    std::map<juce::String, std::vector<const PictureSpec*>> byPicture;
    const auto specs = loadManifest("resources/images/pictures.tsv");
    for (const auto& spec : specs)
    {
        // A label wins over an icon when a row has both. The prefixes keep the word "close" and
        // the symbol "close" apart, since they are different pictures.
        const auto shown =
            spec.args["label"].isNotEmpty() ? "word " + spec.args["label"] : "symbol " + spec.args["icon"];
        // Rows with neither argument are left out; otherwise they would all meet under the same
        // empty symbol of their family and count as duplicates.
        if (spec.args["label"].isNotEmpty() || spec.args["icon"].isNotEmpty())
            byPicture[spec.family + ": " + shown].push_back(&spec);
    }
    for (const auto& [picture, rows] : byPicture)
    {
        juce::StringArray files, meanings;
        for (const auto* row : rows)
        {
            files.add(row->file);
            meanings.addIfNotAlreadyThere(row->args["meaning"]);
        }
        // Two rows that both say "bypass" leave one meaning and pass. If just one says it, the
        // empty text of the other counts as a second meaning; if neither does, the single meaning
        // is empty and fails too.
        EXPECT_TRUE(rows.size() == 1 || (meanings.size() == 1 && meanings[0].isNotEmpty()))
            << picture << " stands for different controls: " << files.joinIntoString(", ");
    }
}

TEST(Pictures, ManifestRowsThatCannotBeDrawnAreReported)
{
    juce::StringArray errors;
    const auto specs = PictureManifest::parse("file\tfamily\twidth\theight\tframes\tdrawer\targs\n"
                                              "Good.png\tx\t10\t20\t2\tknob\t\n"
                                              "Uneven.png\tx\t10\t21\t2\tknob\t\n"
                                              "Empty.png\tx\t0\t20\t1\tknob\t\n"
                                              "NotPng.bmp\tx\t10\t20\t1\tknob\t\n"
                                              "Short.png\tx\t10\n",
                                              errors);
    ASSERT_EQ(specs.size(), 1u);
    EXPECT_EQ(specs[0].resourceName(), "Good_png");
    // One error for each refused row: 21 lines do not divide into 2 frames, a width of 0, a name
    // that is not .png, and a row cut off after its width.
    EXPECT_EQ(errors.size(), 4);
    PictureSpec unknown = specs[0];
    unknown.drawer = "nothing";
    EXPECT_FALSE(PictureDrawers::draw(unknown).isValid());

    PictureSpec icon = specs[0];
    icon.drawer = "icon";
    icon.args.set("icon", "clsoe");
    EXPECT_EQ(PictureDrawers::problem(icon), "unknown icon \"clsoe\"");
    EXPECT_FALSE(PictureDrawers::draw(icon).isValid());
    icon.args.set("icon", "close");
    EXPECT_TRUE(PictureDrawers::problem(icon).isEmpty());
    PictureSpec kind = specs[0];
    kind.drawer = "picture";
    kind.args.set("kind", "banjo");
    EXPECT_EQ(PictureDrawers::problem(kind), "unknown picture kind \"banjo\"");
}

TEST(Pictures, KnobStripPointerSweepsFromMinus135ToPlus135Degrees)
{
    PictureSpec spec;
    spec.file = "Knob.png";
    spec.width = 64;
    spec.height = 64 * 3;
    spec.frames = 3;
    spec.drawer = "knob";
    const auto strip = PictureDrawers::draw(spec);
    // The pointer is the text colour: lower left at the minimum, straight up at the middle, lower right at the maximum.
    auto brightest = [&](int k, juce::Rectangle<int> region)
    {
        float best = 0.0f;
        for (int y = region.getY(); y < region.getBottom(); ++y)
            for (int x = region.getX(); x < region.getRight(); ++x)
                best = juce::jmax(best, strip.getPixelAt(x, y + k * 64).getBrightness());
        return best;
    };
    // The two lower regions mirror each other about the centre line x = 32: 14 to 24 on the left,
    // 40 to 50 on the right. Comparing them therefore tells the pointer's side without depending
    // on an exact colour.
    const juce::Rectangle<int> up(28, 12, 8, 10), lowerLeft(14, 38, 10, 10), lowerRight(40, 38, 10, 10);
    EXPECT_GT(brightest(0, lowerLeft), brightest(0, lowerRight));
    EXPECT_GT(brightest(1, up), brightest(0, up));
    EXPECT_GT(brightest(2, lowerRight), brightest(2, lowerLeft));
}
