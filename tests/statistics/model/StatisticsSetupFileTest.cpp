// The statistics setup file and the statistics template file: byte-exact
// round trips, the golden start, long texts, refused files with their
// messages (the target unchanged), files cut short, older sub-setup
// records, field re-binding, and templates.

#include "StatisticsTestSupport.h"

#include "model/CModelDefinition.h"
#include "setup/CEventPattern.h"
#include "model/CField.h"
#include "setup/analyzer/SetupFileError.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/model/CStatisticsEventCounter.h"
#include "statistics/model/StatisticsSetupFile.h"
#include "support/ArchiveTestSupport.h"
#include "support/SetupFileVersions.h"

#include <algorithm>
#include <cstring>

namespace {

// Stores setups and templates into memory, loads them back and compares bytes, so a difference in
// a part that no getter is asked about still shows. StoreFile, LoadFile and their template
// counterparts wrap the archive calls, and LoadMessage turns a refusal into text. Damaged and
// older files are put together from FileStart and SubSetupRecord, or by giving a good file another
// header. Tests of a refused load store the target before and after it, or compare its field
// order, to prove that the load left nothing half done.
std::vector<std::uint8_t> StoreFile(CStatisticsSetup& s, CStatisticsViewState v = {})
{
    plat::MemoryStream out;
    plat::Archive ar(out, plat::Archive::Mode::Store);
    stats::StoreSetupFile(ar, s, v);
    return out.Bytes();
}

// Lets exceptions pass to the caller, since the truncation test expects them. The input stream is
// made from the finished bytes, so a load sees exactly the length it is given.
void LoadFile(const std::vector<std::uint8_t>& bytes, CStatisticsSetup& s, CStatisticsViewState& v)
{
    plat::MemoryStream in(bytes);
    plat::Archive ar(in, plat::Archive::Mode::Load);
    stats::LoadSetupFile(ar, s, v);
}

std::vector<std::uint8_t> StoreTemplate(CStatisticsSetup& s)
{
    plat::MemoryStream out;
    plat::Archive ar(out, plat::Archive::Mode::Store);
    stats::StoreTemplateFile(ar, s);
    return out.Bytes();
}

void LoadTemplate(const std::vector<std::uint8_t>& bytes, CStatisticsSetup& s)
{
    plat::MemoryStream in(bytes);
    plat::Archive ar(in, plat::Archive::Mode::Load);
    stats::LoadTemplateFile(ar, s);
}

// The message of a refused load, or "loaded".
std::string LoadMessage(const std::vector<std::uint8_t>& bytes, CStatisticsSetup& s)
{
    CStatisticsViewState v;
    try {
        LoadFile(bytes, s, v);
        return "loaded";
    } catch (const plat::ArchiveError& e) {
        return e.what();
    }
}

// The names in column order, which is how the template tests see a moved column.
std::vector<std::string> FieldNames(const CEventPattern& e)
{
    std::vector<std::string> names;
    for (const CField* f : e.GetFields())
        names.push_back(f->GetName());
    return names;
}

// A file header, the default view state and a setup record of a bus with
// hand-written sub-setup records.
Bytes FileStart(int bus, std::uint32_t subSetups)
{
    Bytes b;
    // Header text, then major and minor version. A text has a length byte in front, so this part
    // takes 1 + 29 + 8 = 38 bytes.
    b.Text("Quorbit Statistics Setup File").U32(1).U32(0);
    // The view state of a file stored without a window, 16 bytes.
    b.U32(1).U32(0).U32(1).U32(0);
    b.U32(1).U32(static_cast<std::uint32_t>(bus)).Text("Statistics Setup").U32(subSetups);
    b.U32(127).U32(9).U32(0).U32(0).U32(1).Text("notes").U32(0).U32(1).U32(4).U32(0).U32(1).U32(2).U32(3);
    b.b.push_back(0);   // word list
    b.b.push_back(0);
    b.b.push_back(0);   // external input names
    b.b.push_back(0);
    // The PCIe setup record carries three more words here; without them the sub-setup records
    // would be read from the wrong place.
    if (bus > 99)
        b.U32(0).U32(0).U32(0);
    return b;
}

// An empty sub-setup record of a version.
void SubSetupRecord(Bytes& b, std::uint32_t version, std::uint32_t mode)
{
    b.U32(version).Text("Old").U32(mode);
    // The timing frequency index came with version 3.
    if (version >= 3)
        b.U32(5);
    // The last three zeros are the numbers of events, counter pages and charts, so no nested
    // records follow.
    b.U32(0).U32(0).U32(0).U64(0).U64(~std::uint64_t(0)).U32(0).U32(0).U32(0);
    // The capability word came with version 2 and closes the record.
    if (version >= 2)
        b.U32(0x42);
}

class StatisticsSetupFile : public statstest::Fixture {};

TEST_F(StatisticsSetupFile, NewSetupsRoundTripByteIdentical)
{
    // Four buses cover the differences in the setup record, PCIe with its additional words among
    // them.
    for (int bus : {0, 1, 3, 100}) {
        SCOPED_TRACE(bus);
        CStatisticsSetup s = New(bus);
        s.SetNotes("my notes");
        s.SetExternalInputName(1, "Strobe");
        s.SetWordList({1, 2, 3});
        s.SetPcieWord(2, 9);
        s.GetSubSetup(0)->SetAddressRangeStart(0x123456789ull);
        s.GetEventCounter(0, 1)->GetCounter(2)->SetEnabled(false);
        CStatisticsViewState view;
        view.activeTab = 1;
        view.pages = {1, 0, 1};
        const std::vector<std::uint8_t> first = StoreFile(s, view);
        CStatisticsSetup loaded;
        CStatisticsViewState loadedView;
        LoadFile(first, loaded, loadedView);
        EXPECT_EQ(loadedView, view);
        EXPECT_EQ(loaded.GetNotes(), "my notes");
        EXPECT_EQ(loaded.GetExternalInputName(1), "Strobe");
        EXPECT_EQ(loaded.GetSubSetup(0)->GetAddressRangeStart(), 0x123456789ull);
        EXPECT_FALSE(loaded.GetEventCounter(0, 1)->GetCounter(2)->IsEnabled());
        // The PCIe words are stored for that bus alone, so on the others the value 9 is lost and a
        // loaded setup has 0.
        EXPECT_EQ(loaded.GetPcieWord(2), bus == 100 ? 9u : 0u);
        // Eight counters on eight events, less the one disabled above, leave seven used events
        // after loading.
        EXPECT_EQ(loaded.GetSubSetup(0)->GetEventCounter(1)->GetUsedEventCount(), 7);
        // A field is stored by name, so its definition has to be looked up again by the load. One
        // left null would not show in the byte comparison.
        for (int i = 0; i < loaded.GetSubSetupCount(); ++i)
            for (const CEventPattern* e : loaded.GetSubSetup(i)->GetEvents())
                for (const CField* f : e->GetFields())
                    EXPECT_NE(f->GetDefinition(), nullptr);
        // Storing the loaded setup again covers the parts that have no check of their own above.
        EXPECT_EQ(StoreFile(loaded, loadedView), first);
    }
}

TEST_F(StatisticsSetupFile, GoldenStart)
{
    CStatisticsSetup s = New(0);
    const std::vector<std::uint8_t> file = StoreFile(s);
    Bytes expected;
    expected.Text("Quorbit Statistics Setup File").U32(1).U32(0);
    expected.U32(1).U32(0).U32(1).U32(0);   // view state without a window
    // The expected bytes are written by hand, with the defaults of a new setup, so a change made
    // alike in storing and loading is still noticed.
    expected.U32(1).U32(0).Text("Statistics Setup").U32(3);
    expected.U32(127).U32(9).U32(0).U32(0).U32(1);
    expected.Text("You can add your personal notes here!");
    expected.U32(0).U32(1).U32(4).U32(0).U32(1).U32(2).U32(3);
    // The word list and the external input names, both empty.
    expected.b.insert(expected.b.end(), {0, 0, 0, 0});
    // The start of the first sub-setup record: version 3, its name, sampling mode 0 and timing
    // frequency index 0.
    expected.U32(3).Text("TRANSFER").U32(0).U32(0);
    // Stops the test before the range below could run past the end of a file that is too short.
    ASSERT_GE(file.size(), expected.b.size());
    // 0x1D is 29, the length of the header text.
    EXPECT_EQ(file[0], 0x1D);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(expected.b.size())),
              expected.b);
}

