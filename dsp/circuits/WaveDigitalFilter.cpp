/*
 * Keeps the port resistances, wave values and saved state of wave-digital trees, in which adaptors
 * join two children each and a tree's root meets one subtree per port. Resistances are worked out
 * from the leaves up: an adaptor refreshes both children, then derives its own R and its split
 * gamma from theirs. Waves are rescaled whenever an R changes, so a running circuit keeps its
 * state. Saving, restoring, copying and comparing state go by position in the tree, so both sides
 * need the same shape.
 */
#include "dsp/circuits/WaveDigitalFilter.h"
#include <algorithm>
#include <cmath>

WDF::WDF(double R, double Rdc, const juce::String& name) : R(R), Rdc(Rdc), G(1.0 / R), name(name), halfG(0.5 / R) {}

std::unique_ptr<juce::XmlElement> WDF::get_xml_status() const
{
    auto e = std::make_unique<juce::XmlElement>(name);
    e->setAttribute("a", a);
    e->setAttribute("b", b);
    return e;
}

// Dereferences e, so callers test for null first. A missing attribute leaves that wave as it is.
void WDF::readWaves(const juce::XmlElement* e)
{
    if (e->hasAttribute("a"))
        a = e->getDoubleAttribute("a");
    if (e->hasAttribute("b"))
        b = e->getDoubleAttribute("b");
}

void WDF::set_xml_status(const juce::XmlElement* e)
{
    if (e != nullptr)
        readWaves(e);
}

void WDF::rebalance(double Rnew) noexcept
{
    if (Rnew == R)
        return;
    // With R at zero the ratio k would divide by zero, so the waves stay as they are.
    if (R != 0.0)
    {
        const double k = Rnew / (2.0 * R);
        const double aNew = (0.5 + k) * a + (0.5 - k) * b;
        // Needs the old a, so a is overwritten only afterwards.
        b = a + b - aNew;
        a = aNew;
    }
    R = Rnew;
    if (keepHelpers)
    {
        G = 1.0 / R;
        half = 0.5;
        halfG = 0.5 / R;
    }
}

Adaptor::Adaptor(WDF* left, WDF* right, double R, double Rdc, const juce::String& name)
    : WDF(R, Rdc, name), left(left), right(right)
{
}

std::unique_ptr<juce::XmlElement> Adaptor::get_xml_status() const
{
    auto e = WDF::get_xml_status();
    e->addChildElement(left->get_xml_status().release());
    e->addChildElement(right->get_xml_status().release());
    return e;
}

// Children are matched by order, left then right, whatever their tags; a child without an element
// keeps its state.
void Adaptor::set_xml_status(const juce::XmlElement* e)
{
    if (e == nullptr)
        return;
    readWaves(e);
    if (auto* first = e->getFirstChildElement())
    {
        left->set_xml_status(first);
        if (auto* second = first->getNextElement())
            right->set_xml_status(second);
    }
}

Serie::Serie(WDF* l, WDF* r, const juce::String& name) : Adaptor(l, r, l->R + r->R, 0.0, name)
{
    gamma = l->R / (l->R + r->R);
    l->calculateDCRes();
    r->calculateDCRes();
    // Capped so that open children still add up to exactly the open-circuit mark that combineDC
    // tests for.
    Rdc = std::min(wdfOpenCircuit, l->Rdc + r->Rdc);
}

// Children go first, since R is the sum of theirs. gamma is the left child's share: 100 and 300
// give R = 400 and gamma = 0.25.
void Serie::calculateUpRes() noexcept
{
    left->calculateUpRes();
    right->calculateUpRes();
    rebalance(left->R + right->R);
    gamma = left->R / R;
}

void Serie::calculateDCRes() noexcept
{
    left->calculateDCRes();
    right->calculateDCRes();
    Rdc = std::min(wdfOpenCircuit, left->Rdc + right->Rdc);
}

Parallel::Parallel(WDF* l, WDF* r, const juce::String& name)
    : Adaptor(l, r, l->R * r->R / (l->R + r->R), combineDC(l->Rdc, r->Rdc), name)
{
    gamma = l->R / (l->R + r->R);
}

// An open side carries no direct current, so the other side's value stands alone; otherwise 1000
// and 3000 give 750.
double Parallel::combineDC(double l, double r) noexcept
{
    double result;
    if (l >= wdfOpenCircuit)
        result = r;
    else if (r >= wdfOpenCircuit)
        result = l;
    else
        result = l * r / (l + r);
    return std::min(wdfOpenCircuit, result);
}

void Parallel::calculateUpRes() noexcept
{
    left->calculateUpRes();
    right->calculateUpRes();
    rebalance(left->R * right->R / (left->R + right->R));
    gamma = left->R / (left->R + right->R);
}

void Parallel::calculateDCRes() noexcept
{
    left->calculateDCRes();
    right->calculateDCRes();
    Rdc = combineDC(left->Rdc, right->Rdc);
}

// The port resistance is T / (2C): 1 µF at 48 kHz gives about 10.4 ohms. At DC a capacitor is an
// open circuit.
TerminatedCapacitor::TerminatedCapacitor(double capacitance, double sampleRate, const juce::String& name)
    : WDF(1.0 / sampleRate / (2.0 * capacitance), wdfOpenCircuit, name), T(1.0 / sampleRate), C(capacitance)
{
}

