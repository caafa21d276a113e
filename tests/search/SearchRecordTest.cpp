// Search setup records and the search pattern file: golden files written
// from the record tables round-trip byte for byte, older record versions
// load with their defaults, fields bind by name, and bad input is refused
// whole with its text and nothing merged.

#include "SearchRecordWriter.h"
#include "SearchTestSupport.h"

#include "platform/Archive.h"
#include "search/CSearchSetupList.h"
#include "search/SearchPatternFile.h"
#include "model/CHexFieldDefinition.h"
#include "model/FieldTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace searchtest;

namespace {

// Serializes the whole list into memory, so a test can compare two states of a list byte for byte
// instead of getter by getter.
std::vector<std::uint8_t> Stored(CSearchSetupList& list)
{
    plat::MemoryStream out;
    plat::Archive ar(out, plat::Archive::Mode::Store);
    searchfile::Store(ar, list);
    return out.TakeBytes();
}

searchfile::Outcome Load(CSearchSetupList& list, const std::vector<std::uint8_t>& bytes)
{
    plat::MemoryStream in(bytes);
    return searchfile::Load(in, list);
}

// A file that cannot be opened gives an empty vector, not an exception, so a missing golden file
// shows up as a mismatch with the writer's bytes.
std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct Golden {
    const char* file;
    spfwriter::File content;
};

std::vector<Golden> GoldenFiles()
{
    spfwriter::File pci;
    pci.records = {spfwriter::PciRecord()};
    spfwriter::File both;
    both.records = {spfwriter::PciRecord(), spfwriter::PcieRecord()};
    return {{"pci.spf", pci}, {"pci-pcie.spf", both}};
}

std::string GoldenDir() { return std::string(QB_TEST_SOURCE_DIR) + "/tests/fuzz/corpus/search_pattern_file/"; }

// Every file test binds to the bus models, whichever test runs first.
class SearchPatternFile : public ::testing::Test {
protected:
    void SetUp() override { qbtest::RegisterBusModels(); }
};

TEST_F(SearchPatternFile, GoldenFilesAreTheTablesBytesAndRoundTrip)
{
    qbtest::RegisterBusModels();
    for (const Golden& g : GoldenFiles()) {
        const std::vector<std::uint8_t> bytes = g.content.Bytes();
        // Only this check reads the disk. The load below takes the writer's bytes, so a stale
        // golden file fails here without hiding whether the loader works.
        EXPECT_EQ(ReadBytes(GoldenDir() + g.file), bytes) << g.file << " differs from the writer's bytes";
        CSearchSetupList list;
        const searchfile::Outcome o = Load(list, bytes);
        ASSERT_TRUE(o.ok) << g.file;
        EXPECT_TRUE(o.messages.empty()) << g.file;
        EXPECT_EQ(list.GetSearchSetupCount(), int(g.content.records.size()));
        // Equality holds only because both records are written in the versions the program itself
        // stores (setup 4, pattern 2, field 3); an older record would come back with added words.
        EXPECT_EQ(Stored(list), bytes) << g.file;
    }
}

TEST_F(SearchPatternFile, LoadedFieldsBindToTheModelsDefinitions)
{
    CSearchSetupList list;
    spfwriter::File f;
    f.records = {spfwriter::PciRecord(), spfwriter::PcieRecord()};
    ASSERT_TRUE(Load(list, f.Bytes()).ok);
    CSearchSetup* pci = list.Find(0, 0, false);
    ASSERT_NE(pci, nullptr);
    EXPECT_EQ(pci->GetStartFrom(), 3);
    EXPECT_EQ(pci->GetSearchDirection(), 1);
    EXPECT_EQ(pci->GetStreamDirection(), 1);
    EXPECT_EQ(pci->GetWrapAround(), 1);
    EXPECT_EQ(pci->GetCapabilities(), 2u);
    // Selection sets are 32-bit words: set 3 of PciRecord is 0x80000000, so its bit 31 is the
    // selected one.
    EXPECT_TRUE(pci->IsPatternSelected(3, 31));
    ASSERT_EQ(pci->GetPatternCount(), 2);
    EXPECT_TRUE(pci->IsPatternEnabled(0));
    EXPECT_FALSE(pci->IsPatternEnabled(1));
    CSearchField* address = pci->GetField(0, 0);
    EXPECT_EQ(address->GetFieldDefinition(0), Model(0)->FindFieldDefinition(0, 0, "Address", 0));
    EXPECT_EQ(address->GetFieldDefinition(1), Model(0)->FindFieldDefinition(1, 0, "Address", 0));
    EXPECT_EQ(address->Pattern().high, 0x1FFFu);
    EXPECT_EQ(pci->GetField(1, 1)->Pattern().seqCode, 4);
    EXPECT_EQ(pci->GetField(0, 2)->GetOptionWord(), 0u);   // cleared
    CSearchSetup* pcie = list.Find(100, 0, false);
    ASSERT_NE(pcie, nullptr);
    EXPECT_EQ(pcie->GetPattern(0)->GetPacketType(), 1);
    EXPECT_EQ(pcie->GetField(0, 0)->GetFieldDefinition(0), Model(100)->FindFieldDefinition(0, 0, "FmtType", 1));
}

// Each case writes the same record in a different mix of versions. Its values differ from the
// defaults, so a default can be told from a stored value: setup version 3 has no stream word, so
// the 1 set here is not written and 2 is expected back.
TEST_F(SearchPatternFile, OlderRecordVersionsLoadWithTheirDefaults)
{
    struct Case {
        std::uint32_t setup, pattern, field;
        int stream, usePatterns;
        std::uint32_t capabilities, set0;
        int packetType, sequence;
    } cases[] = {
        {4, 2, 3, 1, 0, 2, 0x11, 1, 4}, {3, 2, 3, 2, 0, 2, 0x11, 1, 4}, {2, 2, 2, 2, 1, 0, 0x11, 1, 2},
        {1, 1, 1, 2, 1, 0, 0, 0, 2},
    };
    for (const Case& c : cases) {
        spfwriter::Record r = spfwriter::PciRecord();
        r.setup.version = c.setup;
        r.setup.stream = 1;
        r.setup.usePatterns = 0;
        r.setup.patterns.resize(1);
        spfwriter::Pattern& p = r.setup.patterns[0].second;
        p.version = c.pattern;
        p.packetType = 1;
        p.fields.resize(1);
        p.fields[0].version = c.field;
        p.fields[0].sequence = 4;
        spfwriter::File f;
        f.records = {r};
        CSearchSetupList list;
        ASSERT_TRUE(Load(list, f.Bytes()).ok) << c.setup << c.pattern << c.field;
        CSearchSetup* s = list.Find(0, 0, false);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetStreamDirection(), c.stream) << c.setup;
        EXPECT_EQ(s->GetUsePatterns(), c.usePatterns) << c.setup;
        EXPECT_EQ(s->GetCapabilities(), c.capabilities) << c.setup;
        EXPECT_EQ(s->GetSelectionSets().size(), 4u);
        EXPECT_EQ(s->GetSelectionSets()[0], c.set0) << c.setup;
        EXPECT_EQ(s->GetPattern(0)->GetPacketType(), c.packetType) << c.pattern;
        EXPECT_EQ(s->GetField(0, 0)->Pattern().seqCode, c.sequence) << c.field;
        // The value comes after the optional words in a field record, so a loader that reads one
        // word too many or too few for a version would not get 0x1000 here.
        EXPECT_EQ(s->GetField(0, 0)->Pattern().value, 0x1000u) << c.field;
    }
}

