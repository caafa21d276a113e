/*
 * The tests here pin down the file name proposed for an untitled document and the filter lists of
 * the file dialogs. The filter list is built from the program's document types plus two type ids:
 * 0 and 0 give the list for opening, one id gives that type, and two ids give a combined entry
 * followed by both types. Filter positions count from 1, since 0 stands for nothing remembered, so
 * position n is Filters()[n - 1]. The last test fixes the type table that these lists rest on.
 */
#include "app/DocTypeInfo.h"
#include "app/DocumentFileName.h"
#include "app/FileDialogFilters.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* title;
    const char* extension;
    const char* proposed;
};

class ProposedNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ProposedNameTest, CutsTheTitle) {
    EXPECT_EQ(app::ProposeDocumentFileName(GetParam().title, GetParam().extension), GetParam().proposed);
}

INSTANTIATE_TEST_SUITE_P(Table, ProposedNameTest,
                         ::testing::Values(NameCase{"AnalyzerSetup1", ".stp", "AnalyzerSetup1.stp"},
                                           NameCase{"Setup - copy", ".stp", "Setup .stp"},
                                           NameCase{"Trace:2", ".trc", "Trace.trc"},
                                           NameCase{"a/b", ".ssp", "a.ssp"},
                                           NameCase{"a\\b", ".ssp", "a.ssp"},
                                           NameCase{"run#3", ".sch", "run.sch"},
                                           NameCase{"50%load", ".sch", "50.sch"},
                                           NameCase{"x;y", ".pck", "x.pck"},
                                           NameCase{"-leading", ".stp", ".stp"},
                                           NameCase{"Plain", "", "Plain"}));

std::vector<std::string> Names(const app::CFileDialogFilters& f) {
    std::vector<std::string> names;
    for (const auto& e : f.Filters()) names.push_back(e.name);
    return names;
}

TEST(FileDialogFilters, OpenDialogListsEveryOpenableType) {
    // The .wsp type is in the table but not in this list, so a new document type does not have to
    // show up here.
    const auto f = app::CFileDialogFilters::Build(app::ProgramDocTypes(), 0, 0);
    const std::vector<std::string> expected = {
        "All Quorbit5 files",
        "All Files (*.*)",
        "Text Files (*.tra;*.sca;*.csv;*.scr;*.drd;*.tvf;*.log;*.txt)",
        "Analyzer Setup Files (*.stp)",
        "Protocol Checker Files (*.pck)",
        "Analyzer Bus Trace Files (*.trc)",
        "Analyzer Serial Trace Files (*.str)",
        "Statistics Setup Files (*.ssp)",
        "Statistics Chart Files (*.sch)",
        "Bus Scan Data Files (*.bsd)",
    };
    EXPECT_EQ(Names(f), expected);
    EXPECT_EQ(f.Filters()[0].pattern,
              "*.tra;*.sca;*.csv;*.scr;*.drd;*.tvf;*.log;*.txt;*.stp;*.pck;*.trc;*.str;*.ssp;*.sch;*.bsd");
    EXPECT_EQ(f.Filters()[2].pattern, "*.tra;*.sca;*.csv;*.scr;*.drd;*.tvf;*.log;*.txt");
    EXPECT_EQ(f.Filters().back().pattern, "*.bsd");
    EXPECT_EQ(f.DefaultExtension(), "tra");
    EXPECT_EQ(f.PreselectedIndex(), 1);
    // Whatever the last dialog ended on ("Text Files" here), Open starts on every program file.
    EXPECT_EQ(f.InitialIndex(3), 1);
    EXPECT_EQ(f.InitialIndex(0), 1);
}

TEST(FileDialogFilters, OneTypeAndTwoTypes) {
    const auto one = app::CFileDialogFilters::Build(app::ProgramDocTypes(), 130, 0);
    // The extra parentheses are needed because the preprocessor would split the macro argument at
    // the commas inside the braces.
    EXPECT_EQ(Names(one), (std::vector<std::string>{"Analyzer Setup Files (*.stp)", "All Files (*.*)"}));
    EXPECT_EQ(one.DefaultExtension(), "stp");
    EXPECT_EQ(one.PreselectedIndex(), 1);

    const auto two = app::CFileDialogFilters::Build(app::ProgramDocTypes(), 133, 134);
    EXPECT_EQ(Names(two), (std::vector<std::string>{"Analyzer Trace Files (*.trc;*.str)", "Analyzer Bus Trace Files (*.trc)",
                                                    "Analyzer Serial Trace Files (*.str)", "All Files (*.*)"}));
    EXPECT_EQ(two.Filters()[0].pattern, "*.trc;*.str");
    // The second id decides both defaults: 134 is the serial trace, so the extension is "str" and
    // position 3 is its own filter.
    EXPECT_EQ(two.DefaultExtension(), "str");
    EXPECT_EQ(two.PreselectedIndex(), 3);
}

TEST(FileDialogFilters, RememberedIndexWinsWhenItFits) {
    const auto f = app::CFileDialogFilters::Build(app::ProgramDocTypes(), 130, 0);
    EXPECT_EQ(f.InitialIndex(0), 1);    // nothing remembered
    EXPECT_EQ(f.InitialIndex(2), 2);    // the filter the last dialog ended on
    // The list has two filters, so 7 cannot be a position in it.
    EXPECT_EQ(f.InitialIndex(7), 1);    // from a longer list: the type's own filter
}

TEST(DocTypes, TenTypesWithTheirStrings) {
    const auto types = app::ProgramDocTypes();
    ASSERT_EQ(types.size(), 10u);
    EXPECT_EQ(types.front().id, 129u);
    EXPECT_EQ(types.back().id, 138u);
    // The double space belongs to the stored text, and the comparison is exact.
    EXPECT_EQ(types[8].fileNewName, "Exerciser  Debug");
    EXPECT_EQ(types[8].fileTypeName, "Quorbit Exerciser  DebugDocument");
    EXPECT_EQ(types[5].fileTypeId, "Quorbit.SerialTraceDocument");
    EXPECT_EQ(types[9].extension, ".wsp");
}

} // namespace
