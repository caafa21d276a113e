// The edge search's setup: the displayed fields, the selected field masked
// all ones in the first pattern only, the block for the asked searcher.
#include "search/CSearchEdgeSetup.h"
#include "search/SearchRequest.h"
#include "tests/search/SearchTestSupport.h"

#include <gtest/gtest.h>

using namespace searchtest;

TEST(SearchEdgeSetup, SelectedFieldAloneIsComparedInTheFirstPattern)
{
    const CFieldDefinitionArray fields = Columns(0)[0];
    CSearchEdgeSetup edge;
    edge.Init(0, 0, fields, 0, 0);
    const CSearchSetup& s = edge.Setup();
    ASSERT_GE(s.GetPatternCount(), 2);
    CSearchEventPattern* p = s.GetPattern(0);
    const int command = FieldIndex(*p, "Command");
    ASSERT_GT(command, 0);
    // Named but beyond the index: nothing is selected.
    edge.SelectField(static_cast<std::size_t>(command - 1), "Command");
    for (int i = 0; i < p->GetFieldCount(); ++i)
        EXPECT_TRUE(p->GetField(i)->IsDontCare()) << i;
    edge.SelectField(static_cast<std::size_t>(command), "Command");
    for (int i = 0; i < p->GetFieldCount(); ++i)
        EXPECT_EQ(p->GetField(i)->IsDontCare(), i != command) << i;
    // A new setup enables only its first pattern: the block holds that one.
    for (int i = 0; i < s.GetPatternCount(); ++i)
        EXPECT_EQ(s.IsPatternEnabled(i), i == 0) << i;
    // A second selection replaces the first.
    const int first = 0;
    const std::string firstName = p->GetField(first)->GetName();
    edge.SelectField(0, firstName);
    for (int i = 0; i < p->GetFieldCount(); ++i)
        EXPECT_EQ(p->GetField(i)->IsDontCare(), i != first) << i;
}

TEST(SearchEdgeSetup, BlockForTheInstrumentOrTheTrace)
{
    const CFieldDefinitionArray fields = Columns(0)[0];
    CSearchEdgeSetup edge;
    edge.Init(0, 0, fields, 0, 0);
    CSearchEventPattern* p = edge.Setup().GetPattern(0);
    edge.SelectField(static_cast<std::size_t>(FieldIndex(*p, "Command")), "Command");
    struct Case {
        bool instrument;
        std::size_t size;
    } cases[] = {{false, 268}, {true, 68 + 400}};
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> block = edge.BuildSearchPatterns(c.instrument);
        EXPECT_EQ(block.size(), c.size) << c.instrument;
        EXPECT_EQ(searchrequest::ReadWord(block, searchrequest::kOffPatternCount), 1u) << c.instrument;
        EXPECT_EQ(block, edge.Setup().BuildSearchPatterns(!c.instrument)) << c.instrument;
    }
}