// The first sampling mode of the bus whose pattern table names the field.
int ModeWith(int bus, const char* name)
{
    for (int m = 0; m < Model(bus)->GetSamplingModeCount(); ++m)
        if (Model(bus)->FindFieldDefinition(0, m, name, 0))
            return m;
    return -1;
}

// Covers three outcomes: an exact name binds to itself, AD[31:0] falls back to AD[63:0] where the
// mode names only the wide one, and other unknown names bind to EXT0. The first and last cases
// store the same name and differ only in mode, so adMode must not be 0.
TEST_F(SearchPatternFile, FieldNamesBindByTheirRules)
{
    const int adMode = ModeWith(0, "AD[63:0]");
    ASSERT_GE(adMode, 0);
    // If this mode also named AD[31:0], the first case would bind to its namesake and the fallback
    // to AD[63:0] would go untested.
    ASSERT_EQ(Model(0)->FindFieldDefinition(0, adMode, "AD[31:0]", 0), nullptr);
    struct Case {
        int mode;
        const char* stored;
        const char* bound;
    } cases[] = {
        {adMode, "AD[31:0]", "AD[63:0]"},
        {adMode, "NoSuchField", "EXT0"},
        {0, "Data", "Data"},
        {0, "AD[31:0]", "EXT0"},
    };
    for (const Case& c : cases) {
        spfwriter::Record r = spfwriter::PciRecord();
        // Key and setup must carry the same mode, because a record whose two modes differ is
        // skipped with a message and the count check below would fail.
        r.mode = r.setup.mode = std::uint32_t(c.mode);
        r.setup.patterns.resize(1);
        r.setup.patterns[0].second.fields.resize(1);
        r.setup.patterns[0].second.fields[0].name = c.stored;
        spfwriter::File f;
        f.records = {r};
        CSearchSetupList list;
        ASSERT_TRUE(Load(list, f.Bytes()).ok) << c.stored;
        ASSERT_EQ(list.GetSearchSetupCount(), 1);
        CSearchField* field = list.GetSetupAt(0)->GetField(0, 0);
        EXPECT_EQ(field->GetName(), c.bound) << c.stored;
        EXPECT_EQ(field->GetFieldDefinition(0), Model(0)->FindFieldDefinition(0, c.mode, c.bound, 0)) << c.stored;
        EXPECT_FALSE(field->IsUnbound());
    }
}