TEST_F(StatisticsSetupFile, LongTitlesKeepTheirLength)
{
    // The length takes one byte up to 254. From 255 on a byte 0xFF announces a 16-bit length, and
    // 0xFFFF in that place announces a 32-bit one. 65534 already uses the long form: FF, FF FF,
    // then FE FF 00 00, low byte first.
    const struct {
        std::size_t length;
        std::vector<std::uint8_t> prefix;
    } cases[] = {{254, {0xFE}}, {255, {0xFF, 0xFF, 0x00}}, {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
                 {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        CStatisticsSetup s = New(3);
        s.SetTitle(std::string(c.length, 't'));
        const std::vector<std::uint8_t> file = StoreFile(s);
        // 1 + 29 + 8 + 16 + 8 = 62, the place of the title's length prefix.
        const std::size_t at = 1 + 29 + 8 + 16 + 8;   // header, view state, version and bus id
        ASSERT_GT(file.size(), at + c.prefix.size());
        EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + at, file.begin() + static_cast<std::ptrdiff_t>(at + c.prefix.size())),
                  c.prefix);
        CStatisticsSetup loaded;
        CStatisticsViewState v;
        LoadFile(file, loaded, v);
        EXPECT_EQ(loaded.GetTitle(), s.GetTitle());
        EXPECT_EQ(StoreFile(loaded), file);
    }
}

