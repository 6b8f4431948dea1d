// zorv-tabinfo FILE...: prints what the tab readers find in Guitar Pro files (see TabInfoPrinter.h).
// Exits with 1 when a file is refused (its F line carries the reader's error), 2 on wrong usage.
#include "TabInfoPrinter.h"
#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: zorv-tabinfo FILE...\n";
        return 2;
    }
    bool allRead = true;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String path = juce::CharPointer_UTF8(argv[i]);
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(path);
        if (!TabInfoPrinter::print(std::cout, path, file))
        {
            allRead = false;
            std::cerr << argv[i] << ": load tab failed\n";
        }
    }
    return allRead ? 0 : 1;
}
