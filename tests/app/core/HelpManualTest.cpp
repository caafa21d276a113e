// The help manual's reader: page scanning (titles, keywords, text, links
// with their list depth), the contents, the index, the full-text search and
// the page names for help files and document types.
#include "app/HelpManual.h"
#include "app/HelpPageScan.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

class TempManual {
public:
    TempManual() {
        char pattern[] = "/tmp/qb_help_test.XXXXXX";
        root_ = ::mkdtemp(pattern);
    }
    ~TempManual() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    void Write(const std::string& name, const std::string& text) const { std::ofstream(root_ + "/" + name) << text; }
    std::string Folder() const { return root_ + "/"; }

private:
    std::string root_;
};

TEST(HelpPageScan, TitleKeywordsTextAndLinks)
{
    const app::HelpPageScan scan = app::ScanHelpPage(
        "<HTML><head><title> Run &amp; Halt </title>"
        "<META NAME=\"Keywords\" CONTENT=\"F9; Run Analyzer ;; Halt &gt; All\">"
        "<style>p { color: red }</style><script>var x = '<a href=\"no.html\">';</script></head>"
        "<body><!-- <a href='hidden.html'>x</a> --><p>Press&nbsp;<b>F9</b>&#33; &#x263A; &bogus; &#xZZ;</p>"
        "<ul><li><a href=\"a.html#one\">First <i>link</i></a>"
        "<ul><li><a href='b.html'>Second</a></li></ul></li></ul>"
        "<a href=c.html>Third</a><a name=\"anchor\">not a link</a></body></HTML>");
    EXPECT_EQ(scan.title, "Run & Halt");
    EXPECT_EQ(scan.keywords, (std::vector<std::string>{"F9", "Run Analyzer", "Halt > All"}));
    EXPECT_EQ(scan.text, "Press F9! \xE2\x98\xBA &bogus; &#xZZ; First link Second Thirdnot a link");   // inline: no blank between the two
    ASSERT_EQ(scan.links.size(), 3u);
    EXPECT_EQ(scan.links[0].href, "a.html#one");
    EXPECT_EQ(scan.links[0].text, "First link");
    EXPECT_EQ(scan.links[0].listDepth, 1);
    EXPECT_EQ(scan.links[1].href, "b.html");
    EXPECT_EQ(scan.links[1].listDepth, 2);
    EXPECT_EQ(scan.links[2].href, "c.html");
    EXPECT_EQ(scan.links[2].listDepth, 0);
}

TEST(HelpPageScan, BrokenMarkupNeverFails)
{
    const char* const inputs[] = {"", "<", "<a href=\"x", "</ul></ul><li>", "&#99999999999;", "<!--", "<title>t",
                                  "<a href=x>open", "<meta name=keywords content=\"a"};
    for (const char* in : inputs) {
        const app::HelpPageScan scan = app::ScanHelpPage(in);
        EXPECT_LE(scan.text.size(), std::string(in).size() + 4) << in;
    }
    EXPECT_EQ(app::ScanHelpPage("<a href=x>open").links.size(), 1u);
    EXPECT_EQ(app::ScanHelpPage("&#9999999;").text, "\xEF\xBF\xBD");   // out of range: the replacement character
    EXPECT_EQ(app::ScanHelpPage("&#99999999999;").text, "&#99999999999;");   // too long for a reference: as written
}

TEST(HelpManual, ContentsIndexAndSearch)
{
    TempManual m;
    m.Write("index.html", "<title>Contents</title><h1>Manual</h1><a href='intro.html'>not in a list</a>"
                          "<ul><li><a href='intro.html'>Intro</a><ul><li><a href='intro.html#a'>Part A</a></li></ul></li>"
                          "<li><a href='http://example.invalid/'>outside</a></li><li><a href='run.htm'>Running</a></li></ul>");
    m.Write("intro.html", "<title>Introduction</title><meta name=keywords content='start; trigger'>"
                          "<p>The trigger starts it. Trigger trigger.</p>");
    m.Write("run.htm", "<title>Running</title><meta name=keywords content='Trigger; F9'><p>Press F9 to run.</p>");
    m.Write("notes.txt", "trigger");
    app::CHelpManual manual;
    std::string error;
    ASSERT_TRUE(manual.Load(m.Folder(), &error)) << error;

    const std::vector<app::HelpContentsEntry>& contents = manual.Contents();
    ASSERT_EQ(contents.size(), 3u);
    EXPECT_EQ(contents[0].title, "Intro");
    EXPECT_EQ(contents[0].level, 1);
    EXPECT_EQ(contents[1].page, "intro.html#a");
    EXPECT_EQ(contents[1].level, 2);
    EXPECT_EQ(contents[2].page, "run.htm");

    const std::vector<app::HelpIndexEntry> index = manual.Index();
    std::vector<std::string> listed;
    for (const auto& e : index) listed.push_back(e.keyword + "|" + e.page);
    EXPECT_EQ(listed, (std::vector<std::string>{"F9|run.htm", "start|intro.html", "trigger|intro.html", "Trigger|run.htm"}));

    const std::vector<app::HelpSearchHit> hits = manual.Search("TRIGGER");
    ASSERT_EQ(hits.size(), 1u);   // every word must be on the page; notes.txt is no page
    EXPECT_EQ(hits[0].page, "intro.html");
    EXPECT_EQ(hits[0].count, 3);
    EXPECT_EQ(manual.Search("press  f9").size(), 1u);
    EXPECT_TRUE(manual.Search("press trigger").empty());
    EXPECT_TRUE(manual.Search("   ").empty());
    EXPECT_EQ(manual.TitleOf("run.htm#x"), "Running");
}

TEST(HelpManual, MissingFolderOrContentsPage)
{
    app::CHelpManual manual;
    std::string error;
    EXPECT_FALSE(manual.Load("/nonexistent/qb/Help/", &error));
    EXPECT_EQ(error, "The help folder /nonexistent/qb/Help/ does not exist.");
    TempManual m;
    m.Write("intro.html", "<title>x</title>");
    EXPECT_FALSE(manual.Load(m.Folder(), &error));
    EXPECT_EQ(error, "The help contents " + m.Folder() + "index.html does not exist.");
    EXPECT_FALSE(manual.IsLoaded());
}

TEST(HelpManual, PagesForHelpFilesAndDocumentTypes)
{
    struct Case {
        const char* helpFile;
        const char* page;
    };
    const Case cases[] = {{"/opt/quorbit5/Help/HalvarexPCI.chm", "HalvarexPCI.html"},
                          {"HalvarexVME.chm", "HalvarexVME.html"},
                          {"/x/HalvarexPCIe.CHM", "HalvarexPCIe.html"},
                          {"page.html", "page.html"},
                          {"", "index.html"}};
    for (const Case& c : cases) EXPECT_EQ(app::CHelpManual::StartPageOf(c.helpFile), c.page) << c.helpFile;
    EXPECT_EQ(app::CHelpManual::PageForDocumentType(130), "capture.html");
    EXPECT_EQ(app::CHelpManual::PageForDocumentType(133), "trace.html");
    EXPECT_EQ(app::CHelpManual::PageForDocumentType(134), "trace-pcie.html");
    EXPECT_EQ(app::CHelpManual::PageForDocumentType(136), "statistics.html");
    EXPECT_EQ(app::CHelpManual::PageForDocumentType(129), "notepad.html");
}

} // namespace
