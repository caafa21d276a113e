/*
 * Holds a sequencer program both as a text model and as a state diagram and converts each into the
 * other, with the compiler deciding which texts are accepted. CheckProgram is the gate for a text
 * read in, a diagram turned into text and a text about to be drawn; when it succeeds it also sets
 * the trigger position and sampling mode. ConvertState walks the diagram and inserts nested
 * statements, while BuildDiagram walks the statements and records in lineObjects_ the state and
 * transition of each line. A rebuilt diagram gets default positions, so layout_ carries the old
 * ones over by state index. Queries about events, counters and the image compile the current text
 * first, so they need an owner, without which no text compiles.
 */
#include "setup/sequencer/CSequencer.h"

#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "platform/Archive.h"
#include "platform/Text.h"
#include "setup/CEventPattern.h"
#include "setup/sequencer/CSeqEventExpressionModel.h"
#include "setup/sequencer/ISequencerOwner.h"
#include "setup/sequencer/ISequencerPrompt.h"

#include <algorithm>
#include <functional>
#include <set>
#include <unordered_map>

namespace {

const char kDiagramError[] = "Sequencer Diagram Error";
const char kProgramError[] = "Sequencer Program Error";

std::string Trim(const std::string& s)
{
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}


// The text between open (first) and close (last occurrence).
bool Between(const std::string& s, const std::string& open, const std::string& close, std::string& out)
{
    // Taking the last close keeps brackets inside the expression: "Store ((A)+B)" gives "(A)+B".
    // The length check refuses a close that lies before the end of open, where the subtraction
    // would wrap.
    const std::size_t at = s.find(open);
    const std::size_t end = s.rfind(close);
    if (at == std::string::npos || end == std::string::npos || end < at + open.size())
        return false;
    out = s.substr(at + open.size(), end - at - open.size());
    return true;
}

// Decimal digits at position; false past 32 bits or without digits.
bool Number(const std::string& s, std::size_t& at, std::uint32_t& value)
{
    std::uint64_t v = 0;
    const std::size_t start = at;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
        v = v * 10 + static_cast<std::uint64_t>(s[at++] - '0');
        // Tested after each digit, so the 64-bit value cannot wrap however long the digit string
        // is. 4294967295 is accepted, 4294967296 is not.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    value = static_cast<std::uint32_t>(v);
    return at > start;
}

// The statement of one trimmed program line (ending in "\r\n"). endif is set
// for an Endif line, which inserts nothing.
std::unique_ptr<CSeqStatement> StatementOf(const std::string& line, int samplingMode, int frequency, int trigger,
                                           bool& endif)
{
    endif = false;
    std::string e;
    std::uint32_t n = 0;
    std::size_t at = 0;
    // Mode, frequency and trigger position are not read from the line; the caller passes the
    // values it already has from compiling the text.
    if (line.starts_with("Sampling in"))
        return std::make_unique<CSamplingStatement>(samplingMode, frequency);
    if (line.starts_with("Store ("))
        return Between(line, "Store (", ")", e) ? std::make_unique<CStoreStatement>(e) : nullptr;
    if (line.starts_with("If ("))
        return Between(line, "If (", ") then\r\n", e) ? std::make_unique<CIfStatement>(e) : nullptr;
    if (line.starts_with("Delay ")) {
        at = 6;
        if (!Number(line, at, n) || line.compare(at, 1, " ") != 0)
            return nullptr;
        // For "Delay 10 us " the digits end at index 8 and the unit is the three characters from
        // 9, "us ". These codes run opposite to the compiler's counter units, where 0 is ns and 2
        // is ms.
        const std::string unit = line.substr(at + 1, 3);
        const int code = unit == "ms " ? 0 : unit == "us " ? 1 : unit == "ns " ? 2 : -1;
        if (code < 0 || !Between(line, "then if (", ") then\r\n", e))
            return nullptr;
        return std::make_unique<CDelayStatement>(e, n, code);
    }
    if (line.starts_with("Count ")) {
        at = 6;
        if (!Number(line, at, n) || !Between(line, "occurrences of (", ") then\r\n", e))
            return nullptr;
        return std::make_unique<CCountStatement>(e, n);
    }
    if (line.starts_with("Elsif ("))
        return Between(line, "Elsif (", ") then\r\n", e) ? std::make_unique<CElsifStatement>(e) : nullptr;
    if (line.starts_with("Else"))
        return std::make_unique<CElseStatement>();
    if (line.starts_with("Trigger at"))
        return std::make_unique<CTriggerStatement>(trigger);
    if (line.starts_with("Goto ")) {
        at = 5;
        return Number(line, at, n) ? std::make_unique<CGotoStatement>(n) : nullptr;
    }
    if (line.starts_with("Halt"))
        return std::make_unique<CHaltStatement>();
    // Returns null as an unreadable line does; the endif flag is what lets the caller tell the two
    // apart.
    if (line.starts_with("Endif"))
        endif = true;
    return nullptr;
}

} // namespace

CSequencer::CSequencer(ISequencerOwner* owner) { SetOwner(owner); }

CSequencer::CSequencer(ISequencerOwner* owner, int busType, int samplingMode, const std::string& name, bool singleEvent)
    : owner_(owner), singleEvent_(singleEvent ? 1 : 0), samplingMode_(samplingMode), name_(name),
      model_(model::GetModelDefinition(busType)), busType_(busType)
{
    // The text comes first and the diagram is derived from it. Without an owner the check fails
    // quietly and the sequencer starts with no diagram, instead of TextToDiagram showing an error.
    text_ = std::make_unique<CSeqTextModel>(busType_, samplingMode_, timingFrequency_, triggerPosition_, singleEvent,
                                            true);
    if (CheckProgram(GetText()))
        TextToDiagram(kParameterChanged, 0);
}

