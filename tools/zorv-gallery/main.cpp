// The gallery: the embedded pictures, one sample of every picture role, the toolkit's widgets and
// the embedded fonts, as PNG files with an index page, for people to look at. Runs without a display.
//   zorv-gallery <output folder>

#include "PictureDrawers.h"
#include "PictureManifest.h"
#include "gui/toolkit/NXFontInfo.h"
#include "gui/toolkit/NXKnob.h"
#include "gui/toolkit/NXLookAndFeelV1.h"

#include <BinaryData.h>
#include <iostream>

namespace
{
struct Gallery
{
    juce::File folder;
    juce::StringArray entries;

    void add(const juce::String& section, const juce::String& name, const juce::Image& image)
    {
        const auto file = folder.getChildFile(section).getChildFile(name);
        file.getParentDirectory().createDirectory();
        const auto png = PictureDrawers::encodePng(image);
        file.replaceWithData(png.getData(), png.getSize());
        entries.add("<figure><img src=\"" + section + "/" + name + "\"><figcaption>" + name + "</figcaption></figure>");
    }

    void writeIndex() const
    {
        folder.getChildFile("index.html")
            .replaceWithText("<!doctype html><meta charset=utf-8><title>Editor gallery</title>"
                             "<style>body{background:#111;color:#ccc;font:12px sans-serif}figure{display:inline-block;"
                             "vertical-align:top;margin:8px}img{max-height:400px;background:#333}</style>\n"
                             + entries.joinIntoString("\n"));
    }
};

juce::Image render(int width, int height, const std::function<void(juce::Graphics&)>& paint)
{
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    paint(g);
    return image;
}

void addManifest(Gallery& gallery, const char* section, const char* relativePath, bool embedded)
{
    juce::StringArray errors;
    for (const auto& spec : PictureManifest::load(juce::File(ZORV_SOURCE_DIR).getChildFile(relativePath), errors))
    {
        int size = 0;
        const char* data = embedded ? BinaryData::getNamedResource(spec.resourceName().toRawUTF8(), size) : nullptr;
        gallery.add(section, spec.file, data != nullptr ? juce::ImageFileFormat::loadFrom(data, static_cast<size_t>(size)) : PictureDrawers::draw(spec));
    }
    for (auto& error : errors)
        std::cerr << relativePath << ": " << error << "\n";
}

void addKnobs(Gallery& gallery)
{
    PictureSpec spec;
    spec.file = "knob.png";
    spec.width = 56;
    spec.height = 56 * 61;
    spec.frames = 61;
    spec.drawer = "knob";
    const auto png = PictureDrawers::encodePng(PictureDrawers::draw(spec));
    NXKnob knob(nullptr, 0.0, static_cast<const char*>(png.getData()), static_cast<int>(png.getSize()), nullptr, -1);
    knob.setBounds(0, 0, 56, 56);
    for (double value : { 0.0, 0.25, 0.5, 0.75, 1.0 })
    {
        knob.setValue(value, juce::dontSendNotification);
        gallery.add("widgets", "NXKnob-" + juce::String(value, 2) + ".png", knob.createComponentSnapshot(knob.getLocalBounds()));
    }
}

void addMenu(Gallery& gallery)
{
    auto& skin = NXLookAndFeelV1::getDefault();
    struct Item
    {
        const char* text;
        bool active, highlighted, ticked, subMenu;
    };
    const Item items[] = { { "Normal item", true, false, false, false }, { "Ticked item", true, false, true, false },
                           { "Highlighted item", true, true, false, false }, { "Sub-menu", true, false, false, true },
                           { "Inactive item", false, false, false, false } };
    gallery.add("widgets", "NXLookAndFeelV1-menu.png", render(200, 24 * 5 + 2, [&](juce::Graphics& g)
    {
        skin.drawPopupMenuBackground(g, 200, 24 * 5 + 2);
        int y = 1;
        for (const auto& item : items)
        {
            skin.drawPopupMenuItem(g, { 1, y, 198, 24 }, false, item.active, item.highlighted, item.ticked, item.subMenu, item.text, "", nullptr, nullptr);
            y += 24;
        }
    }));
    juce::ScrollBar bar(false);
    gallery.add("widgets", "NXLookAndFeelV1-scrollbar.png", render(200, 15, [&](juce::Graphics& g)
    {
        g.fillAll(juce::Colour(0xff1b1e23));
        skin.drawScrollbar(g, bar, 0, 0, 200, 15, false, 40, 90, false, false);
    }));
}

void addFonts(Gallery& gallery)
{
    const char* slots[] = { "DINPro Regular", "DINPro Medium", "DINPro Bold", "Helvetica Regular", "Helvetica Bold",
                            "HelveticaNeue LT 67 MdCn", "FZHei-B01T", "FZDaHei-B02T", "NorvoxTab" };
    gallery.add("fonts", "embedded-faces.png", render(640, 9 * 34 + 10, [&](juce::Graphics& g)
    {
        g.fillAll(juce::Colour(0xff1b1e23));
        g.setColour(juce::Colour(0xffdcdcdc));
        for (int slot = 0; slot < NXFontInfo::numSlots; ++slot)
        {
            auto font = NXFontInfo::fts()[static_cast<size_t>(slot)];
            font.setHeight(22.0f);
            g.setFont(font);
            const juce::String sample = slot == 8 ? juce::String("s0123456789 FGHIJ efghi :;< mno pqr tuvwxy")
                                      : slot >= 6 ? juce::String(slots[slot]) + juce::String(juce::CharPointer_UTF8(" \xe5\x90\x89\xe4\xbb\x96 0123"))
                                                  : juce::String(slots[slot]) + " 0123456789 Gain Drive";
            g.drawText(sample, 10, 5 + slot * 34, 620, 30, juce::Justification::centredLeft);
        }
    }));
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: zorv-gallery <output folder>\n";
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    Gallery gallery { juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]), {} };
    if (!gallery.folder.createDirectory())
    {
        std::cerr << "cannot create " << gallery.folder.getFullPathName() << "\n";
        return 1;
    }
    addManifest(gallery, "pictures", "resources/images/pictures.tsv", true);
    addManifest(gallery, "roles", "tools/zorv-pictures/role-samples.tsv", false);
    addKnobs(gallery);
    addMenu(gallery);
    addFonts(gallery);
    gallery.writeIndex();
    std::cout << "Gallery: " << gallery.folder.getChildFile("index.html").getFullPathName() << "\n";
    return 0;
}
