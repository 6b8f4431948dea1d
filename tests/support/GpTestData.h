#pragma once
// Where the shared real Guitar Pro files live: "../shared/testdata/gp" seen from the project root (or
// from the folder above it, for a checkout inside a worktree folder). They are read in place, never
// copied into the project.

#include <juce_core/juce_core.h>

inline juce::File gpTestDataFolder()
{
    auto root = juce::File(ZORV_TEST_DATA_DIR).getParentDirectory().getParentDirectory();
    for (int up = 0; up < 3; ++up, root = root.getParentDirectory())
    {
        const auto folder = root.getSiblingFile("shared").getChildFile("testdata/gp");
        if (folder.getChildFile("expected.tsv").existsAsFile())
            return folder;
    }
    return {};
}
