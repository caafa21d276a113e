/*
 * Compiles the listing of a sequencer program into a flat list of states with branches, and turns
 * that list into the hardware image and counter words. Compile resets everything and reads the
 * text by recursive descent: CompileState reads a state's header and Condition, whose branches go
 * through Body, which may open a nested state and so return to CompileState. The methods share the
 * read position pos_ and the running numbers lastIndex_ and lastLabel_. Goto targets are resolved
 * only after the whole text is read. BuildImage and GetCounterWords use the result of the last
 * Compile, while CheckEventExpression works on its arguments alone.
 */
#include "setup/sequencer/CSeqSyntaxCheckAndCompile.h"

#include "model/CModelDefinition.h"
#include "setup/CEventPattern.h"
#include "setup/CLex.h"
#include "setup/sequencer/CSeqEventExpressionModel.h"
#include "statistics/CStatisticsEventExpression.h"
#include "statistics/EventTableParser.h"

#include <algorithm>

namespace {

// Lowest byte first: 0x12345678 is stored as 78 56 34 12.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutTable(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& table)
{
    // The hardware record always holds 32 bytes (8 event variables).
    for (std::size_t i = 0; i < 32; ++i)
        out.push_back(i < table.size() ? table[i] : 0xFF);
}

} // namespace

CSeqSyntaxCheckAndCompile::CSeqSyntaxCheckAndCompile(const CSeqSyntaxCheckAndCompile& other) { *this = other; }

// The states are cloned, but used_ is copied as pointers, so both objects refer to the same event
// patterns, which must outlive them.
CSeqSyntaxCheckAndCompile& CSeqSyntaxCheckAndCompile::operator=(const CSeqSyntaxCheckAndCompile& other)
{
    if (this == &other)
        return *this;
    // Built aside first, so that a failure while cloning leaves the present states in place.
    std::vector<std::unique_ptr<CSeqState>> states;
    states.reserve(other.states_.size());
    for (const auto& s : other.states_)
        states.push_back(std::make_unique<CSeqState>(*s));
    states_ = std::move(states);
    used_ = other.used_;
    text_ = other.text_;
    triggerPosition_ = other.triggerPosition_;
    samplingMode_ = other.samplingMode_;
    haltIndex_ = other.haltIndex_;
    model_ = other.model_;
    patterns_ = other.patterns_;
    maxEvents_ = other.maxEvents_;
    maxStates_ = other.maxStates_;
    maxCounters_ = other.maxCounters_;
    return *this;
}

// The value -1 marks a sampling mode, trigger position or halt state not met yet; the parser tests
// for it to recognise the first one.
void CSeqSyntaxCheckAndCompile::Reset()
{
    states_.clear();
    used_.clear();
    counters_.clear();
    units_.clear();
    pos_ = 0;
    lastIndex_ = 0;
    lastLabel_ = 0;
    samplingMode_ = -1;
    triggerPosition_ = -1;
    haltIndex_ = -1;
}

CSeqState* CSeqSyntaxCheckAndCompile::GetCompiledState(int index) const
{
    return index >= 0 && index < GetStateCount() ? states_[static_cast<std::size_t>(index)].get() : nullptr;
}

CEventPattern* CSeqSyntaxCheckAndCompile::GetUsedEvent(int variable) const
{
    return variable >= 0 && variable < GetUsedEventCount() ? used_[static_cast<std::size_t>(variable)] : nullptr;
}

// Returns the number as written in the text, with its unit; GetCounterWords does the conversion to
// clock cycles. An index outside the list reads as a count of 0.
std::uint32_t CSeqSyntaxCheckAndCompile::GetCounter(int index, std::uint8_t& unit) const
{
    if (index < 0 || index >= GetCounterCount()) {
        unit = kCountUnit;
        return 0;
    }
    unit = units_[static_cast<std::size_t>(index)];
    return counters_[static_cast<std::size_t>(index)];
}