CSequencer::CSequencer(const CSequencer& source, ISequencerOwner* owner, bool keepSingleEvent)
    : owner_(owner), singleEvent_(source.singleEvent_), samplingMode_(source.samplingMode_),
      timingFrequency_(source.timingFrequency_), triggerPosition_(source.triggerPosition_),
      reserved_(source.reserved_), name_(source.name_), model_(model::GetModelDefinition(source.busType_)),
      busType_(source.busType_), lineObjects_(source.lineObjects_)
{
    if (source.diagram_) {
        diagram_ = std::make_unique<CSeqStateDiagramModel>(*source.diagram_);
        // The copied diagram brings its positions along, and layout_ is taken from it instead of
        // from the source.
        TakeLayout();
    }
    if (source.diagramUndo_)
        diagramUndo_ = std::make_unique<CSeqStateDiagramModel>(*source.diagramUndo_);
    if (source.diagramRedo_)
        diagramRedo_ = std::make_unique<CSeqStateDiagramModel>(*source.diagramRedo_);
    if (source.text_)
        text_ = std::make_unique<CSeqTextModel>(*source.text_);
    if (!source.singleEvent_ || keepSingleEvent) {
        // The text is unchanged, so the compiled result can be copied instead of compiled again.
        // That copy leaves out the counters, which the counter queries get by compiling first.
        compiler_ = source.compiler_;
        return;
    }
    // A single-event program copied as a free program: its own event
    // "Anything" becomes the keyword ANYTHING.
    bool replaced = false;
    if (text_)
        if (auto* s = dynamic_cast<CSeqEventExpressionStatement*>(text_->GetLine(2)); s && s->GetExpression() == "Anything") {
            s->SetExpression("ANYTHING");
            replaced = true;
        }
    if (diagram_)
        if (CSeqDiagramState* s = diagram_->GetState(1))
            if (CSeqDiagramTransition* t = s->GetTransition(0); t && t->GetGuard() == "Anything") {
                t->SetGuard("ANYTHING");
                replaced = true;
            }
    singleEvent_ = 0;
    // With the keyword in place the source's compiled result no longer matches the text, so it is
    // compiled anew.
    if (replaced)
        CheckProgram(GetText());
    else
        compiler_ = source.compiler_;
}

CSequencer::~CSequencer() = default;

void CSequencer::SetOwner(ISequencerOwner* owner)
{
    // Bus type and model follow the owner. Existing text and diagram are not rebuilt here.
    owner_ = owner;
    busType_ = owner ? owner->GetBusType() : kNoBus;
    model_ = model::GetModelDefinition(busType_);
}

const std::vector<CEventPattern*>* CSequencer::Patterns() const { return owner_ ? owner_->GetEventPatterns() : nullptr; }

std::unique_ptr<CSeqTextModel> CSequencer::NewTextModel() const
{
    // Undo is off while a program is being built line by line; the callers that keep the model
    // enable it when it is complete.
    auto m = std::make_unique<CSeqTextModel>(busType_, samplingMode_, timingFrequency_, triggerPosition_,
                                             singleEvent_ != 0, false);
    m->DisableUndo();
    return m;
}

bool CSequencer::CompileText(const std::string& text, CSeqSyntaxCheckAndCompile& compiler, int& trigger,
                             int& sampling) const
{
    // An empty text or a missing owner fails before the compiler is touched, so the compiler still
    // holds its previous result then.
    if (text.empty() || !owner_)
        return false;
    return compiler.Compile(trigger, sampling, model_, Patterns(), text);
}

bool CSequencer::CheckProgram(const std::string& text)
{
    int trigger = 0, sampling = 0;
    // Compiles into compiler_, so a failure here makes the earlier compiled lists unusable.
    // Trigger position and sampling mode change only on success.
    if (!CompileText(text, compiler_, trigger, sampling))
        return false;
    triggerPosition_ = trigger;
    samplingMode_ = sampling;
    return true;
}

std::string CSequencer::GetText() const
{
    std::string text;
    if (text_)
        text_->GetProgramText(text);
    return text;
}

std::string CSequencer::GetListing() const { return text_ ? text_->GetListing() : std::string(); }

bool CSequencer::SetProgramText(const std::vector<std::string>& lines)
{
    // A single-event sequencer keeps its fixed program shape and takes no free text.
    if (singleEvent_)
        return false;
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    return ReadProgram(text);
}

// A program text read into a new text model line by line. The sequencer's
// text model is replaced only when every line is read and the rendered text
// compiles, so a refused text loses nothing.
bool CSequencer::ReadProgram(const std::string& text)
{
    // Must come first: it supplies the trigger position and sampling mode that StatementOf puts
    // into the statements, and the compiled root state read below.
    if (!CheckProgram(text))
        return false;
    // The frequency the program's TIMING line names.
    if (const CSeqState* root = compiler_.GetCompiledState(0); root && !root->GetSamplingInherited() && model_ &&
                                                                model_->GetSamplingModeName(root->GetSamplingMode()) == "TIMING")
        timingFrequency_ = root->GetFrequency();
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = text.find("\r\n", from);
        if (end == std::string::npos)
            end = text.size();
        // Empty lines are dropped, so that an index in lines is also the line number in the new
        // model.
        if (end > from)
            lines.push_back(text.substr(from, end - from));
        from = end + 2;
    }
    auto model = NewTextModel();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        bool endif = false;
        std::unique_ptr<CSeqStatement> s =
            StatementOf(Trim(lines[i]) + "\r\n", samplingMode_, timingFrequency_, triggerPosition_, endif);
        if (endif)
            continue;
        if (!s || !model->InsertStatement(s, static_cast<int>(i)))
            return false;
    }
    model->EnableUndo();
    std::string rendered;
    model->GetProgramText(rendered);
    // Compiles what the model renders and not what was passed in, so the stored text is known to
    // compile and compiler_ matches it.
    if (!CheckProgram(rendered))
        return false;
    text_ = std::move(model);
    return true;
}

