/*
 * Turns a Boolean expression over event names into a truth table with one bit per combination of
 * event inputs, and finds a message for token sequences that do not compile. Compile handles the
 * keywords itself and gives other text to EventTableParser, which calls back into LookUp and
 * EventRow for the table of each name. CheckEquation runs Compile first and examines the tokens
 * only when that fails. LookUp reads the event lists through members that Compile sets, so it
 * depends on that call.
 */
#include "statistics/CStatisticsEventExpression.h"

#include "model/CModelDefinition.h"
#include "platform/Archive.h"
#include "platform/Text.h"
#include "setup/CEventPattern.h"
#include "setup/CLex.h"
#include "statistics/EventTableParser.h"

#include <algorithm>
#include <cstring>

namespace {

// strchr also finds the terminating zero of its string, so '\0' has to be excluded separately.
bool IsDelimiter(char c) { return std::strchr("!()*+", c) != nullptr && c != '\0'; }

// (previous, next) token types that may not stand side by side.
bool ForbiddenPair(std::uint32_t previous, std::uint32_t next)
{
    // Pairs not listed are accepted: "*" may be followed by "!", but "!" not by another "!", as in
    // the grammar.
    switch (previous) {
    case CLex::kNot: return next == CLex::kNot || next == CLex::kPlus || next == CLex::kTimes || next == CLex::kClose;
    case CLex::kPlus:
    case CLex::kTimes:
    case CLex::kOpen: return next == CLex::kPlus || next == CLex::kTimes || next == CLex::kClose;
    case CLex::kClose: return next == CLex::kOpen || next == CLex::kName || next == CLex::kNot;
    case CLex::kName: return next == CLex::kOpen || next == CLex::kNot || next == CLex::kName;
    default: return false;
    }
}

} // namespace

int CStatisticsEventExpression::EventCount() const
{
    const int n = model_ ? model_->GetMaxEvents() : 8;
    // At least 3 inputs keep the table at one whole byte (2^3 bits); 8 inputs give 256 bits, or 32
    // bytes.
    return std::clamp(n, 3, 8);
}

CStatisticsEventExpression::Table CStatisticsEventExpression::EventRow(int variable) const
{
    const int n = EventCount();
    Table row(std::size_t(1) << (n - 3), 0);
    // Variable 0 takes the highest bit of the combination. With n = 3 it uses bit 2 and is set for
    // c = 4 to 7, giving 0xF0; variable 2 uses bit 0 and gives 0xAA.
    const unsigned bit = static_cast<unsigned>(n - 1 - variable);
    for (unsigned c = 0; c < (1u << n); ++c)
        if ((c >> bit) & 1u)
            row[c / 8] = static_cast<std::uint8_t>(row[c / 8] | (1u << (c % 8)));
    return row;
}

bool CStatisticsEventExpression::Compile(const EventArray* events, EventArray* used)
{
    events_ = events;
    used_ = used;
    position_ = 0;
    const std::size_t bytes = std::size_t(1) << (EventCount() - 3);
    table_.assign(bytes, 0);
    bool ok = false;
    for (const char* keyword : {"ANYTHING", "NOTHING", "ALL"}) {
        const std::size_t length = std::strlen(keyword);
        if (equation_.compare(0, length, keyword) == 0) {
            table_.assign(bytes, std::strcmp(keyword, "NOTHING") == 0 ? 0x00 : 0xFF);
            position_ = static_cast<std::uint32_t>(length);
            ok = true;
            break;
        }
    }
    if (!ok) {
        EventTableParser parser(equation_, [this](const std::string& name, Table& row) {
            const int variable = LookUp(name);
            if (variable < 0)
                return false;
            row = EventRow(variable);
            return true;
        });
        std::size_t position = 0;
        // On failure position stays 0, but table_ may hold a partial result and the used list may
        // have grown, so the table counts only after Compile returns true.
        ok = parser.ParseExpression(position, table_);
        position_ = static_cast<std::uint32_t>(position);
    }
    // The parser also succeeds on a leading part of the text: "A)" stops at position 1 of 2 and is
    // refused here.
    return ok && position_ == equation_.size();
}

