// The Mesa Double's triode stages: their operating points against a DC analysis of each circuit,
// the warm-start documents chosen by rate and variant, and the port resistances the tables are
// solved for.

#include "dsp/amps/DualRectifierCh1.h"
#include "dsp/amps/DualRectifierCh2Ch3.h"
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace MesaDouble3CH;

namespace
{
const params_TriodeK_struct& tube = params_triodek_model::array_params_triodek_struct[1];

// Plate current by Koren's triode equation. The factor 2 is its 1 + sgn(E1) for positive E1;
// otherwise the term is zero and the tube conducts nothing.
double korenPlateCurrent(double Vgk, double Vpk)
{
    const double E1 =
        Vpk / tube.kp * std::log1p(std::exp(tube.kp * (1.0 / tube.mu + Vgk / std::sqrt(tube.kvb + Vpk * Vpk))));
    return E1 > 0.0 ? 2.0 * std::pow(E1, tube.ex) / tube.kg1 : 0.0;
}

/** DC analysis of a self-biased stage: supply through a plate resistor, cathode resistor, grid at
    0 V (every capacitor open). Returns (Vk, Vp). */
std::pair<double, double> operatingPoint(double supply, double plateR, double cathodeR)
{
    // Bisection on the plate current. The upper bound is the current with the tube shorted, for
    // Ch1V1a 413 / 201800, about 2.05 mA. More current raises the cathode and lowers the plate, so
    // the tube passes less: there is one crossing, and 200 halvings go well past double precision.
    double lo = 0.0, hi = supply / (plateR + cathodeR);
    for (int k = 0; k < 200; ++k)
    {
        const double ip = 0.5 * (lo + hi);
        // With the grid at 0 V the tube sees -Vk as its grid voltage. For Ch1V1a the search
        // settles near 1.0958 mA, which gives Vk = 1800 * 1.0958 mA = 1.972 V and Vp = 413 -
        // 219.16 = 193.84 V.
        const double Vk = cathodeR * ip, Vp = supply - plateR * ip;
        (korenPlateCurrent(-Vk, Vp - Vk) > ip ? lo : hi) = ip;
    }
    return { cathodeR * lo, supply - plateR * lo };
}

struct StageCase
{
    const char* name;
    // Takes the sample rate and the variant flag. True selects the cln documents for the Ch1
    // stages and noraw for Ch3V1a; Ch3V2a has no variants and ignores it.
    std::function<std::unique_ptr<TriodeStage>(float, bool)> make;
    // The first three values are the circuit in volts and ohms; Vk and Vp are the resting voltages
    // expected from it, used to check both the DC analysis and the running stages.
    double supply, plateR, cathodeR, Vk, Vp;
};

const std::vector<StageCase>& stageCases()
{
    static const std::vector<StageCase> cases {
        { "Ch1V1a", [](float r, bool f) { return std::make_unique<Ch1V1a>(r, f); }, 413, 200000, 1800, 1.9724, 193.84 },
        { "Ch1V2a", [](float r, bool f) { return std::make_unique<Ch1V2a>(r, f); }, 394, 100000, 1800, 2.4943, 255.43 },
        { "Ch3V1a", [](float r, bool f) { return std::make_unique<Ch3V1a>(r, f); }, 413, 220000, 1800, 1.8823, 182.94 },
        { "Ch3V2a", [](float r, bool) { return std::make_unique<Ch3V2a>(r); }, 394, 100000, 1800, 2.4943, 255.43 },
    };
    return cases;
}
} // namespace

TEST(MesaDoubleStages, DcAnalysisGivesTheDesignedOperatingPoints)
{
    for (const auto& c : stageCases())
    {
        const auto [Vk, Vp] = operatingPoint(c.supply, c.plateR, c.cathodeR);
        EXPECT_NEAR(Vk, c.Vk, 0.001) << c.name;
        EXPECT_NEAR(Vp, c.Vp, 0.01) << c.name;
    }
}

TEST(MesaDoubleStages, EveryStageStartsAtItsOperatingPointAtEveryRate)
{
    // 88200 and 768000 have no document of their own and start from the 384000 one, so this also
    // shows that a start state taken from another rate holds the same DC point.
    for (const auto& c : stageCases())
        for (float rate : { 176400.0f, 192000.0f, 352800.0f, 384000.0f, 88200.0f, 768000.0f })
            for (bool flag : { false, true })
            {
                auto stage = c.make(rate, flag);
                const auto& solver = stage->getSolver();
                // The first tick shows that the stage starts at rest and does not charge up from
                // zero; the other 63 show that it stays there with a silent grid.
                for (int n = 0; n < 64; ++n)
                {
                    stage->tick(0.0);
                    ASSERT_NEAR(solver.Vk, c.Vk, 0.01) << c.name << " " << rate << " sample " << n;
                    ASSERT_NEAR(solver.Vp, c.Vp, 0.01) << c.name << " " << rate << " sample " << n;
                }
            }
}

