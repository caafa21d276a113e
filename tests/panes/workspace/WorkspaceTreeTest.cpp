// The workspace tree's rules: new set-ups become run-enabled while their
// folder has none, the folder images, and the enable table of the bar's
// commands per item kind.

#include "panes/workspace/WorkspaceTree.h"

#include <gtest/gtest.h>

#include <functional>

using namespace workspace;

namespace {

const int a = 1, b = 2, c = 3, d = 4;   // stand-ins for window frames
const FrameHandle A = &a, B = &b, C = &c, D = &d;

} // namespace

TEST(WorkspaceTreeTest, SevenFoldersInOrder)
{
    CWorkspaceTree tree;
    const char* texts[] = {"Analyzer Setup", "Analyzer Trace", "Statistics Setup", "Statistics Chart",
                           "Protocol Checker", "Exerciser", "Notepad"};
    for (int n = 0; n < kFolderCount; ++n) {
        EXPECT_EQ(tree.Folder(n).text, texts[n]);
        EXPECT_EQ(tree.Folder(n).image, 1);
    }
    EXPECT_EQ(tree.rootText, "<Workspace>");
    EXPECT_EQ(RootText("/home/u/my.work.wsp"), "my.work");
    EXPECT_EQ(RootText(""), "<Workspace>");
}

// The first analyzer setup is marked and selected; a second is selected only.
TEST(WorkspaceTreeTest, FirstSetupBecomesRunEnabled)
{
    CWorkspaceTree tree;
    EXPECT_TRUE(tree.AddWindow(A, "Analyzer Setup", "b.stp").inserted);
    EXPECT_EQ(tree.Window(A)->image, 9);
    EXPECT_EQ(tree.Selected().frame, A);
    EXPECT_EQ(tree.Folder(0).image, 3);
    EXPECT_TRUE(tree.AddWindow(B, "Analyzer Setup", "a.stp").inserted);
    EXPECT_EQ(tree.Window(B)->image, 4);
    EXPECT_EQ(tree.Window(A)->image, 9);
    EXPECT_EQ(tree.Selected().frame, B);
    EXPECT_EQ(tree.RunEnabled(0), A);
    // Sorted by text: "a.stp" first.
    EXPECT_EQ(tree.Folder(0).windows[0].frame, B);
    // A known window only takes its new title.
    EXPECT_FALSE(tree.AddWindow(A, "Analyzer Setup", "0.stp").inserted);
    EXPECT_EQ(tree.Folder(0).windows[0].frame, A);
    // Enable Run on the second moves the mark.
    EXPECT_TRUE(tree.EnableRunOnSelection());
    EXPECT_EQ(tree.Window(B)->image, 9);
    EXPECT_EQ(tree.Window(A)->image, 4);
    // Statistics setups and protocol checkers follow the same rule with their images.
    tree.AddWindow(C, "Statistics Setup", "s.ssp");
    EXPECT_EQ(tree.Window(C)->image, 12);
    tree.AddWindow(D, "Protocol Checker", "p.pck");
    EXPECT_EQ(tree.Window(D)->image, 22);
}

TEST(WorkspaceTreeTest, TracesAndOtherKinds)
{
    CWorkspaceTree tree;
    EXPECT_TRUE(tree.AddWindow(A, "Analyzer Serial Trace", "link.str").inserted);
    EXPECT_EQ(tree.Find(A).folder, 1);   // under "Analyzer Trace"
    EXPECT_EQ(tree.Window(A)->image, 5);
    EXPECT_EQ(tree.Selected().kind, CWorkspaceTree::ItemKind::None);   // not selected
    EXPECT_FALSE(tree.AddWindow(B, "Unknown", "x").inserted);
    EXPECT_EQ(tree.AddWindow(B, "Unknown", "x").folder, -1);
    tree.AddWindow(B, "Notepad", "n.txt");
    EXPECT_EQ(tree.Window(B)->image, 10);
    tree.AddWindow(C, "Statistics Chart", "c.sch");
    EXPECT_EQ(tree.Window(C)->image, 6);
    tree.AddWindow(D, "Exerciser", "Exerciser1");
    EXPECT_EQ(tree.Window(D)->image, 8);
}

