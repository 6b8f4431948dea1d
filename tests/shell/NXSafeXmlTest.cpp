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
    };
    for (const auto& c : cases)
        EXPECT_EQ(NXSafeXml::parse(c.bytes.data(), c.bytes.size()) != nullptr, c.parses) << c.bytes;

    const std::string big(100, ' ');
    EXPECT_FALSE(NXSafeXml::isAcceptable(big.data(), big.size(), 99));
}