// The two results are written as soon as the text has parsed, so they can change even if an
// unresolvable Goto then makes the call return false. samplingMode is the one mode in use, or the
// model's number of modes when states differ.
bool CSeqSyntaxCheckAndCompile::Compile(int& triggerPosition, int& samplingMode, const CModelDefinition* model,
                                        const EventArray* patterns, const std::string& text)
{
    Reset();
    model_ = model;
    patterns_ = patterns;
    text_ = text;
    if (!model)
        return false;
    // An event table has one bit for each combination of events: three events fill one byte, and
    // eight fill the 32 bytes of the hardware record.
    maxEvents_ = std::clamp(model->GetMaxEvents(), 3, 8);
    maxStates_ = model->GetSequencerLimit();
    maxCounters_ = model->GetSequencerItemLimit();

    const bool parsed = CompileState(0, true);
    SkipWhite();
    // Only white space may follow the root state, so leftover text fails the compile.
    if (!parsed || pos_ != text_.size())
        return false;
    // A program without a Trigger line gets position 0.
    if (triggerPosition_ == -1)
        triggerPosition_ = 0;
    triggerPosition = triggerPosition_;
    samplingMode = samplingMode_;

    // Goto numbers name state labels (number - 1). A label goes to its
    // first state with a condition; failing that, to its state that has
    // its own header but no condition. No such state fails the compile.
    for (const auto& state : states_) {
        for (int b = 0; b < state->GetBranchCount(); ++b) {
            CSeqEventExpression& branch = *state->GetBranch(b);
            if (!branch.GetGoto())
                continue;
            const int label = branch.GetTarget();
            // The unsigned comparison also rejects negative labels: "Goto 0" is stored as -1,
            // which becomes 4294967295 here.
            if (static_cast<std::uint32_t>(label) > static_cast<std::uint32_t>(lastLabel_))
                return false;
            int found = -1;
            for (std::size_t i = 0; i < states_.size() && found < 0; ++i)
                if (states_[i]->GetStateLabel() == label && states_[i]->GetStateKind() <= CSeqState::kIf)
                    found = static_cast<int>(i);
            for (std::size_t i = 0; i < states_.size() && found < 0; ++i) {
                const CSeqState& s = *states_[i];
                if (s.GetStateLabel() == label && s.GetStateKind() == CSeqState::kNoCondition &&
                    !(s.GetSamplingInherited() && s.GetStoreInherited()))
                    found = static_cast<int>(i);
            }
            if (found < 0)
                return false;
            // From here on the target is an index into states_, as it already is for branches
            // without a Goto. Each branch is visited once, so no index is taken for a label again.
            branch.SetTarget(found);
        }
    }
    return true;
}

// Makes indentation and blank lines irrelevant between statements. The "\r\n" that ends a
// statement is part of the matched text and stays mandatory.
void CSeqSyntaxCheckAndCompile::SkipWhite()
{
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' || text_[pos_] == '\n'))
        ++pos_;
}

// Moves pos_ only on success, so callers can try one alternative after another. An empty text
// always matches.
bool CSeqSyntaxCheckAndCompile::Match(const std::string& text)
{
    if (text_.compare(pos_, text.size(), text) != 0)
        return false;
    pos_ += text.size();
    return true;
}

// Decimal digits as a 32-bit unsigned number; a value past 2^32 - 1 fails
// rather than wrapping.
bool CSeqSyntaxCheckAndCompile::MatchNumber(std::uint32_t& value)
{
    std::uint64_t v = 0;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
        v = v * 10 + static_cast<std::uint64_t>(text_[pos_] - '0');
        // Tested after each digit, so the 64-bit value can't overflow however long the number is:
        // 4294967295 passes, 4294967296 fails.
        if (v > 0xFFFFFFFFull)
            return false;
        ++pos_;
    }
    value = static_cast<std::uint32_t>(v);
    // Without a single digit the result is false.
    return pos_ > start;
}

std::unique_ptr<CSeqEventExpression> CSeqSyntaxCheckAndCompile::NewExpression() const
{
    return std::make_unique<CSeqEventExpression>(maxEvents_);
}