int CStatisticsEventExpression::LookUp(const std::string& name)
{
    if (!used_)
        return -1;
    // Searching the used events first gives a repeated name the same variable: in A+B*A both As
    // share one. This still works when the list is full.
    for (std::size_t v = 0; v < used_->size(); ++v)
        if ((*used_)[v] && (*used_)[v]->GetName() == name)
            return static_cast<int>(v);
    if (!events_ || used_->size() >= static_cast<std::size_t>(EventCount()))
        return -1;
    for (CEventPattern* e : *events_)
        if (e && e->GetName() == name) {
            used_->push_back(e);
            return static_cast<int>(used_->size()) - 1;
        }
    return -1;
}

bool CStatisticsEventExpression::CheckEquation(const std::vector<CLex>& tokens, const EventArray& events,
                                               std::string& error, int& position)
{
    EventArray used;
    // Compile reads equation_, not the tokens, so the tokens must come from the same text for
    // message and position to fit it.
    if (Compile(&events, &used)) {
        error.clear();
        return true;
    }
    const std::size_t count = tokens.size();
    std::size_t p = 0;
    auto type = [&](std::size_t i) { return tokens[i].GetType(); };
    if (count == 0) {
        error = "Empty event expression is not allowed.";
    } else if (type(0) == CLex::kPlus || type(0) == CLex::kTimes || type(0) == CLex::kClose) {
        error = plat::Format("'%s' not allowed at start of event expression.", tokens[0].GetText().c_str());
    } else {
        bool found = false;
        for (std::size_t i = 1; i < count && !found; ++i)
            if (ForbiddenPair(type(i - 1), type(i))) {
                error = plat::Format("'%s' can not follow '%s'.", tokens[i].GetText().c_str(),
                                     tokens[i - 1].GetText().c_str());
                p = i;
                found = true;
            }
        const std::uint32_t last = type(count - 1);
        if (!found && (last == CLex::kPlus || last == CLex::kTimes || last == CLex::kOpen || last == CLex::kNot)) {
            error = plat::Format("'%s' not allowed at end of event expression.", tokens[count - 1].GetText().c_str());
            p = count;
            found = true;
        }
        std::size_t open = 0, close = 0;
        for (std::size_t i = 0; i < count && !found; ++i) {
            if (type(i) == CLex::kOpen)
                ++open;
            else if (type(i) == CLex::kClose && ++close > open) {
                error = "Too few left brackets before a right bracket.";
                p = i;
                found = true;
            }
        }
        if (!found && open > close) {
            error = plat::Format("Missing right bracket%s at end of expression.", open - close > 1 ? "s" : "");
            found = true;
        }
        if (!found)
            error = "Maximum 8 events can be used.";
    }
    // The lengths of the tokens before p add up to the character position: for A, +, *, B the bad
    // pair has p = 2, giving 1 + 1 = 2. With p equal to count the position is the end of the text.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < p && i < count; ++i)
        characters += tokens[i].GetText().size();
    position = static_cast<int>(characters);
    return false;
}

void CStatisticsEventExpression::ReplaceEventName(const std::string& oldName, const std::string& newName)
{
    if (oldName.empty())
        return;
    std::size_t from = 0;
    while ((from = equation_.find(oldName, from)) != std::string::npos) {
        const std::size_t after = from + oldName.size();
        // The neighbouring characters decide whether the match is a whole name: renaming A in A+AB
        // changes the first A and leaves AB alone.
        const bool startOk = from == 0 || IsDelimiter(equation_[from - 1]);
        const bool endOk = after == equation_.size() || IsDelimiter(equation_[after]);
        if (startOk && endOk) {
            equation_.replace(from, oldName.size(), newName);
            // Continuing behind the inserted name keeps it from being matched again, which would
            // never end if both names were equal.
            from += newName.size();
        } else {
            from = after;
        }
    }
}

void CStatisticsEventExpression::Serialize(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        ar << std::uint32_t(1) << name_ << equation_ << position_ << description_ << enabled_;
        return;
    }
    std::uint32_t version = 0;
    ar >> version;
    if (version != 1) {
        // The model is not part of the record, so it is carried across the reset.
        const CModelDefinition* model = model_;
        *this = CStatisticsEventExpression();
        model_ = model;
        return;
    }
    // Reading into a separate object keeps this one intact if the archive throws. The truth table
    // is not in the record, so a loaded counter has an empty one until Compile runs.
    CStatisticsEventExpression loaded;
    loaded.model_ = model_;
    ar >> loaded.name_ >> loaded.equation_ >> loaded.position_ >> loaded.description_ >> loaded.enabled_;
    *this = std::move(loaded);
}
