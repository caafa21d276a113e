#pragma once
// One counter of a statistics counter page: a Boolean expression over event
// names (for example Read*!Retry or (A+B)*C) compiled into a truth table of
// one bit per combination of the hardware event inputs, and the checker
// that tells the expression editors what is wrong with a token sequence.
//
// Language: "ANYTHING", "NOTHING" or "ALL" (matched at the start of the
// text), or an OR-expression: AND-expression ["+" OR-expression];
// AND-expression: NOT-expression ["*" AND-expression]; NOT-expression:
// ["!"] primary; primary: event name | "(" OR-expression ")". Event names
// are runs of A-Z, a-z, 0-9, "_" and "-". No blanks.

#include <cstdint>
#include <string>
#include <vector>

class CEventPattern;
class CLex;
class CModelDefinition;

namespace plat { class Archive; }

class CStatisticsEventExpression {
public:
    using EventArray = std::vector<CEventPattern*>;

    CStatisticsEventExpression() = default;
    CStatisticsEventExpression(const CStatisticsEventExpression&) = default;
    CStatisticsEventExpression& operator=(const CStatisticsEventExpression&) = default;
    virtual ~CStatisticsEventExpression() = default;

    // The bus model gives the number of hardware event inputs n (8 when no
    // model is set).
    void SetModel(const CModelDefinition* model) { model_ = model; }
    const CModelDefinition* GetModel() const { return model_; }

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    const std::string& GetEquation() const { return equation_; }
    void SetEquation(const std::string& equation) { equation_ = equation; }
    const std::string& GetDescription() const { return description_; }
    void SetDescription(const std::string& description) { description_ = description; }
    bool IsEnabled() const { return enabled_ != 0; }
    void SetEnabled(bool enabled) { enabled_ = enabled ? 1 : 0; }
    std::uint32_t GetParsePosition() const { return position_; }

    // Compiles the expression against the events, looking names up in the
    // used list first and appending newly named events to it (at most n).
    // Bit c of the table (byte c / 8, bit c mod 8) is the value for the
    // combination c in which used event v is present when bit n-1-v of c is
    // set. False when the text does not parse to its end.
    bool Compile(const EventArray* events, EventArray* used);
    const std::vector<std::uint8_t>& GetCompiledTable() const { return table_; }

    // True when the own expression compiles against the events; otherwise
    // false with the message and the character position of the offending
    // token in the token sequence (types 0 name, 2 "+", 4 "*", 6 "(",
    // 7 ")", 9 "!").
    bool CheckEquation(const std::vector<CLex>& tokens, const EventArray& events, std::string& error,
                       int& position);

    // Replaces the old event name where it stands as a whole name.
    void ReplaceEventName(const std::string& oldName, const std::string& newName);

    // Record: u32 version 1, name, expression, u32 parse position,
    // description, u32 enabled. Another version reads nothing more and
    // leaves the counter empty; a malformed record raises plat::ArchiveError
    // and leaves it unchanged.
    void Serialize(plat::Archive& ar);

    int EventCount() const;

private:
    using Table = std::vector<std::uint8_t>;

    // Variable of a name: its index among the used events, appending it from
    // the events while fewer than n are used; -1 when refused.
    int LookUp(const std::string& name);
    Table EventRow(int variable) const;

    std::string name_;
    Table table_;
    std::string equation_;
    std::uint32_t position_ = 0;
    const CModelDefinition* model_ = nullptr;
    const EventArray* events_ = nullptr;
    EventArray* used_ = nullptr;
    std::string description_;
    std::uint32_t enabled_ = 1;
};
