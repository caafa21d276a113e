/*
 * Renders each kind of sequencer statement as one line of program text and makes copies of
 * statements. A constructor fixes the type code and the line's format and, for a statement with an
 * expression, replaces an empty one by its default word; GetText then puts the indent before the
 * line and fills in the current values. CSeqSyntaxCheckAndCompile matches these lines literally,
 * so a word, blank or line end changed here must change there too. The sampling and trigger lines
 * take their names from the bus model.
 */
#include "setup/sequencer/CSeqStatement.h"

#include "model/CModelDefinition.h"
#include "platform/Text.h"

namespace {

const std::string& Undefined()
{
    static const std::string text = "UNDEFINED";
    return text;
}

// Returns a reference to text itself or to a static word, so the result must be copied while text
// is alive; the constructors below do so through their base class, which keeps its own string. Any
// fallback other than "ALL" gives "ANYTHING".
const std::string& Or(const std::string& text, const char* fallback)
{
    static const std::string all = "ALL";
    static const std::string anything = "ANYTHING";
    if (!text.empty())
        return text;
    return std::string_view(fallback) == "ALL" ? all : anything;
}

} // namespace

// These indexes run opposite to the unit codes CSeqSyntaxCheckAndCompile keeps for its delays: 0
// is "ms" here and ns there, 2 is "ns" here and ms there. The two must not be mixed.
const char* SeqDelayUnitText(int unit)
{
    static const char* const kUnits[] = {"ms", "us", "ns"};
    return unit >= 0 && unit < 3 ? kUnits[unit] : "";
}

std::string CSeqStatement::Indent(unsigned indent)
{
    std::string text;
    text.reserve(indent * 3);
    for (unsigned i = 0; i < indent; ++i)
        text += "   ";
    return text;
}

std::string CSeqStatement::GetText(unsigned, const CModelDefinition*) const { return {}; }

// The links are copied as plain pointers, so a clone points into the same tree until SetNext and
// SetChild give it links of its own.
std::unique_ptr<CSeqStatement> CSeqStatement::Clone() const { return std::make_unique<CSeqStatement>(*this); }

bool CSeqStatement::IsCondition() const { return type_ == kSeqIf || type_ == kSeqDelay || type_ == kSeqCount; }

// Elsif and Else have a body but continue a chain opened by an If, Delay or Count, so they are
// heads without being conditions.
bool CSeqStatement::IsBlockHead() const { return IsCondition() || type_ == kSeqElsif || type_ == kSeqElse; }

CSamplingStatement::CSamplingStatement(int mode, int frequency)
    : CSeqStatement(kSeqSampling, "Sampling in %s mode\r\n"), mode_(mode), frequency_(frequency)
{
}

std::string CSamplingStatement::GetText(unsigned indent, const CModelDefinition* model) const
{
    // Held as a copy, because the TIMING mode puts its frequency in front of the name.
    std::string name = model ? model->GetSamplingModeName(mode_) : Undefined();
    if (model && name == "TIMING") {
        const auto& frequencies = model->GetStringList();
        // The correction is written back to the statement, which is why frequency_ is mutable:
        // with three frequencies, index 5 becomes 0 and GetFrequency returns 0 from then on.
        if (frequency_ < 0 || static_cast<std::size_t>(frequency_) >= frequencies.size())
            frequency_ = 0;
        // A model without frequencies renders its TIMING mode by name alone.
        if (!frequencies.empty())
            name = frequencies[static_cast<std::size_t>(frequency_)] + "MHz " + name;
    }
    return Indent(indent) + plat::Format("Sampling in %s mode\r\n", name.c_str());
}

std::unique_ptr<CSeqStatement> CSamplingStatement::Clone() const { return std::make_unique<CSamplingStatement>(*this); }

CStoreStatement::CStoreStatement(const std::string& expression)
    : CSeqEventExpressionStatement(kSeqStore, "Store (%s)\r\n", Or(expression, "ALL"))
{
}

std::string CStoreStatement::GetText(unsigned indent, const CModelDefinition*) const
{
    // The format repeats the text given to the constructor as template_, as in the other lines
    // with placeholders; both have to be changed together.
    return Indent(indent) + plat::Format("Store (%s)\r\n", expression_.c_str());
}

std::unique_ptr<CSeqStatement> CStoreStatement::Clone() const { return std::make_unique<CStoreStatement>(*this); }

CIfStatement::CIfStatement(const std::string& expression)
    : CSeqEventExpressionStatement(kSeqIf, "If (%s) then\r\n", Or(expression, "ANYTHING"))
{
}

