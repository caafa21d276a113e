#pragma once
// One line of a trigger sequencer program. A program is a tree of
// statements: next links the following statement at the same depth, child
// the first statement of the block nested under this one. The links are not
// owned here; the text model (CSeqTextModel) owns and frees the whole tree.
// Each statement renders its own line, indented by three blanks per depth
// and ending in "\r\n", exactly as the compiler reads it.

#include <cstdint>
#include <memory>
#include <string>

class CModelDefinition;

// Statement kinds (type codes).
enum SeqStatementType : int {
    kSeqSampling = 0,
    kSeqStore = 1,
    kSeqIf = 2,
    kSeqDelay = 3,
    kSeqCount = 4,
    kSeqElsif = 5,
    kSeqElse = 6,
    kSeqTrigger = 7,
    kSeqGoto = 8,
    kSeqHalt = 9,
    kSeqEndif = 10,
};

// Delay unit texts by index: 0 "ms", 1 "us", 2 "ns" (shared with the
// diagram's transition labels). Any other index gives an empty text.
const char* SeqDelayUnitText(int unit);

class CSeqStatement {
public:
    CSeqStatement() = default;
    CSeqStatement(const CSeqStatement&) = default;   // shares next and child
    CSeqStatement& operator=(const CSeqStatement&) = delete;
    virtual ~CSeqStatement() = default;

    int GetType() const { return type_; }
    CSeqStatement* GetNext() const { return next_; }
    void SetNext(CSeqStatement* next) { next_ = next; }
    CSeqStatement* GetChild() const { return child_; }
    void SetChild(CSeqStatement* child) { child_ = child; }
    const std::string& GetTemplate() const { return template_; }

    // The line at the nesting depth; model is the setup's bus model (only
    // the sampling and trigger statements read it; null renders
    // "UNDEFINED"). The bare base renders an empty text.
    virtual std::string GetText(unsigned indent, const CModelDefinition* model) const;

    // A copy of this statement made by the copy constructor of its class
    // (next and child still shared).
    virtual std::unique_ptr<CSeqStatement> Clone() const;

    // Condition (If, Delay, Count), Elsif or Else: a statement with a body.
    bool IsBlockHead() const;
    // If, Delay or Count.
    bool IsCondition() const;

protected:
    CSeqStatement(int type, const char* format) : template_(format), type_(type) {}
    static std::string Indent(unsigned indent);

    std::string template_;
    int type_ = -1;
    CSeqStatement* next_ = nullptr;
    CSeqStatement* child_ = nullptr;
};

// A statement with an event expression (Store, If, Delay, Count, Elsif).
class CSeqEventExpressionStatement : public CSeqStatement {
public:
    const std::string& GetExpression() const { return expression_; }
    void SetExpression(const std::string& expression) { expression_ = expression; }

protected:
    CSeqEventExpressionStatement(int type, const char* format, const std::string& expression)
        : CSeqStatement(type, format), expression_(expression)
    {
    }
    std::string expression_ = "ANYTHING";
};

// "Sampling in %s mode": the mode's name, for the TIMING mode with its
// frequency ("6.25MHz TIMING").
class CSamplingStatement : public CSeqStatement {
public:
    CSamplingStatement(int mode, int frequency);
    std::string GetText(unsigned indent, const CModelDefinition* model) const override;
    std::unique_ptr<CSeqStatement> Clone() const override;
    int GetMode() const { return mode_; }
    void SetMode(int mode) { mode_ = mode; }
    // A frequency index past the model's list is set back to 0 when rendered.
    int GetFrequency() const { return frequency_; }
    void SetFrequency(int frequency) { frequency_ = frequency; }

private:
    int mode_ = 0;
    mutable int frequency_ = 0;
};

// "Store (%s)"; an empty expression is stored as "ALL".
class CStoreStatement : public CSeqEventExpressionStatement {
public:
    explicit CStoreStatement(const std::string& expression);
    std::string GetText(unsigned indent, const CModelDefinition* model) const override;
    std::unique_ptr<CSeqStatement> Clone() const override;
};

// "If (%s) then"; an empty expression is stored as "ANYTHING".
class CIfStatement : public CSeqEventExpressionStatement {
public:
    explicit CIfStatement(const std::string& expression);
    std::string GetText(unsigned indent, const CModelDefinition* model) const override;
    std::unique_ptr<CSeqStatement> Clone() const override;
};

// "Delay %u %s then if (%s) then"; unit 0 ms, 1 us, 2 ns.
class CDelayStatement : public CSeqEventExpressionStatement {
public:
    // A unit argument of 3 (no delay) keeps "ns".
    CDelayStatement(const std::string& expression, std::uint32_t delay, int unit);
    std::string GetText(unsigned indent, const CModelDefinition* model) const override;
    std::unique_ptr<CSeqStatement> Clone() const override;
    std::uint32_t GetDelay() const { return delay_; }
    void SetDelay(std::uint32_t delay) { delay_ = delay; }
    int GetUnit() const { return unit_; }
    void SetUnit(int unit) { unit_ = unit; }

private:
    std::uint32_t delay_ = 0;
    int unit_ = 2;
};

// "Count %u occurrences of (%s) then".
class CCountStatement : public CSeqEventExpressionStatement {
public:
    CCountStatement(const std::string& expression, std::uint32_t count);
    std::string GetText(unsigned indent, const CModelDefinition* model) const override;
    std::unique_ptr<CSeqStatement> Clone() const override;
    std::uint32_t GetCount() const { return count_; }
    void SetCount(std::uint32_t count) { count_ = count; }

private:
    std::uint32_t count_ = 0;
};

// "Elsif (%s) then"; an empty expression is stored as "ANYTHING".
class CElsifStatement : public CSeqEventExpressionStatement {
public:
    explicit CElsifStatement(const std::string& expression);
    std::string GetText(unsigned indent, const CModelDefinition* model) const override;
    std::unique_ptr<CSeqStatement> Clone() const override;
};

class CElseStatement : public CSeqStatement {
public:
    CElseStatement();
    std::string GetText(unsigned indent, const CModelDefinition* model) const override;
    std::unique_ptr<CSeqStatement> Clone() const override;
};

// "Trigger at %s of trace" with the model's text of the position.
class CTriggerStatement : public CSeqStatement {
public:
    explicit CTriggerStatement(int position);
    std::string GetText(unsigned indent, const CModelDefinition* model) const override;
    std::unique_ptr<CSeqStatement> Clone() const override;
    int GetPosition() const { return position_; }
    void SetPosition(int position) { position_ = position; }

private:
    int position_ = 0;
};

// "Goto %u": the listing number of the target state.
class CGotoStatement : public CSeqStatement {
public:
    explicit CGotoStatement(std::uint32_t target);
    std::string GetText(unsigned indent, const CModelDefinition* model) const override;
    std::unique_ptr<CSeqStatement> Clone() const override;
    std::uint32_t GetTarget() const { return target_; }
    void SetTarget(std::uint32_t target) { target_ = target; }

private:
    std::uint32_t target_ = 0;
};

class CHaltStatement : public CSeqStatement {
public:
    CHaltStatement();
    std::string GetText(unsigned indent, const CModelDefinition* model) const override;
    std::unique_ptr<CSeqStatement> Clone() const override;
};

class CEndifStatement : public CSeqStatement {
public:
    CEndifStatement();
    std::string GetText(unsigned indent, const CModelDefinition* model) const override;
    std::unique_ptr<CSeqStatement> Clone() const override;
};
