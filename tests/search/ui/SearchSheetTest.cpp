// The search sheet, its field-pattern page and grid, offscreen.

#include "search/ui/CSearchGrid.h"
#include "search/ui/CSearchPropPg.h"
#include "search/ui/CSearchPropSheet.h"
#include "tests/search/SearchTestSupport.h"
#include "uikit/MessageBox.h"

#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

struct Messages {
    std::vector<std::string> texts;
    uikit::MessageBoxResponder old;
    Messages()
    {
        old = uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            texts.push_back(r.text);
            return uikit::IDOK;
        });
    }
    ~Messages() { uikit::SetMessageBoxResponder(old); }
};

CSearchSheetHost HostFor(CSearchSetup* setup, bool waveform = false)
{
    CSearchSheetHost host;
    host.setup = [setup] { return setup; };
    host.waveform = [waveform] { return waveform; };
    return host;
}

} // namespace

TEST(SearchSheet, TitleFollowsTheBoundViewAndItsClosing)
{
    struct Case {
        int bus;
        int mode;
        bool waveform;
        bool link;
        bool hasSetup;
        std::string title;
    };
    const std::string pci = searchtest::Model(0)->GetBusName();
    const std::string mode0 = searchtest::Model(0)->GetSamplingModeName(0);
    const std::string mode1 = searchtest::Model(0)->GetSamplingModeName(1);
    const std::string pcie = searchtest::Model(100)->GetBusName();
    const std::string pcieMode = searchtest::Model(100)->GetSamplingModeName(0);
    const Case cases[] = {
        // Sampling mode 1 of PCI has the two view types; mode 0 neither.
        {0, 1, false, false, true, "Search and Filter Patterns for " + pci + " " + mode1 + " Mode, Alphanumeric View"},
        {0, 1, true, false, true, "Search and Filter Patterns for " + pci + " " + mode1 + " Mode, Waveform View"},
        {0, 0, false, false, true, "Search and Filter Patterns for " + pci + " " + mode0},
        {100, 0, false, true, true, "Search and Filter Patterns for " + pcie + " " + pcieMode + " Mode"},
        {0, 0, false, false, false, "Search and Filter Patterns Disabled, Waiting for Trace Header to be Downloaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto setup = searchtest::MakeSetup(c.bus, c.mode, c.waveform);
        CSearchSheetHost host = HostFor(c.hasSetup ? setup.get() : nullptr, c.waveform);
        host.linkTrace = c.link;
        QPointer<CSearchPropSheet> sheet = new CSearchPropSheet(host);
        EXPECT_EQ(sheet->windowTitle().toStdString(), c.title);
        EXPECT_EQ(sheet->FieldPage()->FindButton()->isEnabled(), c.hasSetup);
        // The waveform view has no Show and Hide Matches.
        EXPECT_EQ(sheet->FieldPage()->ShowButton()->isEnabled(), c.hasSetup && !c.waveform);
        EXPECT_EQ(sheet->FieldPage()->Grid()->GetNumberRows(), c.hasSetup ? setup->GetPatternCount() : 0);
        // The bound view closes: the sheet stays, disabled.
        sheet->Unbind();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->windowTitle().toStdString(), "Search and Filter Patterns Disabled, No Trace Window Active");
        EXPECT_FALSE(sheet->FieldPage()->FindButton()->isEnabled());
        EXPECT_EQ(sheet->FieldPage()->Grid()->GetNumberRows(), 0);
        delete sheet.data();
    }
}

TEST(SearchSheet, FindHandsTheCheckedRowsToTheHostAndClosesUnpinned)
{
    Messages messages;
    auto setup = searchtest::MakeSetup(0);
    CSearchSheetHost host = HostFor(setup.get());
    std::vector<std::pair<int, std::vector<bool>>> searches;
    host.search = [&](int kind, const std::vector<bool>& rows) { searches.emplace_back(kind, rows); };
    QPointer<CSearchPropSheet> sheet = new CSearchPropSheet(host);
    sheet->show();
    CSearchGrid* grid = sheet->FieldPage()->Grid();
    for (std::int32_t row = 0; row < grid->GetNumberRows(); ++row)
        grid->SetRowChecked(row, false);
    sheet->FieldPage()->FindButton()->click();
    ASSERT_EQ(messages.texts, std::vector<std::string>{"No trace search patterns defined!"});
    EXPECT_TRUE(searches.empty());
    grid->SetRowChecked(1, true);
    sheet->FieldPage()->FindButton()->click();
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].first, 1);
    std::vector<bool> expected(std::size_t(grid->GetNumberRows()), false);
    expected[1] = true;
    EXPECT_EQ(searches[0].second, expected);
    EXPECT_TRUE(setup->IsPatternEnabled(1));
    EXPECT_FALSE(setup->IsPatternEnabled(0));
    EXPECT_TRUE(sheet && sheet->isVisible()) << "pinned: the sheet stays";
    bool closed = false;
    QObject::connect(sheet.data(), &CSearchPropSheet::Closed, [&] { closed = true; });
    sheet->FieldPage()->pinned = false;
    sheet->FieldPage()->FindButton()->click();
    EXPECT_EQ(searches.size(), 2u);
    EXPECT_TRUE(closed);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet) << "closed sheets are deleted";
}

TEST(SearchGrid, NinthCheckIsRefusedNamingEight)
{
    Messages messages;
    auto setup = searchtest::MakeSetup(0);
    ASSERT_TRUE(setup->InsertPattern(setup->GetPatternCount(), "Ninth", 0));
    CSearchGrid grid;
    grid.SetSetup(setup.get());
    ASSERT_EQ(grid.GetNumberRows(), 9);
    for (std::int32_t row = 0; row < 8; ++row)
        grid.SetRowChecked(row, true);
    EXPECT_TRUE(messages.texts.empty());
    grid.SetRowChecked(8, true);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("are 8!"), std::string::npos) << messages.texts[0];
    EXPECT_FALSE(grid.IsRowChecked(8));
    EXPECT_FALSE(setup->IsPatternEnabled(8));
    EXPECT_TRUE(setup->IsPatternEnabled(7));
}

TEST(SearchGrid, PastedRowsAreNamedCopyOf)
{
    auto setup = searchtest::MakeSetup(0);
    ASSERT_TRUE(setup->RenamePattern(0, "Rd"));
    CSearchGrid grid;
    grid.SetSetup(setup.get());
    const int n = setup->GetPatternCount();
    ASSERT_TRUE(grid.PasteRowCopy(0));
    ASSERT_TRUE(grid.PasteRowCopy(0));
    ASSERT_EQ(setup->GetPatternCount(), n + 2);
    EXPECT_EQ(setup->GetPatternName(n), "Copy_of_Rd");
    EXPECT_EQ(setup->GetPatternName(n + 1), "Copy2_of_Rd");
    EXPECT_EQ(grid.GetNumberRows(), n + 2);
}