// The index is the state's place in states_. This holds because lastIndex_ grows by one just
// before each further state is appended, here or in Halt.
bool CSeqSyntaxCheckAndCompile::CompileState(int index, bool root)
{
    states_.push_back(std::make_unique<CSeqState>(NewExpression()));
    // The reference survives the nested calls that append to states_: the vector may move its
    // pointers, but not the states they own.
    CSeqState& state = *states_.back();
    state.SetStateLabel(lastLabel_);

    // Header: sampling then store, else store then sampling. Outside the
    // root both are optional, so the first order always holds there.
    const std::size_t mark = pos_;
    auto sampling = [&] { return SamplingStatement(state) || !root; };
    auto store = [&] { return StoreStatement(state) || !root; };
    // If the root starts with its Store line, sampling() fails at once, and the second attempt
    // reads both lines from the mark in the other order.
    if (!(sampling() && store())) {
        pos_ = mark;
        if (!(store() && sampling()))
            return false;
    }
    bool present = false;
    if (!Condition(state, index, present))
        return false;
    if (!present) {
        state.SetStateKind(CSeqState::kNoCondition);
        // An empty stay-here state gives its number back.
        if (state.GetSamplingInherited() && state.GetStoreInherited())
            --lastLabel_;
    }
    return true;
}

bool CSeqSyntaxCheckAndCompile::SamplingStatement(CSeqState& state)
{
    const std::size_t mark = pos_;
    SkipWhite();
    const int modes = model_->GetSamplingModeCount();
    // Each possible line is built from the model's names and compared whole. A TIMING line exists
    // once per frequency, and its index in the list is kept; other modes keep 0. A negative
    // frequency means no match yet.
    for (int m = 0; m < modes; ++m) {
        const std::string& name = model_->GetSamplingModeName(m);
        int frequency = -1;
        if (name != "TIMING") {
            if (Match("Sampling in " + name + " mode\r\n"))
                frequency = 0;
        } else {
            const auto& frequencies = model_->GetStringList();
            for (std::size_t f = 0; f < frequencies.size() && frequency < 0; ++f)
                if (Match("Sampling in " + frequencies[f] + "MHz " + name + " mode\r\n"))
                    frequency = static_cast<int>(f);
        }
        if (frequency < 0)
            continue;
        state.SetSamplingMode(m);
        state.SetFrequency(frequency);
        state.SetSamplingInherited(0);
        // Once two states differ, samplingMode_ holds the number of modes, which no single mode
        // equals, so it stays there: with three modes, states using 0 and 2 give 3.
        if (samplingMode_ == -1)
            samplingMode_ = m;
        else if (samplingMode_ != m)
            samplingMode_ = modes;
        return true;
    }
    // Gives back the skipped white space too, so a missing header line leaves no trace.
    pos_ = mark;
    return false;
}

bool CSeqSyntaxCheckAndCompile::StoreStatement(CSeqState& state)
{
    const std::size_t mark = pos_;
    SkipWhite();
    if (Match("Store (")) {
        // Works on a copy, so a Store line that fails halfway leaves the state's own table
        // unchanged. "NOTHING" clears the bits, while "ALL" keeps the table as it was created.
        Table table = state.GetStoreExpression()->Table();
        bool ok = true;
        if (Match("NOTHING"))
            std::fill(table.begin(), table.end(), 0x00);
        else if (!Match("ALL"))
            ok = Expression(table);
        if (ok && Match(")\r\n")) {
            state.GetStoreExpression()->SetTable(table);
            state.SetStoreInherited(0);
            return true;
        }
    }
    pos_ = mark;
    return false;
}

// "ANYTHING" keeps the branch's table as it was created; any other guard starts from all zeros.
bool CSeqSyntaxCheckAndCompile::Guard(Table& table)
{
    if (Match("ANYTHING"))
        return true;
    std::fill(table.begin(), table.end(), 0x00);
    return Expression(table);
}

bool CSeqSyntaxCheckAndCompile::Expression(Table& table)
{
    // The parser asks back for each event name. The callback answers with the event's truth table,
    // or with false if the name can't be given a variable.
    EventTableParser parser(text_, [this](const std::string& name, Table& row) {
        const int variable = Variable(name);
        if (variable < 0)
            return false;
        row = VariableRow(variable);
        return true;
    });
    return parser.ParseExpression(pos_, table);
}

// Numbers events in the order of their first use; that number is the event's bit in a table index.
// Events already numbered are found before the limit is tested, so they stay usable when all
// variables are taken. If patterns share a name, the first one counts.
int CSeqSyntaxCheckAndCompile::Variable(const std::string& name)
{
    for (std::size_t v = 0; v < used_.size(); ++v)
        if (used_[v]->GetName() == name)
            return static_cast<int>(v);
    if (!patterns_ || used_.size() >= static_cast<std::size_t>(maxEvents_))
        return -1;
    for (CEventPattern* p : *patterns_)
        if (p && p->GetName() == name) {
            used_.push_back(p);
            return static_cast<int>(used_.size()) - 1;
        }
    return -1;
}

