// The setup file and the setup template file: header, view state, byte-exact
// round trips, refused headers with their messages, and files cut short.

#include "setup/analyzer/CSetup.h"
#include "setup/analyzer/SetupFile.h"
#include "setup/analyzer/SetupFileError.h"
#include "setup/sequencer/CSequencer.h"
#include "support/ArchiveTestSupport.h"
#include "support/SetupFileVersions.h"
#include "SetupTestSupport.h"
#include "support/BusModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <stdexcept>

namespace {

using Loader = std::function<void(plat::Archive&)>;

std::vector<std::uint8_t> StoreFile(CSetup& s, CSetupViewState& v)
{
    plat::MemoryStream out;
    plat::Archive ar(out, plat::Archive::Mode::Store);
    setup::StoreSetupFile(ar, s, v);
    return out.Bytes();
}

void LoadFile(const std::vector<std::uint8_t>& bytes, CSetup& s, CSetupViewState& v)
{
    plat::MemoryStream in(bytes);
    plat::Archive ar(in, plat::Archive::Mode::Load);
    setup::LoadSetupFile(ar, s, v);
}

std::vector<std::uint8_t> Cat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class SetupFile : public setuptest::Fixture {};

TEST_F(SetupFile, NewPciFileBegins)
{
    CSetup s = New(0);
    CSetupViewState v(s.GetSubSetupCount());
    Bytes expected;
    expected.Text("Quorbit Setup File").U32(1).U32(0);
    expected.U32(3).U32(0).U32(3).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0);
    expected.U32(3).U32(0).Text("Analyzer Setup").U32(3).U32(0x7F).U32(32).U32(0).U32(0).U32(0);
    expected.Text("You can add your personal notes here!");
    expected.b.push_back(0);
    expected.b.push_back(0);
    expected.U32(2).Text("TRANSFER").U32(0).U32(9).U32(2).U32(0);
    const std::vector<std::uint8_t> file = StoreFile(s, v);
    ASSERT_GT(file.size(), expected.b.size());
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(expected.b.size())),
              expected.b);
}

TEST_F(SetupFile, RoundTripPerBusWithViewState)
{
    for (int bus : {0, 1, 3, 100}) {
        SCOPED_TRACE(bus);
        CSetup s = New(bus);
        CSetupViewState v(s.GetSubSetupCount());
        v.activeTab = static_cast<std::uint32_t>(s.GetSubSetupCount() - 1);
        v.pages.back() = {1, 4};
        const std::vector<std::uint8_t> first = StoreFile(s, v);
        CSetup loaded;
        CSetupViewState view;
        LoadFile(first, loaded, view);
        EXPECT_EQ(view, v);
        EXPECT_EQ(StoreFile(loaded, view), first);
        ASSERT_TRUE(loaded.GetSubSetup(0)->InsertSequencer(1, "Third", true, true));
        ASSERT_TRUE(loaded.GetSubSetup(0)->RenameEventPattern(3, "Renamed"));
        const std::vector<std::uint8_t> second = StoreFile(loaded, view);
        CSetup again;
        CSetupViewState againView;
        LoadFile(second, again, againView);
        EXPECT_EQ(StoreFile(again, againView), second);
    }
}

TEST_F(SetupFile, OlderViewStates)
{
    CSetup s = New(0);
    const std::vector<std::uint8_t> body = Store(s);
    Bytes head;
    head.Text("Quorbit Setup File").U32(0).U32(7);   // 0.x is read
    Bytes v1 = head;
    v1.U32(1).U32(2).U32(3).U32(1).U32(2).U32(0);
    CSetup loaded;
    CSetupViewState view;
    LoadFile(Cat(v1.b, body), loaded, view);
    EXPECT_EQ(view.activeTab, 2u);
    ASSERT_EQ(view.pages.size(), 3u);
    EXPECT_EQ(view.pages[1], (SetupPagePosition{2, 0}));
}

