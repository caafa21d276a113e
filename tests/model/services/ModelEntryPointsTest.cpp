// The PCI, PCI-X and VME models answer through their own entry points with
// the configuration-register tooltip, the statistics count and the rule
// trees.

#include "model/ProtocolRuleRecord.h"
#include "model/parallel/CPCIDataFieldDefinition.h"
#include "model/parallel/CPCIModelDefinition.h"
#include "model/parallel/PciTestSupport.h"
#include "model/pcie/CPCIePayloadFieldDefinition.h"
#include "model/pcix/CPCIXDataFieldDefinition.h"
#include "model/pcix/CPCIXModelDefinition.h"
#include "model/services/ProtocolRuleTree.h"
#include "model/vme/CVMEModelDefinition.h"

#include "StatisticsStreams.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

namespace ss = statstreams;

#define O "<table border=1>"
#define C "</table>"
#define T2(x) "<tr><td colspan=2><center><h2>" x "</h2></center></td></tr>"

// The name files in a folder of the test's own, set as the folder the
// tooltips read them from for as long as the object lives.
class NameFiles {
public:
    NameFiles(const std::string& vendors, const std::string& devices)
    {
        // The name holds only the process id, so keep one NameFiles object alive at a time: a
        // second would write into the same folder, and the first one destroyed would remove it for
        // both.
        path_ = std::filesystem::temp_directory_path() / ("qb-model-names-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
        std::ofstream(path_ / "pcivendors.ini") << vendors;
        std::ofstream(path_ / "pcidevices.ini") << devices;
        // The folder is a static setting of the class, not of one field object, so it reaches the
        // fields that the models create. It is set after both files are written.
        CPCIePayloadFieldDefinition::SetNameFileFolder(path_.string() + "/");
    }
    ~NameFiles()
    {
        // The setting outlives this object, so it is changed back before the folder goes;
        // otherwise later tests would keep a path to removed files.
        CPCIePayloadFieldDefinition::SetNameFileFolder("");
        std::filesystem::remove_all(path_);
    }

private:
    std::filesystem::path path_;
};

const char* const kVendors = "[PCIVendors]\n8086=Acme & <Sons>\n";
const char* const kDevices = "[8086]\n1234=Widget\n";
const char* const kIdTable = O T2("Vendor ID") "<tr><td>Acme &amp; &lt;Sons&gt;</td><td>0x8086</td></tr>" T2(
    "Device ID") "<tr><td>Widget</td><td>0x1234</td></tr>" C;

std::string ValueTip(CFieldDefinition& field, const std::array<std::uint32_t, 10>& sample)
{
    std::string text;
    // Unlike a direct call to the decoder, no bus, byte enables or folder are passed; the field
    // has to find these on its own.
    field.GetValueToolTip(text, sample, kModeToolTip, 0, nullptr, nullptr, {});
    return text;
}

TEST(ModelEntryPoints, PciDataToolTipDecodesTheConfigurationRegister)
{
    // Must be a named object: an unnamed one would be destroyed at the end of this line, before
    // the first tooltip is read.
    const NameFiles names(kVendors, kDevices);
    CPCIModelDefinition model;
    // The cast gives null if the field is absent or of another class, and the assertion then ends
    // the test before the pointer is used.
    auto* data = dynamic_cast<CPCIDataFieldDefinition*>(model.FindFieldDefinition(1, 1, "Data", 0));
    ASSERT_NE(data, nullptr);
    std::array<std::uint32_t, 10> s{};
    Put(s, *data, 0x12348086);
    Put(s, *data->GetSubField(2), 10);   // Configuration Read
    Put(s, *data->GetSubField(3), 0);    // all four bytes enabled
    Put(s, *data->GetSubField(5), 0);    // offset 0x00
    EXPECT_EQ(ValueTip(*data, s), kIdTable);
    // Only the low half enabled: the vendor alone.
    Put(s, *data->GetSubField(3), 0x0C);
    EXPECT_EQ(ValueTip(*data, s), O T2("Vendor ID") "<tr><td>Acme &amp; &lt;Sons&gt;</td><td>0x8086</td></tr>" C);
    // A memory read: the value text.
    Put(s, *data->GetSubField(2), 6);
    Put(s, *data->GetSubField(3), 0);
    // With command 6 the same data is no register, so its eight hex digits come back without a
    // table.
    EXPECT_EQ(ValueTip(*data, s), "12348086");
}

TEST(ModelEntryPoints, PcixDataToolTipDecodesTheConfigurationRegister)
{
    const NameFiles names(kVendors, kDevices);
    CPCIXModelDefinition model;
    auto* data = dynamic_cast<CPCIXDataFieldDefinition*>(model.FindFieldDefinition(1, 1, "Data", 0));
    ASSERT_NE(data, nullptr);
    std::array<std::uint32_t, 10> s{};
    Put(s, *data, 0x12348086);
    Put(s, *data->GetSubField(2), 10);   // Configuration Read
    Put(s, *data->GetSubField(4), 0);    // offset 0x00
    Put(s, *data->GetSubField(5), 1);    // DWORD command; ByteCnt 0: all bytes enabled
    EXPECT_EQ(ValueTip(*data, s), kIdTable);
}

// Every stream of the count's own tests gives the same counters through
// the model's entry points.
template <class Model, class Clock>
void ExpectCountsThroughModel(const std::vector<ss::Scenario<Clock>>& scenarios, int counters)
{
    for (const auto& sc : scenarios) {
        // A new model for each stream, so counts from one cannot leak into the next.
        Model m;
        // The counting driver is handed the model's four entry points as callables: reset, process
        // a sample, finish the step and read a counter.
        const auto got = ss::CountWith(
            sc.range, sc.clocks, std::size_t(counters), [&](const StatisticsParameters& p) { m.ResetStatistics(p); },
            [&](std::uint64_t i, SampleWords s) { return m.ProcessSample(i, s, 0); },
            [&] { m.FinishStatisticsStep(); }, [&](int i) { return m.GetCounterValue(i); });
        EXPECT_EQ(got, ss::Vector(std::size_t(counters), sc.expected)) << sc.what;
        // Valid counter numbers run from 0 to counters - 1; the nearest number on either side
        // reads as 0.
        EXPECT_EQ(m.GetCounterValue(-1), 0u);
        EXPECT_EQ(m.GetCounterValue(counters), 0u);
    }
}

TEST(ModelEntryPoints, StatisticsCountThroughTheModels)
{
    ExpectCountsThroughModel<CPCIModelDefinition>(ss::PciStreams(), CPCIModelDefinition::kCounterCount);
    ExpectCountsThroughModel<CPCIXModelDefinition>(ss::PcixStreams(), CPCIXModelDefinition::kCounterCount);
    ExpectCountsThroughModel<CVMEModelDefinition>(ss::VmeStreams(), CVMEModelDefinition::kCounterCount);
}

// Two objects of one class share the tables but count on their own.
TEST(ModelEntryPoints, EachModelObjectCountsOnItsOwn)
{
    const auto streams = ss::PciStreams();
    const auto& a = streams.at(1);
    const auto& b = streams.at(3);
    CPCIModelDefinition ma;
    CPCIModelDefinition mb;
    ma.ResetStatistics(ss::Parameters(a.range, a.clocks.size()));
    mb.ResetStatistics(ss::Parameters(b.range, b.clocks.size()));
    // Samples are fed alternately to both models, so a counter or signal state shared between them
    // would spoil both results. The streams may differ in length, so each is guarded by its own
    // size.
    for (std::size_t i = 0; i < std::max(a.clocks.size(), b.clocks.size()); ++i) {
        if (i < a.clocks.size()) {
            const auto s = ss::Make(a.clocks[i]);
            // A return of 1 means the sample was taken. Sample numbers start at the range's first,
            // not at 0.
            EXPECT_EQ(ma.ProcessSample(a.range.first + i, s, 0), 1);
        }
        if (i < b.clocks.size()) {
            const auto s = ss::Make(b.clocks[i]);
            EXPECT_EQ(mb.ProcessSample(b.range.first + i, s, 0), 1);
        }
    }
    // The step is finished after the last sample and before any counter is read.
    ma.FinishStatisticsStep();
    mb.FinishStatisticsStep();
    std::vector<std::uint64_t> ca, cb;
    for (int i = 0; i < CPCIModelDefinition::kCounterCount; ++i) {
        ca.push_back(ma.GetCounterValue(i));
        cb.push_back(mb.GetCounterValue(i));
    }
    EXPECT_EQ(ca, ss::Vector(CPCIModelDefinition::kCounterCount, a.expected));
    EXPECT_EQ(cb, ss::Vector(CPCIModelDefinition::kCounterCount, b.expected));
    // A sample too short for the signals changes nothing.
    const std::uint32_t shortSample[4] = {};
    // Four words are too few, so the call returns 0, and the total read next still equals the
    // finished count.
    EXPECT_EQ(ma.ProcessSample(0, SampleWords(shortSample, 4), 0), 0);
    EXPECT_EQ(ma.GetCounterValue(ss::parallelcounter::Total), a.expected.at(ss::parallelcounter::Total));
}

struct TreeCount {
    int groups = 0;
    int rules = 0;
};

TreeCount Walk(const ProtocolRuleRecord* root)
{
    TreeCount n;
    // The tree has two levels: groups are chained by next, and each group's rules hang from child,
    // again chained by next. A null root gives zero counts. Groups carry id -1; rules have no
    // children and equal id and id2.
    for (const ProtocolRuleRecord* g = root; g; g = g->next) {
        ++n.groups;
        // EXPECT is needed here because ASSERT macros only work in functions that return void.
        EXPECT_EQ(g->id, -1) << g->name;
        for (const ProtocolRuleRecord* r = g->child; r; r = r->next) {
            ++n.rules;
            EXPECT_EQ(r->child, nullptr) << r->name;
            EXPECT_EQ(r->id, r->id2) << r->name;
        }
    }
    return n;
}

TEST(ModelEntryPoints, ProtocolRuleTreesOfTheModels)
{
    struct Case {
        const char* bus;
        const ProtocolRuleRecord* root;
        int groups, rules, firstRuleTopic;
    };
    // Const objects, so the rule trees must be reachable without changing a model.
    const CPCIModelDefinition pci;
    const CPCIXModelDefinition pcix;
    const CVMEModelDefinition vme;
    const Case cases[] = {
        {"PCI", pci.GetProtocolRules(0), 4, 32, 10009},
        {"PCI-X", pcix.GetProtocolRules(0), 4, 71, 11001},
        {"VME", vme.GetProtocolRules(0), 5, 63, 12000},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.root, nullptr) << c.bus;
        const TreeCount n = Walk(c.root);
        EXPECT_EQ(n.groups, c.groups) << c.bus;
        EXPECT_EQ(n.rules, c.rules) << c.bus;
        // The first rule is read through this pointer on the next line, so a missing one ends the
        // test here, including the buses still to come.
        ASSERT_NE(c.root->child, nullptr) << c.bus;
        EXPECT_EQ(c.root->child->helpTopic, c.firstRuleTopic) << c.bus;
    }
    // The argument is not read; every object hands out the one tree.
    EXPECT_EQ(pci.GetProtocolRules(5), pci.GetProtocolRules(0));
    // Compares addresses, not contents: the pointer from a temporary model is the shared PCI tree
    // itself, so callers do not depend on the model for its lifetime.
    EXPECT_EQ(CPCIModelDefinition().GetProtocolRules(0), services::PciProtocolRules());
}

} // namespace