TEST_F(StatisticsSetupFile, RefusedFilesChangeNothing)
{
    CStatisticsSetup pci = New(0);
    const std::vector<std::uint8_t> good = StoreFile(pci);
    // Puts a new header before the body of a good file: the first 38 bytes are the old one. The
    // rest is valid, so the header alone decides the outcome.
    auto header = [&](const std::string& kind, std::uint32_t major, std::uint32_t minor) {
        Bytes b;
        b.Text(kind).U32(major).U32(minor);
        std::vector<std::uint8_t> file = b.b;
        file.insert(file.end(), good.begin() + 38, good.end());
        return file;
    };
    // The second record is valid and the number of sub-setups fits VME, which leaves the version
    // of the first as the reason for the refusal.
    auto subVersion = [&](std::uint32_t version) {
        Bytes b = FileStart(3, 2);
        SubSetupRecord(b, version, 0);
        SubSetupRecord(b, 3, 1);
        return b.b;
    };
    // One sub-setup, whatever the bus. Ids 2 and 7 are refused for the bus itself, while id 3 gets
    // as far as the check of the number, since VME needs two.
    auto bus = [&](int id) {
        Bytes b = FileStart(id, 1);
        SubSetupRecord(b, 3, 0);
        return b.b;
    };
    // Puts 0xFFFFFFFF in place of the number of events (0), counter pages (1) or charts (2). The
    // load has to report a damaged archive for a number that the remaining bytes cannot satisfy.
    auto withCount = [&](int which) {
        Bytes b = FileStart(3, 2);
        b.U32(3).Text("Old").U32(0).U32(0).U32(0).U32(0).U32(0).U64(0).U64(0);
        for (int k = 0; k < 3; ++k)
            b.U32(k == which ? 0xFFFFFFFFu : 0);
        b.U32(0);
        return b.b;
    };
    // One page with nine complete counters. The records are really there, so the refusal comes
    // from the limit of eight and not from a lack of data.
    auto pageCounters = [&] {
        Bytes b = FileStart(3, 2);
        b.U32(3).Text("Old").U32(0).U32(0).U32(0).U32(0).U32(0).U64(0).U64(0).U32(0).U32(1).U32(0).U32(0);
        b.U32(1).Text("Page").U32(0).U32(0).U32(0).U32(9);
        for (int k = 0; k < 9; ++k)
            b.U32(1).Text("c").Text("").U32(0).Text("").U32(1);
        return b.b;
    };
    // A page of version 2 with no counters in it.
    auto pageVersion = [&] {
        Bytes b = FileStart(3, 2);
        b.U32(3).Text("Old").U32(0).U32(0).U32(0).U32(0).U32(0).U64(0).U64(0).U32(0).U32(1).U32(0).U32(0);
        b.U32(2).Text("Page").U32(0).U32(0).U32(0).U32(0);
        return b.b;
    };
    auto counterVersion = [&] {
        Bytes b = FileStart(3, 2);
        b.U32(3).Text("Old").U32(0).U32(0).U32(0).U32(0).U32(0).U64(0).U64(0).U32(0).U32(1).U32(0).U32(0);
        // Read on past the unknown counter, the rest would be a whole file.
        b.U32(1).Text("Page").U32(0).U32(0).U32(0).U32(1).U32(2);
        SubSetupRecord(b, 3, 1);
        return b.b;
    };
    // The number of charts is 1 and the chart's version is 2. A valid sub-setup record follows, so
    // that reading on would find more data instead of the end.
    auto chartVersion = [&] {
        Bytes b = FileStart(3, 2);
        b.U32(3).Text("Old").U32(0).U32(0).U32(0).U32(0).U32(0).U64(0).U64(0).U32(0).U32(0).U32(1).U32(0);
        b.U32(2);
        SubSetupRecord(b, 3, 1);
        return b.b;
    };
    // VME has the sampling modes 0 and 1, which makes 2 the first one out of range.
    auto modeOutOfRange = [&] {
        Bytes b = FileStart(3, 2);
        SubSetupRecord(b, 3, 2);
        return b.b;
    };
    // The second word after the name is the timing frequency index; 14 is one past the highest
    // allowed, 13.
    auto timingOutOfRange = [&] {
        Bytes b = FileStart(3, 2);
        b.U32(3).Text("Old").U32(0).U32(14).U32(0).U32(0).U32(0).U64(0).U64(0).U32(0).U32(0).U32(0).U32(0);
        return b.b;
    };
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        std::string message;
    } cases[] = {
        {"other header", header("Quorbit Setup File", 1, 0), "This is not a Statistics Setup file!"},
        {"version 1.1", header("Quorbit Statistics Setup File", 1, 1), "Unknown version of the Statistics Setup file!"},
        {"version 2.0", header("Quorbit Statistics Setup File", 2, 0), "Unknown version of the Statistics Setup file!"},
        {"bus 2", bus(2), "Wrong model definition in loaded file!\nCheck file etc."},
        {"bus 7", bus(7), "Unable to load file!\nCheck file type etc."},
        {"sub-setup version 4", subVersion(4), "Unknown version of the Statistics Setup file!"},
        {"sub-setup version 0", subVersion(0), "Unknown version of the Statistics Setup file!"},
        {"page version 2", pageVersion(), "Unknown version of the Statistics Setup file!"},
        {"counter version 2", counterVersion(), "Unknown version of the Statistics Setup file!"},
        {"chart version 2", chartVersion(), "Unknown version of the Statistics Setup file!"},
        {"sub-setups not the modes", bus(3), "The statistics setup file holds 1 sub-setups, but the VME bus has 2."},
        {"mode out of range", modeOutOfRange(), "The sampling mode 2 of the sub-setup \"Old\" is not one of the bus."},
        {"timing index", timingOutOfRange(),
         "The timing frequency index 14 of the sub-setup \"Old\" is outside 0 to 13."},
        {"nine counters", pageCounters(), "The counter page \"Page\" holds 9 counters, but the bus has 8 events."},
        {"events 0xFFFFFFFF", withCount(0), "archive is truncated or damaged"},
        {"pages 0xFFFFFFFF", withCount(1), "archive is truncated or damaged"},
        {"charts 0xFFFFFFFF", withCount(2), "archive is truncated or damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The target is a PCI setup with a title of its own, so a load that wrote to it before
        // refusing would change the bytes stored below.
        CStatisticsSetup target = New(0);
        target.SetTitle("kept");
        const std::vector<std::uint8_t> before = StoreFile(target);
        const std::string message = LoadMessage(c.file, target);
        EXPECT_NE(message, "loaded");
        if (!c.message.empty()) {
            EXPECT_EQ(message, c.message);
        }
        EXPECT_EQ(StoreFile(target), before);
    }
    // Version 0.0 is older than 1.0 and is accepted, here into a setup that had no bus before.
    CStatisticsSetup zero;
    EXPECT_EQ(LoadMessage(header("Quorbit Statistics Setup File", 0, 0), zero), "loaded");
    EXPECT_EQ(zero.GetSubSetupCount(), 3);
}