// Returns the number of compiled states, or 0 with a size of 0 when the program does not compile;
// image is then left as it was.
int CSequencer::Compile(std::size_t& size, std::vector<std::uint8_t>& image, int& storeQualified)
{
    size = 0;
    storeQualified = 0;
    if (!CheckProgram(GetText()))
        return 0;
    image = compiler_.BuildImage(storeQualified);
    size = image.size();
    return compiler_.GetStateCount();
}

void CSequencer::GetCounterBlock(std::size_t& size, std::vector<std::uint32_t>& words, std::uint32_t clockPeriod)
{
    size = 0;
    if (!CheckProgram(GetText()) || compiler_.GetCounterCount() == 0)
        return;
    // Built aside, so words changes only when there are counters and all of them fit. The size is
    // in bytes: three counters give 12.
    std::vector<std::uint32_t> block;
    if (!compiler_.GetCounterWords(block, clockPeriod))
        return;
    words = std::move(block);
    size = 4 * words.size();
}

CEventPattern* CSequencer::GetUsedEvent(int variable)
{
    return CheckProgram(GetText()) ? compiler_.GetUsedEvent(variable) : nullptr;
}

int CSequencer::GetCounterCount() { return CheckProgram(GetText()) ? compiler_.GetCounterCount() : 0; }

int CSequencer::GetUsedEventCount() { return CheckProgram(GetText()) ? compiler_.GetUsedEventCount() : 0; }

int CSequencer::IsEventUsed(const CEventPattern* pattern)
{
    // A program that does not compile cannot tell which events it uses, so each event is reported
    // as used.
    if (!CheckProgram(GetText()))
        return 1;
    for (int k = 0; k < compiler_.GetUsedEventCount(); ++k)
        if (compiler_.GetUsedEvent(k) == pattern)
            return 1;
    return 0;
}

int CSequencer::CountProgramStates() const { return text_ ? text_->GetStateCount() : 0; }

void CSequencer::GetInsertableStatements(std::vector<int>& kinds, int line) const
{
    // Finds the kinds by trial: each is inserted into a snapshot with its default operands, and
    // the result must compile within the state limit. The local compiler leaves compiler_ and the
    // current program untouched.
    kinds.clear();
    if (!text_ || line < 2)
        return;
    const int count = text_->GetLineCount();
    // At or past the end, the one position left is directly behind a final Store line, which is
    // where a program without a condition yet takes its first one.
    if (line >= count) {
        const CSeqStatement* before = text_->GetLine(line - 1);
        if (line != count || !before || before->GetType() != kSeqStore)
            return;
    }
    // Without a model the limit is 16, the compiler's own default.
    const int limit = model_ ? model_->GetSequencerLimit() : 16;
    for (int kind = kSeqSampling; kind <= kSeqHalt; ++kind) {
        std::unique_ptr<CSeqTextModel> copy = text_->Snapshot();
        copy->DisableUndo();
        if (!copy->InsertNewStatement(kind, line))
            continue;
        std::string text;
        copy->GetProgramText(text);
        CSeqSyntaxCheckAndCompile compiler;
        int trigger = 0, sampling = 0;
        if (CompileText(text, compiler, trigger, sampling) && compiler.GetStateCount() <= limit)
            kinds.push_back(kind);
    }
}

void CSequencer::SetTimingFrequency(int index)
{
    timingFrequency_ = index;
    if (text_)
        text_->SetTimingFrequency(index);
}

void CSequencer::SetTriggerPosition(int position)
{
    triggerPosition_ = position;
    if (text_)
        text_->SetTriggerPosition(position);
}

void CSequencer::SetSingleEventExpression(const std::string& text)
{
    if (!text_ || !diagram_)
        return;
    if (auto* s = dynamic_cast<CSeqEventExpressionStatement*>(text_->GetLine(2)))
        s->SetExpression(text);
    if (CSeqDiagramState* s = diagram_->GetState(1))
        if (CSeqDiagramTransition* t = s->GetTransition(0))
            t->SetGuard(text);
}

