// The check list's catalogue IDs by index, the transcript's result lines,
// and the catalogue texts cleaned and shortened. Expected values from the
// index ranges written out by hand.
#include "checker/compliance/ComplianceCatalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace compliance;

// The table pins indexes at the edges of the ID ranges, where a wrong range start or length shows
// first. For example, 1.1.1 at 111 and 1.1.37 at 147 fix a run of 37 entries, and 1.2.1 must
// follow at 148.
TEST(ComplianceCatalogue, IdsAndTheirIndexRanges)
{
    struct Row {
        int index;
        const char* id;
    };
    const std::vector<Row> rows = {
        {0, "CO0"},      {13, "CO13"},    {14, "CO14A"},   {18, "CO15C"},   {21, "CO16C"},   {22, "CO17"},
        {23, "DC0"},     {26, "DS0"},     {30, "DS4"},     {31, "BA1"},     {36, "BA6"},     {37, "VG1"},
        {43, "MP1"},     {65, "MP23"},    {66, "MP27"},    {73, "MP34"},    {74, "TP1"},     {105, "TP32"},
        {106, "TP33A"},  {109, "TP33D"},  {110, "TP34"},   {111, "1.1.1"},  {147, "1.1.37"}, {148, "1.2.1"},
        {331, "1.5.72"}, {455, "1.10.1"}, {477, "1.11.9"}, {478, "1.13.1"}, {482, "1.14.1"}, {483, "2.1.1"},
        {512, "2.10.1"}, {521, "2.12.4"}, {522, "XGP1"},   {547, "XGP26"},  {548, "XIP1"},   {594, "XSP1"},
        {613, "XCP1"},   {661, "XWP23"},  {684, "XST23"},  {693, "XIN9"},   {694, "XBP1"},   {702, "XBP9"}};
    // Each row is checked in both directions, so the index-to-ID mapping and the ID search cannot
    // drift apart unnoticed.
    for (const Row& row : rows) {
        EXPECT_EQ(CatalogueId(row.index), row.id) << row.index;
        EXPECT_EQ(FindCatalogueIndex(row.id), row.index) << row.id;
    }
    // A set drops duplicates, so two indexes that shared an ID would leave fewer than 703 entries.
    std::set<std::string> all;
    for (int i = 0; i < kCatalogueSize; ++i)
        all.insert(CatalogueId(i));
    EXPECT_EQ(all.size(), 703u);
    // An index just past either end gives an empty ID.
    EXPECT_EQ(CatalogueId(703), "");
    EXPECT_EQ(CatalogueId(-1), "");
    // MP24 to MP26 fall in the gap between MP23 at 65 and MP27 at 66, and 1.12.1 in the gap
    // between 1.11.9 at 477 and 1.13.1 at 478. CO14 exists only with a letter behind it, and the
    // search respects case. The empty string is not found either, although CatalogueId returns it
    // for a bad index.
    for (const char* absent : {"MP24", "MP25", "MP26", "CO14", "1.12.1", "co0", ""})
        EXPECT_EQ(FindCatalogueIndex(absent), -1) << absent;
    // Unlike the ID, the text of an index past the end is not empty but an error message.
    EXPECT_EQ(ChecklistText(703, 0), "Error: Undefined test ID");
    EXPECT_EQ(ChecklistText(0, 0), "Implementation of Configuraton Space Header");
    EXPECT_EQ(ChecklistText(23, 2), "Implementation of Command Register Bits");
    EXPECT_EQ(ChecklistText(26, 1), "Implementation of Status Register Bits");
}