// Rescales this leaf's waves only. The adaptors above hold their old R and gamma until
// calculateUpRes runs on them.
void TerminatedCapacitor::update_capacitance(double newC) noexcept
{
    if (newC == C)
        return;
    C = newC;
    rebalance(T / (2.0 * C));
}

std::unique_ptr<juce::XmlElement> ResVoltageSource::get_xml_status() const
{
    auto e = WDF::get_xml_status();
    e->setAttribute("Vs", Vs);
    return e;
}

void ResVoltageSource::set_xml_status(const juce::XmlElement* e)
{
    if (e == nullptr)
        return;
    readWaves(e);
    if (e->hasAttribute("Vs"))
        Vs = e->getDoubleAttribute("Vs");
}

// Writes no waves, but the empty element still holds this source's place among its siblings, which
// are restored by order.
std::unique_ptr<juce::XmlElement> IdealVoltageSource::get_xml_status() const
{
    return std::make_unique<juce::XmlElement>(name);
}

// The ports start as null and must be filled, and the root set, before the tree is stepped, saved
// or restored.
WDFTree::WDFTree(int ports, const juce::String& treeName)
    : subtrees(static_cast<size_t>(ports), nullptr), name(treeName)
{
}

WDFTree::~WDFTree() = default;

void WDFTree::compile(const std::vector<WDF*>& watched, const std::vector<WDF*>& driven)
{
    linear = std::make_unique<WdfLinearForm>(*this, watched, driven);
}

// False unless both trees have been compiled first.
bool WDFTree::pairWith(const WDFTree& other)
{
    return linear != nullptr && other.linear != nullptr && linear->pairWith(*this, *other.linear, other);
}

std::unique_ptr<juce::XmlElement> WDFTree::get_xml_status() const
{
    auto doc = std::make_unique<juce::XmlElement>(name);
    doc->addChildElement(root->get_xml_status().release());
    auto* ports = doc->createNewChildElement("subtrees");
    for (auto* s : subtrees)
        ports->addChildElement(s->get_xml_status().release());
    return doc;
}

// The first child element goes to the root, and the children of "subtrees" to the ports in order.
// Surplus elements are ignored, and ports without one keep their state.
void WDFTree::set_xml_status(const juce::XmlElement* doc)
{
    if (doc == nullptr)
        return;
    if (auto* rootElement = doc->getFirstChildElement())
        root->set_xml_status(rootElement);
    for (auto* child : doc->getChildIterator())
    {
        if (!child->getTagName().equalsIgnoreCase("subtrees"))
            continue;
        size_t i = 0;
        for (auto* port : child->getChildIterator())
        {
            if (i >= subtrees.size())
                break;
            subtrees[i++]->set_xml_status(port);
        }
        return;
    }
}

namespace
{
// Copies waves only, not resistances or source voltages, and descends only where both sides are
// adaptors.
void copyWaves(WDF& to, const WDF& from) noexcept
{
    to.a = from.a;
    to.b = from.b;
    auto* adaptor = dynamic_cast<Adaptor*>(&to);
    const auto* twin = dynamic_cast<const Adaptor*>(&from);
    if (adaptor != nullptr && twin != nullptr)
    {
        copyWaves(*adaptor->left, *twin->left);
        copyWaves(*adaptor->right, *twin->right);
    }
}
} // namespace

void WDFTree::copyWavesFrom(const WDFTree& twin) noexcept
{
    root->a = twin.root->a;
    root->b = twin.root->b;
    for (size_t j = 0; j < std::min(subtrees.size(), twin.subtrees.size()); ++j)
        copyWaves(*subtrees[j], *twin.subtrees[j]);
}

// Steps the tree until the root's waves hold still, and returns the steps taken, or maxSamples
// when they run out. Only the first four ports are watched.
int WDFTree::settle(int maxSamples, double tolerance) noexcept
{
    int quiet = 0;
    for (int n = 0; n < maxSamples; ++n)
    {
        double before[8], after[8];
        const size_t ports = std::min<size_t>(subtrees.size(), 4);
        for (size_t j = 0; j < ports; ++j)
        {
            before[j] = root->a[j];
            before[4 + j] = root->b[j];
        }
        step();
        double change = 0.0;
        for (size_t j = 0; j < ports; ++j)
        {
            after[j] = root->a[j];
            after[4 + j] = root->b[j];
            change = std::max({ change, std::abs(after[j] - before[j]), std::abs(after[4 + j] - before[4 + j]) });
        }
        // One larger change restarts the count, so a brief pause in a slow swing does not pass as
        // settled. A tree already at rest returns 16.
        quiet = change <= tolerance ? quiet + 1 : 0;
        if (quiet >= 16)
            return n + 1;
    }
    return maxSamples;
}

namespace
{
// Depth first, an element's attributes before its children, so trees of the same shape give lists
// that line up.
void collectNumbers(const juce::XmlElement& e, std::vector<double>& out)
{
    for (int i = 0; i < e.getNumAttributes(); ++i)
        out.push_back(e.getAttributeValue(i).getDoubleValue());
    for (auto* child : e.getChildIterator())
        collectNumbers(*child, out);
}
} // namespace

double WDFTree::largestWaveChange(const juce::XmlElement& before, const juce::XmlElement& after)
{
    std::vector<double> x, y;
    collectNumbers(before, x);
    collectNumbers(after, y);
    // Differing counts mean the states cannot be compared, which is reported as a huge change.
    if (x.size() != y.size())
        return HUGE_VAL;
    double largest = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
        largest = std::max(largest, std::abs(x[i] - y[i]));
    return largest;
}
