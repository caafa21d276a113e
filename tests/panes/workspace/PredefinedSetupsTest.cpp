// The predefined examples: the folder by bus type, which files are offered
// and their descriptions.

#include "panes/workspace/PredefinedSetups.h"

#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace workspace;

namespace {

// Gives each test an empty folder of its own and removes it with its content afterwards.
class PredefinedSetupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/qb-predefined-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        // The closing slash matters, since file names are appended to root directly.
        root = std::string(pattern) + "/";
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    void Write(const std::string& name, const std::string& bytes)
    {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // a test reads them. Binary mode and the string's own length keep zero bytes.
        std::ofstream(root + name, std::ios::binary) << bytes;
    }
    std::string root;
};

TEST(PredefinedFolders, ByBusType)
{
    // Bus types outside 0 to 4 fall back to the PCI folder.
    const std::pair<int, const char*> cases[] = {{0, "PCI/"}, {1, "PCIX/"}, {2, "VME/"}, {3, "P2/"},
                                                 {4, "PCIe/"}, {5, "PCI/"}, {-1, "PCI/"}, {100, "PCI/"}};
    for (auto [bus, folder] : cases)
        EXPECT_EQ(ExampleFolder("/opt/q/", bus), std::string("/opt/q/Example Data/") + folder) << bus;
    EXPECT_EQ(ExampleFolder("/opt/q", 1), "/opt/q/Example Data/PCIX/");
    EXPECT_EQ(DescriptionPath("/a/b/ex.stp"), "/a/b/ex.pdi");
    EXPECT_EQ(DescriptionPath("/a/b/ex.WSP"), "/a/b/ex.pdi");
}

TEST_F(PredefinedSetupsTest, OnlyExamplesWithDescriptions)
{
    Write("b.stp", "x");
    Write("b.pdi", "setup b");
    Write("a.wsp", "x");
    Write("a.pdi", "workspace a");
    Write("nodesc.stp", "x");     // no description: not offered
    Write("c.SSP", "x");
    Write("c.pdi", "stats c");
    Write("d.pck", "x");
    Write("d.pdi", "checker d");
    Write("e.txt", "x");
    Write("e.pdi", "not an example");
    std::filesystem::create_directory(root + "f.stp");   // a folder is no example
    Write("f.pdi", "x");
    // The result is sorted, not in the order of writing. Extensions match in either case, and the
    // name keeps its spelling.
    EXPECT_EQ(ListExamples(root), (std::vector<std::string>{"a.wsp", "b.stp", "c.SSP", "d.pck"}));
    EXPECT_TRUE(ListExamples(root + "missing/").empty());
}

TEST_F(PredefinedSetupsTest, DescriptionCutAt1999Bytes)
{
    std::string text(2500, 'q');
    // Index 1998 is the 1999th byte, so the marker comes last only if the cut is exact.
    text[1998] = 'L';
    Write("long.pdi", text);
    const auto read = ReadDescription(root + "long.pdi");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), 1999u);
    EXPECT_EQ(read->back(), 'L');
    // The explicit length of 20 carries the text past the zero byte: 13 characters, the zero and
    // "hidden". Reading ends at the zero.
    Write("short.pdi", std::string("line 1\nline 2\0hidden", 20));
    EXPECT_EQ(ReadDescription(root + "short.pdi"), "line 1\nline 2");
    EXPECT_FALSE(ReadDescription(root + "none.pdi"));
    EXPECT_EQ(MissingDescriptionText("/x/none.pdi"),
              "<Cannot find the predefined setup information file>\n\n</x/none.pdi>");
}

} // namespace