// Writes state s and, recursively, the states first reached from it, in text order. line is the
// insertion point and moves on with each statement. numbers holds 0 for a state not yet reached,
// -1 for one entered but not yet numbered, and otherwise its number in the text. A false result
// leaves the model half built, and the caller discards it.
bool CSequencer::ConvertState(CSeqTextModel& model, int s, int from, int& line, std::vector<int>& numbers)
{
    const CSeqDiagramState& state = *diagram_->GetState(s);
    numbers[static_cast<std::size_t>(s)] = -1;   // being converted
    auto insert = [&](std::unique_ptr<CSeqStatement> statement) {
        if (!model.InsertStatement(statement, line))
            return false;
        ++line;
        return true;
    };
    // States are numbered in the order the text opens them, and this one was opened last, so the
    // current state count is its number. It must be taken before any nested state is inserted.
    auto number = [&] { numbers[static_cast<std::size_t>(s)] = model.GetStateCount(); };
    if (s == 1 && !insert(std::make_unique<CSamplingStatement>(state.GetSamplingMode(), timingFrequency_)))
        return false;
    const CSeqDiagramState* parent = diagram_->GetState(from);
    // State 1 needs its Store line. A nested state gets one when its expression differs from that
    // of the state leading to it, since without the line it inherits that expression.
    if (s == 1 || (from < s && parent && parent->GetStoreExpression() != state.GetStoreExpression())) {
        if (!insert(std::make_unique<CStoreStatement>(state.GetStoreExpression())))
            return false;
        number();
    }
    bool condition = false;
    const int count = state.GetTransitionCount();
    for (int i = 0; i < count; ++i) {
        const CSeqDiagramTransition& t = *state.GetTransition(i);
        const std::string& guard = t.GetGuard();
        // The first transition supplies the condition that opens the block; later ones become
        // Elsif, or Else for a last one with an empty guard. If the first yields no condition, no
        // block is opened, and lines such as a Trigger are then refused by the model.
        if (i == 0) {
            std::unique_ptr<CSeqStatement> head;
            if (t.GetGuardKind() == CSeqDiagramTransition::kGuardCount)
                head = std::make_unique<CCountStatement>(guard, t.GetCount());
            else if (t.GetGuardKind() == CSeqDiagramTransition::kGuardDelay) {
                if (t.GetDelayUnit() != CSeqDiagramTransition::kNoDelay)
                    head = std::make_unique<CDelayStatement>(guard, t.GetDelay(), t.GetDelayUnit());
            } else if (!guard.empty()) {
                head = std::make_unique<CIfStatement>(guard);
            }
            if (head) {
                if (!insert(std::move(head)))
                    return false;
                condition = true;
                // A state without its own Store line is opened by its condition, so this is the
                // first moment its number is known. After a Store line the count is unchanged and
                // the same number is set again.
                number();
            }
        } else if (i == count - 1 && guard.empty()) {
            if (!insert(std::make_unique<CElseStatement>()))
                return false;
        } else if (!insert(std::make_unique<CElsifStatement>(guard))) {
            return false;
        }
        if (t.GetTrigger() && !insert(std::make_unique<CTriggerStatement>(triggerPosition_)))
            return false;
        const int target = t.GetTarget();
        const CSeqDiagramState* to = diagram_->GetState(target);
        if (!to || to->GetType() == CSeqDiagramState::kStart)
            return false;
        if (to->GetType() == CSeqDiagramState::kHalt) {
            if (!insert(std::make_unique<CHaltStatement>()))
                return false;
        } else if (to->GetType() == CSeqDiagramState::kEnd || target == s) {
            // The branch ends in an empty stay-here state or stays here.
        } else if (numbers[static_cast<std::size_t>(target)] == 0) {
            // First visit: the target is written in place as a nested state. Its later uses become
            // a Goto to the number it received.
            if (!ConvertState(model, target, s, line, numbers))
                return false;
        } else {
            const int n = numbers[static_cast<std::size_t>(target)];
            // Going back to an enclosing state works because its number was set before its
            // branches were written. A target that opened no line of its own still holds -1, and
            // no Goto can name it.
            if (n <= 0 || !insert(std::make_unique<CGotoStatement>(static_cast<std::uint32_t>(n))))
                return false;
        }
    }
    // What follows this state goes behind its Endif.
    if (condition)
        ++line;
    return true;
}

bool CSequencer::ConvertDiagram(std::unique_ptr<CSeqTextModel>& model, std::string& text, std::string* message,
                                bool compile)
{
    if (!diagram_)
        return false;
    std::string check;
    // Asked before anything is converted, so the message can name the diagram's own problem
    // instead of the general syntax error given below.
    if (!diagram_->CheckTransitions(check)) {
        if (message)
            *message = plat::Format("Unable to convert diagram to program.\n%s", check.c_str());
        return false;
    }
    model = NewTextModel();
    bool ok = diagram_->GetStateCount() > 1 && diagram_->GetState(1)->GetType() == CSeqDiagramState::kNumbered;
    if (ok) {
        // One entry per diagram state, indexed by state; zero means not yet converted.
        std::vector<int> numbers(static_cast<std::size_t>(diagram_->GetStateCount()), 0);
        int line = 0;
        ok = ConvertState(*model, 1, 0, line, numbers);
    }
    if (ok)
        model->GetProgramText(text);
    // With compile false the text may break the compiler's limits, and compiler_, trigger position
    // and sampling mode stay as they are.
    if (!ok || (compile && !CheckProgram(text))) {
        if (message)
            *message = "Unable to convert diagram to text.\nDiagram contains syntax error!\n";
        return false;
    }
    return true;
}

bool CSequencer::DiagramToText(bool showMessages)
{
    // The new text is built aside; the current one stays until the new one
    // converts and compiles.
    std::unique_ptr<CSeqTextModel> model;
    std::string text;
    std::string message;
    if (!ConvertDiagram(model, text, &message, true)) {
        if (showMessages && !message.empty())
            ISequencerPrompt::Show(kDiagramError, message);
        return false;
    }
    model->EnableUndo();
    text_ = std::move(model);
    return true;
}