// The Exerciser folder shows image 2 and grey while no exerciser is offered.
TEST(WorkspaceTreeTest, ExerciserFolderAvailability)
{
    CWorkspaceTree tree;
    tree.AddWindow(A, "Exerciser", "Exerciser1");
    EXPECT_TRUE(tree.RemoveWindow(A, false));
    EXPECT_EQ(tree.Folder(kFolderExerciser).image, 2);
    EXPECT_TRUE(tree.Folder(kFolderExerciser).grey);
    EXPECT_FALSE(tree.RemoveWindow(A, false));
    EXPECT_TRUE(tree.UpdateFolderAvailability(true).empty());
    EXPECT_EQ(tree.Folder(kFolderExerciser).image, 1);
    EXPECT_FALSE(tree.Folder(kFolderExerciser).grey);
    tree.AddWindow(B, "Exerciser", "Exerciser2");
    EXPECT_TRUE(tree.RemoveWindow(B, true));
    EXPECT_EQ(tree.Folder(kFolderExerciser).image, 1);
    // A board without exerciser: its windows are to close, the folder goes grey.
    tree.AddWindow(C, "Exerciser", "Exerciser3");
    EXPECT_EQ(tree.UpdateFolderAvailability(false), std::vector<FrameHandle>{C});
    EXPECT_EQ(tree.Folder(kFolderExerciser).image, 2);
    EXPECT_TRUE(tree.Folder(kFolderExerciser).grey);
    // Other folders emptied get the closed image.
    tree.AddWindow(D, "Notepad", "n");
    tree.RemoveWindow(D, false);
    EXPECT_EQ(tree.Folder(kFolderNotepad).image, 1);
}

TEST(WorkspaceTreeTest, FolderImagesFollowExpansion)
{
    CWorkspaceTree tree;
    tree.FolderExpanded(2, true);
    EXPECT_EQ(tree.Folder(2).image, 3);
    tree.FolderExpanded(2, false);
    EXPECT_EQ(tree.Folder(2).image, 1);
    tree.UpdateFolderAvailability(false);
    tree.FolderExpanded(kFolderExerciser, true);
    EXPECT_EQ(tree.Folder(kFolderExerciser).image, 2);
}

TEST(WorkspaceTreeTest, CloseAllCollectsFrames)
{
    CWorkspaceTree tree;
    tree.AddWindow(A, "Analyzer Setup", "a");
    tree.AddWindow(B, "Notepad", "b");
    tree.AddWindow(C, "Notepad", "c");
    EXPECT_EQ(tree.CollectFolderFrames(kFolderNotepad), (std::vector<FrameHandle>{B, C}));
    EXPECT_EQ(tree.Folder(kFolderNotepad).image, 1);
    EXPECT_EQ(tree.Folder(0).image, 3);
    EXPECT_EQ(tree.CollectFolderFrames(-1), (std::vector<FrameHandle>{A, B, C}));
    EXPECT_EQ(tree.Folder(0).image, 1);
}

// The enable table (true = disabled) of New 34090, Open 34178, Close
// Window 34091, Close All 34094 and Enable Run 34092, item by item.
TEST(WorkspaceTreeTest, EnableTable)
{
    CWorkspaceTree tree;
    const int t1 = 0, t2 = 0, ch = 0, np = 0, ex = 0, s1 = 0, s2 = 0, st = 0, pc = 0;
    tree.AddWindow(&s1, "Analyzer Setup", "s1");   // marked (9)
    tree.AddWindow(&s2, "Analyzer Setup", "s2");   // unmarked (4)
    tree.AddWindow(&t1, "Analyzer Trace", "t1");
    tree.AddWindow(&t2, "Analyzer Serial Trace", "t2");
    tree.AddWindow(&ch, "Statistics Chart", "ch");
    tree.AddWindow(&np, "Notepad", "np");
    tree.AddWindow(&ex, "Exerciser", "ex");
    tree.AddWindow(&st, "Statistics Setup", "st");   // marked (12)
    tree.AddWindow(&pc, "Protocol Checker", "pc");   // marked (22)

    struct Row {
        const char* name;
        std::function<void()> select;
        bool newOff, openOff, closeOff, closeAllOff, runOff;
    };
    const Row rows[] = {
        {"nothing", [&] { tree.SelectNone(); }, true, false, true, true, true},
        {"root", [&] { tree.SelectRoot(); }, false, false, true, false, true},
        {"setup folder", [&] { tree.SelectFolder(0); }, false, false, true, false, true},
        {"trace folder", [&] { tree.SelectFolder(1); }, true, false, true, false, true},
        {"chart folder", [&] { tree.SelectFolder(3); }, true, false, true, false, true},
        {"exerciser folder", [&] { tree.SelectFolder(5); }, false, true, true, false, true},
        {"notepad folder", [&] { tree.SelectFolder(6); }, false, false, true, false, true},
        {"marked setup (9)", [&] { tree.SelectWindow(&s1); }, false, false, false, true, true},
        {"setup (4)", [&] { tree.SelectWindow(&s2); }, false, false, false, true, false},
        {"trace", [&] { tree.SelectWindow(&t1); }, true, false, false, true, true},
        {"serial trace", [&] { tree.SelectWindow(&t2); }, true, false, false, true, true},
        {"chart", [&] { tree.SelectWindow(&ch); }, true, false, false, true, true},
        {"notepad", [&] { tree.SelectWindow(&np); }, false, false, false, true, true},
        {"exerciser", [&] { tree.SelectWindow(&ex); }, false, true, false, true, true},
        {"marked statistics (12)", [&] { tree.SelectWindow(&st); }, false, false, false, true, true},
        {"marked checker (22)", [&] { tree.SelectWindow(&pc); }, false, false, false, true, true},
    };
    const CommandConditions withExerciser{true, false};
    for (const Row& r : rows) {
        r.select();
        EXPECT_EQ(tree.UpdateNewDocument(withExerciser), r.newOff) << r.name;
        EXPECT_EQ(tree.UpdateOpenDocument(), r.openOff) << r.name;
        EXPECT_EQ(tree.SelectionHasNoWindow(), r.closeOff) << r.name;
        EXPECT_EQ(tree.SelectionIsNotFolder(), r.closeAllOff) << r.name;
        EXPECT_EQ(tree.UpdateEnableRun(), r.runOff) << r.name;
    }
    // New on the Exerciser folder and windows: only with an exerciser and none open.
    tree.SelectFolder(kFolderExerciser);
    EXPECT_TRUE(tree.UpdateNewDocument({false, false}));
    EXPECT_TRUE(tree.UpdateNewDocument({true, true}));
    tree.SelectWindow(&ex);
    EXPECT_TRUE(tree.UpdateNewDocument({false, false}));
}

