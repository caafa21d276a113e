#include "grid/CHistoryLines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

void Fill(grid::CHistoryLines& h, int count)
{
    for (int i = 0; i < count; ++i) h.AddLine("line " + std::to_string(i));
}

void ExpectSelection(const grid::CHistoryLines& h, int sl, int el, int sc, int ec, const char* what)
{
    const grid::HistorySelection s = h.GetSelection();
    EXPECT_EQ(s.startLine, sl) << what;
    EXPECT_EQ(s.endLine, el) << what;
    EXPECT_EQ(s.startChar, sc) << what;
    EXPECT_EQ(s.endChar, ec) << what;
}

TEST(HistoryLines, NormalisedSelection)
{
    struct Case { int al, ac, el, ec, sl, eel, sc, eec; };
    const Case cases[] = {
        {2, 1, 2, 4, 2, 2, 1, 4},     // forwards on one line
        {2, 4, 2, 1, 2, 2, 1, 5},     // backwards on one line: end to anchor + 1
        {2, 3, 2, 3, 2, 2, 3, 4},
        {5, 2, 3, 7, 3, 5, 7, 3},     // anchor below the end
        {3, 7, 5, 2, 3, 5, 7, 2},
        {-1, -1, -1, -1, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        const grid::HistorySelection s = grid::CHistoryLines::Normalise(c.al, c.ac, c.el, c.ec);
        EXPECT_EQ(s.startLine, c.sl);
        EXPECT_EQ(s.endLine, c.eel);
        EXPECT_EQ(s.startChar, c.sc);
        EXPECT_EQ(s.endChar, c.eec);
    }
}

TEST(HistoryLines, SelectionMovesUpAtTheLimit)
{
    grid::CHistoryLines h(8);
    Fill(h, 8);
    h.SetSelectionEnds(3, 1, 5, 4);
    h.AddLine("new");
    ExpectSelection(h, 2, 4, 1, 4, "lines 3-5 move to 2-4");
    EXPECT_EQ(h.LineText(0), "line 1");
    EXPECT_EQ(h.LineText(7), "new");

    h.SetSelectionEnds(0, 2, 0, 5);
    h.AddLine("new");
    EXPECT_FALSE(h.HasSelection());
    ExpectSelection(h, -1, -1, -1, -1, "wholly on line 0 goes");

    h.SetSelectionEnds(0, 3, 2, 2);
    h.AddLine("new");
    ExpectSelection(h, 0, 1, 0, 2, "started on line 0: starts at (0, 0)");

    // Below the limit nothing moves.
    grid::CHistoryLines g(8);
    Fill(g, 5);
    g.SetSelectionEnds(3, 1, 4, 2);
    g.AddLine("x");
    ExpectSelection(g, 3, 4, 1, 2, "below the limit");
    // Adding in one go does not move the selection.
    grid::CHistoryLines l(4);
    Fill(l, 4);
    l.SetSelectionEnds(2, 0, 3, 1);
    l.AddLineLocked({"a", "b"});
    ExpectSelection(l, 2, 3, 0, 1, "AddLineLocked");
    EXPECT_EQ(l.GetCount(), 4);
    EXPECT_EQ(l.LineText(3), "b");
}

TEST(HistoryLines, SetMaxLinesKeepsAtLeastOneAndMovesTheSelection)
{
    grid::CHistoryLines h(10);
    Fill(h, 10);
    h.SetSelectionEnds(6, 0, 8, 3);
    h.SetMaxLines(5);   // five lines go
    EXPECT_EQ(h.GetCount(), 5);
    ExpectSelection(h, 1, 3, 0, 3, "moved up by five");
    EXPECT_EQ(h.LineText(0), "line 5");
    h.SetMaxLines(0);
    EXPECT_EQ(h.GetMaxLines(), 1);
    EXPECT_EQ(h.GetCount(), 1);
    EXPECT_EQ(h.LineText(0), "line 9");
    EXPECT_FALSE(h.HasSelection());
    h.AddLine("only");
    EXPECT_EQ(h.GetCount(), 1);
    EXPECT_EQ(h.LineText(0), "only");
    h.SetMaxLines(-7);
    EXPECT_EQ(h.GetMaxLines(), 1);
}

TEST(HistoryLines, SelectedText)
{
    grid::CHistoryLines h(100);
    h.AddLineLocked({"abcdef", "gh", "ijklmn", "op"});
    struct Case { int al, ac, el, ec; const char* text; };
    const Case cases[] = {
        {0, 1, 0, 3, "bc"},
        {0, 2, 0, 9, "cdef\r\n"},                  // end beyond the line: the rest and a line end
        {1, 5, 1, 6, ""},                          // a click beyond a short line
        {0, 4, 2, 2, "ef\r\ngh\r\nij\r\n"},
        {0, 0, 1, 9, "abcdef\r\ngh\r\n"},
        {1, 7, 3, 1, "\r\nijklmn\r\no\r\n"},       // start beyond its line
        {2, 1, 0, 3, "def\r\ngh\r\nij\r\n"},       // made backwards: up to the anchor character
    };
    for (const Case& c : cases) {
        h.SetSelectionEnds(c.al, c.ac, c.el, c.ec);
        EXPECT_EQ(h.GetSelectedText(), c.text) << c.al << "," << c.ac << " " << c.el << "," << c.ec;
    }
    h.ClearSelection();
    EXPECT_EQ(h.GetSelectedText(), "");
    h.ClearHistory();
    EXPECT_EQ(h.GetCount(), 0);
    EXPECT_FALSE(h.HasSelection());
}

TEST(HistoryLines, MouseAndKeys)
{
    grid::CHistoryLines h(100);
    h.AddLineLocked({"abcdef", "gh", "ijklmnopq"});
    h.Click(9, 2);   // below the last line: the last line
    int al, ac, el, ec;
    h.GetSelectionEnds(&al, &ac, &el, &ec);
    EXPECT_EQ(al, 2);
    EXPECT_EQ(ac, 2);
    EXPECT_EQ(el, 2);
    EXPECT_EQ(ec, 3);
    EXPECT_EQ(h.GetSelectedText(), "k");
    EXPECT_TRUE(h.DragTo(0, 0, true));   // above the content
    h.GetSelectionEnds(&al, &ac, &el, &ec);
    EXPECT_EQ(el, 0);
    EXPECT_EQ(ec, 0);
    EXPECT_FALSE(h.DragTo(0, 0, true));
    EXPECT_TRUE(h.DragTo(5, 1, false));  // below the last line: the end of the widest line
    h.GetSelectionEnds(&al, &ac, &el, &ec);
    EXPECT_EQ(el, 2);
    EXPECT_EQ(ec, 9);
    h.Click(0, 1);
    EXPECT_TRUE(h.MoveEnd(0, 1));
    EXPECT_EQ(h.GetSelectedText(), "bc");
    EXPECT_TRUE(h.MoveEnd(1, 0));
    EXPECT_TRUE(h.MoveEnd(1, 0));
    EXPECT_TRUE(h.MoveEnd(1, 0));        // past the last line: last line, widest end
    h.GetSelectionEnds(&al, &ac, &el, &ec);
    EXPECT_EQ(el, 2);
    EXPECT_EQ(ec, 9);
    EXPECT_FALSE(h.MoveEnd(1, 0));       // Shift+Down on the last line stays
    EXPECT_TRUE(h.MoveEnd(-1, 0));
    EXPECT_TRUE(h.MoveEnd(-1, 0));
    EXPECT_TRUE(h.MoveEnd(-1, 0));       // above the first line: (0, 0)
    h.GetSelectionEnds(&al, &ac, &el, &ec);
    EXPECT_EQ(el, 0);
    EXPECT_EQ(ec, 0);
    grid::CHistoryLines empty(10);
    empty.Click(0, 0);
    EXPECT_FALSE(empty.HasSelection());
    EXPECT_FALSE(empty.MoveEnd(1, 0));
}

TEST(HistoryLines, WidestLineFollowsTheDroppedLines)
{
    grid::CHistoryLines h(3);
    h.AddLine("a very long line");
    h.AddLine("ab");
    h.AddLine("abc");
    EXPECT_EQ(h.GetWidestChars(), 16);
    h.AddLine("x");
    EXPECT_EQ(h.GetWidestChars(), 3);
    h.SetIndent(12);
    h.AddLine("y");
    EXPECT_EQ(h.GetMaxIndent(), 12);
}

TEST(HistoryLines, NonAsciiTextCountsCharactersNotBytes)
{
    grid::CHistoryLines h(100);
    // "Grüße Welt", "日本語テキスト", "a😀b", "Zähler über".
    h.AddLineLocked({"Gr\xC3\xBC\xC3\x9F" "e Welt", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88",
                     "a\xF0\x9F\x98\x80" "b", "Z\xC3\xA4hler \xC3\xBC" "ber"});
    struct Case { int al, ac, el, ec; const char* text; };
    const Case cases[] = {
        {0, 6, 0, 9, "Wel"},
        {0, 2, 0, 4, "\xC3\xBC\xC3\x9F"},                          // the two letters after "Gr"
        {0, 3, 0, 3, "\xC3\x9F"},                                  // a click: the character under it
        {0, 6, 0, 11, "Welt\r\n"},                                 // end beyond the line
        {0, 10, 0, 12, ""},                                        // beyond the line (10 characters)
        {1, 3, 1, 7, "\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88\r\n"},
        {2, 1, 2, 2, "\xF0\x9F\x98\x80"},
        {2, 2, 3, 3, "b\r\nZ\xC3\xA4h\r\n"},
        {3, 7, 1, 6, "\xE3\x83\x88\r\na\xF0\x9F\x98\x80" "b\r\nZ\xC3\xA4hler \xC3\xBC\r\n"},  // backwards
    };
    for (const Case& c : cases) {
        h.SetSelectionEnds(c.al, c.ac, c.el, c.ec);
        EXPECT_EQ(h.GetSelectedText(), c.text) << c.al << "," << c.ac << " " << c.el << "," << c.ec;
    }
    // The widest line is 11 characters ("Zähler über"), not 13 bytes or 21.
    EXPECT_EQ(h.GetWidestChars(), 11);
    h.Click(3, 0);
    ASSERT_TRUE(h.DragTo(9, 0, false));  // below the last line: the end of the widest line
    EXPECT_EQ(h.GetSelectedText(), "Z\xC3\xA4hler \xC3\xBC" "ber\r\n");
    EXPECT_EQ(grid::CHistoryLines::CharCount("\xE6\x97\xA5x"), 2);
    EXPECT_EQ(grid::CHistoryLines::CharSlice("a\xE6\x97\xA5" "b", 1, 2), "\xE6\x97\xA5");
    EXPECT_EQ(grid::CHistoryLines::CharSlice("ab", 1, 9), "b");
    EXPECT_EQ(grid::CHistoryLines::CharSlice("ab", 5, 9), "");
}

TEST(HistoryLines, TimeStampedLines)
{
    grid::CHistoryLines h(3);
    h.SetTimeStampFormat("[stamp]");
    h.AddTimeStampedLine("hello", 0xFF, 0xFFFFFF);
    EXPECT_EQ(h.LineText(0), "[stamp] hello");
    EXPECT_EQ(h.Lines(0, 1).at(0).textColor, 0xFFu);
}

// The four single-line adds alike: at the limit the oldest line goes and
// the selection moves up with it, the line takes the current colours and
// indent unless colours are given, a stamp when asked, and the view is
// told to scroll to the end.
TEST(HistoryLines, EverySingleLineAddDropsMovesColoursAndScrollsAlike)
{
    enum Add { kPlain, kColoured, kStamped, kStampedColoured };
    struct Case {
        Add add;
        const char* text;
        std::uint32_t textColor, backColor;
        int widest;   // "line 2" has 6 characters
    };
    const Case cases[] = {
        {kPlain, "added", 0x112233, 0x445566, 6},
        {kColoured, "added", 0x0000FF, 0x00FF00, 6},
        {kStamped, "[stamp] added", 0x112233, 0x445566, 13},
        {kStampedColoured, "[stamp] added", 0x0000FF, 0x00FF00, 13},
    };
    for (const Case& c : cases) {
        grid::CHistoryLines h(3);
        Fill(h, 3);
        h.SetColors(0x112233, 0x445566);
        h.SetIndent(12);
        h.SetTimeStampFormat("[stamp]");
        std::vector<unsigned> changes;
        h.SetChangeHook([&](unsigned change) { changes.push_back(change); });
        h.SetSelectionEnds(1, 2, 2, 3);
        switch (c.add) {
        case kPlain: EXPECT_TRUE(h.AddLine("added")); break;
        case kColoured: EXPECT_TRUE(h.AddLine("added", 0x0000FF, 0x00FF00)); break;
        case kStamped: EXPECT_TRUE(h.AddTimeStampedLine("added")); break;
        case kStampedColoured: EXPECT_TRUE(h.AddTimeStampedLine("added", 0x0000FF, 0x00FF00)); break;
        }
        EXPECT_EQ(h.GetCount(), 3) << c.add;
        EXPECT_EQ(h.LineText(0), "line 1") << c.add;
        const grid::HistoryEntry e = h.Lines(2, 1).at(0);
        EXPECT_EQ(e.text, c.text) << c.add;
        EXPECT_EQ(e.textColor, c.textColor) << c.add;
        EXPECT_EQ(e.backColor, c.backColor) << c.add;
        EXPECT_EQ(e.indent, 12) << c.add;
        ExpectSelection(h, 0, 1, 2, 3, "lines 1-2 move to 0-1");
        EXPECT_EQ(changes, std::vector<unsigned>{grid::CHistoryLines::kChangeScrollEnd}) << c.add;
        EXPECT_EQ(h.GetWidestChars(), c.widest) << c.add;
    }
}

// Eight workers add while another thread plays the GUI: selects, moves the
// selection and copies. Run under ThreadSanitizer too.
TEST(HistoryLines, WorkersAddWhileTheGuiSelectsAndCopies)
{
    grid::CHistoryLines h(200);
    std::atomic<int> changes{0};
    h.SetChangeHook([&](unsigned) { changes.fetch_add(1, std::memory_order_relaxed); });
    constexpr int kWorkers = 8;
    constexpr int kLines = 2000;
    std::atomic<bool> done{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&h, w] {
            for (int i = 0; i < kLines; ++i) {
                if (i % 100 == 0) h.AddLineLocked({"batch " + std::to_string(w)});
                else h.AddTimeStampedLine("worker " + std::to_string(w) + " line " + std::to_string(i), 0xFF0000, 0xFFFFFF);
            }
        });
    std::size_t copied = 0;
    int rounds = 0;
    std::thread gui([&] {
        while (!done.load()) {
            h.Click(rounds % 150, 3);
            h.DragTo(rounds % 150 + 20, 5, false);
            h.MoveEnd(1, 0);
            copied += h.GetSelectedText().size();
            (void)h.Lines(rounds % 150, 40);
            (void)h.GetWidestChars();
            ++rounds;
        }
    });
    for (std::thread& t : workers) t.join();
    done = true;
    gui.join();
    EXPECT_EQ(h.GetCount(), 200);
    EXPECT_EQ(changes.load(), kWorkers * kLines);
    EXPECT_GT(rounds, 0);
    // Whatever the selection became, it lies within the lines.
    const grid::HistorySelection s = h.GetSelection();
    if (s.Exists()) {
        EXPECT_LT(s.endLine, 200);
        EXPECT_LT(s.startLine, 200);
    }
    (void)copied;
}

} // namespace