TEST_F(SearchPatternFile, AFieldWithoutNamesakeOrEXT0StaysUnbound)
{
    // A name unknown under a packet type without definitions (99) has no
    // EXT0 to fall back on: it stays unbound, read-only, never encoded, and
    // is stored again by its name.
    spfwriter::Record r = spfwriter::PcieRecord();
    r.setup.patterns[0].second.packetType = 99;
    r.setup.patterns[0].second.fields.resize(1);
    r.setup.patterns[0].second.fields[0].name = "Mystery";
    spfwriter::File f;
    f.records = {r};
    CSearchSetupList list;
    const std::vector<std::uint8_t> bytes = f.Bytes();
    ASSERT_TRUE(Load(list, bytes).ok);
    CSearchField* field = list.GetSetupAt(0)->GetField(0, 0);
    EXPECT_TRUE(field->IsUnbound());
    EXPECT_EQ(field->GetName(), "Mystery");
    EXPECT_EQ(field->GetOptionWord(), 0u);
    EXPECT_EQ(Stored(list), bytes);
    std::vector<std::uint8_t> block = list.GetSetupAt(0)->BuildSearchPatterns(false);
    EXPECT_EQ(block.size(), 68u + 8 + 4 * 14 * 2);
}

// Only the first mask and value pair survives. The record also holds Data's scalar mask and value
// (0x12345678), so reading 0xF0F0 and 0x1234 shows that element 0 replaces them and that the
// second pair is dropped.
TEST_F(SearchPatternFile, VersionTwoWideFieldLoadsAsAScalarPattern)
{
    spfwriter::Record r = spfwriter::PciRecord();
    r.setup.patterns.resize(1);
    spfwriter::Field& w = r.setup.patterns[0].second.fields[1];
    w.version = 2;
    w.wide = 1;
    w.elements = {{0xF0F0, 0x1234}, {0xFFFF, 0x5678}};
    spfwriter::File f;
    f.records = {r};
    CSearchSetupList list;
    ASSERT_TRUE(Load(list, f.Bytes()).ok);
    const CSearchField* field = list.GetSetupAt(0)->GetField(0, 1);
    EXPECT_FALSE(field->IsWide());
    EXPECT_EQ(field->Pattern().mask, 0xF0F0u);
    EXPECT_EQ(field->Pattern().value, 0x1234u);
}

// ---- Bad input -----------------------------------------------------------------------------

struct Held {
    // Starts out with a setup for bus 0 and one for bus 1, so a load that wrongly merges has
    // something to overwrite and the change shows in the stored bytes.
    CSearchSetupList list;
    Held()
    {
        qbtest::RegisterBusModels();
        for (int bus : {0, 1})
            list.GetSearchSetup(bus, 0, false, false, true, Columns(bus), {});
    }
};