int CSequencer::GetDiagramEventCount()
{
    // Counted on the converted text itself: the compiler stops at the
    // model's maximum, so a program past it would not compile to a count.
    std::unique_ptr<CSeqTextModel> model;
    std::string text;
    // -1 tells a diagram that cannot be converted from one that uses no events, which gives 0.
    if (!ConvertDiagram(model, text, nullptr, false))
        return -1;
    const std::vector<CEventPattern*>* patterns = Patterns();
    std::set<std::string> used;
    for (const CSeqStatement* line : model->Lines()) {
        const auto* e = dynamic_cast<const CSeqEventExpressionStatement*>(line);
        if (!e)
            continue;
        std::string word;
        const std::string& expression = e->GetExpression();
        // Runs one step past the last character so that a word at the very end of the expression
        // is looked up too.
        for (std::size_t i = 0; i <= expression.size(); ++i) {
            if (i < expression.size() && !CSeqEventExpressionModel::IsOperator(expression[i])) {
                word += expression[i];
                continue;
            }
            // Only words that name one of the owner's patterns are counted, so a keyword does not
            // count as an event. The set makes an event used in several lines count once.
            if (!word.empty() && patterns)
                for (const CEventPattern* p : *patterns)
                    if (p && p->GetName() == word) {
                        used.insert(word);
                        break;
                    }
            word.clear();
        }
    }
    return static_cast<int>(used.size());
}

// The diagram of the current program text: START at (60, 60) leading to
// state 1; one numbered state per text state, 100 units below the one
// before; an end state 300 units right of a state whose trigger branch ends
// there; the HALT state below the numbered states. End states and the HALT
// state follow the numbered states, so a Goto number is a state index.
bool CSequencer::BuildDiagram(CSeqStateDiagramModel& diagram, std::vector<SeqDiagramObjectIndex>& objects) const
{
    if (!text_)
        return false;
    const std::vector<CSeqStatement*> lines = text_->Lines();
    std::unordered_map<const CSeqStatement*, int> lineOf;
    for (std::size_t i = 0; i < lines.size(); ++i)
        lineOf[lines[i]] = static_cast<int>(i);
    objects.assign(lines.size(), SeqDiagramObjectIndex{});
    // Each visited statement is noted with its state and transition; a transition of -1 means the
    // line belongs to the state as a whole, as Store and Endif do.
    auto mark = [&](const CSeqStatement* s, int state, int transition) {
        objects[static_cast<std::size_t>(lineOf[s])] = {state, transition};
    };

    std::vector<std::unique_ptr<CSeqDiagramState>> numbered;
    numbered.push_back(std::make_unique<CSeqDiagramStartState>(60, 60));
    numbered[0]->SetSamplingMode(samplingMode_);
    {
        auto t = std::make_unique<CSeqDiagramTransition>();
        t->SetTarget(1);
        t->SetTargetKind(CSeqDiagramTransition::kFromStart);
        numbered[0]->AddTransition(std::move(t));
    }
    struct Pending {
        int state;
        int transition;
        bool halt;
    };
    // Branches whose target is an end or HALT state. These states get their indices after all
    // numbered ones, so the targets are filled in once the count is known.
    std::vector<Pending> pending;
    std::vector<std::pair<int, int>> gotos;   // (state, transition) whose target holds a Goto number

    // Builds the text state beginning with first, entered from state from.
    std::function<int(const CSeqStatement*, int)> build = [&](const CSeqStatement* first, int from) -> int {
        // START holds index 0, so the first state built is 1. Nested states are appended in the
        // order the text opens them, the same order in which the listing numbers them.
        const int index = static_cast<int>(numbered.size());
        const SeqPoint above = numbered.back()->GetPosition();
        numbered.push_back(std::make_unique<CSeqDiagramState>(60, above.y + 100));
        CSeqDiagramState* state = numbered.back().get();
        // The expression of the entering state is inherited first; a Store line of the state's own
        // then replaces it.
        state->SetStoreExpression(numbered[static_cast<std::size_t>(from)]->GetStoreExpression());
        const CSeqStatement* s = first;
        if (s && s->GetType() == kSeqSampling) {
            state->SetSamplingMode(static_cast<const CSamplingStatement*>(s)->GetMode());
            mark(s, index, -1);
            s = s->GetNext();
        }
        if (s && s->GetType() == kSeqStore) {
            state->SetStoreExpression(static_cast<const CStoreStatement*>(s)->GetExpression());
            mark(s, index, -1);
            s = s->GetNext();
        }
        // A state with only a Store line stays where it is, drawn as a transition to itself.
        if (!s || !s->IsCondition()) {
            auto loop = std::make_unique<CSeqDiagramTransition>();
            loop->SetTarget(index);
            loop->SetTargetKind(CSeqDiagramTransition::kToNumbered);
            state->AddTransition(std::move(loop));
            return index;
        }
        int ti = 0;
        for (const CSeqStatement* head = s; head && head->GetType() != kSeqEndif; head = head->GetNext(), ++ti) {
            auto t = std::make_unique<CSeqDiagramTransition>();
            t->SetTargetKind(CSeqDiagramTransition::kToNumbered);
            // A provisional target. The body handling below, or the pending pass at the end, sets
            // the final one.
            t->SetTarget(static_cast<int>(numbered.size()));
            if (auto* e = dynamic_cast<const CSeqEventExpressionStatement*>(head))
                t->SetGuard(e->GetExpression());
            if (head->GetType() == kSeqCount) {
                t->SetGuardKind(CSeqDiagramTransition::kGuardCount);
                t->SetCount(static_cast<const CCountStatement*>(head)->GetCount());
            } else if (head->GetType() == kSeqDelay) {
                const auto* d = static_cast<const CDelayStatement*>(head);
                t->SetGuardKind(CSeqDiagramTransition::kGuardDelay);
                t->SetDelay(d->GetDelay());
                t->SetDelayUnit(d->GetUnit());
            }
            mark(head, index, ti);
            const int transition = state->AddTransition(std::move(t));
            const CSeqStatement* b = head->GetChild();
            if (!b) {
                // An empty branch without a trigger stays in the state, so its transition leads
                // back to the state itself.
                state->GetTransition(transition)->SetTarget(index);
                continue;
            }
            if (b->GetType() == kSeqTrigger) {
                state->GetTransition(transition)->SetTrigger(1);
                mark(b, index, ti);
                b = b->GetNext();
                // A branch that ends right after its trigger leads to an end state.
                if (!b) {
                    pending.push_back({index, transition, false});
                    continue;
                }
            }
            if (b->GetType() == kSeqGoto) {
                mark(b, index, ti);
                state->GetTransition(transition)->SetTarget(
                    static_cast<int>(static_cast<const CGotoStatement*>(b)->GetTarget()));
                gotos.push_back({index, transition});
            } else if (b->GetType() == kSeqHalt) {
                mark(b, index, ti);
                pending.push_back({index, transition, true});
            } else {
                // A store or a condition in a body begins a nested state. Its index is known only
                // when build returns, since it may have appended deeper states as well.
                const int nested = build(b, index);
                // build appended states: the pointer may have moved.
                state = numbered[static_cast<std::size_t>(index)].get();
                state->GetTransition(transition)->SetTarget(nested);
            }
        }
        // The branch loop stops at the Endif, so it is marked here, as belonging to the state and
        // to no single transition.
        for (const CSeqStatement* h = s; h; h = h->GetNext())
            if (h->GetType() == kSeqEndif)
                mark(h, index, -1);
        return index;
    };
    if (lines.empty())
        return false;
    build(lines[0], 0);
    const int states = static_cast<int>(numbered.size());
    // A Goto may point forward, so its range can be checked only when all states exist. This is
    // the last way to fail, and the diagram passed in is still untouched at this point.
    for (auto [s, t] : gotos) {
        const int target = numbered[static_cast<std::size_t>(s)]->GetTransition(t)->GetTarget();
        if (target < 1 || target >= states)
            return false;
    }
    diagram.RemoveAll();
    for (auto& s : numbered)
        diagram.AddState(s, s->GetType());
    std::vector<int> endOf(static_cast<std::size_t>(states), -1);
    int halt = -1;
    for (const Pending& p : pending) {
        CSeqDiagramTransition* t = diagram.GetState(p.state)->GetTransition(p.transition);
        if (p.halt) {
            halt = -2;   // the HALT state follows the end states
            continue;
        }
        // One end state serves all such branches of a state. For state 1 at (60, 160) it is placed
        // at (360, 160).
        int& end = endOf[static_cast<std::size_t>(p.state)];
        if (end < 0) {
            const SeqPoint c = diagram.GetState(p.state)->GetPosition();
            std::unique_ptr<CSeqDiagramState> e = std::make_unique<CSeqDiagramEndState>(c.x + 300, c.y);
            end = diagram.AddState(e, CSeqDiagramState::kEnd);
        }
        t->SetTarget(end);
        t->SetTargetKind(CSeqDiagramTransition::kToEnd);
    }
    // Added after the end states so that their indices do not depend on it: with START, two
    // numbered states and one end state at 0 to 3, HALT gets index 4. All Halt branches share it.
    if (halt == -2) {
        const SeqPoint last = diagram.GetState(states - 1)->GetPosition();
        std::unique_ptr<CSeqDiagramState> h = std::make_unique<CSeqDiagramHaltState>(60, last.y + 100);
        halt = diagram.AddState(h, CSeqDiagramState::kHalt);
        for (const Pending& p : pending)
            if (p.halt) {
                CSeqDiagramTransition* t = diagram.GetState(p.state)->GetTransition(p.transition);
                t->SetTarget(halt);
                t->SetTargetKind(CSeqDiagramTransition::kToHalt);
            }
    }
    return true;
}

