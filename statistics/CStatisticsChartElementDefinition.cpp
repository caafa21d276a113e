#include "statistics/CStatisticsChartElementDefinition.h"

#include "platform/Archive.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace {

// Token types of an equation.
enum : std::uint32_t {
    kCounter = 0, kNumber = 1, kPlus = 2, kMinus = 3, kTimes = 4, kDivide = 5,
    kOpen = 6, kClose = 7, kPower = 8, kNot = 9,
};

bool IsBinaryOperator(std::uint32_t type) { return type >= kPlus && type <= kDivide; }
bool IsBracket(std::uint32_t type) { return type == kOpen || type == kClose; }

// Whether `next` may not follow `previous`.
bool IsForbiddenPair(std::uint32_t previous, std::uint32_t next)
{
    switch (previous) {
    case kPlus: case kMinus: case kTimes: case kDivide:
        return IsBinaryOperator(next) || next == kPower || next == kClose || next == kNot;
    case kPower:
        return next == kClose || next == kNot;
    case kOpen:
        return IsBinaryOperator(next) || next == kClose || next == kNot;
    case kClose:
    case kCounter:
        return next == kOpen || next == kCounter;
    case kNot:
        return next == kNot || next == kOpen || next == kClose || next == kCounter;
    default:
        return false;
    }
}

int CharsBefore(const std::vector<CLex>& tokens, std::size_t index)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < index && i < tokens.size(); ++i)
        chars += tokens[i].GetText().size();
    return static_cast<int>(chars);
}

// Slot i of the sample, when it holds one.
bool Counter(std::span<const std::int64_t> c, std::size_t i, double& out)
{
    if (i >= c.size())
        return false;
    out = static_cast<double>(c[i]);
    return true;
}

} // namespace

void CStatisticsChartElementDefinition::SetEquation(const std::vector<CLex>& tokens)
{
    if (tokens.size() > kMaxEquationTokens)
        throw std::invalid_argument(plat::Format("Equation of %zu tokens is too long.", tokens.size()));
    std::vector<CLex> copy = tokens;
    for (CLex& token : copy)
        token.SetMark(0);
    std::vector<CLex> compiled = Compile(copy);
    Program program = BuildProgram(compiled);
    tokens_ = std::move(copy);
    compiled_ = std::move(compiled);
    program_ = std::move(program);
}

// Builds the compiled order: in each range the operator of the lowest
// precedence outside brackets (the rightmost on ties) becomes the root, then
// the part right of it and then the part left of it are compiled the same
// way. Brackets steer the choice and are not kept. Runs on an explicit stack
// so that long equations cannot exhaust the call stack.
std::vector<CLex> CStatisticsChartElementDefinition::Compile(const std::vector<CLex>& e)
{
    std::vector<CLex> out;
    const std::size_t count = e.size();
    std::vector<bool> taken(count, false);
    std::vector<std::pair<std::size_t, std::size_t>> ranges{{0, count}};
    std::vector<bool> outside;
    while (!ranges.empty()) {
        auto [start, end] = ranges.back();
        ranges.pop_back();
        if (start >= count || start >= end)
            continue;
        // Drop one pair of enclosing brackets when the first "(" is closed by
        // the last token: not in (a)+(b), where it is closed earlier. Any
        // other inner ")" does not matter: ((a)+b) and ((a+b)+(c)) lose
        // their outer pair too.
        if (e[start].GetType() == kOpen && e[end - 1].GetType() == kClose) {
            long depth = 0;
            std::size_t close = start;
            for (; close < end; ++close) {
                if (e[close].GetType() == kOpen)
                    ++depth;
                else if (e[close].GetType() == kClose && --depth == 0)
                    break;
            }
            if (close == end - 1) { ++start; --end; }
        }
        if (start >= end)
            continue;
        // A token stands outside brackets when the tokens from it to the end
        // of the range hold as many "(" as ")".
        outside.assign(end - start, false);
        long balance = 0;
        for (std::size_t i = end; i-- > start;) {
            if (e[i].GetType() == kOpen) ++balance;
            else if (e[i].GetType() == kClose) --balance;
            outside[i - start] = balance == 0;
        }
        std::uint32_t bound = 6;
        std::size_t root = end;
        for (std::size_t i = start; i < end; ++i) {
            if (taken[i] || !outside[i - start])
                continue;
            if (e[i].GetValueClass() <= bound) {
                bound = e[i].GetValueClass();
                root = i;
            }
        }
        if (root == end)
            continue;
        taken[root] = true;
        if (!IsBracket(e[root].GetType()))
            out.push_back(e[root]);
        ranges.emplace_back(start, root);   // compiled after
        ranges.emplace_back(root, end);     // compiled first
    }
    return out;
}