std::string CIfStatement::GetText(unsigned indent, const CModelDefinition*) const
{
    return Indent(indent) + plat::Format("If (%s) then\r\n", expression_.c_str());
}

std::unique_ptr<CSeqStatement> CIfStatement::Clone() const { return std::make_unique<CIfStatement>(*this); }

CDelayStatement::CDelayStatement(const std::string& expression, std::uint32_t delay, int unit)
    : CSeqEventExpressionStatement(kSeqDelay, "Delay %u %s then if (%s) then\r\n", Or(expression, "ANYTHING")),
      delay_(delay)
{
    // Unit 3 leaves the member's initial 2, so a delay of 10 renders as "Delay 10 ns then if (...)
    // then".
    if (unit != 3)
        unit_ = unit;
}

std::string CDelayStatement::GetText(unsigned indent, const CModelDefinition*) const
{
    return Indent(indent) +
           plat::Format("Delay %u %s then if (%s) then\r\n", delay_, SeqDelayUnitText(unit_), expression_.c_str());
}

std::unique_ptr<CSeqStatement> CDelayStatement::Clone() const { return std::make_unique<CDelayStatement>(*this); }

CCountStatement::CCountStatement(const std::string& expression, std::uint32_t count)
    : CSeqEventExpressionStatement(kSeqCount, "Count %u occurrences of (%s) then\r\n", Or(expression, "ANYTHING")),
      count_(count)
{
}

std::string CCountStatement::GetText(unsigned indent, const CModelDefinition*) const
{
    return Indent(indent) + plat::Format("Count %u occurrences of (%s) then\r\n", count_, expression_.c_str());
}

std::unique_ptr<CSeqStatement> CCountStatement::Clone() const { return std::make_unique<CCountStatement>(*this); }

CElsifStatement::CElsifStatement(const std::string& expression)
    : CSeqEventExpressionStatement(kSeqElsif, "Elsif (%s) then\r\n", Or(expression, "ANYTHING"))
{
}

std::string CElsifStatement::GetText(unsigned indent, const CModelDefinition*) const
{
    return Indent(indent) + plat::Format("Elsif (%s) then\r\n", expression_.c_str());
}

std::unique_ptr<CSeqStatement> CElsifStatement::Clone() const { return std::make_unique<CElsifStatement>(*this); }

CElseStatement::CElseStatement() : CSeqStatement(kSeqElse, "Else\r\n") {}

// With no placeholder in the line, template_ is already the finished text.
std::string CElseStatement::GetText(unsigned indent, const CModelDefinition*) const { return Indent(indent) + template_; }

std::unique_ptr<CSeqStatement> CElseStatement::Clone() const { return std::make_unique<CElseStatement>(*this); }

CTriggerStatement::CTriggerStatement(int position) : CSeqStatement(kSeqTrigger, "Trigger at %s of trace\r\n"),
                                                     position_(position)
{
}

std::string CTriggerStatement::GetText(unsigned indent, const CModelDefinition* model) const
{
    // The compiler finds the position again by comparing the line with the text of each position
    // of its model, so both sides need the same model.
    const std::string& position = model ? model->GetTriggerPositionText(position_) : Undefined();
    return Indent(indent) + plat::Format("Trigger at %s of trace\r\n", position.c_str());
}

std::unique_ptr<CSeqStatement> CTriggerStatement::Clone() const { return std::make_unique<CTriggerStatement>(*this); }

CGotoStatement::CGotoStatement(std::uint32_t target) : CSeqStatement(kSeqGoto, "Goto %u\r\n"), target_(target) {}

std::string CGotoStatement::GetText(unsigned indent, const CModelDefinition*) const
{
    // The number counts from 1: the compiler reads "Goto 3" as the state label 2.
    return Indent(indent) + plat::Format("Goto %u\r\n", target_);
}

std::unique_ptr<CSeqStatement> CGotoStatement::Clone() const { return std::make_unique<CGotoStatement>(*this); }

CHaltStatement::CHaltStatement() : CSeqStatement(kSeqHalt, "Halt\r\n") {}

// The compiler accepts this line only in a body without a Trigger line.
std::string CHaltStatement::GetText(unsigned indent, const CModelDefinition*) const { return Indent(indent) + template_; }

std::unique_ptr<CSeqStatement> CHaltStatement::Clone() const { return std::make_unique<CHaltStatement>(*this); }

CEndifStatement::CEndifStatement() : CSeqStatement(kSeqEndif, "Endif\r\n") {}

std::string CEndifStatement::GetText(unsigned indent, const CModelDefinition*) const { return Indent(indent) + template_; }

std::unique_ptr<CSeqStatement> CEndifStatement::Clone() const { return std::make_unique<CEndifStatement>(*this); }