void CSequencer::TakeLayout()
{
    layout_.clear();
    if (!diagram_)
        return;
    for (int i = 0; i < diagram_->GetStateCount(); ++i) {
        const CSeqDiagramState& s = *diagram_->GetState(i);
        SeqStatePos p;
        p.x = s.GetPosition().x;
        p.y = s.GetPosition().y;
        for (int t = 0; t < s.GetTransitionCount(); ++t) {
            const CSeqDiagramTransition& tr = *s.GetTransition(t);
            p.transitions.push_back({tr.GetManualRoute(), tr.GetControlPoint().x, tr.GetControlPoint().y});
            const CSeqDiagramState* end = diagram_->GetState(tr.GetTarget());
            // An end state's position is kept with the state that leads to it, since its own index
            // shifts when numbered states are added or removed. The first one found is used.
            if (tr.GetTargetKind() == CSeqDiagramTransition::kToEnd && end && !p.endState) {
                p.endState = 1;
                p.endX = end->GetPosition().x;
                p.endY = end->GetPosition().y;
            }
        }
        layout_.push_back(std::move(p));
    }
}

void CSequencer::ApplyLayout()
{
    if (!diagram_)
        return;
    // The layout and the diagram may differ in length after an edit; states past the shorter of
    // the two keep the positions BuildDiagram gave them.
    const int count = std::min(static_cast<int>(layout_.size()), diagram_->GetStateCount());
    for (int i = 0; i < count; ++i) {
        CSeqDiagramState& s = *diagram_->GetState(i);
        // End and HALT states are skipped, because an entry at their index may come from a state
        // of another kind. End states are placed in the second pass, through the transition that
        // leads to them.
        if (s.GetType() == CSeqDiagramState::kNumbered || s.GetType() == CSeqDiagramState::kStart)
            s.SetPosition({layout_[static_cast<std::size_t>(i)].x, layout_[static_cast<std::size_t>(i)].y});
    }
    for (int i = 0; i < count; ++i) {
        const SeqStatePos& p = layout_[static_cast<std::size_t>(i)];
        CSeqDiagramState& s = *diagram_->GetState(i);
        for (int t = 0; t < s.GetTransitionCount(); ++t) {
            CSeqDiagramTransition& tr = *s.GetTransition(t);
            if (tr.GetTargetKind() == CSeqDiagramTransition::kToEnd && p.endState)
                if (CSeqDiagramState* end = diagram_->GetState(tr.GetTarget()))
                    end->SetPosition({p.endX, p.endY});
            if (static_cast<std::size_t>(t) < p.transitions.size() && p.transitions[static_cast<std::size_t>(t)].manual) {
                tr.SetManualRoute(1);
                tr.SetControlPoint({p.transitions[static_cast<std::size_t>(t)].x, p.transitions[static_cast<std::size_t>(t)].y});
            }
        }
    }
}