// Checks one refusal against a freshly filled list. The ok argument is separate because a refusal
// does not always mean failure: a foreign kind or an unknown file version gives true with a
// message, while damaged content gives false.
void ExpectRefused(const std::vector<std::uint8_t>& bytes, bool ok, const std::string& text, const char* what)
{
    Held h;
    const std::vector<std::uint8_t> before = Stored(h.list);
    const searchfile::Outcome o = Load(h.list, bytes);
    EXPECT_EQ(o.ok, ok) << what;
    // The assertion guards the index into messages below. It leaves only this helper, so the
    // calling test goes on with its next case.
    ASSERT_EQ(o.messages.size(), 1u) << what;
    EXPECT_EQ(o.messages[0], text) << what;
    EXPECT_EQ(Stored(h.list), before) << what << ": something was merged";
}

TEST_F(SearchPatternFile, BadHeadersAndVersionsAreRefusedWithTheirText)
{
    using namespace searchfile;
    // Builds a file of two valid records and lets the caller damage it. Record damage goes into
    // the second one, so a loader that merged record by record would leave the first behind and
    // change the held list.
    auto file = [](auto change) {
        spfwriter::File f;
        f.records = {spfwriter::PciRecord(), spfwriter::PciRecord()};
        f.records[1].setup.patterns[0].second.name = "Other";
        change(f);
        return f.Bytes();
    };
    // For the count cases, the writer puts down the false number but only the real data, so the
    // file cannot satisfy it. A pattern count of 1000 is followed by two patterns, for example.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool ok;
        const char* text;
    } cases[] = {
        {"kind", file([](spfwriter::File& f) { f.kind = "Quorbit Trace Search Pattern Filf"; }), true,
         kNotPatternFileText},
        {"1.1", file([](spfwriter::File& f) { f.minor = 1; }), true, kUnknownVersionText},
        {"2.0", file([](spfwriter::File& f) { f.major = 2; }), true, kUnknownVersionText},
        {"setup 5", file([](spfwriter::File& f) { f.records[1].setup.version = 5; }), false, kReadFailedText},
        {"setup 0", file([](spfwriter::File& f) { f.records[1].setup.version = 0; }), false, kReadFailedText},
        {"pattern 5", file([](spfwriter::File& f) { f.records[1].setup.patterns[1].second.version = 5; }), false,
         kReadFailedText},
        {"field 5", file([](spfwriter::File& f) { f.records[1].setup.patterns[1].second.fields[2].version = 5; }),
         false, kReadFailedText},
        {"record count", file([](spfwriter::File& f) { f.count = 3; }), false, kReadFailedText},
        {"huge record count", file([](spfwriter::File& f) { f.count = 0x7FFFFFFF; }), false, kReadFailedText},
        {"pattern count", file([](spfwriter::File& f) { f.records[1].setup.patternCount = 1000; }), false,
         kReadFailedText},
        {"field count", file([](spfwriter::File& f) { f.records[1].setup.patterns[0].second.fieldCount = 0xFFFFFFF; }),
         false, kReadFailedText},
        {"element count", file([](spfwriter::File& f) {
             // No pairs follow this count. At 16 bytes a pair it claims 4 GiB, which is 2 to the
             // power 32, so a size computed in 32 bits would wrap to 0 and appear to fit.
             auto& fld = f.records[1].setup.patterns[0].second.fields[0];
             fld.wide = 1;
             fld.elementCount = 0x10000000;
         }),
         false, kReadFailedText},
    };
    for (const Case& c : cases)
        ExpectRefused(c.bytes, c.ok, c.text, c.what);
}

TEST_F(SearchPatternFile, EveryCutIsRefusedAndNothingMerged)
{
    spfwriter::File f;
    f.records = {spfwriter::PciRecord(), spfwriter::PcieRecord()};
    const std::vector<std::uint8_t> whole = f.Bytes();
    // Starts at 1 because an empty file is accepted silently, as the next test shows, and stops
    // one byte short of the whole file. A cut inside the kind text counts as a read failure too,
    // not as a foreign file.
    for (std::size_t n = 1; n < whole.size(); ++n)
        ExpectRefused({whole.begin(), whole.begin() + std::ptrdiff_t(n)}, false, searchfile::kReadFailedText,
                      ("cut at " + std::to_string(n)).c_str());
}