bool CStatisticsChartElementDefinition::CheckEquation(std::string& error, int& position) const
{
    const std::vector<CLex>& t = tokens_;
    auto fail = [&](std::string message, std::size_t index) {
        error = std::move(message);
        position = CharsBefore(t, index);
        return false;
    };
    if (t.empty())
        return fail("Empty equation is not allowed.", 0);
    const std::uint32_t first = t.front().GetType();
    if (IsBinaryOperator(first) || first == kClose || first == kPower || first == kNot)
        return fail(plat::Format("'%s' not allowed at start of equation.", t.front().GetText().c_str()), 0);
    for (std::size_t i = 1; i < t.size(); ++i) {
        if (IsForbiddenPair(t[i - 1].GetType(), t[i].GetType()))
            return fail(plat::Format("'%s' can not follow '%s'.", t[i].GetText().c_str(),
                                     t[i - 1].GetText().c_str()), i);
    }
    const std::uint32_t last = t.back().GetType();
    if (IsBinaryOperator(last) || last == kOpen || last == kPower)
        return fail(plat::Format("'%s' not allowed at end of equation.", t.back().GetText().c_str()), t.size());
    long opened = 0, closed = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].GetType() == kOpen) ++opened;
        else if (t[i].GetType() == kClose && ++closed > opened)
            return fail("Too few left brackets before a right bracket.", i);
    }
    if (opened > closed)
        return fail(plat::Format("Missing right bracket%s at end of equation.", opened - closed == 1 ? "" : "s"),
                    t.size());
    error.clear();
    position = 0;
    return true;
}

std::string CStatisticsChartElementDefinition::GetEquationText(const std::vector<std::string>& expressionNames) const
{
    std::string text;
    for (const CLex& token : tokens_) {
        const std::uint32_t slot = token.GetPosition();
        if (token.GetType() == kCounter && slot >= 4 && slot <= 11 && slot - 4 < expressionNames.size())
            text += expressionNames[slot - 4];
        else
            text += token.GetText();
    }
    return text;
}

int CStatisticsChartElementDefinition::Evaluate(std::span<const std::int64_t> c, double& value) const
{
    value = 0;
    double x = 0, d1 = 0, d2 = 0;
    // 100 x c[i] / c[slot] for the "percent of a base counter" formulas.
    auto percentOf = [&](std::size_t base) {
        if (!Counter(c, slot_, x) || !Counter(c, base, d1) || d1 == 0)
            return int(kNoValue);
        value = 100.0 * x / d1;
        return int(kValue);
    };
    const std::uint32_t f = flags_;
    if (f & 0x2)
        return percentOf(1);
    if (f & 0x4 || f & 0x1000) {
        // Bytes per clock period: a rate in MByte/s.
        double clock = 0;
        if (!Counter(c, slot_, x) || !Counter(c, 1, d1) || !Counter(c, 0, clock))
            return kNoValue;
        double denominator = d1 * clock;
        if (!(f & 0x4)) {
            if (!Counter(c, 83, d2) || d2 == 0)
                return kNoValue;
            denominator /= d2;
        }
        if (d1 == 0 || denominator == 0)
            return kNoValue;
        value = x * 1000000.0 / denominator;
        return kValue;
    }
    if (f & 0x8)
        return percentOf(2);
    if (f & 0x10) {
        if (!Counter(c, slot_, x) || !Counter(c, 2, d1) || d1 == 0)
            return kNoValue;
        value = x / d1;
        return kValue;
    }
    if (f & 0x20)
        return percentOf(3);
    if (f & 0x80)
        return percentOf(54);
    if (f & 0x100)
        return percentOf(58);
    if (f & 0x200)
        return percentOf(63);
    if (f & 0x40) {
        if (!Counter(c, slot_, x))
            return kNoValue;
        value = x;
        return kValue;
    }
    return EvaluateEquation(c, value);
}