// The versions the statistics setup file and the statistics template file
// take, as the analyzer's files take them: 1.0 and every older one; a newer
// one (a major version read as negative included) is refused.
TEST_F(StatisticsSetupFile, VersionsTakenAndRefused)
{
    CStatisticsSetup pci = New(0);
    const std::vector<std::uint8_t> good = StoreFile(pci);
    const std::vector<std::uint8_t> tpl = StoreTemplate(pci);
    for (const qbtest::SetupFileVersion& c : qbtest::kSetupFileVersions) {
        SCOPED_TRACE(c.Text());
        Bytes file;
        file.Text("Quorbit Statistics Setup File").U32(c.major).U32(c.minor);
        // Skips the old header: the length byte, 29 characters and two version words.
        file.b.insert(file.b.end(), good.begin() + 1 + 29 + 8, good.end());
        CStatisticsSetup target = New(0);
        EXPECT_EQ(LoadMessage(file.b, target), c.taken ? "loaded" : "Unknown version of the Statistics Setup file!");

        Bytes t;
        t.Text("Quorbit Setup Template File").U32(c.major).U32(c.minor);
        // The header text of a template has 27 characters, so its body begins at byte 36.
        t.b.insert(t.b.end(), tpl.begin() + 1 + 27 + 8, tpl.end());
        CStatisticsSetup tplTarget = New(0);
        std::string message = "loaded";
        try {
            LoadTemplate(t.b, tplTarget);
        } catch (const setup::SetupFileError& e) {
            // A refused template is expected as a SetupFileError; any other exception leaves the
            // test and fails it.
            message = e.what();
        }
        EXPECT_EQ(message, c.taken ? "loaded" : "Unknown version of the setup template file!");
    }
}