TEST(MesaDoubleStages, DocumentsAreChosenByTheTruncatedRate)
{
    // The fraction is dropped, not rounded: 176400.9 still finds 176400, but 352799.97 becomes
    // 352799, matches no document and falls back to 384000. Every other unlisted rate, lower or
    // higher, takes the same fallback.
    const std::pair<float, const char*> rows[] = { { 176400.0f, "176400" },  { 176400.9f, "176400" },
                                                   { 192000.0f, "192000" },  { 352800.0f, "352800" },
                                                   { 352799.97f, "384000" }, { 384000.0f, "384000" },
                                                   { 88200.0f, "384000" },   { 128000.0f, "384000" },
                                                   { 44100.0f, "384000" },   { 768000.0f, "384000" } };
    for (const auto& [rate, tag] : rows)
    {
        EXPECT_EQ(stateRateTag(rate), tag) << rate;
        EXPECT_EQ(Ch1V1a(rate, true).getStateName(), juce::String("DualRectifier_ch1_v1a_") + tag + "_cln_xml");
        EXPECT_EQ(Ch1V2a(rate, false).getStateName(), juce::String("DualRectifier_ch1_v2a_") + tag + "_psh_xml");
        EXPECT_EQ(Ch3V1a(rate, true).getStateName(), juce::String("DualRectifier_ch3_v1a_") + tag + "_noraw_xml");
        EXPECT_EQ(Ch3V2a(rate).getStateName(), juce::String("DualRectifier_ch3_v2a_") + tag + "_xml");
    }
}

TEST(MesaDoubleStages, AllTwentyEightDocumentsAreCompiledInAndRestAtTheirOperatingPoints)
{
    int found = 0;
    for (const char* rate : { "176400", "192000", "352800", "384000" })
        for (const juce::String stem : { "ch1_v1a_R_psh", "ch1_v1a_R_cln", "ch1_v2a_R_psh", "ch1_v2a_R_cln",
                                         "ch3_v2a_R", "ch3_v1a_R_raw", "ch3_v1a_R_noraw" })
        {
            // The capital R marks where the rate goes. The replacement is case-sensitive, so the
            // small r in raw and noraw survives: ch3_v1a_R_raw becomes
            // DualRectifier_ch3_v1a_176400_raw_xml.
            const auto name = "DualRectifier_" + stem.replace("R", rate) + "_xml";
            const auto xml = juce::parseXML(findStateDocument(name));
            ASSERT_NE(xml, nullptr) << name;
            ++found;
            const auto* triode = xml->getFirstChildElement();
            ASSERT_NE(triode, nullptr);
            const double Vp = triode->getDoubleAttribute("Vp");
            // The range encloses the plate voltages of all four stages, 182.94 to 255.43. A
            // missing attribute reads as 0 and fails as well.
            EXPECT_TRUE(Vp > 180.0 && Vp < 260.0) << name;
            EXPECT_NE(xml->getChildByName("subtrees"), nullptr);
        }
    // Four rates times seven stems.
    EXPECT_EQ(found, 28);
    EXPECT_EQ(findStateDocument("DualRectifier_ch3_v1a_176400_raw_xml"),
              findStateDocument("DualRectifier_ch3_v1a_176400_noraw_xml"))
        << "the raw documents alias the non-raw ones";
}

TEST(MesaDoubleStages, PortResistancesFollowTheRate)
{
    Ch3V1a first(48000.0f);
    Ch3V2a second(48000.0f);
    const auto r1 = first.portResistances(), r2 = second.portResistances();
    EXPECT_NEAR(r1[0], 10000.0, 1e-9);
    EXPECT_NEAR(r1[1], 104.035, 1e-3);
    EXPECT_NEAR(r1[2], 99106.76, 1e-2);
    EXPECT_NEAR(r2[0], 10.0, 1e-9);
    EXPECT_NEAR(r2[1], 104.035, 1e-3);
    EXPECT_NEAR(r2[2], 93652.89, 1e-2);
    // The lower rate gives the larger resistances, 104.852 against 104.035 and 99725.09 against
    // 99106.76, so tables solved for one rate do not fit another.
    const auto r44 = Ch3V1a(44100.0f).portResistances();
    EXPECT_NEAR(r44[1], 104.852, 1e-3);
    EXPECT_NEAR(r44[2], 99725.09, 1e-2);
    EXPECT_EQ(first.Ro->R, 225000.0);
    EXPECT_EQ(first.Roc->R, 25000.0);
}

