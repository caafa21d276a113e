#pragma once
// A compiled event condition of the sequencer: a truth table over the event
// variables (2^V bits for V variables; bit i mod 8 of byte i / 8 is the
// value for the combination i, in which variable k is true exactly when bit
// k of i is set) with the branch flags the compiler sets.

#include <cstdint>
#include <vector>

class CSeqEventExpression {
public:
    // V event variables: the table gets 2^(V-3) bytes of 0xFF (V is taken
    // between 3 and 8).
    explicit CSeqEventExpression(int maxEvents = 8);

    void GetTable(std::vector<std::uint8_t>& out) const { out = table_; }
    const std::vector<std::uint8_t>& Table() const { return table_; }
    std::vector<std::uint8_t>& Table() { return table_; }
    // Copies as many bytes as the table holds.
    void SetTable(const std::vector<std::uint8_t>& table);

    int GetCompiled() const { return compiled_; }
    void SetCompiled(int compiled) { compiled_ = compiled; }
    int GetTrigger() const { return trigger_; }
    void SetTrigger(int trigger) { trigger_ = trigger; }
    int GetHalt() const { return halt_; }
    void SetHalt(int halt) { halt_ = halt; }
    int GetGoto() const { return goto_; }
    void SetGoto(int go) { goto_ = go; }
    int GetTarget() const { return target_; }
    void SetTarget(int target) { target_ = target; }

private:
    int compiled_ = 0;
    std::vector<std::uint8_t> table_;
    int trigger_ = 0;
    int halt_ = 0;
    int goto_ = 0;
    int target_ = 0;
};