TEST_F(SearchPatternFile, VersionZeroAndAnEmptyFileLoadSilently)
{
    spfwriter::File f;
    // Major version 0 is accepted without a message, unlike 1.1 or 2.0. The loaded setup takes the
    // place of the held one for bus 0, which is why its first pattern is then called First.
    f.major = 0;
    f.records = {spfwriter::PciRecord()};
    Held h;
    const searchfile::Outcome zero = Load(h.list, f.Bytes());
    EXPECT_TRUE(zero.ok);
    EXPECT_TRUE(zero.messages.empty());
    EXPECT_EQ(h.list.Find(0, 0, false)->GetPatternName(0), "First");

    Held empty;
    const std::vector<std::uint8_t> before = Stored(empty.list);
    const searchfile::Outcome none = Load(empty.list, {});
    EXPECT_TRUE(none.ok);
    EXPECT_TRUE(none.messages.empty());
    EXPECT_EQ(Stored(empty.list), before);
}

// The key in front of a record must agree with the setup inside it. Each mismatch adds one message
// in file order, but the outcome stays ok and reading goes on behind the skipped record, so the
// third record still reaches bus 0.
TEST_F(SearchPatternFile, ARecordForAnotherBusIsSkippedAndTheNextLoads)
{
    spfwriter::File f;
    spfwriter::Record wrong = spfwriter::PciRecord();
    wrong.bus = 1;   // keyed PCI-X, holds PCI
    spfwriter::Record wrongMode = spfwriter::PciRecord();
    wrongMode.setup.mode = 2;   // keyed mode 0
    spfwriter::Record right = spfwriter::PciRecord();
    f.records = {wrong, wrongMode, right};
    Held h;
    // An untouched bus 1 setup made with the same arguments as in Held. Comparing against it shows
    // that the skipped record left none of its sets, such as 0x11, behind.
    CSearchSetupList reference;
    reference.GetSearchSetup(1, 0, false, false, true, Columns(1), {});
    const searchfile::Outcome o = Load(h.list, f.Bytes());
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(o.messages, (std::vector<std::string>{CSearchSetup::kWrongBusText,
                                                    CSearchSetup::kWrongSamplingModeText}));
    EXPECT_EQ(h.list.GetSearchSetupCount(), 2);
    EXPECT_EQ(h.list.Find(1, 0, false)->GetPatternName(0), "SearchPCIX0");
    EXPECT_EQ(h.list.Find(1, 0, false)->GetSelectionSets(), reference.Find(1, 0, false)->GetSelectionSets());
    EXPECT_EQ(h.list.Find(1, 0, false)->GetCapabilities(), 0u);
    EXPECT_EQ(h.list.Find(0, 0, false)->GetPatternName(0), "First");
}

// A setup is replaced when its key is already in the list. Comparing the stored bytes also catches
// patterns or fields being appended to the existing setup, which the setup count alone would miss.
TEST_F(SearchPatternFile, LoadingTwiceAddsNoSetup)
{
    spfwriter::File f;
    f.records = {spfwriter::PciRecord(), spfwriter::PcieRecord()};
    CSearchSetupList list;
    ASSERT_TRUE(Load(list, f.Bytes()).ok);
    const std::vector<std::uint8_t> once = Stored(list);
    ASSERT_TRUE(Load(list, f.Bytes()).ok);
    EXPECT_EQ(list.GetSearchSetupCount(), 2);
    EXPECT_EQ(Stored(list), once);
}

TEST_F(SearchPatternFile, FilesOnDiskAndTheirErrors)
{
    const std::string dir = testing::TempDir();
    CSearchSetupList list;
    qbtest::RegisterBusModels();
    CSearchSetup* s = list.GetSearchSetup(0, 0, false, false, true, Columns(0), {});
    // The second setup is there so that the count of 1 after reading proves WriteFile stored only
    // the setup it was given, not the whole list.
    list.GetSearchSetup(3, 0, false, false, true, Columns(3), {});
    EXPECT_TRUE(searchfile::WriteFile(dir + "/one.spf", list, s).ok);
    CSearchSetupList other;
    EXPECT_TRUE(searchfile::ReadFile(dir + "/one.spf", other).ok);
    EXPECT_EQ(other.GetSearchSetupCount(), 1);
    const searchfile::Outcome missing = searchfile::ReadFile(dir + "/no/such.spf", other);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.messages, std::vector<std::string>{searchfile::kReadFailedText});
    const searchfile::Outcome bad = searchfile::WriteFile(dir + "/no/such/dir/x.spf", list);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.messages, std::vector<std::string>{searchfile::kCreateFailedText});
}

} // namespace

