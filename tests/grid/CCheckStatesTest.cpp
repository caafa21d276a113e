#include "grid/CCheckStates.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A small tree for the check-state rules.
class TestTree : public grid::ICheckTree {
public:
    struct Node {
        std::string name;
        Node* parent = nullptr;
        std::vector<Node*> children;
        int states[2] = {1, 1};
        bool gray = false;
    };
    Node* Add(const std::string& name, Node* parent, int state0 = 1, int state1 = 1)
    {
        nodes_.push_back(std::make_unique<Node>());
        Node* n = nodes_.back().get();
        n->name = name;
        n->parent = parent;
        n->states[0] = state0;
        n->states[1] = state1;
        if (parent) parent->children.push_back(n);
        return n;
    }
    static const Node* N(Item i) { return static_cast<const Node*>(i); }
    static Node* M(Item i) { return const_cast<Node*>(static_cast<const Node*>(i)); }
    Item Parent(Item item) const override { return N(item)->parent; }
    std::vector<Item> Children(Item item) const override { return {N(item)->children.begin(), N(item)->children.end()}; }
    int GetState(Item item, int group) const override { return N(item)->states[group]; }
    void WriteStates(Item item, int s0, int s1) override
    {
        M(item)->states[0] = s0;
        M(item)->states[1] = s1;
    }
    void SetGrayText(Item item, bool gray) override { M(item)->gray = gray; }
    void Notify(Item item, unsigned mask, unsigned word) override { notes.push_back({N(item)->name, mask, word}); }

    struct Note {
        std::string name;
        unsigned mask, word;
    };
    std::vector<Note> notes;

private:
    std::vector<std::unique_ptr<Node>> nodes_;
};

TEST(CheckStates, ActionTable)
{
    // Rows: state 0..7; columns: actions 0..7 (7 acts as toggle).
    const int table[8][8] = {
        /*0*/ {0, 0, 0, 0, 0, 7, 0, 0},
        /*1*/ {2, 1, 2, 4, 1, 7, 1, 2},
        /*2*/ {2, 1, 1, 5, 2, 7, 2, 1},
        /*3*/ {2, 1, 2, 6, 3, 7, 3, 2},
        /*4*/ {5, 4, 5, 4, 1, 7, 4, 5},
        /*5*/ {5, 4, 4, 5, 2, 7, 5, 4},
        /*6*/ {5, 4, 5, 6, 3, 7, 6, 5},
        /*7*/ {7, 7, 7, 7, 7, 7, 7, 7},
    };
    for (int s = 0; s < 8; ++s)
        for (int a = 0; a < 8; ++a) {
            bool changed = false;
            EXPECT_EQ(grid::CCheckStates::Apply(s, a, &changed), table[s][a]) << "state " << s << " action " << a;
            EXPECT_EQ(changed, table[s][a] != s);
        }
}

TEST(CheckStates, PropagationTable)
{
    struct Case {
        const char* what;
        int parent, a, b, c;   // initial states (c -1: no third child)
        int act;               // action on child b
        int parentAfter;
    };
    const Case cases[] = {
        {"last unchecked child checked", 3, 2, 1, -1, 0, 2},
        {"one of a full parent unchecked", 2, 2, 2, -1, 1, 3},
        {"an unavailable child does not block", 3, 2, 1, 7, 0, 2},
        {"all unchecked", 3, 1, 2, -1, 1, 1},
        {"second variant checked", 1, 5, 4, -1, 0, 5},
        {"second variant beside a checked one", 3, 2, 1, 5, 0, 5},
        {"second variant not all checked", 1, 1, 4, 5, 0, 6},
        {"second variant unchecked with one left", 5, 5, 5, -1, 1, 6},
        {"state 0 ignores a check", 1, 1, 0, -1, 0, 1},
        {"state 0 ignores an uncheck", 1, 1, 0, -1, 1, 1},
        {"state 0 ignores a toggle", 1, 1, 0, -1, 2, 1},
    };
    for (const Case& c : cases) {
        TestTree t;
        auto* p = t.Add("p", nullptr, c.parent);
        t.Add("a", p, c.a);
        auto* b = t.Add("b", p, c.b);
        if (c.c >= 0) t.Add("c", p, c.c);
        grid::CCheckStates(0).SetCheckState(t, b, c.act, 5, true);
        EXPECT_EQ(p->states[0], c.parentAfter) << c.what;
        if (c.b == 0) {
            EXPECT_EQ(b->states[0], 0) << c.what;
            ASSERT_EQ(t.notes.size(), 1u) << c.what;   // only the final one
            EXPECT_EQ(t.notes[0].mask, 2u);
        }
    }
}