// Sets bit i where combination i contains the event. With three events, variable 0 gives 0xAA
// (bits 1, 3, 5, 7), variable 1 gives 0xCC and variable 2 gives 0xF0.
CSeqSyntaxCheckAndCompile::Table CSeqSyntaxCheckAndCompile::VariableRow(int variable) const
{
    Table row(std::size_t(1) << (maxEvents_ - 3), 0);
    for (unsigned i = 0; i < (1u << maxEvents_); ++i)
        if ((i >> variable) & 1u)
            row[i / 8] = static_cast<std::uint8_t>(row[i / 8] | (1u << (i % 8)));
    return row;
}

// Returns false only for a faulty condition. A state without one returns true with present false,
// and the text position is put back.
bool CSeqSyntaxCheckAndCompile::Condition(CSeqState& state, int index, bool& present)
{
    const std::size_t mark = pos_;
    SkipWhite();
    std::string rest;   // what follows the guard's head up to the guard
    if (Match("If (")) {
        state.SetStateKind(CSeqState::kIf);
    } else if (Match("Count ")) {
        std::uint32_t count = 0;
        // Raising a negative limit to 0 keeps it from turning into a huge unsigned number.
        if (!MatchNumber(count) || counters_.size() >= static_cast<std::size_t>(std::max(maxCounters_, 0)))
            return false;
        // The kind of a counting state is its counter's index. Delays draw on the same list, so a
        // Count followed by a Delay gives the kinds 0 and kDelayBase + 1.
        state.SetStateKind(static_cast<int>(counters_.size()));
        counters_.push_back(count);
        units_.push_back(kCountUnit);
        rest = " occurrences of (";
    } else if (Match("Delay ")) {
        std::uint32_t delay = 0;
        if (!MatchNumber(delay))
            return false;
        std::uint8_t unit = 0;
        if (Match(" ns"))
            unit = 0;
        else if (Match(" us"))
            unit = 1;
        else if (Match(" ms"))
            unit = 2;
        else
            return false;
        if (counters_.size() >= static_cast<std::size_t>(std::max(maxCounters_, 0)))
            return false;
        state.SetStateKind(CSeqState::kDelayBase + static_cast<int>(counters_.size()));
        counters_.push_back(delay);
        units_.push_back(unit);
        rest = " then if (";
    } else {
        pos_ = mark;
        present = false;
        return true;
    }
    present = true;
    auto first = NewExpression();
    // The index the next new state would get; Body replaces it with the target it reads.
    first->SetTarget(lastIndex_ + 1);
    CSeqEventExpression& branch = *first;
    state.AddBranch(std::move(first));
    // For an If, rest is empty and matches at once, since "If (" already includes the parenthesis.
    if (!Match(rest) || !Guard(branch.Table()) || !Match(") then\r\n") || !Body(branch, index))
        return false;
    return Tail(state, index);
}

// Elsif branches are read in a loop, so a long chain cannot exhaust the stack.
bool CSeqSyntaxCheckAndCompile::Tail(CSeqState& state, int index)
{
    for (;;) {
        SkipWhite();
        // Without an Else, a last branch is added that leads back to this state, so the sequencer
        // stays here when no guard applies.
        if (Match("Endif\r\n")) {
            auto otherwise = NewExpression();
            otherwise->SetTarget(index);
            state.AddBranch(std::move(otherwise));
            return true;
        }
        const bool isElse = Match("Else\r\n");
        if (!isElse && !Match("Elsif ("))
            return false;
        auto next = NewExpression();
        next->SetTarget(lastIndex_ + 1);
        CSeqEventExpression& branch = *next;
        state.AddBranch(std::move(next));
        // Else ends the chain: after its body only Endif is accepted, not another Elsif.
        if (isElse) {
            if (!Body(branch, index))
                return false;
            SkipWhite();
            return Match("Endif\r\n");
        }
        if (!Guard(branch.Table()) || !Match(") then\r\n") || !Body(branch, index)) {
            state.RemoveBranch(&branch);
            return false;
        }
    }
}