TEST_F(StatisticsSetupFile, CutAtEveryByteChangesNothing)
{
    // A small file that still holds every kind of record.
    CStatisticsSetup small = New(100);
    CSubStatisticsSetup& sub = *small.GetSubSetup(0);
    // The load below runs once for each byte of the file, so the file is made small first. The
    // ASSERT also ends this loop should RemoveEvent refuse, which would otherwise repeat for ever.
    while (sub.GetEvents().size() > 2)
        ASSERT_TRUE(sub.RemoveEvent(2, false));
    // Counts down to chart 1 and leaves chart 0 as it is: with four charts i takes the values 3, 2
    // and 1. The charts are reduced to one element and not emptied, so element records stay in the
    // file.
    for (std::size_t i = sub.GetChartDefinitions().size(); i-- > 1;)
        while (sub.GetChartDefinition(static_cast<int>(i))->GetElementCount() > 1)
            sub.GetChartDefinition(static_cast<int>(i))->RemoveElementAt(0);
    const std::vector<std::uint8_t> file = StoreFile(small);
    // A PCI target for a PCIe file, so that a partly applied load would differ clearly.
    CStatisticsSetup target = New(0);
    const std::vector<std::uint8_t> before = StoreFile(target);
    // n is the length that remains, from the empty file up to one byte short of the whole.
    for (std::size_t n = 0; n < file.size(); ++n) {
        const std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        CStatisticsViewState v;
        EXPECT_THROW(LoadFile(cut, target, v), plat::ArchiveError) << n;
        // One failing length is enough; without the break the following ones could fill the log
        // with the same failure.
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_EQ(StoreFile(target), before);
}

TEST_F(StatisticsSetupFile, OlderSubSetupRecordsLoadWithDefaults)
{
    for (std::uint32_t version : {1u, 2u, 3u}) {
        SCOPED_TRACE(version);
        Bytes b = FileStart(3, 2);
        // Modes 0 and 1, one for each sub-setup, as VME requires.
        SubSetupRecord(b, version, 0);
        SubSetupRecord(b, version, 1);
        CStatisticsSetup s;
        EXPECT_EQ(LoadMessage(b.b, s), "loaded");
        ASSERT_EQ(s.GetSubSetupCount(), 2);
        EXPECT_EQ(s.GetSubSetup(1)->GetSamplingMode(), 1);
        // A value that the version does not store is loaded as 0: version 1 has neither of the
        // two, version 2 has the capability, and version 3 has both.
        EXPECT_EQ(s.GetSubSetup(0)->GetTimingFrequencyIndex(), version >= 3 ? 5u : 0u);
        EXPECT_EQ(s.GetSubSetup(0)->GetCapability(), version >= 2 ? 0x42u : 0u);
        EXPECT_EQ(s.GetNotes(), "notes");
    }
}

TEST_F(StatisticsSetupFile, FieldsBindByNameOrToExt0)
{
    CStatisticsSetup s = New(0);
    const CModelDefinition* m = s.GetModelDefinition();
    int mode = 0;
    // Searches for a sampling mode that knows both names, because the test needs the old name's
    // successor and the fallback in one event. The limit of 3 keeps the search within the PCI
    // modes.
    while (mode < 3 && !(m->FindFieldDefinition(0, mode, "AD[63:0]", 0) && m->FindFieldDefinition(0, mode, "EXT0", 0)))
        ++mode;
    ASSERT_LT(mode, 3) << "no PCI sampling mode knows both AD[63:0] and EXT0";
    // Fields stored under an old and an unknown name.
    for (const char* name : {"AD[31:0]", "Nonesuch"}) {
        auto f = std::make_unique<CField>();
        f->SetName(name);
        // Both fields go in at index 0, so the second one, "Nonesuch", ends up in front of
        // "AD[31:0]".
        ASSERT_TRUE(s.GetEvent(mode, 0)->InsertField(0, std::move(f)));
    }
    CStatisticsSetup loaded;
    ASSERT_EQ(LoadMessage(StoreFile(s), loaded), "loaded");
    const CEventPattern& e = *loaded.GetEvent(mode, 0);
    // The unknown name falls back to EXT0, whereas the old name AD[31:0] is carried over to
    // AD[63:0]. The field's own name changes along with its definition.
    EXPECT_EQ(e.GetField(0)->GetName(), "EXT0");
    // Comparing pointers works across the two setups, as both refer to the same definitions of the
    // bus.
    EXPECT_EQ(e.GetField(0)->GetDefinition(), m->FindFieldDefinition(0, mode, "EXT0", 0));
    EXPECT_EQ(e.GetField(1)->GetName(), "AD[63:0]");
    EXPECT_EQ(e.GetField(1)->GetDefinition(), m->FindFieldDefinition(0, mode, "AD[63:0]", 0));
}

TEST_F(StatisticsSetupFile, TemplateOfAnotherBusIsRefused)
{
    CStatisticsSetup vme = New(3);
    const std::vector<std::uint8_t> tpl = StoreTemplate(vme);
    CStatisticsSetup pci = New(0);
    // A moved column gives the target an order other than the default, so a load that reset the
    // fields before refusing would be seen.
    ASSERT_TRUE(pci.GetSubSetup(0)->MoveFieldColumn(0, 2));
    const std::vector<std::string> before = FieldNames(*pci.GetEvent(0, 3));
    try {
        LoadTemplate(tpl, pci);
        // Reached if the foreign template is accepted; without this line the test would pass in
        // that case.
        ADD_FAILURE() << "loaded";
    } catch (const setup::SetupFileError& e) {
        EXPECT_STREQ(e.what(), "This is a setup template file, but it is not for the current bus model.");
    }
    EXPECT_EQ(FieldNames(*pci.GetEvent(0, 3)), before);
}

TEST_F(StatisticsSetupFile, PcieTemplateHoldsEveryPacketType)
{
    CStatisticsSetup pcie = New(100);
    const std::vector<std::uint8_t> tpl = StoreTemplate(pcie);
    plat::MemoryStream in(tpl);
    plat::Archive ar(in, plat::Archive::Mode::Load);
    EXPECT_EQ(ar.ReadString(), "Quorbit Setup Template File");
    // Six words follow the text; the first two are the file version and are not compared here.
    std::uint32_t w[6] = {};
    for (std::uint32_t& v : w)
        ar >> v;
    EXPECT_EQ(w[2], 3u);     // template version
    EXPECT_EQ(w[3], 100u);   // bus
    EXPECT_EQ(w[4], 1u);     // sub-setups
    EXPECT_EQ(w[5], 2u);     // sub-setup template version
    int records = 0;
    // Reads records until the archive is used up. A record that ended early would throw, so a
    // clean end also shows that the records fill the rest of the file exactly.
    while (ar.Remaining() > 0) {
        CEventPattern e;
        e.SerializeTemplate(ar);
        ++records;
    }
    EXPECT_EQ(records, 41);
}

TEST_F(StatisticsSetupFile, MovedColumnReachesEveryEvent)
{
    CStatisticsSetup source = New(0);
    // The column is moved in sub-setup 1, so the test would notice a load that applied the layout
    // to sub-setup 0.
    ASSERT_TRUE(source.GetSubSetup(1)->MoveFieldColumn(0, 3));
    const std::vector<std::string> moved = FieldNames(*source.GetEvent(1, 0));
    const std::vector<std::uint8_t> tpl = StoreTemplate(source);

    CStatisticsSetup target = New(0);
    CField* f = target.GetField(1, 5, 0);
    ASSERT_NE(f, nullptr);
    // The name is kept because the load may replace or move the field, and f should not be used
    // afterwards.
    const std::string name = f->GetName();
    // A pattern set before the load: the template brings a new column order, but the user's values
    // have to stay with their fields.
    f->SetPattern(5, 0xF, 0, 0, 0, 0, 0);
    LoadTemplate(tpl, target);
    for (const CEventPattern* e : target.GetSubSetup(1)->GetEvents())
        EXPECT_EQ(FieldNames(*e), moved) << e->GetName();
    const CEventPattern& e5 = *target.GetEvent(1, 5);
    // The field is found by its name, since its column is no longer 0 after the move.
    const auto at = std::find(moved.begin(), moved.end(), name) - moved.begin();
    std::uint64_t value = 0, mask = 0, high = 0;
    int negate = 0, range = 0, extra = 0;
    e5.GetField(static_cast<int>(at))->GetPattern(value, mask, high, negate, range, extra);
    EXPECT_EQ(value, 5u);
    EXPECT_EQ(mask, 0xFu);
    // Reordered fields also need their definitions, or they could not be edited or encoded by the
    // model.
    for (const CField* field : e5.GetFields())
        EXPECT_NE(field->GetDefinition(), nullptr);
}

TEST_F(StatisticsSetupFile, TruncatedTemplateChangesNothing)
{
    CStatisticsSetup source = New(3);
    // Both sub-setups get a new order. A cut within the second leaves the first complete in the
    // file, and even that one must not be applied.
    ASSERT_TRUE(source.GetSubSetup(0)->MoveFieldColumn(0, 2));
    ASSERT_TRUE(source.GetSubSetup(1)->MoveFieldColumn(0, 1));
    const std::vector<std::uint8_t> tpl = StoreTemplate(source);
    CStatisticsSetup target = New(3);
    const std::vector<std::uint8_t> before = StoreFile(target);
    for (std::size_t n = 0; n < tpl.size(); ++n) {
        const std::vector<std::uint8_t> cut(tpl.begin(), tpl.begin() + static_cast<std::ptrdiff_t>(n));
        // A cut template ends in the archive's own error, at length 0 as well.
        EXPECT_THROW(LoadTemplate(cut, target), plat::ArchiveError) << n;
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_EQ(StoreFile(target), before);
    // The complete template does load into the same target, which shows that the refusals came
    // from the missing bytes.
    LoadTemplate(tpl, target);
    EXPECT_EQ(FieldNames(*target.GetEvent(1, 4)), FieldNames(*source.GetEvent(1, 0)));
}

TEST_F(StatisticsSetupFile, TemplateFilesOnDisk)
{
    const std::string folder = ::testing::TempDir();
    const std::string path = stats::DefaultTemplatePath(folder, "PCI");
    // The path is the folder and the file name put together without a separator, so the folder has
    // to end with one, as TempDir's does.
    EXPECT_EQ(path, folder + "$DefaultStatisticsSetup$PCI.tpl");
    CStatisticsSetup source = New(0);
    ASSERT_TRUE(source.GetSubSetup(0)->MoveFieldColumn(0, 1));
    std::string error;
    // These two functions work on files and report a failure by returning false with a text in
    // error, unlike the archive functions above, which throw.
    ASSERT_TRUE(stats::SaveTemplateFile(path, source, error)) << error;
    CStatisticsSetup target = New(0);
    ASSERT_TRUE(stats::LoadTemplateFile(path, target, error)) << error;
    EXPECT_EQ(FieldNames(*target.GetEvent(0, 2)), FieldNames(*source.GetEvent(0, 0)));
    // The folder does not exist, so the file cannot be opened; the caller gets a message and no
    // exception.
    EXPECT_FALSE(stats::LoadTemplateFile(folder + "missing/none.tpl", target, error));
    EXPECT_FALSE(error.empty());
    std::remove(path.c_str());
}

} // namespace