// The compiled equation is evaluated by reduction: every operator that is
// followed by two numbers x and y becomes the number (y op x), until one
// number is left or nothing more can be reduced. Which operators meet which
// operands does not depend on the counters, so it is worked out here once,
// reading the compiled list backwards: a number or counter is pushed, an
// operator takes the two values on top when there are two, and anything
// else (an operator without two values, a "!", an unknown token) stays as a
// mark that nothing reduces across. Each operator and its operands becomes
// a node of a tree; the program evaluates the trees, each operator's deeper
// operand first so that the stack stays short, on the same operands in the
// same roles, so it gives the same bits as the reduction.
CStatisticsChartElementDefinition::Program
CStatisticsChartElementDefinition::BuildProgram(const std::vector<CLex>& compiled)
{
    enum : std::uint32_t { kLeaf, kOperator, kMark };
    struct Node {
        std::uint32_t kind;
        std::size_t token;
        std::size_t left = 0, right = 0;   // of an operator
        std::size_t need = 1;              // stack depth to evaluate it
    };
    Program out;
    std::vector<Node> nodes;
    std::vector<std::size_t> reduced;   // the reduced list, front on top
    nodes.reserve(compiled.size());
    reduced.reserve(compiled.size());
    for (std::size_t i = compiled.size(); i-- > 0;) {
        const CLex& token = compiled[i];
        const std::uint32_t type = token.GetType();
        if (type == kCounter)
            out.slotsNeeded = std::max<std::uint64_t>(out.slotsNeeded, std::uint64_t(token.GetPosition()) + 1);
        auto isValue = [&](std::size_t n) { return nodes[n].kind != kMark; };
        if (type == kCounter || type == kNumber) {
            nodes.push_back({kLeaf, i});
        } else if ((IsBinaryOperator(type) || type == kPower) && reduced.size() >= 2 &&
                   isValue(reduced[reduced.size() - 1]) && isValue(reduced[reduced.size() - 2])) {
            Node op{kOperator, i};
            op.right = reduced.back();
            reduced.pop_back();
            op.left = reduced.back();
            reduced.pop_back();
            const std::size_t l = nodes[op.left].need, r = nodes[op.right].need;
            op.need = l == r ? l + 1 : std::max(l, r);
            nodes.push_back(op);
        } else {
            nodes.push_back({kMark, i});
        }
        reduced.push_back(nodes.size() - 1);
    }

    // A single token is the value itself, whatever it is.
    if (compiled.size() == 1) {
        const CLex& token = compiled.front();
        out.steps.push_back(token.GetType() == kCounter ? Step{kCounter, token.GetPosition(), 0.0, false}
                                                       : Step{kNumber, 0, token.GetValue(), false});
        return out;
    }
    const bool one = reduced.size() == 1 && nodes[reduced.front()].kind == kOperator;
    out.result = compiled.empty() || one ? int(kValue) : int(kIrreducible);
    // The trees, in post-order without recursion: an operator is emitted
    // after both operands, the one of the greater need first.
    std::vector<std::pair<std::size_t, bool>> pending;   // node, operands done
    for (const std::size_t root : reduced) {
        if (nodes[root].kind != kOperator)
            continue;   // a lone number or mark does nothing
        if (nodes[root].need > kMaxProgramDepth)
            throw std::logic_error("Equation evaluation needs too deep a stack.");
        pending.emplace_back(root, false);
        while (!pending.empty()) {
            auto [n, done] = pending.back();
            pending.pop_back();
            const Node& node = nodes[n];
            const CLex& token = compiled[node.token];
            if (node.kind == kLeaf) {
                out.steps.push_back(token.GetType() == kCounter ? Step{kCounter, token.GetPosition(), 0.0, false}
                                                               : Step{kNumber, 0, token.GetValue(), false});
                continue;
            }
            const bool leftFirst = nodes[node.left].need >= nodes[node.right].need;
            if (done) {
                out.steps.push_back({token.GetType(), 0, 0.0, !leftFirst});
                continue;
            }
            pending.emplace_back(n, true);
            pending.emplace_back(leftFirst ? node.right : node.left, false);
            pending.emplace_back(leftFirst ? node.left : node.right, false);
        }
        if (!one)
            out.steps.push_back({kNot, 0, 0.0, false});   // drop the tree's value
    }
    return out;
}

int CStatisticsChartElementDefinition::EvaluateEquation(std::span<const std::int64_t> c, double& value) const
{
    if (program_.slotsNeeded > c.size())
        return kNoValue;
    double stack[kMaxProgramDepth];
    std::size_t top = 0;
    for (const Step& step : program_.steps) {
        switch (step.kind) {
        case kCounter:
            stack[top++] = static_cast<double>(c[step.slot]);
            break;
        case kNumber:
            stack[top++] = step.value;
            break;
        case kNot:
            top = 0;
            break;
        default: {
            const double upper = stack[--top], lower = stack[top - 1];
            const double x = step.leftOnTop ? lower : upper;   // the right operand
            const double y = step.leftOnTop ? upper : lower;
            double r = 0;
            switch (step.kind) {
            case kPlus: r = y + x; break;
            case kMinus: r = y - x; break;
            case kTimes: r = y * x; break;
            case kDivide:
                if (x == 0)
                    return kNoValue;
                r = y / x;
                break;
            default:
                r = std::pow(y, x);
                if (!std::isfinite(r))
                    return kNoValue;
                break;
            }
            stack[top - 1] = r;
            break;
        }
        }
    }
    if (program_.result != kValue)
        return program_.result;
    value = program_.steps.empty() ? 0.0 : stack[0];
    return kValue;
}