// Reads the optional exerciser and trigger lines, then exactly one continuation: a Goto, a Halt or
// a nested state. Each of them sets the branch's target.
bool CSeqSyntaxCheckAndCompile::Body(CSeqEventExpression& branch, int index)
{
    branch.SetHalt(0);
    SkipWhite();
    // The line is accepted before or after the trigger line, but not twice; nothing about it is
    // stored in the branch.
    const bool exerciser = Match("Start Exerciser\r\n");
    // Taken after the exerciser line, so going back from a missing trigger doesn't read that line
    // again.
    const std::size_t mark = pos_;
    SkipWhite();
    int position = -1;
    if (Match("Trigger at ")) {
        const int count = model_->GetTriggerPositionCount();
        for (int p = 0; p < count && position < 0; ++p)
            if (Match(model_->GetTriggerPositionText(p) + " of trace\r\n"))
                position = p;
    }
    if (position >= 0) {
        if (triggerPosition_ == -1)
            triggerPosition_ = position;
        else if (triggerPosition_ != position)
            return false;   // one program has one trigger position
        branch.SetTrigger(1);
        if (!exerciser) {
            SkipWhite();
            Match("Start Exerciser\r\n");
        }
    } else {
        branch.SetTrigger(0);
        pos_ = mark;
    }
    SkipWhite();
    if (Match("Goto ")) {
        std::uint32_t number = 0;
        if (!MatchNumber(number) || !Match("\r\n"))
            return false;
        branch.SetGoto(1);
        // Holds a label for now, because the state it names may come later in the text; Compile
        // replaces it at the end.
        branch.SetTarget(static_cast<int>(number - 1));
        return true;
    }
    // After a trigger, a Halt line is left to NestedState, which finds no state in it, and the
    // compile then fails in Tail.
    if (position < 0 && Match("Halt\r\n"))
        return Halt(branch);
    // An empty body also ends here, so even "If (...) then" followed directly by "Endif" takes up
    // a state.
    return NestedState(branch);
}

// All Halt lines share one state, created by the first. It uses up an index but no label, so later
// Goto numbers don't shift.
bool CSeqSyntaxCheckAndCompile::Halt(CSeqEventExpression& branch)
{
    if (haltIndex_ < 0) {
        if (++lastIndex_ >= maxStates_)
            return false;
        auto state = std::make_unique<CSeqState>(NewExpression());
        state->SetStateKind(CSeqState::kHalt);
        state->SetStateLabel(lastLabel_);
        states_.push_back(std::move(state));
        haltIndex_ = lastIndex_;
    }
    branch.SetHalt(1);
    branch.SetTarget(haltIndex_);
    return true;
}

bool CSeqSyntaxCheckAndCompile::NestedState(CSeqEventExpression& branch)
{
    // The index must stay below maxStates_: with a limit of 4, states 0 to 3 fit and the next one
    // fails. This also bounds the depth of the recursion.
    if (++lastIndex_ >= maxStates_)
        return false;
    ++lastLabel_;
    branch.SetTarget(lastIndex_);
    return CompileState(lastIndex_, false);
}

// Each state takes 44 bytes plus 40 for each branch, so one with two branches takes 124. The
// records follow each other in index order, which is what the branch targets refer to.
// storeQualified becomes 1 if any store table has a bit cleared.
std::vector<std::uint8_t> CSeqSyntaxCheckAndCompile::BuildImage(int& storeQualified) const
{
    std::vector<std::uint8_t> image;
    storeQualified = 0;
    for (const auto& state : states_) {
        const auto& store = state->GetStoreExpression()->Table();
        if (std::any_of(store.begin(), store.end(), [](std::uint8_t b) { return b != 0xFF; }))
            storeQualified = 1;
        PutU32(image, static_cast<std::uint32_t>(state->GetStoreInherited()));
        PutU32(image, static_cast<std::uint32_t>(state->GetStateKind()));
        PutTable(image, store);
        PutU32(image, static_cast<std::uint32_t>(state->GetBranchCount()));
        for (int b = 0; b < state->GetBranchCount(); ++b) {
            const CSeqEventExpression& branch = *state->GetBranch(b);
            PutU32(image, static_cast<std::uint32_t>(branch.GetTrigger()));
            PutU32(image, static_cast<std::uint32_t>(branch.GetTarget()));
            PutTable(image, branch.Table());
        }
    }
    return image;
}