TEST(ComplianceCatalogue, ResultLinesOfEveryKind)
{
    // The first three fields are the input of FormatResultLine, the last three the line, colour
    // and error flag expected from it.
    struct Row {
        int kind;
        const char* comment;
        const char* id;
        const char* line;
        std::uint32_t colour;
        bool error;
    };
    // The ID is padded to 12 characters, so CO6 gets nine blanks; an ID that is already 12 long
    // still gets two. A comment follows a colon after PASSED or FAILED, but a comma after N/A.
    // Kinds 0, 1 and 7 show the comment alone, and of the kinds listed 1 and 4 count as errors.
    const std::vector<Row> rows = {
        {1, "Compliance Checker stopped", "", "Compliance Checker stopped", 0xFF0000, true},
        {2, "", "CO6", "CO6         PASSED", 0, false},
        {2, "fine", "CO6", "CO6         PASSED: fine", 0, false},
        {3, "", "1.1.1", "1.1.1       PASSED: N/A", 0, false},
        {3, "no ROM", "1.1.1", "1.1.1       PASSED: N/A, no ROM", 0, false},
        {4, "", "XGP26", "XGP26       FAILED", 0xFF0000, true},
        {4, "Master Abort", "XGP26", "XGP26       FAILED: Master Abort", 0xFF0000, true},
        {0, "Test Run End", "", "Test Run End", 0x0000FF, false},
        {7, "other", "", "other", 0x0000FF, false},
        {2, "", "ABCDEFGHIJKL", "ABCDEFGHIJKL  PASSED", 0, false},
    };
    for (const Row& row : rows) {
        const ResultLine line = FormatResultLine(row.kind, row.comment, row.id);
        EXPECT_EQ(line.text, row.line);
        EXPECT_EQ(line.colour, row.colour) << row.line;
        EXPECT_EQ(line.error, row.error) << row.line;
    }
}

TEST(ComplianceCatalogue, DescriptionsCleanedAndTitlesShortened)
{
    EXPECT_EQ(CleanDescription("Is  it   there?"), "Is it there?");
    // The leading @ goes, and each list item becomes a line of its own with a dash.
    EXPECT_EQ(CleanDescription("@Both:<ul><li>one</li><li>two</li></ul>"), "Both:\r\n  - one\r\n  - two");
    // A text with neither a leading @ nor a list around the items keeps its tags.
    EXPECT_EQ(CleanDescription("No list <li>here</li>"), "No list <li>here</li>");
    // Sixty characters is the longest length tested that must come back unchanged.
    const std::string sixty(60, 'a');
    EXPECT_EQ(ShortenTitle(sixty), sixty);
    // The cut falls between words: 59 characters remain, as the next word would pass 60, and the
    // dots are added after that.
    EXPECT_EQ(ShortenTitle("Verify that data is written to primary target when TRDY# is released after 2nd rising"),
              "Verify that data is written to primary target when TRDY# is...");
    // Without a blank there is nowhere to cut, so the whole word stays and still gets the dots.
    EXPECT_EQ(ShortenTitle(std::string(70, 'b')), std::string(70, 'b') + "...");
}

// Every item has a text; the revision-dependent ones change with it; the
// texts hold no markup (the report writes them as they are).
TEST(ComplianceCatalogueTexts, EveryItemHasAPlainText)
{
    for (int i = 0; i < compliance::kCatalogueSize; ++i)
        for (int rev = 0; rev <= 2; ++rev) {
            const std::string text = compliance::ChecklistText(i, rev);
            EXPECT_FALSE(text.empty()) << compliance::CatalogueId(i) << " rev " << rev;
            EXPECT_EQ(text.find_first_of("<>&"), std::string::npos) << compliance::CatalogueId(i);
        }
    const int rom = compliance::FindCatalogueIndex("CO14A");
    EXPECT_EQ(compliance::ChecklistText(rom, 2),
              "Is Expansion ROM Base Address register implemented and provide full relocatability of the expansion ROM? "
              "(6.2)");
    EXPECT_NE(compliance::ChecklistText(rom, 0).find("(6.3.3.1.1)"), std::string::npos);
    // DS1 keeps its ID under both revisions while the name of the bit in its text changes.
    const int ds1 = compliance::FindCatalogueIndex("DS1");
    EXPECT_NE(compliance::ChecklistText(ds1, 0).find("Parity Error Detected"), std::string::npos);
    EXPECT_NE(compliance::ChecklistText(ds1, 1).find("Master Data Parity Error"), std::string::npos);
    EXPECT_EQ(compliance::ChecklistText(compliance::FindCatalogueIndex("1.1.1"), 0),
              "Data transfer after write to fast Memory slave");
    EXPECT_NE(compliance::ChecklistText(compliance::FindCatalogueIndex("1.9.1"), 1).find("Master Data Parity Error"),
              std::string::npos);
}