// Rebuilds the diagram from the text and fits the old layout to it. changeCode says what kind of
// edit the caller made at line, so that entries in layout_ can be removed or added where states or
// transitions were. A first diagram has no layout to keep and returns early.
bool CSequencer::TextToDiagram(int changeCode, int line)
{
    const std::string text = GetText();
    if (!text_ || text.empty() || !CheckProgram(text)) {
        ISequencerPrompt::Show(kProgramError, "Unable to convert sequencer program\n");
        return false;
    }
    const bool keepLayout = diagram_ != nullptr;
    const int oldStates = keepLayout ? diagram_->CountNumberedStates() : 0;
    SeqDiagramObjectIndex remembered;
    if (keepLayout) {
        // A changed parameter does not count as a diagram edit of its own, so it leaves the undo
        // copy alone.
        if (changeCode != kParameterChanged)
            SaveDiagramUndo();
        TakeLayout();
        if (changeCode == kDeletedStatesFell || changeCode == kConditionDeletedStatesFell ||
            changeCode == kDeletedSameStates)
            remembered = GetLineObject(line);
    }
    auto diagram = std::make_unique<CSeqStateDiagramModel>();
    std::vector<SeqDiagramObjectIndex> objects;
    // A failure leaves diagram_ and lineObjects_ as they were.
    if (!BuildDiagram(*diagram, objects))
        return false;
    const int newStates = diagram->CountNumberedStates();
    diagram_ = std::move(diagram);
    lineObjects_ = std::move(objects);
    if (!keepLayout)
        return true;
    auto at = [&](int index) { return layout_.begin() + std::clamp(index, 0, static_cast<int>(layout_.size())); };
    switch (changeCode) {
    case kDeletedStatesFell:
    case kConditionDeletedStatesFell:
        // Removes as many entries as states vanished, starting at the deleted line's state. With 5
        // states before, 3 after and state 2 remembered, entries 2 and 3 go and the old entry 4
        // becomes entry 2.
        if (remembered.state > 0 && oldStates > newStates && remembered.state < static_cast<int>(layout_.size()))
            layout_.erase(at(remembered.state), at(remembered.state + oldStates - newStates));
        break;
    case kInsertedStatesGrew: {
        // Looked up in the new line map, since the inserted line exists only there.
        const int index = GetLineObject(line).state;
        if (index > 0 && newStates > oldStates && index <= static_cast<int>(layout_.size())) {
            // The new states are stacked below their predecessor, 100 units apart: after y = 160,
            // two of them get 260 and 360. Later entries move up in index but keep their
            // positions, so old states stay where the user put them.
            const SeqStatePos before = layout_[static_cast<std::size_t>(index - 1)];
            std::vector<SeqStatePos> added;
            for (int k = 0; k < newStates - oldStates; ++k) {
                SeqStatePos p;
                p.x = before.x;
                p.y = before.y + 100 * (k + 1);
                added.push_back(std::move(p));
            }
            layout_.insert(at(index), added.begin(), added.end());
        }
        break;
    }
    case kInsertedSameStates: {
        const SeqDiagramObjectIndex o = GetLineObject(line);
        if (o.state >= 0 && o.transition >= 0 && o.state < static_cast<int>(layout_.size())) {
            const CSeqDiagramTransition* t = diagram_->GetState(o.state)->GetTransition(o.transition);
            auto& list = layout_[static_cast<std::size_t>(o.state)].transitions;
            // Gives the new transition an entry at its own index, so the routes of the transitions
            // after it stay with them. Without it each would take over its neighbour's route.
            if (t && static_cast<std::size_t>(o.transition) <= list.size())
                list.insert(list.begin() + o.transition, {t->GetManualRoute(), t->GetControlPoint().x, t->GetControlPoint().y});
        }
        break;
    }
    case kDeletedSameStates:
        if (remembered.state >= 0 && remembered.transition >= 0 && remembered.state < static_cast<int>(layout_.size())) {
            auto& list = layout_[static_cast<std::size_t>(remembered.state)].transitions;
            // The transitions behind the deleted one move down by one index, and erasing its entry
            // keeps their routes matched.
            if (static_cast<std::size_t>(remembered.transition) < list.size())
                list.erase(list.begin() + remembered.transition);
        }
        break;
    default: break;
    }
    ApplyLayout();
    return true;
}

SeqDiagramObjectIndex CSequencer::GetLineObject(int line) const
{
    if (line == 0)
        return {0, -1};
    if (line < 0 || line >= static_cast<int>(lineObjects_.size()))
        return {-1, -1};
    return lineObjects_[static_cast<std::size_t>(line)];
}

