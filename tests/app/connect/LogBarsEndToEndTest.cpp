// The log bars with the simulators: the status log and Current Status page
// with the PCI simulator (the IPMI log bar: IpmiLogBarTest).

#include "app/connect/SimulatorSessionFixture.h"

#include "grid/ui/CHistoryCtrl.h"
#include "panes/logs/ui/CLogBarLines.h"
#include "panes/logs/ui/CStatusLogCurrent.h"
#include "panes/logs/ui/CStatusLogOptionsDlg.h"
#include "uikit/DockPane.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QMenu>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

// Runs the program with the simulators and compares one status log in three places: the file on
// disk, the bar's page and the painted Current Status rows. The first test needs two runs in
// order, because the second must append to the file the first one started. ReadFile is polled
// inside WaitFor; a file that is not there yet reads as an empty string, so polling just
// continues. The other test covers the bar's move-to-top switch.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LogBarsEndToEndTest : public qbtest::SimulatorSessionFixture {};

TEST_F(LogBarsEndToEndTest, StatusLogLinesAndCurrentStatusWithThePciSimulator)
{
    // A first run switches the log file on through the bar's options.
    ASSERT_TRUE(Start({}));
    CStatusLog* bar = Frame()->GetStatusLog();
    const std::string path = bar->Lines().File().Path();
    ASSERT_NE(path.find("status.log"), std::string::npos) << path;
    // A file left from an earlier run would put foreign lines ahead of "first run" and upset the
    // checks on the file's start and order.
    std::filesystem::remove(path);
    modalAnswer = [](QDialog& d) -> std::optional<int> {
        auto* options = qobject_cast<CStatusLogOptionsDlg*>(&d);
        if (!options) return QDialog::Rejected;
        // A click toggles the box, so it is made only when the box is clear; otherwise it would
        // switch logging off.
        if (!options->LogToFileBox()->isChecked()) QTest::mouseClick(options->LogToFileBox(), Qt::LeftButton);
        QTest::mouseClick(options->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        return std::nullopt;
    };
    bar->ContextMenu();
    bar->OptionsAction()->trigger();
    ASSERT_TRUE(bar->Lines().File().IsLogging());
    Frame()->AddStatusLog(0, "first run");
    WaitFor([&] { return ReadFile(path).find("first run") != std::string::npos; });
    app->Finish();
    app.reset();

    // The second run connects; its lines follow in the file.
    modalAnswer = [this](QDialog& dialog) { return AnswerConnectDialogs(dialog); };
    ASSERT_TRUE(StartConnected()) << Log();
    // The earlier pointer belonged to the application destroyed by app.reset(), so the bar is
    // fetched again.
    bar = Frame()->GetStatusLog();
    ASSERT_TRUE(WaitFor([&] { return ReadFile(path).find("Analyzer trace empty") != std::string::npos; })) << ReadFile(path);
    const std::string file = ReadFile(path);
    // rfind with position 0 can match only at the very start, which makes it a starts-with test.
    ASSERT_EQ(file.rfind("\r\n[", 0), 0u) << file;
    EXPECT_LT(file.find("first run"), file.find("Connected"));
    // Every entry: CR LF, "[HH:MM:SS]", one blank, the text; the page shows the same lines.
    const std::regex entry(R"(\r\n\[\d\d:\d\d:\d\d\] [^\r\n]*)");
    std::size_t entries = 0;
    for (auto it = std::sregex_iterator(file.begin(), file.end(), entry); it != std::sregex_iterator(); ++it) ++entries;
    // Each match holds exactly one line feed, the one at its head. Three good entries give 3 and
    // 3; a text broken over two lines would give 4 line feeds against 3 entries.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), static_cast<std::ptrdiff_t>(entries));
    const std::string page = bar->toPlainText().toStdString();
    EXPECT_TRUE(std::regex_search(page, std::regex(R"(\[\d\d:\d\d:\d\d\] Connected)"))) << page;
    std::string firstPageLine = page.substr(0, page.find('\n'));
    EXPECT_NE(file.find("\r\n" + firstPageLine), std::string::npos) << firstPageLine;

    // Current Status: the analyzer, statistics and protocol checker lines with their lamps.
    CStatusLogCurrent* current = bar->CurrentPage();
    bar->Tabs()->setCurrentWidget(current);
    current->resize(800, 300);
    // Grabbing renders the widget and so runs its painting, before the painted rows are read.
    current->grab();
    const auto& rows = current->PaintedRows();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0].text.rfind("Analyzer        : ", 0), 0u);
    EXPECT_TRUE(std::regex_match(rows[0].text, std::regex(R"(Analyzer        : \[\d\d:\d\d:\d\d\] Trace empty)"))) << rows[0].text;
    EXPECT_NE(rows[1].text.find("] Sampling halted"), std::string::npos) << rows[1].text;
    EXPECT_NE(rows[2].text.find("] Disabled"), std::string::npos) << rows[2].text;
    EXPECT_EQ(rows[1].text.rfind("Statistics      : ", 0), 0u);
    EXPECT_EQ(rows[2].text.rfind("Protocol Checker: ", 0), 0u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rows[static_cast<std::size_t>(i)].lamps.size(), 1u);
    std::filesystem::remove(path);
}

TEST_F(LogBarsEndToEndTest, MoveToTopShowsTheHiddenBar)
{
    ASSERT_TRUE(Start({}));
    uikit::DockPane* pane = Frame()->FindDockPane(res::ID_VIEW_STATUS_LOG);
    ASSERT_NE(pane, nullptr);
    CStatusLog* bar = Frame()->GetStatusLog();
    // The action toggles, so it is triggered only when the setting is off; the test then starts
    // from "on" whatever was stored.
    if (!bar->GetMoveToTop()) bar->MoveToTopAction()->trigger();
    pane->hide();
    Frame()->AddStatusLog(0, "shown");
    // Checked without waiting: the pane has to be shown within the AddStatusLog call itself.
    EXPECT_TRUE(pane->isVisible());
    bar->MoveToTopAction()->trigger();
    ASSERT_FALSE(bar->GetMoveToTop());
    pane->hide();
    Frame()->AddStatusLog(0, "left hidden");
    EXPECT_FALSE(pane->isVisible());
    bar->MoveToTopAction()->trigger();   // back for the next tests
}

} // namespace
