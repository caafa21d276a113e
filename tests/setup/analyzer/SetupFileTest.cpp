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

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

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

// The whole file of a new PCI setup as it is kept beside the tests.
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

} // namespace
