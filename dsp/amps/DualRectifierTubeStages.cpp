/*
 * Builds each triode stage as a tree with three ports, grid source, cathode network and plate
 * load, joined at a triode root. A constructor creates the elements, sets the supply voltages and
 * hands the three ports to finish(), which makes the solver, restores the resting state and
 * compiles the tree. After that tick() sets the grid source and steps the tree, and output() reads
 * one element of the plate load. The ranges at the top describe the lookup tables, and
 * tableFiles() pairs them with the port resistances of freshly built stages.
 */
#include "dsp/amps/DualRectifierTubeStages.h"

namespace MesaDouble3CH
{
// A row holds three triples of low end, high end and step: the cathode wave, the plate wave and a
// third axis for the grid. This order differs from the port order in finish(), which starts with
// the grid.
const TriodeRanges Ch1V1a::wvrsForClnMode_ { { 1.6f, 2.2f, 0.04f, 160.0f, 230.0f, 0.5f, -1.0f, 1.0f, 0.02f } };
const TriodeRanges Ch1V1a::wvrsForPshMode_ { { 1.7f, 2.1f, 0.01f, 170.0f, 225.0f, 0.1f, -1.0f, 1.0f, 0.01f } };
const TriodeRanges Ch1V2a::wvrsForClnMode_ { { 2.4f, 2.6f, 0.01f, 330.0f, 395.0f, 1.0f, -4.5f, 2.5f, 0.02f } };
const TriodeRanges Ch1V2a::wvrsForPshMode_ { { 2.4f, 2.78f, 0.005f, 270.0f, 385.0f, 1.0f, -10.0f, -4.0f, 0.1f },
                                             { 2.4f, 2.78f, 0.005f, 270.0f, 385.0f, 1.0f, -4.0f, 2.4f, 0.01f } };
// The tube stages run at four times the host rate, where the capacitors' port resistances are
// smaller: the first stage's plate wave then swings up to about 320 and the second stage's cathode
// wave down to about 0.5 on a hard-picked note. The grids reach that far, so playing reads the
// tables instead of solving every sample.
const TriodeRanges Ch3V1a::wvrsForNonRawMode_ { { 1.5f, 2.1f, 0.02f, 210.0f, 320.0f, 0.5f, -1.0f, 1.0f, 0.01f } };
// The rows share their cathode and plate axes and divide the grid axis at -2 and 2. Neighbouring
// rows have to meet at the same value, or a gap would open between them; the middle row has the
// finest step, 0.01.
const TriodeRanges Ch3V2a::wvrs_ { { 0.5f, 4.2f, 0.02f, 382.0f, 387.0f, 0.2f, -22.0f, -2.0f, 0.5f },
                                   { 0.5f, 4.2f, 0.02f, 382.0f, 387.0f, 0.2f, -2.0f, 2.0f, 0.01f },
                                   { 0.5f, 4.2f, 0.02f, 382.0f, 387.0f, 0.2f, 2.0f, 4.7f, 0.05f } };

juce::String stateRateTag(float sampleRate)
{
    // The argument is the circuit rate, not the host rate: a host at 48 kHz gives 192000 and its
    // own tag, while one at 192 kHz gives 768000 and falls back to the 384000 document.
    const int r = static_cast<int>(sampleRate);
    return (r == 176400 || r == 192000 || r == 352800) ? juce::String(r) : juce::String("384000");
}

/** The self-biasing cathode: a resistor bridged by 100 Ω and 1 µF in series. */
WDF* TriodeStage::selfBiasedCathode(double rate, const char* resistor, const char* series, const char* capacitor)
{
    // The capacitor blocks steady current, so the bias sees the full 1800 Ω; for fast signals the
    // 100 Ω branch comes in parallel and leaves about 95 Ω.
    auto* rk = parts.make<TerminatedResistor>(1800.0, resistor);
    auto* rk1 = parts.make<TerminatedResistor>(100.0, series);
    auto* ck = parts.make<TerminatedCapacitor>(1e-6, rate, capacitor);
    auto* serieAtCathode = parts.make<Serie>(rk1, ck, "SerieAtCathode");
    return parts.make<Parallel>(rk, serieAtCathode, "ParallelAtCathode");
}

void TriodeStage::finish(ResVoltageSource* grid, WDF* cathode, WDF* plate, const juce::String& solverName,
                         const juce::String& triodeName, const juce::String& documentName,
                         const std::vector<WDF*>& watched)
{
    input = grid;
    // The order grid, cathode, plate must match the resistance list given to the solver below,
    // since both describe the same three ports.
    subtrees = { grid, cathode, plate };
    // The solver takes the port resistances as they are now, so the elements need their final
    // values before this call. The table slot is a fresh one of this stage's own until setTable()
    // replaces it.
    solver = std::make_unique<triodecc_ip_solver>(&params_triodek_model::array_params_triodek_struct[1],
                                                  std::make_shared<TriodeTableSlot>(),
                                                  std::vector<double> { grid->R, cathode->R, plate->R }, solverName);
    // The triode keeps using the solver through a plain pointer, so both live in the stage.
    triode = std::make_unique<triode_cc>(solver.get(), subtrees, triodeName);
    root = triode.get();
    stateName = documentName;
    // A missing or unparsable document gives a null pointer here, and the elements then keep the
    // state they were constructed with.
    if (auto xml = juce::parseXML(findStateDocument(documentName)))
        set_xml_status(xml.get());
    // This comes after the restore and after the supplies have been set. The grid source is named
    // as the one input that changes from sample to sample.
    compile(watched, { grid });
}

Ch1V1a::Ch1V1a(float sampleRate, bool isClean) : TriodeStage("Ch1V1a"), clean(isClean)
{
    const double rate = sampleRate;
    auto* vsrc = parts.make<ResVoltageSource>(1.0, "Vsrc");
    auto* parallelAtCathode = selfBiasedCathode(rate, "Rk", "Rk1", "Ck1");
    auto* Vdd = parts.make<ResVoltageSource>(200000.0, "Vdd");
    // Set before finish(), because a supply keeps the voltage it has when the tree is compiled.
    Vdd->Vs = 413.0;
    auto* Cp = parts.make<TerminatedCapacitor>(1e-9, rate, "Cp");
    // The tone stack takes the sample period, whereas the capacitors made here take the rate.
    toneStack = parts.make<Ch1ToneStack>(1.0 / rate, clean);
    auto* parallelOfTS = parts.make<Parallel>(toneStack, Cp, "ParallelOfTS");
    auto* parallelOfVdd = parts.make<Parallel>(parallelOfTS, Vdd, "ParallelOfVdd");
    // Ch1ToneStack::output() reads zb and Rt, neither of them a plain capacitor, so both are
    // watched. A clean stage at 192 kHz asks for "DualRectifier_ch1_v1a_192000_cln_xml".
    finish(vsrc, parallelAtCathode, parallelOfVdd, "v1a_ch1_dualrectifier_ipsolver", "dualrectifier.v1a.ch1",
           "DualRectifier_ch1_v1a_" + stateRateTag(sampleRate) + (clean ? "_cln_xml" : "_psh_xml"),
           { toneStack->arms.zb, toneStack->arms.Rt });
}

Ch1V2a::Ch1V2a(float sampleRate, bool isClean) : TriodeStage("Ch1V2a"), clean(isClean)
{
    const double rate = sampleRate;
    auto* vsrc = parts.make<ResVoltageSource>(475000.0, "Vsrc");
    auto* rk = parts.make<TerminatedResistor>(1800.0, "rk");
    // This capacitor sits directly across the cathode resistor, beside the 100 Ω and 1 µF branch,
    // so selfBiasedCathode() does not fit this stage.
    auto* ck = parts.make<TerminatedCapacitor>(15e-6, rate, "ck");
    auto* rk0 = parts.make<TerminatedResistor>(100.0, "rk0");
    auto* ck0 = parts.make<TerminatedCapacitor>(1e-6, rate, "ck0");
    auto* sk0 = parts.make<Serie>(rk0, ck0, "sk0");
    auto* pk0 = parts.make<Parallel>(sk0, ck, "pk0");
    auto* pk = parts.make<Parallel>(pk0, rk, "pk");
    auto* vdd = parts.make<ResVoltageSource>(100000.0, "vdd");
    vdd->Vs = 394.0;
    // The output is read across this capacitor and the 330 kΩ beside it. Being a capacitor, it
    // needs no entry in the watched list.
    cpNext = parts.make<TerminatedCapacitor>(47e-12, rate, "cpNext");
    auto* rpNext = parts.make<TerminatedResistor>(330000.0, "rpNext");
    auto* ppNext = parts.make<Parallel>(rpNext, cpNext, "ppNext");
    auto* cp = parts.make<TerminatedCapacitor>(47e-9, rate, "cp");
    WDF* load;
    if (clean)
    {
        // Clean: 3.3 MΩ into 330 kΩ passes about 1/11 of the low end. The 39 pF bridge takes over
        // from about 1.2 kHz, and the highs approach 39 / (39 + 47), about 0.45.
        auto* cp0 = parts.make<TerminatedCapacitor>(2e-9, rate, "cp0");
        auto* rp0 = parts.make<TerminatedResistor>(20000000.0, "rp0");
        auto* sp0 = parts.make<Serie>(cp0, rp0, "sp0");
        auto* pp0 = parts.make<Parallel>(sp0, ppNext, "pp0");
        auto* cp1 = parts.make<TerminatedCapacitor>(39e-12, rate, "cp1");
        auto* rp1 = parts.make<TerminatedResistor>(3300000.0, "rp1");
        auto* pp1 = parts.make<Parallel>(rp1, cp1, "pp1");
        load = parts.make<Serie>(pp1, pp0, "sp1");
    }
    else
    {
        // Pushed: the bridge is 2.039 nF, so it already acts from about 24 Hz and the highs pass
        // almost whole, 2039 / (2039 + 47) or about 0.98. The 20 MΩ lies across the whole divider.
        auto* cp2 = parts.make<TerminatedCapacitor>(2.039e-9, rate, "cp2");
        auto* rp2 = parts.make<TerminatedResistor>(3300000.0, "rp2");
        auto* pp2 = parts.make<Parallel>(rp2, cp2, "pp2");
        auto* sp2 = parts.make<Serie>(pp2, ppNext, "sp2");
        auto* rp3 = parts.make<TerminatedResistor>(20000000.0, "rp3");
        load = parts.make<Parallel>(rp3, sp2, "pp3");
    }
    auto* sp = parts.make<Serie>(cp, load, "sp");
    auto* pp = parts.make<Parallel>(vdd, sp, "pp");
    finish(vsrc, pk, pp, "v2a_ch1_dualrectifier_ipsolver", "dualrectifier.v2a.ch1",
           "DualRectifier_ch1_v2a_" + stateRateTag(sampleRate) + (clean ? "_cln_xml" : "_psh_xml"));
}

Ch3V1a::Ch3V1a(float sampleRate, bool) : TriodeStage("Ch3V1a")
{
    const double rate = sampleRate;
    auto* vsrc = parts.make<ResVoltageSource>(10000.0, "Vsrc");
    auto* parallelAtCathode = selfBiasedCathode(rate, "Rk0", "Rk1", "Ck");
    auto* RpNext = parts.make<TerminatedResistor>(475000.0, "RpNext");
    cpNext = parts.make<TerminatedCapacitor>(2e-11, rate, "CpNext");
    auto* serieNext = parts.make<Serie>(RpNext, cpNext, "SerieForRpNextAndCpNext");
    // outputPot has its default value by now, so Ro is about 225 kΩ. Roc is computed as the
    // remainder, about 25 kΩ, which keeps the sum equal to the pot.
    Ro = parts.make<TerminatedResistor>(static_cast<double>(outputPot * 0.9f), "Ro");
    auto* parallelOut = parts.make<Parallel>(serieNext, Ro, "ParallelForSpNextAndRout");
    Roc = parts.make<TerminatedResistor>(static_cast<double>(outputPot) - Ro->R, "Roc");
    auto* Cp2 = parts.make<TerminatedCapacitor>(1e-9, rate, "Cp2");
    auto* parallelRoc = parts.make<Parallel>(Roc, Cp2, "ParallelForRocAnd1nAtPlate");
    auto* serieOut = parts.make<Serie>(parallelRoc, parallelOut, "SerieAtPlateOut");
    auto* Cp1 = parts.make<TerminatedCapacitor>(2.082e-9, rate, "Cp1");
    auto* Rp1 = parts.make<TerminatedResistor>(519400.0, "Rp1");
    auto* parallel680k = parts.make<Parallel>(Cp1, Rp1, "ParallelFor680kAnd2nAtPlate");
    auto* serieParallel = parts.make<Serie>(parallel680k, serieOut, "SerieForParallelAndSerieAtPlate");
    auto* Rp0 = parts.make<TerminatedResistor>(2200000.0, "Rp0");
    auto* parallel22M = parts.make<Parallel>(Rp0, serieParallel, "ParallelFor2.2MAndSerieAtPlate");
    // Blocks the plate's steady voltage from the divider behind it, so cpNext rests near zero. In
    // the low end that divider passes about 225 / (519.4 + 250), or 0.29, before the 475 kΩ and 20
    // pF low-pass.
    auto* Cp0 = parts.make<TerminatedCapacitor>(2e-8, rate, "Cp0");
    auto* serie20n = parts.make<Serie>(parallel22M, Cp0, "SerieFor20nAndParallelAtPlate");
    auto* vdd = parts.make<ResVoltageSource>(220000.0, "VddAtPlate");
    vdd->Vs = 413.0;
    auto* parallelAtPlate = parts.make<Parallel>(vdd, serie20n, "ParallelAtPlate");
    finish(vsrc, parallelAtCathode, parallelAtPlate, "v1a_ch3_dualrectifier_ipsolver", "dualrectifier.v1a.ch3",
           "DualRectifier_ch3_v1a_" + stateRateTag(sampleRate) + "_noraw_xml");
}

Ch3V2a::Ch3V2a(float sampleRate) : TriodeStage("Ch3V2a")
{
    const double rate = sampleRate;
    auto* vsrc = parts.make<ResVoltageSource>(10.0, "Vsrc");
    auto* parallelAtCathode = selfBiasedCathode(rate, "rk0", "rk1", "ck");
    rp = parts.make<TerminatedResistor>(1475000.0, "Rp");
    auto* Cp = parts.make<TerminatedCapacitor>(2e-8, rate, "Cp");
    auto* serieAtPlate = parts.make<Serie>(rp, Cp, "SerieAtPlate");
    auto* vdd = parts.make<ResVoltageSource>(100000.0, "VddAtPlate");
    vdd->Vs = 394.0;
    auto* parallelAtPlate = parts.make<Parallel>(vdd, serieAtPlate, "ParallelAtPlate");
    // rp is watched because output() reads it and it is a resistor.
    finish(vsrc, parallelAtCathode, parallelAtPlate, "v2a_ch3_dualrectifier_ipsolver", "dualrectifier.v2a.ch3",
           "DualRectifier_ch3_v2a_" + stateRateTag(sampleRate) + "_xml", { rp });
}

// Builds six temporary stages just to copy their port resistances, each of them looking up its
// state document on the way, so call it off the audio thread. The stages must be built at the
// circuit rate, as capacitor port resistances depend on it. The range pointers refer to static
// members and stay valid after the call.
std::vector<TriodeTableFile> tableFiles(float hostRate)
{
    const float rate = circuitRate(hostRate);
    return {
        { "dualRectifier.ch1.v1a.cln.lktable.dat", &Ch1V1a::wvrsForClnMode_, Ch1V1a(rate, true).portResistances() },
        { "dualRectifier.ch1.v1a.psh.lktable.dat", &Ch1V1a::wvrsForPshMode_, Ch1V1a(rate, false).portResistances() },
        { "dualRectifier.ch1.v2a.cln.lktable.dat", &Ch1V2a::wvrsForClnMode_, Ch1V2a(rate, true).portResistances() },
        { "dualRectifier.ch1.v2a.psh.lktable.dat", &Ch1V2a::wvrsForPshMode_, Ch1V2a(rate, false).portResistances() },
        { "dualRectifier.ch3.v1a.nonraw.lktable.dat", &Ch3V1a::wvrsForNonRawMode_, Ch3V1a(rate).portResistances() },
        { "dualRectifier.ch3.v2a.lktable.dat", &Ch3V2a::wvrs_, Ch3V2a(rate).portResistances() },
    };
}
} // namespace MesaDouble3CH