TEST(WorkspaceTreeTest, NewAndOpenTemplates)
{
    CWorkspaceTree tree;
    const int t = 0, ch = 0;
    tree.AddWindow(&t, "Analyzer Serial Trace", "t");
    tree.AddWindow(&ch, "Statistics Chart", "c");
    struct Row {
        std::function<void()> select;
        unsigned newTemplate;
        std::array<unsigned, 2> open;
    };
    const Row rows[] = {
        {[&] { tree.SelectRoot(); }, CWorkspaceTree::kNewWorkspaceSheet, {CWorkspaceTree::kOpenWorkspace, 0}},
        {[&] { tree.SelectFolder(0); }, 130, {130, 0}},
        {[&] { tree.SelectFolder(1); }, 0, {133, 134}},
        {[&] { tree.SelectFolder(2); }, 135, {135, 0}},
        {[&] { tree.SelectFolder(3); }, 0, {136, 0}},
        {[&] { tree.SelectFolder(4); }, 132, {132, 0}},
        {[&] { tree.SelectFolder(5); }, 131, {131, 0}},
        {[&] { tree.SelectFolder(6); }, 129, {129, 0}},
        {[&] { tree.SelectWindow(&t); }, 0, {134, 0}},
        {[&] { tree.SelectWindow(&ch); }, 136, {136, 0}},
        {[&] { tree.SelectNone(); }, 0, {0, 0}},
    };
    for (std::size_t n = 0; n < std::size(rows); ++n) {
        rows[n].select();
        EXPECT_EQ(tree.NewDocumentTemplate(), rows[n].newTemplate) << n;
        EXPECT_EQ(tree.OpenDocumentTemplates(), rows[n].open) << n;
    }
}

TEST(WorkspaceTreeTest, SetRunEnabledKeepsOneMark)
{
    CWorkspaceTree tree;
    tree.AddWindow(A, "Statistics Setup", "a");
    tree.AddWindow(B, "Statistics Setup", "b");
    EXPECT_TRUE(tree.SetRunEnabled(kFolderStatisticsSetup, B));
    EXPECT_EQ(tree.Window(A)->image, 11);
    EXPECT_EQ(tree.Window(B)->image, 12);
    EXPECT_EQ(tree.RunEnabled(kFolderStatisticsSetup), B);
    EXPECT_FALSE(tree.SetRunEnabled(kFolderAnalyzerSetup, B));
    EXPECT_FALSE(tree.SetRunEnabled(kFolderNotepad, B));
    EXPECT_TRUE(tree.RemoveWindow(B, true));
    EXPECT_EQ(tree.RunEnabled(kFolderStatisticsSetup), nullptr);
}
