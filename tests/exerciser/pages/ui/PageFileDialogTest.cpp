// A memory file page's browse dialog: the first opens in the Documents
// folder the sheet was given; once a file is confirmed the next one opens in
// that file's folder; a cancelled dialog changes nothing.
#include "exerciser/pages/ui/CCommandPage.h"
#include "exerciser/pages/ui/CCommandSheet.h"
#include "uikit/FileDialog.h"

#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace exer::pages;

TEST(PageFileDialog, NextDialogOpensInTheFolderOfTheConfirmedFile)
{
    auto sheet = MakeLocalSheet(false, "/home/user/Documents/");
    sheet->show();
    CCommandPage* load = sheet->CommandPage(4);   // "Load Memory"
    ASSERT_TRUE(load);
    sheet->SetActivePage(4);
    auto* browse = load->findChild<QToolButton*>(QStringLiteral("browse"));
    ASSERT_TRUE(browse);

    std::vector<uikit::FileDialogRequest> asked;
    struct Answer { bool accepted; std::string path; };
    std::vector<Answer> answers = {{true, "/srv/memory/dump.drd"}, {false, ""}, {true, "/tmp/x/y.bin"}, {false, ""}};
    std::size_t next = 0;
    const auto previous = uikit::SetFileDialogResponder([&](const uikit::FileDialogRequest& r) {
        asked.push_back(r);
        const Answer a = answers[next++];
        uikit::FileDialogResult result;
        result.accepted = a.accepted;
        result.path = a.path;
        return result;
    });
    for (int i = 0; i < 4; ++i) browse->click();
    uikit::SetFileDialogResponder(previous);

    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].title, "Load Memory File");
    EXPECT_EQ(asked[0].folder, "/home/user/Documents/");
    EXPECT_EQ(asked[1].folder, "/srv/memory/");
    EXPECT_EQ(asked[1].fileName, "/srv/memory/dump.drd");
    EXPECT_EQ(asked[2].folder, "/srv/memory/");   // the cancelled one kept it
    EXPECT_EQ(asked[3].folder, "/tmp/x/");
    auto* edit = browse->parentWidget()->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("/tmp/x/y.bin"));
}

} // namespace