TEST(CheckStates, ToggleParentChecksAndUnchecksAllChildrenAndTheirChildren)
{
    TestTree t;
    auto* root = t.Add("root", nullptr);
    auto* p = t.Add("p", root);
    auto* a = t.Add("a", p);
    auto* b = t.Add("b", p);
    auto* aa = t.Add("aa", a);
    grid::CCheckStates s(0);
    s.SetCheckState(t, p, 2, 5, true);
    EXPECT_EQ(p->states[0], 2);
    EXPECT_EQ(a->states[0], 2);
    EXPECT_EQ(b->states[0], 2);
    EXPECT_EQ(aa->states[0], 2);
    EXPECT_EQ(root->states[0], 2);
    // Notifications: state changes with the state word, then the final one.
    ASSERT_FALSE(t.notes.empty());
    EXPECT_EQ(t.notes.front().name, "p");
    EXPECT_EQ(t.notes.front().mask, 16u);
    EXPECT_EQ(t.notes.front().word, (2u + 8u * 1u) << 12);
    EXPECT_EQ(t.notes.back().name, "p");
    EXPECT_EQ(t.notes.back().mask, 2u);
    s.SetCheckState(t, p, 2, 5, true);
    EXPECT_EQ(p->states[0], 1);
    EXPECT_EQ(aa->states[0], 1);
    EXPECT_EQ(root->states[0], 1);
}

TEST(CheckStates, PartlyCheckedReachesTheRootAndUnavailableIsGray)
{
    TestTree t;
    auto* root = t.Add("root", nullptr, 2);
    auto* p = t.Add("p", root, 2);
    t.Add("q", root, 2);
    t.Add("a", p, 2);
    auto* b = t.Add("b", p, 2);
    grid::CCheckStates s(0);
    s.SetCheckState(t, b, 1, 5, true);
    EXPECT_EQ(p->states[0], 3);
    EXPECT_EQ(root->states[0], 3);
    s.SetCheckState(t, b, 5, 5, true);
    EXPECT_EQ(b->states[0], 7);
    EXPECT_TRUE(b->gray);
    EXPECT_EQ(p->states[0], 3);   // state 7 starts no parent walk
}

TEST(CheckStates, ImageModeHasTwoGroups)
{
    TestTree t;
    auto* p = t.Add("p", nullptr, 1, 1);
    auto* a = t.Add("a", p, 1, 1);
    auto* b = t.Add("b", p, 1, 2);
    grid::CCheckStates s(1);
    s.SetCheckState(t, a, 6, 2, true);   // group 1 of a: 1 -> 2
    EXPECT_EQ(a->states[0], 1);
    EXPECT_EQ(a->states[1], 2);
    EXPECT_EQ(p->states[1], 2);          // both children checked in group 1
    EXPECT_EQ(p->states[0], 1);
    // Ancestors recomputed in image mode send no notification of their own.
    for (const auto& n : t.notes) EXPECT_NE(n.name, "p");
    s.SetCheckState(t, p, 2, 5, true);   // action 5 leaves group 1 alone
    EXPECT_EQ(p->states[0], 2);
    EXPECT_EQ(p->states[1], 2);
    EXPECT_EQ(b->states[0], 2);
    // In the one-group mode group 1 never changes.
    TestTree u;
    auto* x = u.Add("x", nullptr, 1, 1);
    grid::CCheckStates(0).SetCheckState(u, x, 2, 2, true);
    EXPECT_EQ(x->states[0], 2);
    EXPECT_EQ(x->states[1], 1);
}

} // namespace