TEST_F(SetupFile, RefusedFilesChangeNothing)
{
    CSetup s = New(0);
    CSetupViewState v(3);
    const std::vector<std::uint8_t> good = StoreFile(s, v);
    const std::vector<std::uint8_t> rest(good.begin() + 1 + 18 + 8, good.end());
    auto header = [&](const char* kind, std::uint32_t major, std::uint32_t minor) {
        Bytes b;
        b.Text(kind).U32(major).U32(minor);
        return Cat(b.b, rest);
    };
    Bytes badView;
    badView.Text("Quorbit Setup File").U32(1).U32(0).U32(4);
    struct Case { const char* what; std::vector<std::uint8_t> bytes; std::string message; };
    const Case cases[] = {
        {"other case", header("QUORBIT SETUP FILE", 1, 0), setup::kNotSetupFileText},
        {"template kind", header("Quorbit Setup Template File", 1, 0), setup::kNotSetupFileText},
        {"version 1.1", header("Quorbit Setup File", 1, 1), setup::kUnknownVersionText},
        {"version 2.0", header("Quorbit Setup File", 2, 0), setup::kUnknownVersionText},
        {"view state version 4", Cat(badView.b, rest), setup::kUnknownVersionText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSetup target = New(3);
        CSetupViewState view(2);
        view.activeTab = 1;
        const std::vector<std::uint8_t> before = StoreFile(target, view);
        try {
            LoadFile(c.bytes, target, view);
            ADD_FAILURE() << "loaded";
        } catch (const setup::SetupFileError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(StoreFile(target, view), before);
    }
}

// The versions the setup file and the setup template file take: 1.0 and
// every older one; a newer one is refused with the kind's own message.
TEST_F(SetupFile, VersionsTakenAndRefused)
{
    CSetup s = New(0);
    CSetupViewState v(3);
    const std::vector<std::uint8_t> good = StoreFile(s, v);
    const std::vector<std::uint8_t> rest(good.begin() + 1 + 18 + 8, good.end());
    plat::MemoryStream tplOut;
    {
        plat::Archive ar(tplOut, plat::Archive::Mode::Store);
        setup::StoreTemplateFile(ar, s);
    }
    const std::vector<std::uint8_t> tplBody(tplOut.Bytes().begin() + 1 + 27 + 8, tplOut.Bytes().end());
    for (const qbtest::SetupFileVersion& c : qbtest::kSetupFileVersions) {
        SCOPED_TRACE(c.Text());
        Bytes file;
        file.Text("Quorbit Setup File").U32(c.major).U32(c.minor);
        CSetup target = New(1);
        CSetupViewState view(2);
        std::string message = "loaded";
        try {
            LoadFile(Cat(file.b, rest), target, view);
        } catch (const setup::SetupFileError& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.taken ? "loaded" : "Unknown version of the setup file!");

        Bytes tpl;
        tpl.Text("Quorbit Setup Template File").U32(c.major).U32(c.minor);
        const std::vector<std::uint8_t> tplFile = Cat(tpl.b, tplBody);
        plat::MemoryStream in(tplFile);
        plat::Archive ar(in, plat::Archive::Mode::Load);
        CSetup tplTarget = New(0);
        message = "loaded";
        try {
            setup::LoadTemplateFile(ar, tplTarget);
        } catch (const setup::SetupFileError& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.taken ? "loaded" : "Unknown version of the setup template file!");
    }
}

TEST_F(SetupFile, CutFilesFail)
{
    // A PCI Express file, cut at every byte.
    CSetup s = New(100);
    CSetupViewState v(1);
    const std::vector<std::uint8_t> file = StoreFile(s, v);
    CSetup target = New(0);
    CSetupViewState view(3);
    const std::vector<std::uint8_t> before = StoreFile(target, view);
    for (std::size_t cut = 0; cut < file.size(); ++cut) {
        std::vector<std::uint8_t> part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(LoadFile(part, target, view), plat::ArchiveError) << cut;
    }
    EXPECT_EQ(StoreFile(target, view), before);
}

TEST_F(SetupFile, TemplateFiles)
{
    CSetup s = New(1);
    plat::MemoryStream out;
    {
        plat::Archive ar(out, plat::Archive::Mode::Store);
        setup::StoreTemplateFile(ar, s);
    }
    const std::vector<std::uint8_t> file = out.Bytes();
    const std::vector<std::uint8_t> body(file.begin() + 1 + 27 + 8, file.end());
    auto load = [](const std::vector<std::uint8_t>& bytes, CSetup& target) {
        plat::MemoryStream in(bytes);
        plat::Archive ar(in, plat::Archive::Mode::Load);
        setup::LoadTemplateFile(ar, target);
    };
    CSetup target = New(1);
    load(file, target);
    EXPECT_EQ(Store(target), Store(s));
    auto header = [&](const char* kind, std::uint32_t major, std::uint32_t minor) {
        Bytes b;
        b.Text(kind).U32(major).U32(minor);
        return Cat(b.b, body);
    };
    struct Case { std::vector<std::uint8_t> bytes; std::string message; };
    for (const Case& c : {Case{header("Quorbit Setup File", 1, 0), setup::kNotTemplateFileText},
                          Case{header("Quorbit Setup Template File", 1, 1), setup::kUnknownTemplateVersionText},
                          Case{header("Quorbit Setup Template File", 2, 0), setup::kUnknownTemplateVersionText}}) {
        try {
            load(c.bytes, target);
            ADD_FAILURE() << c.message;
        } catch (const setup::SetupFileError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// The whole file of a new PCI setup as it is kept beside the tests (written
// by the program: a guard against change; NewPciFileReadByItsLayout checks
// its fields by their layout).
TEST_F(SetupFile, NewPciFileGolden)
{
    const std::string path = std::string(QB_TEST_SOURCE_DIR) + "/tests/setup/analyzer/data/NewPciSetup.stp";
    CSetup s = New(0);
    CSetupViewState v(s.GetSubSetupCount());
    const std::vector<std::uint8_t> file = StoreFile(s, v);
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const std::vector<std::uint8_t> golden{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(file, golden);
    // The golden file reads back into the same setup.
    CSetup loaded;
    CSetupViewState view;
    LoadFile(golden, loaded, view);
    EXPECT_EQ(loaded.GetSubSetupCount(), 3);
    EXPECT_EQ(view, v);
    EXPECT_EQ(StoreFile(loaded, view), golden);
}

// Reads the file's stored forms by their byte layout: little-endian words
// and counted texts, nothing shared with the program's archive.
class StoredReader {
public:
    explicit StoredReader(const std::vector<std::uint8_t>& bytes) : b_(bytes) {}
    std::uint32_t U32()
    {
        Need(4);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t(b_[at_ + i]) << (8 * i);
        at_ += 4;
        return v;
    }
    std::uint64_t U64()
    {
        const std::uint64_t low = U32();
        return low | (std::uint64_t(U32()) << 32);
    }
    std::string Text()
    {
        Need(1);
        std::size_t n = b_[at_++];
        if (n == 0xFF) {
            Need(2);
            n = b_[at_] | (b_[at_ + 1] << 8);
            at_ += 2;
            if (n == 0xFFFF)
                n = U32();
        }
        Need(n);
        std::string t(b_.begin() + static_cast<std::ptrdiff_t>(at_), b_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return t;
    }
    std::vector<std::string> TextList()
    {
        Need(2);
        std::uint32_t n = b_[at_] | (b_[at_ + 1] << 8);
        at_ += 2;
        if (n == 0xFFFF)
            n = U32();
        std::vector<std::string> list;
        for (std::uint32_t i = 0; i < n; ++i)
            list.push_back(Text());
        return list;
    }
    // Moves to the next place at or after here where the bytes follow; false
    // when there is none.
    bool Seek(const std::vector<std::uint8_t>& bytes)
    {
        const auto it = std::search(b_.begin() + static_cast<std::ptrdiff_t>(at_), b_.end(), bytes.begin(), bytes.end());
        if (it == b_.end())
            return false;
        at_ = static_cast<std::size_t>(it - b_.begin());
        return true;
    }
    std::size_t At() const { return at_; }
    std::size_t Size() const { return b_.size(); }

private:
    void Need(std::size_t n)
    {
        if (at_ + n > b_.size())
            throw std::out_of_range("the file ends early");
    }
    const std::vector<std::uint8_t>& b_;
    std::size_t at_ = 0;
};

// The nine events of a new parallel-bus sub-setup: "Anything" (not editable)
// and PCI0 to PCI7, each with the mode's default fields bound fresh: option
// word 1, nothing cleared, negated or ranged, kind 2, no payload, value,
// high value and mask 0; dual-width fields (Address, Data, AD[63:0]) hold
// their lower half only (width 0), the others full width.
void ExpectNewEvents(StoredReader& r, const std::vector<std::string>& fieldNames, const std::string& mode)
{
    SCOPED_TRACE(mode);
    for (int e = 0; e < 9; ++e) {
        const std::string name = e == 0 ? "Anything" : "PCI" + std::to_string(e - 1);
        SCOPED_TRACE(name);
        EXPECT_EQ(r.U32(), 2u);   // version
        EXPECT_EQ(r.Text(), name);
        EXPECT_EQ(r.U32(), e == 0 ? 0u : 1u);   // editable
        EXPECT_EQ(r.U32(), 0u);                 // packet type
        const std::uint32_t count = r.U32();
        ASSERT_EQ(count, fieldNames.size());
        for (const std::string& field : fieldNames) {
            SCOPED_TRACE(field);
            EXPECT_EQ(r.U32(), 4u);   // field version
            EXPECT_EQ(r.Text(), field);
            EXPECT_EQ(r.U32(), 1u);   // option word
            EXPECT_EQ(r.U32(), 0u);   // cleared
            EXPECT_EQ(r.U32(), 0u);   // extra
            EXPECT_EQ(r.U32(), 2u);   // compare kind
            EXPECT_EQ(r.U32(), 0u);   // not
            EXPECT_EQ(r.U32(), 0u);   // range
            const bool dual = field == "Address" || field == "Data" || field == "AD[63:0]";
            EXPECT_EQ(r.U32(), dual ? 0u : 1u);   // width
            EXPECT_EQ(r.U32(), 0u);               // payload flag
            EXPECT_EQ(r.U64(), 0u);               // value
            EXPECT_EQ(r.U64(), 0u);               // high value
            EXPECT_EQ(r.U64(), 0u);               // mask
        }
    }
}

// A new PCI setup's file read by its byte layout: the header and the
// setup's items, then each of the three sub-setups (TRANSFER, STANDARD,
// CLOCK) with its nine events and their default fields as the PCI model
// lists them per mode, and the two sequencers "Single Event" and
// "Sequencer" of each (their bodies are not read here: the next sub-setup is
// found by its header).
void ExpectNewPciFile(const std::vector<std::uint8_t>& file)
{
    StoredReader r(file);
    const auto words = [&r](std::initializer_list<std::uint32_t> expected) {
        for (std::uint32_t w : expected)
            EXPECT_EQ(r.U32(), w) << "at " << r.At();
    };
    EXPECT_EQ(r.Text(), "Quorbit Setup File");
    words({1, 0});
    // View state: version 3, tab 0, three pages at their tops.
    words({3, 0, 3, 0, 0, 0, 0, 0, 0});
    // The setup: version 3, PCI, its name, three sub-setups, cycle filter
    // 0x7F, 32 K samples, trigger output, run/show mode and latch mask 0,
    // the notes, no external-input names (no PCI Express words on PCI).
    words({3, 0});
    EXPECT_EQ(r.Text(), "Analyzer Setup");
    words({3, 0x7F, 32, 0, 0, 0});
    EXPECT_EQ(r.Text(), "You can add your personal notes here!");
    EXPECT_TRUE(r.TextList().empty());

    const struct {
        const char* name;
        std::vector<std::string> fields;
    } modes[] = {
        {"TRANSFER", {"Address", "Data", "Command", "BE#", "Transfer", "Status"}},
        {"STANDARD",
         {"State", "Address", "Data", "Command", "BE#", "REQ64#", "ACK64#", "FRAME#", "IRDY#", "DEVSEL#", "TRDY#",
          "STOP#"}},
        {"CLOCK", {"State", "AD[63:0]", "C/BE[7:0]#", "REQ64#", "ACK64#", "FRAME#", "IRDY#", "DEVSEL#", "TRDY#", "STOP#"}},
    };
    Bytes single, sequencer;
    single.Text("Single Event");
    sequencer.Text("Sequencer");
    for (std::uint32_t mode = 0; mode < 3; ++mode) {
        Bytes head;
        head.U32(2).Text(modes[mode].name).U32(mode).U32(9).U32(2).U32(0);
        if (mode > 0) {
            ASSERT_TRUE(r.Seek(single.b)) << "sub-setup " << mode - 1 << "'s first sequencer";
            ASSERT_TRUE(r.Seek(sequencer.b)) << "sub-setup " << mode - 1 << "'s second sequencer";
            ASSERT_TRUE(r.Seek(head.b)) << modes[mode].name;
        }
        // Version 2, the mode's name and number, 9 events, 2 sequencers, no option flags.
        words({2});
        EXPECT_EQ(r.Text(), modes[mode].name);
        words({mode, 9, 2, 0});
        ExpectNewEvents(r, modes[mode].fields, modes[mode].name);
    }
    EXPECT_TRUE(r.Seek(single.b)) << "CLOCK's first sequencer";
    EXPECT_TRUE(r.Seek(sequencer.b)) << "CLOCK's second sequencer";
}

// The file a new PCI setup writes, and the committed one, read by their
// layout independently of the writer.
TEST_F(SetupFile, NewPciFileReadByItsLayout)
{
    CSetup s = New(0);
    CSetupViewState v(s.GetSubSetupCount());
    {
        SCOPED_TRACE("written now");
        ExpectNewPciFile(StoreFile(s, v));
    }
    const std::string path = std::string(QB_TEST_SOURCE_DIR) + "/tests/setup/analyzer/data/NewPciSetup.stp";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    SCOPED_TRACE("committed");
    ExpectNewPciFile({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

} // namespace