int CSequencer::FindLine(int state, int transition) const
{
    if (state == 1 && transition == -1)
        return 1;
    for (std::size_t i = 0; i < lineObjects_.size(); ++i)
        if (lineObjects_[i].state == state && (transition == -1 || lineObjects_[i].transition == transition))
            return static_cast<int>(i);
    return state == 0 ? 0 : -1;
}

void CSequencer::RenameEvent(const std::string& oldName, const std::string& newName,
                             const std::vector<std::string>* names)
{
    if (!text_ || !diagram_ || !names)
        return;
    // Text and diagram are renamed against the same list of names, so that both forms keep
    // agreeing.
    text_->RenameEvent(oldName, newName, *names);
    diagram_->RenameEvent(oldName, newName, *names);
}

void CSequencer::SaveDiagramUndo()
{
    // A new edit ends the redo history, as it does in the text model.
    diagramRedo_.reset();
    diagramUndo_ = diagram_ ? std::make_unique<CSeqStateDiagramModel>(*diagram_) : nullptr;
}

bool CSequencer::Undo()
{
    // The text decides: when it has nothing to undo, the diagram stays too. Otherwise the diagrams
    // change places by moving pointers, so nothing is copied.
    if (!text_ || !text_->Undo())
        return false;
    if (diagramUndo_) {
        diagramRedo_ = std::move(diagram_);
        diagram_ = std::move(diagramUndo_);
    }
    return true;
}

bool CSequencer::Redo()
{
    if (!text_ || !text_->Redo())
        return false;
    if (diagramRedo_) {
        diagramUndo_ = std::move(diagram_);
        diagram_ = std::move(diagramRedo_);
    }
    return true;
}

// Both forms must have an undo copy, since stepping back only one would leave text and diagram
// describing different programs.
bool CSequencer::CanUndo() const { return text_ && diagram_ && text_->CanUndo() && diagramUndo_; }

bool CSequencer::CanRedo() const { return text_ && diagram_ && text_->CanRedo() && diagramRedo_; }

void CSequencer::Serialize(plat::Archive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion;
        ar << name_;
        ar << reserved_ << static_cast<std::int32_t>(samplingMode_) << static_cast<std::int32_t>(timingFrequency_)
           << static_cast<std::int32_t>(triggerPosition_) << static_cast<std::int32_t>(singleEvent_);
        // A missing diagram is written as an empty one, because loading reads a diagram in every
        // version.
        if (diagram_)
            diagram_->Serialize(ar, static_cast<int>(kVersion));
        else
            CSeqStateDiagramModel().Serialize(ar, static_cast<int>(kVersion));
        ar << GetText();
        ar.WriteCount(static_cast<std::uint32_t>(lineObjects_.size()));
        for (const SeqDiagramObjectIndex& o : lineObjects_)
            ar << o.state << o.transition;
        return;
    }
    std::uint32_t version = 0;
    ar >> version;
    if (version < 1 || version > kVersion)
        throw plat::ArchiveError(plat::Format("Unknown sequencer version %u.", version));
    std::string name = ar.ReadString();
    std::uint32_t reserved = 0;
    // The frequency starts from the current setting, which is what a version 1 record, having
    // none, leaves in place.
    std::int32_t sampling = 0, frequency = timingFrequency_, trigger = 0, single = 0;
    ar >> reserved >> sampling;
    if (version >= 2)
        ar >> frequency;
    ar >> trigger >> single;
    // Everything is read into locals first, so an exception from the archive in the middle of the
    // record leaves this sequencer unchanged.
    auto diagram = std::make_unique<CSeqStateDiagramModel>();
    diagram->Serialize(ar, static_cast<int>(version));
    std::string text;
    std::vector<SeqDiagramObjectIndex> objects;
    // Text and line map are present from version 4 on. Older records hold just the diagram, and
    // both are derived from it at the end.
    if (version >= 4) {
        text = ar.ReadString();
        const std::uint32_t count = ar.ReadCount(8);
        objects.resize(count);
        for (SeqDiagramObjectIndex& o : objects)
            ar >> o.state >> o.transition;
    }
    // The record is whole: take it over.
    model_ = model::GetModelDefinition(busType_);
    // A frequency index past the model's list renders (and stores) as the
    // first frequency, as the sampling line shows it.
    if (model_ && !model_->GetStringList().empty() &&
        (frequency < 0 || static_cast<std::size_t>(frequency) >= model_->GetStringList().size()))
        frequency = 0;
    // The settings must be in place before ReadProgram runs, which builds its text model from
    // them.
    name_ = std::move(name);
    reserved_ = reserved;
    samplingMode_ = sampling;
    timingFrequency_ = frequency;
    triggerPosition_ = trigger;
    singleEvent_ = single;
    diagram_ = std::move(diagram);
    // The undo copies belong to the program that was replaced.
    diagramUndo_.reset();
    diagramRedo_.reset();
    if (version >= 4) {
        text_.reset();
        // Needs the owner set beforehand, as no text compiles without one. A text that is refused
        // leaves the sequencer without a text model, while the loaded diagram stays.
        if (!text.empty() && !ReadProgram(text))
            text_.reset();
        lineObjects_ = std::move(objects);
        TakeLayout();
        return;
    }
    text_.reset();
    lineObjects_.clear();
    // Going back from text to diagram fills lineObjects_. The loaded diagram is still present at
    // that point, so its positions are taken over, and the parameter code keeps this step from
    // creating an undo copy.
    if (DiagramToText(true))
        TextToDiagram(kParameterChanged, 0);
}