bool CStatisticsChartElementDefinition::HasFormula() const
{
    return (flags_ & (0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x1000)) != 0;
}

namespace {

// r[i] = y op x over a batch, with the operands' roles as the step gives
// them: the right operand x is `lower` when the left one is on top.
template <typename Op>
void ApplyOver(const double* upper, double* lower, bool leftOnTop, std::size_t count, Op op)
{
    if (leftOnTop) {
        for (std::size_t i = 0; i < count; ++i)
            lower[i] = op(upper[i], lower[i]);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            lower[i] = op(lower[i], upper[i]);
    }
}

} // namespace

void CStatisticsChartElementDefinition::EvaluateBatch(std::span<const std::span<const std::int64_t>> samples,
                                                      double* values, int* results) const
{
    const std::size_t count = samples.size();
    if (HasFormula() || count > kBatch) {
        for (std::size_t i = 0; i < count; ++i)
            results[i] = Evaluate(samples[i], values[i]);
        return;
    }
    // A sample without every slot the equation reads, or whose step finds a
    // zero divisor or an infinite power, has no value; its lanes run on
    // with zeros.
    bool none[kBatch];
    for (std::size_t i = 0; i < count; ++i)
        none[i] = program_.slotsNeeded > samples[i].size();
    double stack[kMaxProgramDepth][kBatch];
    std::size_t top = 0;
    for (const Step& step : program_.steps) {
        switch (step.kind) {
        case kCounter: {
            double* to = stack[top++];
            for (std::size_t i = 0; i < count; ++i)
                to[i] = step.slot < samples[i].size() ? static_cast<double>(samples[i][step.slot]) : 0.0;
            break;
        }
        case kNumber:
            std::fill_n(stack[top++], count, step.value);
            break;
        case kNot:
            top = 0;
            break;
        default: {
            const double* upper = stack[--top];
            double* lower = stack[top - 1];
            switch (step.kind) {
            case kPlus:
                ApplyOver(upper, lower, step.leftOnTop, count, [](double y, double x) { return y + x; });
                break;
            case kMinus:
                ApplyOver(upper, lower, step.leftOnTop, count, [](double y, double x) { return y - x; });
                break;
            case kTimes:
                ApplyOver(upper, lower, step.leftOnTop, count, [](double y, double x) { return y * x; });
                break;
            case kDivide:
                for (std::size_t i = 0; i < count; ++i) {
                    const double x = step.leftOnTop ? lower[i] : upper[i];
                    const double y = step.leftOnTop ? upper[i] : lower[i];
                    none[i] = none[i] || x == 0;
                    lower[i] = x == 0 ? 0 : y / x;
                }
                break;
            default:
                for (std::size_t i = 0; i < count; ++i) {
                    const double x = step.leftOnTop ? lower[i] : upper[i];
                    const double y = step.leftOnTop ? upper[i] : lower[i];
                    const double r = std::pow(y, x);
                    none[i] = none[i] || !std::isfinite(r);
                    lower[i] = std::isfinite(r) ? r : 0;
                }
                break;
            }
            break;
        }
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        results[i] = none[i] ? int(kNoValue) : program_.result;
        values[i] = results[i] == kValue && !program_.steps.empty() ? stack[0][i] : 0.0;
    }
}

void CStatisticsChartElementDefinition::Serialize(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        ar << std::uint32_t(1) << name_ << flags_ << slot_ << description_
           << static_cast<std::uint32_t>(tokens_.size());
        for (CLex& token : tokens_)
            token.Serialize(ar);
        return;
    }
    std::uint32_t version = 0;
    ar >> version;
    if (version != 1) {
        *this = CStatisticsChartElementDefinition();
        return;
    }
    CStatisticsChartElementDefinition loaded;
    std::uint32_t count = 0;
    ar >> loaded.name_ >> loaded.flags_ >> loaded.slot_ >> loaded.description_ >> count;
    // A token record holds at least 29 bytes.
    ar.RequireRemaining(std::uint64_t(count) * 29);
    if (count > kMaxEquationTokens)
        throw plat::ArchiveError(plat::Format("Chart element equation of %u tokens is too long.", count));
    std::vector<CLex> tokens(count);
    for (CLex& token : tokens)
        token.Serialize(ar);
    loaded.SetEquation(tokens);
    *this = std::move(loaded);
}
