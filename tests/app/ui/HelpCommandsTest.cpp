// The Help menu through its menu items: the program's HTML manual in the
// help window, on the tab and page each command names; the help key on the
// active window's page; every link of the manual leads to a page that
// exists; a missing manual or page gives a message and nothing else.
#include "app/ui/AppFixture.h"

#include "app/ui/HelpWindow.h"
#include "platform/Files.h"
#include "support/BoardRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

using qbtest::AppFixture;

const std::string kProgramFolder = std::string(QB_TEST_PROGRAM_DIR) + "/";
const QString kHelpFolder = QString::fromStdString(kProgramFolder + "Help");

class HelpCommandsTest : public AppFixture {
protected:
    void TearDown() override {
        AppFixture::TearDown();
        plat::SetProgramFolderForTesting({});
    }
    // Starts the program with this program folder (the build's by default).
    void StartIn(const std::string& programFolder = kProgramFolder) {
        plat::SetProgramFolderForTesting(programFolder);
        ASSERT_TRUE(Start({}));
    }
    CHelpWindow* Help() const { return Frame() ? Frame()->findChild<CHelpWindow*>() : nullptr; }
    std::string ShownFile() const { return Help() ? Help()->CurrentFile() : std::string(); }
};

// Help menu item -> tab; the page is the bus's, after the help file name
// that the board selects (HalvarexPCI.chm, HalvarexVME.chm, HalvarexPCIe.chm).
TEST_F(HelpCommandsTest, EachHelpMenuItemOpensItsTabOnTheBusPage)
{
    StartIn();
    struct Case {
        const char* item;
        int tab;
    };
    const Case items[] = {{"Contents...", 0}, {"Index...", 1}, {"Search...", 2}};
    for (const Case& c : items) {
        ASSERT_TRUE(ChooseMenu({"Help", c.item})) << c.item;
        ASSERT_NE(Help(), nullptr) << c.item;
        EXPECT_TRUE(Help()->isVisible()) << c.item;
        EXPECT_EQ(Help()->Tabs()->currentIndex(), c.tab) << c.item;
        EXPECT_EQ(ShownFile(), "HalvarexPCI.html") << c.item;   // no board yet: the PCI help
        EXPECT_FALSE(Help()->Browser()->toPlainText().isEmpty()) << c.item;
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;

    // Search opens with an empty query that has not been run.
    Help()->SearchEdit()->setText(QStringLiteral("trigger"));
    QTest::mouseClick(Help()->SearchButton(), Qt::LeftButton);
    EXPECT_GT(Help()->SearchList()->count(), 0);
    ASSERT_TRUE(ChooseMenu({"Help", "Search..."}));
    EXPECT_TRUE(Help()->SearchEdit()->text().isEmpty());

    struct Board {
        std::int32_t bus;
        const char* page;
    };
    const Board boards[] = {{0, "HalvarexPCI.html"}, {1, "HalvarexPCI.html"}, {2, "HalvarexVME.html"},
                            {4, "HalvarexPCIe.html"}};
    for (const Board& b : boards) {
        SendBoardRecord(qbtest::SimulatorBoardRecord(b.bus));
        ASSERT_TRUE(ChooseMenu({"Help", "Contents..."})) << b.bus;
        EXPECT_EQ(ShownFile(), b.page) << b.bus;
        EXPECT_EQ(Help()->Tabs()->currentIndex(), 0);
        // The tree marks the page's own entry.
        ASSERT_NE(Help()->ContentsTree()->currentItem(), nullptr);
        EXPECT_EQ(Help()->ContentsTree()->currentItem()->data(0, Qt::UserRole).toString().toStdString(), b.page);
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

// F1 is the help key: with an analyzer setup window active (the frame opens
// one for the board's bus) it shows the page about a capture.
TEST_F(HelpCommandsTest, HelpKeyShowsThePageOfTheActiveWindow)
{
    StartIn();
    QAction* help = Frame()->CommandAction(res::ID_HELP);
    EXPECT_EQ(help->shortcut(), QKeySequence(Qt::Key_F1));
    help->trigger();
    EXPECT_EQ(ShownFile(), "HalvarexPCI.html");   // no document window: the bus page

    SendBoardRecord(qbtest::SimulatorBoardRecord(0));
    ASSERT_TRUE(WaitFor([&] { return Frame()->ActiveDocument() != nullptr; }));
    Frame()->activateWindow();
    Frame()->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    QTest::keyClick(Frame(), Qt::Key_F1);
    EXPECT_EQ(ShownFile(), "capture.html");
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

// The Contents tree, the Index and the Search reach their pages.
TEST_F(HelpCommandsTest, ContentsIndexAndSearchOpenTheirPages)
{
    StartIn();
    ASSERT_TRUE(ChooseMenu({"Help", "Contents..."}));
    QTreeWidget* tree = Help()->ContentsTree();
    // Every chapter the manual promises is in the tree and opens its page.
    const std::map<QString, std::string> chapters = {
        {"Getting started with the simulators", "getting-started.html"},
        {"A capture", "capture.html"},
        {"Reading a trace", "trace.html"},
        {"Search", "search.html"},
        {"Statistics", "statistics.html"},
        {"Bus scan and bus utilization", "busscan.html"},
        {"Maintenance", "maintenance.html"}};
    for (const auto& [title, file] : chapters) {
        const QList<QTreeWidgetItem*> found = tree->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << title.toStdString();
        tree->scrollToItem(found.front());
        const QRect rect = tree->visualItemRect(found.front());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_EQ(ShownFile(), file) << title.toStdString();
    }

    ASSERT_TRUE(ChooseMenu({"Help", "Index..."}));
    QTest::keyClicks(Help()->IndexEdit(), QStringLiteral("Upload Firm"));
    ASSERT_NE(Help()->IndexList()->currentItem(), nullptr);
    EXPECT_TRUE(Help()->IndexList()->currentItem()->text().startsWith(QStringLiteral("Upload Firmware")));
    QTest::keyClick(Help()->IndexEdit(), Qt::Key_Return);
    EXPECT_EQ(ShownFile(), "maintenance.html");

    ASSERT_TRUE(ChooseMenu({"Help", "Search..."}));
    QTest::keyClicks(Help()->SearchEdit(), QStringLiteral("waveform ruler"));
    QTest::keyClick(Help()->SearchEdit(), Qt::Key_Return);
    ASSERT_GT(Help()->SearchList()->count(), 0);
    std::set<std::string> pages;
    for (int i = 0; i < Help()->SearchList()->count(); ++i)
        pages.insert(Help()->SearchList()->item(i)->data(Qt::UserRole).toString().toStdString());
    EXPECT_TRUE(pages.count("trace.html"));
    QTest::keyClicks(Help()->SearchEdit(), QStringLiteral(" xyzzyplugh"));
    QTest::mouseClick(Help()->SearchButton(), Qt::LeftButton);
    EXPECT_EQ(Help()->SearchList()->count(), 0);
    EXPECT_EQ(Help()->SearchStatus()->text(), QStringLiteral("No topics found."));
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

// Walks the built Help folder as the browser reads it: every link and image
// of every page names a file of the folder, and an anchor names a target on
// that page. Every page is reachable from the contents page.
TEST(HelpManualFiles, EveryLinkOfTheManualResolves)
{
    const QDir folder(kHelpFolder);
    ASSERT_TRUE(folder.exists()) << kHelpFolder.toStdString();
    const QStringList pages = folder.entryList({QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files);
    ASSERT_GE(pages.size(), 12);
    // The pages the program opens by name.
    for (const char* name : {"index.html", "HalvarexPCI.html", "HalvarexVME.html", "HalvarexPCIe.html",
                             "capture.html", "trace.html", "trace-pcie.html", "statistics.html", "Halvarex_docs.htm"})
        EXPECT_TRUE(pages.contains(QString::fromLatin1(name))) << name;

    const auto read = [&](const QString& name) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return QString::fromUtf8(file.readAll());
    };
    const auto hasAnchor = [&](const QString& page, const QString& anchor) {
        const QString html = read(page);
        return html.contains(QStringLiteral("name=\"%1\"").arg(anchor)) ||
               html.contains(QStringLiteral("id=\"%1\"").arg(anchor));
    };
    std::map<QString, std::set<QString>> linksOf;
    int links = 0;
    for (const QString& page : pages) {
        QTextDocument doc;
        doc.setHtml(read(page));
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                QString target;
                if (format.isAnchor() && !format.anchorHref().isEmpty()) target = format.anchorHref();
                else if (format.isImageFormat()) target = format.toImageFormat().name();
                if (target.isEmpty()) continue;
                ++links;
                const QUrl url(target);
                EXPECT_TRUE(url.scheme().isEmpty()) << page.toStdString() << ": " << target.toStdString();
                const QString file = url.path().isEmpty() ? page : url.path();
                ASSERT_FALSE(file.contains(QLatin1Char('/'))) << page.toStdString() << ": " << target.toStdString();
                EXPECT_TRUE(QFileInfo::exists(folder.filePath(file))) << page.toStdString() << ": " << target.toStdString();
                if (url.hasFragment() && QFileInfo::exists(folder.filePath(file))) {
                    EXPECT_TRUE(hasAnchor(file, url.fragment())) << page.toStdString() << ": " << target.toStdString();
                }
                linksOf[page].insert(file);
            }
    }
    EXPECT_GT(links, 60);
    std::set<QString> reached = {QStringLiteral("index.html")};
    std::vector<QString> todo = {QStringLiteral("index.html")};
    while (!todo.empty()) {
        const QString page = todo.back();
        todo.pop_back();
        for (const QString& next : linksOf[page])
            if (reached.insert(next).second) todo.push_back(next);
    }
    for (const QString& page : pages) EXPECT_TRUE(reached.count(page)) << page.toStdString() << " is not reachable";
}

// A program folder without Help/: the commands say so and open nothing.
TEST_F(HelpCommandsTest, MissingHelpFolderGivesAMessage)
{
    const std::string folder = env.Path("program") + "/";
    std::filesystem::create_directories(folder);
    StartIn(folder);
    for (const char* item : {"Contents...", "Index...", "Search..."}) {
        boxes.clear();
        ASSERT_TRUE(ChooseMenu({"Help", item})) << item;
        ASSERT_EQ(boxes.size(), 1u) << item;
        EXPECT_EQ(boxes[0].text, "The help cannot be opened:\nThe help folder " + folder + "Help/ does not exist.");
        EXPECT_TRUE(Help() == nullptr || !Help()->isVisible()) << item;
    }
}

// A manual without the bus's page, and a page whose link leads nowhere:
// the message names the missing file and the window stays as it was.
TEST_F(HelpCommandsTest, MissingPageGivesAMessageNamingIt)
{
    const std::string folder = env.Path("program") + "/";
    std::filesystem::create_directories(folder + "Help");
    std::ofstream(folder + "Help/index.html") << "<html><title>Contents</title><ul><li><a href=\"HalvarexPCI.html\">PCI</a></li></ul></html>";
    std::ofstream(folder + "Help/HalvarexPCI.html")
        << "<html><title>PCI</title><body><a href=\"gone.html\">gone</a></body></html>";
    StartIn(folder);
    ASSERT_TRUE(ChooseMenu({"Help", "Contents..."}));
    ASSERT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_EQ(ShownFile(), "HalvarexPCI.html");

    emit Help()->Browser()->anchorClicked(QUrl(QStringLiteral("gone.html")));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The help page cannot be found:\n" + folder + "Help/gone.html");
    EXPECT_EQ(ShownFile(), "HalvarexPCI.html");

    boxes.clear();
    SendBoardRecord(qbtest::SimulatorBoardRecord(2));
    ASSERT_TRUE(ChooseMenu({"Help", "Index..."}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The help page cannot be found:\n" + folder + "Help/HalvarexVME.html");
    EXPECT_EQ(ShownFile(), "HalvarexPCI.html");
}

} // namespace
