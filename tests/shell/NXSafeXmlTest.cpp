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
    };
    for (const auto& c : cases)
        EXPECT_EQ(NXSafeXml::parse(c.bytes.data(), c.bytes.size()) != nullptr, c.parses) << c.bytes;

    const std::string big(100, ' ');
    EXPECT_FALSE(NXSafeXml::isAcceptable(big.data(), big.size(), 99));
}
