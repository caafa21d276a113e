#include "statistics/CStatisticsChartElementDefinition.h"

#include "platform/Archive.h"
#include "platform/Text.h"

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
    tokens_ = std::move(copy);
    compiled_ = std::move(compiled);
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

// Reduces the compiled equation: every operator that is followed by two
// numbers x and y becomes the number (y op x), scan after scan, until one
// token is left or a scan changes nothing.
int CStatisticsChartElementDefinition::EvaluateEquation(std::span<const std::int64_t> c, double& value) const
{
    struct Item { std::uint32_t type; double value; };
    std::vector<Item> w;
    w.reserve(compiled_.size());
    for (const CLex& token : compiled_) {
        if (token.GetType() == kCounter) {
            double v = 0;
            if (!Counter(c, token.GetPosition(), v))
                return kNoValue;
            w.push_back({kNumber, v});
        } else {
            w.push_back({token.GetType(), token.GetValue()});
        }
    }
    if (w.size() < 2) {
        value = w.empty() ? 0.0 : w.front().value;
        return kValue;
    }
    while (w.size() > 1) {
        bool replaced = false;
        for (std::size_t i = 0; i + 2 < w.size(); ++i) {
            const std::uint32_t op = w[i].type;
            if (!(IsBinaryOperator(op) || op == kPower) || w[i + 1].type != kNumber || w[i + 2].type != kNumber)
                continue;
            const double x = w[i + 1].value, y = w[i + 2].value;
            double r = 0;
            switch (op) {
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
            w[i] = {kNumber, r};
            w.erase(w.begin() + static_cast<std::ptrdiff_t>(i) + 1, w.begin() + static_cast<std::ptrdiff_t>(i) + 3);
            replaced = true;
        }
        if (!replaced)
            return kIrreducible;
    }
    value = w.front().value;
    return kValue;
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