namespace {

TEST(SearchFieldRecord, WideFieldsRoundTripAndTakeTheDefinitionsElementCount)
{
    // The cases hold raw pointers, so d128 and d96 must outlive the loop. The expected split is 2
    // elements of 64 bits for the first and 3 of 32 bits for the second.
    auto d128 = MakeField<CHexFieldDefinition>("Payload", 128, kFlagConsecutive | kFlagAddress);
    auto d96 = MakeField<CHexFieldDefinition>("Narrow", 96, kFlagConsecutive);
    struct Case {
        CFieldDefinition* definition;
        std::vector<std::uint64_t> values, masks;   // as set
        std::size_t elements;                       // the definition's count
        std::uint64_t elementMask;
        std::size_t storedElements;                 // elements a record carries before binding
    } cases[] = {
        {d128.get(), {0x1122334455667788ull, 0x99}, {~0ull, 0xFF}, 2, ~0ull, 5},
        {d96.get(), {0x1122334455667788ull, 0x99, 7}, {~0ull, 0xFF, 1}, 3, 0xFFFFFFFFull, 1},
    };
    for (const Case& c : cases) {
        CSearchField f;
        f.SetDefinition(c.definition, c.definition, 1);
        // Gives the field a scalar pattern first, so the mask of 0 after SetWidePattern shows a
        // real reset and not just the initial state.
        ASSERT_EQ(f.ParseText("1234"), 0);
        f.SetWidePattern(c.values, c.masks);
        EXPECT_TRUE(f.IsWide());
        EXPECT_EQ(f.Pattern().mask, 0u) << "the scalar pattern is cleared";
        std::vector<std::uint64_t> v, m;
        f.GetWidePattern(v, m);
        ASSERT_EQ(v.size(), c.elements);
        for (std::size_t i = 0; i < c.elements; ++i) {
            // Missing input elements count as 0 and bits above the element width are cut: in the
            // 96-bit case 0x1122334455667788 becomes 0x55667788.
            EXPECT_EQ(v[i], (i < c.values.size() ? c.values[i] : 0) & c.elementMask);
            EXPECT_EQ(m[i], (i < c.masks.size() ? c.masks[i] : 0) & c.elementMask);
        }
        plat::MemoryStream out;
        plat::Archive store(out, plat::Archive::Mode::Store);
        f.Serialize(store);
        plat::MemoryStream in(out.Bytes());
        plat::Archive load(in, plat::Archive::Mode::Load);
        CSearchField back;
        back.Serialize(load);
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_TRUE(back.IsUnbound());
        back.BindLoaded(c.definition, c.definition);
        std::vector<std::uint64_t> bv, bm;
        back.GetWidePattern(bv, bm);
        EXPECT_EQ(bv, v);
        EXPECT_EQ(bm, m);

        // A record carrying another element count binds to the definition's.
        spfwriter::Field rec;
        rec.name = "Payload";
        rec.wide = 1;
        // Pairs are mask first, value second: element 0 is mask 1 and value 10. Five stored pairs
        // are cut to 2 for the 128-bit definition, and one is extended to 3 for the 96-bit one,
        // with element 0 kept in both.
        for (std::size_t i = 0; i < c.storedElements; ++i)
            rec.elements.push_back({i + 1, i + 10});
        spfwriter::Bytes bytes;
        rec.Write(bytes);
        plat::MemoryStream in2(bytes.b);
        plat::Archive load2(in2, plat::Archive::Mode::Load);
        CSearchField odd;
        odd.Serialize(load2);
        odd.BindLoaded(c.definition, c.definition);
        std::vector<std::uint64_t> ov, om;
        odd.GetWidePattern(ov, om);
        EXPECT_EQ(ov.size(), c.elements);
        EXPECT_EQ(ov[0], 10u);
        EXPECT_EQ(om[0], 1u);
    }
}

} // namespace
