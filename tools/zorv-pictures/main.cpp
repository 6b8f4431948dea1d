// Draws every picture of a manifest into PNG files, which the build embeds in the plug-in:
//   zorv-pictures <manifest.tsv> <output folder>
// Runs without a display; exits non-zero when a row is malformed or names an unknown drawer, icon
// or picture kind.

#include "PictureDrawers.h"
#include "PictureManifest.h"

#include <iostream>

int main(int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: zorv-pictures <manifest.tsv> <output folder>\n";
        return 2;
    }
    juce::StringArray errors;
    const auto specs = PictureManifest::load(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]), errors);
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]);
    if (!folder.createDirectory())
        errors.add("cannot create " + folder.getFullPathName());

    for (const auto& spec : specs)
    {
        const auto image = PictureDrawers::draw(spec);
        if (!image.isValid())
        {
            errors.add(spec.file + ": " +
                       (PictureDrawers::problem(spec).isNotEmpty() ? PictureDrawers::problem(spec)
                                                                   : juce::String("cannot draw")));
            continue;
        }
        const auto png = PictureDrawers::encodePng(image);
        if (!folder.getChildFile(spec.file).replaceWithData(png.getData(), png.getSize()))
            errors.add(spec.file + ": cannot write");
    }
    for (auto& error : errors)
        std::cerr << "zorv-pictures: " << error << "\n";
    return errors.isEmpty() ? 0 : 1;
}
