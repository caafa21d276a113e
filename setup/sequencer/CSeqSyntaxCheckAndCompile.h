#pragma once
// The compiler of sequencer program texts into the hardware form: a
// backtracking recursive-descent parser over the exact line forms the
// statements render. While it parses it builds the compiled states, the
// event patterns the program uses (in order of first use: the index is the
// event variable) and the counter values of the Count and Delay conditions.
// A compile succeeds or fails; it reports no message. The editor's check of
// one expression (CheckEventExpression) does report one.

#include "setup/sequencer/CSeqState.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CEventPattern;
class CModelDefinition;
class CSeqEventExpressionModel;

// Hardware records of the sequencer image, little-endian.
struct SeqState_T {
    std::uint32_t storeInherited;
    std::uint32_t kind;
    std::uint8_t storeTable[32];
    std::uint32_t branchCount;
};
struct EventExp_T {
    std::uint32_t trigger;
    std::uint32_t target;
    std::uint8_t table[32];
};
static_assert(sizeof(SeqState_T) == 44 && sizeof(EventExp_T) == 40);

class CSeqSyntaxCheckAndCompile {
public:
    using EventArray = std::vector<CEventPattern*>;
    // Counter unit byte of a Count condition; Delay counters carry 0 ns, 1 us, 2 ms.
    static constexpr std::uint8_t kCountUnit = 255;
    // Bracket nesting an expression may use.
    static constexpr int kMaxBracketDepth = 64;

    CSeqSyntaxCheckAndCompile() = default;
    // Copies the result of the last compile (states, used events, text,
    // trigger position, sampling mode, Halt state); not the counters.
    CSeqSyntaxCheckAndCompile(const CSeqSyntaxCheckAndCompile& other);
    CSeqSyntaxCheckAndCompile& operator=(const CSeqSyntaxCheckAndCompile& other);

    // Compiles the text. On a parse the trigger position (0 without a
    // trigger) and the program sampling mode (-1 none, the mode count for
    // mixed modes) are written, also when the Goto resolution then fails;
    // otherwise they are left alone. After a failure the lists must not be
    // used.
    bool Compile(int& triggerPosition, int& samplingMode, const CModelDefinition* model, const EventArray* patterns,
                 const std::string& text);

    int GetStateCount() const { return static_cast<int>(states_.size()); }
    CSeqState* GetCompiledState(int index) const;
    int GetUsedEventCount() const { return static_cast<int>(used_.size()); }
    CEventPattern* GetUsedEvent(int variable) const;
    int GetCounterCount() const { return static_cast<int>(counters_.size()); }
    // 0 with unit 255 past the end.
    std::uint32_t GetCounter(int index, std::uint8_t& unit) const;

    // The editor's check of one expression: text, token order and names
    // (the keywords of the mode, then the sub-setup's events from the second
    // on). False with the error text and, when asked, the character
    // position of the error.
    static bool CheckEventExpression(const CModelDefinition* model, const EventArray* patterns,
                                     const CSeqEventExpressionModel& expression, std::string& error,
                                     int* position = nullptr);

    // The sequencer image of the last successful compile: per state its
    // SeqState_T, then the EventExp_T of its branches. storeQualified is 1
    // when any store table has a byte other than 0xFF.
    std::vector<std::uint8_t> BuildImage(int& storeQualified) const;

    // The counter words of the last successful compile: a Count counter
    // gives its count, a Delay counter its length in clock cycles of
    // clockPeriod picoseconds, rounded up and at least 2. False (words
    // emptied) for a clock period of 0 or a word past 32 bits.
    bool GetCounterWords(std::vector<std::uint32_t>& words, std::uint32_t clockPeriod) const;

private:
    using Table = std::vector<std::uint8_t>;

    void Reset();
    void SkipWhite();
    bool Match(const std::string& text);
    bool MatchNumber(std::uint32_t& value);
    bool CompileState(int index, bool root);
    bool SamplingStatement(CSeqState& state);
    bool StoreStatement(CSeqState& state);
    bool Condition(CSeqState& state, int index, bool& present);
    bool Guard(Table& table);
    bool Expression(Table& table);
    bool Body(CSeqEventExpression& branch, int index);
    bool Tail(CSeqState& state, int index);
    bool Halt(CSeqEventExpression& branch);
    bool NestedState(CSeqEventExpression& branch);
    std::unique_ptr<CSeqEventExpression> NewExpression() const;
    int Variable(const std::string& name);
    Table VariableRow(int variable) const;

    int samplingMode_ = -1;
    std::string text_;
    int triggerPosition_ = -1;
    const EventArray* patterns_ = nullptr;
    const CModelDefinition* model_ = nullptr;
    int lastLabel_ = 0;
    int lastIndex_ = 0;
    std::vector<std::uint32_t> counters_;
    std::vector<std::uint8_t> units_;
    std::size_t pos_ = 0;
    EventArray used_;
    int haltIndex_ = -1;
    std::vector<std::unique_ptr<CSeqState>> states_;

    int maxEvents_ = 8;
    int maxStates_ = 16;
    int maxCounters_ = 3;
};
