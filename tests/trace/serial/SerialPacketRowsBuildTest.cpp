// A layer's rows as its build sets them up in the display's row state,
// against two independent constructions: for well-formed layers, the
// glyph codes and heights worked out group by group from what each row
// is (a lone packet, a link group, a split with its members and inner
// link groups); for any table at all (kinds out of order, unknown kinds,
// heights left as they are), the row logic's calls on a plain array per
// row. Tables cross the storage's chunks of 4096 rows; the row sums,
// the memory and the packet-to-row index are checked as well.

#include "trace/serial/CSerialPacketLayerBuild.h"
#include "trace/serial/CSerialPacketRowIndex.h"
#include "trace/serial/CSerialPacketRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

// (a namespace of its own: the tests compile together with others)
namespace serialrowsbuild {
namespace {

using Table = std::vector<_SerialRemap_T>;
using LayerBuild = CSerialPacketLayerBuild;
constexpr int H = 20;   // the shown height, also the state's default

struct Rows {
    std::vector<int> g0, g1, h;
};

// The row state over plain arrays.
class PlainSink final : public ISerialPacketRowSink {
public:
    Rows r;
    std::int32_t RowCount() const override { return static_cast<std::int32_t>(r.h.size()); }
    void SetRowCount(std::int32_t count) override
    {
        r.g0.resize(count, 0);
        r.g1.resize(count, 0);
        r.h.resize(count, H);
    }
    int Glyph(std::int32_t row, int level) const override { return level == 0 ? r.g0.at(row) : r.g1.at(row); }
    void SetGlyph(std::int32_t row, int level, int code) override { (level == 0 ? r.g0 : r.g1).at(row) = code; }
    int Height(std::int32_t row) const override { return r.h.at(row); }
    void SetHeight(std::int32_t row, int height) override { r.h.at(row) = height; }
    void SetHeights(std::int32_t first, std::int32_t count, int height, bool onlyShown) override
    {
        if (height < 0)
            return;
        for (std::int32_t i = first; i < first + count; ++i)
            if (!onlyShown || r.h.at(i) != 0)
                r.h.at(i) = height;
    }
    int DefaultHeight() const override { return H; }
};

Rows Read(const CSerialPacketRowState& s)
{
    Rows r;
    for (std::int32_t i = 0; i < s.RowCount(); ++i) {
        r.g0.push_back(s.Glyph(i, 0));
        r.g1.push_back(s.Glyph(i, 1));
        r.h.push_back(s.Height(i));
    }
    return r;
}

// The first row where two row sets differ, or "" when they are the same.
std::string Differ(const Rows& a, const Rows& b)
{
    if (a.h.size() != b.h.size())
        return "row counts " + std::to_string(a.h.size()) + " and " + std::to_string(b.h.size());
    for (std::size_t i = 0; i < a.h.size(); ++i)
        if (a.g0[i] != b.g0[i] || a.g1[i] != b.g1[i] || a.h[i] != b.h[i])
            return "row " + std::to_string(i) + ": " + std::to_string(a.g0[i]) + "/" + std::to_string(a.g1[i]) + "/" +
                   std::to_string(a.h[i]) + " against " + std::to_string(b.g0[i]) + "/" + std::to_string(b.g1[i]) +
                   "/" + std::to_string(b.h[i]);
    return "";
}

// The row sums of a state agree with its heights.
void ExpectSums(CSerialPacketRowState& s, const Rows& r, const std::string& name)
{
    std::int64_t total = 0;
    std::int32_t shown = 0;
    const grid::CGridAxis& axis = s.Rows();
    for (std::size_t i = 0; i < r.h.size(); ++i) {
        if (i % 1009 == 0)
            ASSERT_EQ(axis.Offset(static_cast<std::int32_t>(i)), total) << name << " row " << i;
        total += r.h[i];
        shown += r.h[i] > 0;
    }
    EXPECT_EQ(axis.Total(), total) << name;
    EXPECT_EQ(axis.ShownCount(), shown) << name;
}

// ---- Well-formed layers and their rows worked out group by group ----

// One unit of a layer: a lone packet, a link group of `members` rows, or
// a split whose members are runs of split members (a positive count) and
// inner link groups (a negative count of members).
struct Unit {
    char kind;   // 'p' packet, 'l' link group, 's' split
    int members = 0;
    std::vector<int> parts;
};

Table TableOf(const std::vector<Unit>& units)
{
    Table t;
    std::int32_t packet = 0;
    for (const Unit& u : units) {
        if (u.kind == 'p') {
            t.push_back({0, packet++});
        } else if (u.kind == 'l') {
            t.push_back({2, packet});
            for (int m = 0; m < u.members; ++m)
                t.push_back({6, packet++});
        } else {
            t.push_back({1, packet});
            for (int part : u.parts) {
                if (part > 0) {
                    for (int m = 0; m < part; ++m)
                        t.push_back({5, packet++});
                } else {
                    t.push_back({3, packet});
                    for (int m = 0; m < -part; ++m)
                        t.push_back({7, packet++});
                }
            }
        }
    }
    return t;
}

// The codes and heights from what each row is. collapsed link/split groups
// hide their members; the last unit of the layer ends it (5, 6/7 and
// 9/10); in a split, the last member of each run of split members gets 8
// and its inner link groups get the second level, the one that closes the
// split its last codes; a shown split shows every row up to its last run
// of split members, and after that an inner link group's header shows,
// its members as the link groups.
Rows Expected(const std::vector<Unit>& units, bool linkShown, bool splitShown)
{
    Rows r;
    const int link = linkShown ? H : 0;
    const auto add = [&](int g0, int g1, int h) {
        r.g0.push_back(g0);
        r.g1.push_back(g1);
        r.h.push_back(h);
    };
    for (std::size_t k = 0; k < units.size(); ++k) {
        const Unit& u = units[k];
        const bool last = k + 1 == units.size();
        const std::size_t first = r.h.size();
        if (u.kind == 'p') {
            add(last ? 5 : 1, 0, H);
        } else if (u.kind == 'l') {
            add(last ? (linkShown ? 7 : 6) : (linkShown ? 3 : 2), 0, H);
            for (int m = 0; m < u.members; ++m)
                add(last ? (m + 1 == u.members ? 10 : 9) : (m + 1 == u.members ? 8 : 4), 0, link);
        } else {
            add(last ? (splitShown ? 7 : 6) : (splitShown ? 3 : 2), 0, H);
            std::size_t lastRun = 0;   // parts up to and with the last run of split members
            for (std::size_t p = 0; p < u.parts.size(); ++p)
                if (u.parts[p] > 0)
                    lastRun = p + 1;
            for (std::size_t p = 0; p < u.parts.size(); ++p) {
                const int part = u.parts[p];
                const bool beforeLastRun = p < lastRun;
                if (part > 0) {
                    for (int m = 0; m < part; ++m)
                        add(m + 1 == part ? 8 : 4, 0, splitShown ? H : 0);
                    continue;
                }
                const bool closes = p + 1 == u.parts.size();
                add(4, closes ? (linkShown ? 7 : 6) : (linkShown ? 3 : 2), splitShown ? H : 0);
                for (int m = 0; m < -part; ++m)
                    add(4, m + 1 == -part ? (closes ? 10 : 8) : (closes ? 9 : 4),
                        !splitShown ? 0 : beforeLastRun ? H : link);
            }
            if (last)
                for (std::size_t i = first + 1; i < r.h.size(); ++i)
                    r.g0[i] = i + 1 == r.h.size() ? 10 : 9;
        }
    }
    return r;
}

std::vector<Unit> RandomUnits(std::mt19937& rng, int count, bool splits)
{
    std::vector<Unit> units;
    std::uniform_int_distribution<int> pick(0, splits ? 2 : 1), small(1, 4), parts(1, 4), coin(0, 1);
    for (int k = 0; k < count; ++k) {
        const int kind = pick(rng);
        if (kind == 0) {
            units.push_back({'p'});
        } else if (kind == 1) {
            units.push_back({'l', small(rng)});
        } else {
            Unit s{'s'};
            // (runs of split members are apart: one after another would be one run)
            for (int p = parts(rng); p > 0; --p)
                s.parts.push_back(coin(rng) && (s.parts.empty() || s.parts.back() < 0) ? small(rng) : -small(rng));
            units.push_back(s);
        }
    }
    return units;
}

LayerBuild::LineReader ReaderOf(const Table& t)
{
    return [&t](std::uint64_t first, std::uint64_t count, std::vector<_SerialRemap_T>& out) {
        if (first + count > t.size())
            return false;
        out.insert(out.end(), t.begin() + std::ptrdiff_t(first), t.begin() + std::ptrdiff_t(first + count));
        return true;
    };
}

TEST(SerialPacketRowsBuild, WellFormedLayersGetTheRowsWorkedOutGroupByGroup)
{
    std::mt19937 rng(56);
    struct Case {
        std::string name;
        int layer;
        std::vector<Unit> units;
    };
    std::vector<Case> cases = {
        {"link: packet, group, last group", 2, {{'p'}, {'l', 2}, {'l', 3}}},
        {"link: group, last packet", 2, {{'l', 1}, {'p'}}},
        {"split: split, packet, link group, last split", 1,
         {{'s', 0, {-2, 2}}, {'p'}, {'l', 1}, {'s', 0, {2}}}},
        {"split: an inner link group closes a split", 1, {{'s', 0, {1, -1}}, {'p'}}},
        {"split: last split whose first member is an inner link group", 1, {{'p'}, {'s', 0, {-1, 1}}}},
        {"split: inner link groups side by side", 1, {{'s', 0, {-1, -2}}, {'l', 2}, {'p'}}},
        {"split: a run between inner link groups", 1, {{'s', 0, {-2, 3, -1}}, {'s', 0, {1}}}},
    };
    for (int size : {700, 2000, 5000}) {
        cases.push_back({"link: random " + std::to_string(size), 2, RandomUnits(rng, size, false)});
        cases.push_back({"split: random " + std::to_string(size), 1, RandomUnits(rng, size, true)});
    }
    for (const Case& c : cases) {
        const Table t = TableOf(c.units);
        for (const bool collapse : {true, false}) {
            for (const bool collapseSplit : {true, false}) {
                if (c.layer == 2 && !collapseSplit)
                    continue;
                const std::string name = c.name + (collapse ? ", links collapsed" : ", links shown") +
                                         (collapseSplit ? ", splits collapsed" : ", splits shown");
                const Rows expected = Expected(c.units, !collapse, !collapseSplit);
                ASSERT_EQ(expected.h.size(), t.size()) << name;
                LayerBuild::Request r;
                r.layer = c.layer;
                r.packetCount = t.empty() ? 0 : t.back().Packet + 1;
                r.savedRange = r.packetCount - 1;
                r.shownHeight = H;
                r.collapseLink = collapse;
                r.collapseSplit = collapseSplit;
                LayerBuild::Result built;
                ASSERT_TRUE(LayerBuild::Run(r, t.size(), ReaderOf(t), nullptr, nullptr, built)) << name;
                const Rows got = Read(*built.state);
                EXPECT_EQ(Differ(got, expected), "") << name;
                ExpectSums(*built.state, got, name);
                // The row logic's calls on plain arrays give the same.
                PlainSink plain;
                CSerialPacketRows::ApplyCollapse(CSerialRemapRowsOf<Table>(t), c.layer, LayerBuild::LinkHeight(r),
                                                 LayerBuild::SplitHeight(r), plain);
                EXPECT_EQ(Differ(plain.r, expected), "") << name << " (calls on plain arrays)";
            }
        }
    }
}

// ---- Any table: the state written straight against the calls ----

Table RandomKinds(std::mt19937& rng, int rows)
{
    // Mostly the kinds of the layers, in any order; now and then a kind
    // the layers ignore or one past a byte (kept as ignored).
    std::uniform_int_distribution<int> kind(0, 8), odd(0, 40);
    Table t;
    for (int i = 0; i < rows; ++i) {
        int k = kind(rng);
        if (k == 8)
            k = odd(rng) == 0 ? 300 : 4;
        t.push_back({k, i / 2});
    }
    return t;
}

TEST(SerialPacketRowsBuild, AnyTableGivesTheStateTheCallsGiveOnPlainArrays)
{
    std::mt19937 rng(5601);
    struct Case {
        std::string name;
        Table table;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"one packet", {{0, 0}}},
        {"members without a header", {{6, 0}, {6, 1}, {7, 2}, {5, 3}}},
        {"a split with nothing in it, then a link group", {{1, 0}, {2, 1}, {6, 1}, {1, 2}}},
        {"inner members after a split member", {{1, 0}, {5, 0}, {7, 1}, {7, 2}, {0, 3}}},
    };
    for (int rows : {4095, 4096, 4097, 3 * 4096 + 17})
        cases.push_back({"random " + std::to_string(rows), RandomKinds(rng, rows)});
    // A long link group and a long split across several chunks.
    Table longGroups{{0, 0}, {2, 1}};
    longGroups.insert(longGroups.end(), 9000, {6, 1});
    longGroups.push_back({1, 2});
    longGroups.push_back({3, 2});
    longGroups.insert(longGroups.end(), 5000, {7, 2});
    longGroups.insert(longGroups.end(), 5000, {5, 3});
    cases.push_back({"long groups", longGroups});
    // A split member far after its header hides or shows every row back to
    // it, in chunks the walk has long left (eleven chunks of rows).
    Table lateMember{{1, 0}, {5, 0}};
    for (std::int32_t p = 1; p < 30000; p += 2) {
        lateMember.push_back({0, p});
        lateMember.push_back({2, p + 1});
        lateMember.push_back({6, p + 1});
    }
    lateMember.push_back({5, 30001});
    cases.push_back({"a late split member", lateMember});
    for (const Case& c : cases) {
        CSerialPacketRemap remap;
        remap.Append(c.table);
        // What the compact table keeps of a kind (past a byte: ignored).
        Table kept = c.table;
        for (_SerialRemap_T& line : kept)
            if (line.Layer < 0 || line.Layer > 255)
                line.Layer = 4;
        for (int layer : {1, 2}) {
            for (int link : {0, H, -1}) {
                for (int split : {0, H, -1}) {
                    const std::string name = c.name + " layer " + std::to_string(layer) + " link " +
                                             std::to_string(link) + " split " + std::to_string(split);
                    PlainSink plain;
                    CSerialPacketRows::ApplyCollapse(CSerialRemapRowsOf<Table>(kept), layer, link, split, plain);
                    CSerialPacketRowState direct(H);
                    CSerialPacketRows::ApplyCollapse(remap, layer, link, split, direct);
                    const Rows got = Read(direct);
                    ASSERT_EQ(Differ(got, plain.r), "") << name;
                    ExpectSums(direct, got, name);
                    EXPECT_FALSE(direct.Rows().AreSumsDeferred()) << name;
                    // No more memory than the same calls on the state.
                    CSerialPacketRowState called(H);
                    ISerialPacketRowSink& sink = called;
                    CSerialPacketRows::ApplyCollapse(CSerialRemapRowsOf<Table>(kept), layer, link, split, sink);
                    ASSERT_EQ(Differ(Read(called), plain.r), "") << name;
                    EXPECT_LE(direct.MemoryBytes(), called.MemoryBytes()) << name;

                    // The collapse put back after a search display hid and
                    // showed rows, with exceptions, keeping hidden rows or not.
                    CSerialPacketRows::Exceptions linkEx, splitEx;
                    for (std::size_t i = 0; i < kept.size(); i += 7)
                        (kept[i].Layer == 1 ? splitEx : linkEx)[static_cast<std::int32_t>(i)] = 3;
                    for (const bool onlyShown : {false, true}) {
                        PlainSink p2 = plain;
                        CSerialPacketRowState d2(H);
                        ISerialPacketRowSink& d2sink = d2;
                        CSerialPacketRows::ApplyCollapse(remap, layer, link, split, d2);
                        for (std::int32_t i = 0; i < p2.RowCount(); i += 5) {
                            const std::int32_t two = std::min(2, p2.RowCount() - i);
                            p2.SetHeights(i, two, i % 3 ? 0 : H, false);
                            d2sink.SetHeights(i, two, i % 3 ? 0 : H, false);
                        }
                        CSerialPacketRows::ReapplyCollapse(CSerialRemapRowsOf<Table>(kept), layer, link, split,
                                                           linkEx, splitEx, onlyShown, p2);
                        CSerialPacketRows::ReapplyCollapse(remap, layer, link, split, linkEx, splitEx, onlyShown, d2);
                        const Rows again = Read(d2);
                        ASSERT_EQ(Differ(again, p2.r), "") << name << (onlyShown ? " reapplied, only shown" : " reapplied");
                        ExpectSums(d2, again, name + " reapplied");
                    }
                }
            }
        }
    }
}

TEST(SerialPacketRowsBuild, TheIndexOfTheCompactTableAnswersAsTheScan)
{
    std::mt19937 rng(56056);
    const std::vector<Unit> units = RandomUnits(rng, 600, true);
    Table t = TableOf(units);
    const std::int64_t packets = t.back().Packet + 1;
    // A packet past the packets, and one on rows apart at the end.
    t.insert(t.begin() + 40, {0, 1'000'000});
    t.push_back({6, 5});
    CSerialPacketRemap remap;
    remap.Append(t);
    CSerialPacketRowIndex index;
    ASSERT_TRUE(index.Build(remap, packets));
    const CSerialRemapRowsOf<Table> rows(t);
    for (std::int64_t p = -1; p <= packets; ++p)
        for (int skip : {0, 1, 2})
            for (std::int64_t start : {std::int64_t(-1), p, std::int64_t(t.size()) - 1})
                ASSERT_EQ(index.PacketIndexToRow(remap, p, skip, start, packets - 1),
                          CSerialPacketRows::ScanPacketIndexToRow(rows, 1, p, skip, start, packets - 1))
                    << "packet " << p << " skip " << skip << " start " << start;
    std::atomic<bool> stop{true};
    EXPECT_FALSE(index.Build(remap, packets, &stop));
    EXPECT_TRUE(index.Empty());
}

} // namespace
} // namespace serialrowsbuild