// Word n belongs to counter n, the number contained in the state's kind. The clock period is in
// picoseconds. On failure words is empty.
bool CSeqSyntaxCheckAndCompile::GetCounterWords(std::vector<std::uint32_t>& words, std::uint32_t clockPeriod) const
{
    words.clear();
    for (std::size_t i = 0; i < counters_.size(); ++i) {
        const std::uint64_t value = counters_[i];
        // Counts are passed on unchanged and need no clock period.
        if (units_[i] == kCountUnit) {
            words.push_back(static_cast<std::uint32_t>(value));
            continue;
        }
        if (clockPeriod == 0 || units_[i] > 2) {
            words.clear();
            return false;
        }
        const std::uint64_t scale = units_[i] == 0 ? 1 : units_[i] == 1 ? 1000 : 1000000;
        // At most (2^32 - 1) * 10^6 * 1000 picoseconds: fits in 64 bits.
        const std::uint64_t picoseconds = value * scale * 1000;
        // Rounds up and gives at least 2 cycles: at a period of 20000, 50 ns are 50000 ps and give
        // 3 cycles, while a delay of 0 gives 2.
        const std::uint64_t cycles = std::max<std::uint64_t>((picoseconds + clockPeriod - 1) / clockPeriod, 2);
        if (cycles > 0xFFFFFFFFull) {
            words.clear();
            return false;
        }
        words.push_back(static_cast<std::uint32_t>(cycles));
    }
    return true;
}

// Hands the expression to the statistics checker as tokens plus a list of permitted names. The
// position is written only on failure, and only if the caller asks for it.
bool CSeqSyntaxCheckAndCompile::CheckEventExpression(const CModelDefinition* model, const EventArray* patterns,
                                                     const CSeqEventExpressionModel& expression, std::string& error,
                                                     int* position)
{
    const std::string text = expression.GetText();
    if (text.empty()) {
        error = "You are not allowed to define an empty event expression!";
        if (position)
            *position = 0;
        return false;
    }
    std::vector<CLex> tokens;
    const auto& words = expression.GetTokens();
    std::uint32_t at = 0;
    // The first token is left out. Offsets add up the token lengths without gaps: "AB", "+", "C"
    // start at 0, 2 and 3.
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        // Whatever is not an operator counts as a name, including words like "ANYTHING"; that is
        // why the keywords need patterns of their own below.
        std::uint32_t type = CLex::kName;
        if (w == "!")
            type = CLex::kNot;
        else if (w == "+")
            type = CLex::kPlus;
        else if (w == "*")
            type = CLex::kTimes;
        else if (w == "(")
            type = CLex::kOpen;
        else if (w == ")")
            type = CLex::kClose;
        CLex lex;
        lex.SetToken(type, w, at);
        tokens.push_back(lex);
        at += static_cast<std::uint32_t>(w.size());
    }
    // The keywords of the mode as stand-in patterns, then the sub-setup's
    // events from the second on (the first is not offered).
    std::vector<std::unique_ptr<CEventPattern>> keywords;
    static const std::vector<const char*> kStoreWords = {"NOTHING", "ALL"};
    static const std::vector<const char*> kGuardWords = {"ANYTHING"};
    for (const char* k : expression.IsStoreMode() ? kStoreWords : kGuardWords) {
        keywords.push_back(std::make_unique<CEventPattern>());
        keywords.back()->SetName(k);
    }
    // Holds plain pointers, so keywords must live until the check is done.
    CStatisticsEventExpression::EventArray names;
    for (const auto& k : keywords)
        names.push_back(k.get());
    if (patterns)
        for (std::size_t i = 1; i < patterns->size(); ++i)
            names.push_back((*patterns)[i]);
    CStatisticsEventExpression checker;
    checker.SetModel(model);
    checker.SetEquation(text);
    int where = 0;
    if (!checker.CheckEquation(tokens, names, error, where)) {
        if (position)
            *position = where;
        return false;
    }
    error.clear();
    return true;
}