TEST(MesaDoubleStages, Channel1ShapersHoldTheirEndValues)
{
    // Just outside -15 to 4 the result is a fixed constant and is compared exactly; at the two
    // ends themselves it is only close to that constant, hence the tolerances below.
    EXPECT_EQ(Ch1Gain::shape(4.01f), 2.4f);
    EXPECT_EQ(Ch1Gain::shape(1000.0f), 2.4f);
    EXPECT_EQ(Ch1Gain::shape(-15.01f), -10.0f);
    EXPECT_EQ(Ch1Gain::shape(0.0f), 0.0f);
    EXPECT_NEAR(Ch1Gain::shape(4.0f), 2.4f, 0.01f);
    EXPECT_NEAR(Ch1Gain::shape(-15.0f), -10.0f, 0.05f);
    EXPECT_EQ(overdriveTables().ch1GainPos->values.size(), 81u);
    EXPECT_EQ(overdriveTables().ch3V1aNeg->values.size(), 601u);
    // Index 300 is the middle of the 601 entries.
    EXPECT_NEAR(overdriveTables().ch3V1aNeg->values[300], 13.875, 0.01);

    Ch1V1b clean(48000.0f, true), pushed(48000.0f, false);
    EXPECT_EQ(clean.curve(0.0f), 0.0f);
    // Inside its range the clean curve is a line of slope -30: 4.52 gives -135.6 and -5 gives 150.
    // Above 4.52 it holds, so 9 gives -135.6 again.
    EXPECT_FLOAT_EQ(clean.curve(4.52f), -135.6f);
    EXPECT_EQ(clean.curve(9.0f), -135.6f);
    EXPECT_FLOAT_EQ(clean.curve(-5.0f), 150.0f);
    EXPECT_NEAR(pushed.curve(0.0f), 252.47f, 1e-3f);
    EXPECT_NEAR(pushed.curve(-10.0f), 394.91f, 1e-3f);
    // Below -10 the pushed curve returns its own constant, 394, and not the 394.91 it reads at
    // -10.
    EXPECT_EQ(pushed.curve(-10.5f), 394.0f);
    EXPECT_NEAR(pushed.curve(25.0f), 24.676f, 1e-3f);
    // A NaN reads as a silent grid rather than as a table index.
    EXPECT_EQ(pushed.curve(std::numeric_limits<float>::quiet_NaN()), pushed.curve(0.0f));
    EXPECT_EQ(clean.curve(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(MesaDoubleStages, TheSharedPreampsTablesAndShapersHoldTheirEnds)
{
    GainControl gain(5.0f);
    DualRectifierCh2Ch3Common common(48000.0f, &gain, GainHelperV2(0, 0, 10, -60, -60, 0));
    // Inputs beyond either end repeat the end value: -10 reads like -6.5, and 5 reads like 4.
    EXPECT_FLOAT_EQ(common.plate(-10.0f), 359.6f);
    EXPECT_FLOAT_EQ(common.plate(-6.5f), 359.6f);
    EXPECT_FLOAT_EQ(common.plate(4.0f), 54.12f);
    EXPECT_FLOAT_EQ(common.plate(5.0f), 54.12f);
    EXPECT_NEAR(common.plate(0.0f), 211.87f, 1e-4f);
    // An eighth of a volt on the grid lowers the plate by 5.93 V, a slope of about -47 around
    // zero.
    EXPECT_NEAR(common.plate(0.125f), 205.94f, 1e-4f);
    EXPECT_EQ(DualRectifierCh2Ch3Common::firstStageShape(-30.5f), -21.0f);
    EXPECT_NEAR(DualRectifierCh2Ch3Common::firstStageShape(-30.0f), -21.0f, 0.05f);
    for (float y : { -70.0f, -3.0f, 0.0f, 20.0f })
        EXPECT_EQ(DualRectifierCh2Ch3Common::secondStageShape(y), y);
    EXPECT_FLOAT_EQ(Ch3V2b::shape(1.0f), -1.7f);
    const float bent = Ch3V2b::shape(-1.0f); // inside the knee that starts at 0
    EXPECT_GT(bent, 0.5f);
    EXPECT_LE(bent, 1.0f);
    // The input is scaled by 1.7 before the lookup and the sign is flipped after it: 40 * 1.7 = 68
    // here, while 1 above gives -1.7 because that part of the curve is still straight.
    EXPECT_FLOAT_EQ(Ch3V2b::shape(40.0f), -static_cast<float>(shapingLookup(*overdriveTables().ch3V2bNeg, 68.0)));
}
