/*
 * Keeps one sequencer program as a linked tree of statements, renders it as text or as a numbered
 * listing, and edits it line by line. An edit names a line by its pre-order index; Insert and
 * DeleteLine look up the neighbouring statement, relink next and child pointers according to its
 * kind, and keep lineCount_ and counterCount_ in step with the tree. With undo enabled, a snapshot
 * is taken before the edit and becomes the undo copy once the edit has succeeded, which also drops
 * the redo copy. Text, listing and state numbers are derived from the tree on demand. The nodes
 * are raw pointers owned through root_, so DeleteLine must unlink a subtree before it frees it.
 */
#include "setup/sequencer/CSeqTextModel.h"

#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "setup/sequencer/CSeqEventExpressionModel.h"

#include <set>
#include <utility>

namespace {


bool IsCounter(const CSeqStatement* s) { return s->GetType() == kSeqDelay || s->GetType() == kSeqCount; }

// Visits the tree in pre-order with each statement's depth; the stack keeps
// deep or long programs off the call stack.
template <class F>
void Walk(const CSeqStatement* root, F&& visit)
{
    std::vector<std::pair<const CSeqStatement*, unsigned>> stack;
    if (root)
        stack.push_back({root, 0});
    while (!stack.empty()) {
        auto [s, depth] = stack.back();
        stack.pop_back();
        // The links are read after visit returns, so visit must not delete the statement it is
        // given.
        visit(s, depth);
        // Next is pushed before child, so the child subtree is popped and visited first.
        if (s->GetNext())
            stack.push_back({s->GetNext(), depth});
        if (s->GetChild())
            stack.push_back({s->GetChild(), depth + 1});
    }
}

// Listing label of the h-th line of a state: "a: " to "z: ", then two
// letters and ":" (26 "ab:", 50 "ba:"); the letters run in steps of 25.
std::string LineLabel(int h)
{
    // Both forms are three characters wide, which keeps the listing columns aligned. For h = 51
    // the letters are 51 / 25 = 2 and 51 % 25 = 1, giving "bb:".
    std::string label;
    if (h <= 25) {
        label += static_cast<char>('a' + h);
        label += ": ";
    } else {
        label += static_cast<char>(static_cast<unsigned char>(96 + h / 25));
        label += static_cast<char>('a' + h % 25);
        label += ':';
    }
    return label;
}

std::string TrimLeft(const std::string& s)
{
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

// Numbers the states of the program lines as the listing shows them.
class ListingBuilder {
public:
    // Works from the rendered lines alone, by their first word, so it also numbers a text that
    // would not compile. The stack holds the states still open, innermost last; a line is listed
    // under the innermost one.
    explicit ListingBuilder(const std::string& text)
    {
        std::size_t from = 0;
        while (from < text.size()) {
            std::size_t end = text.find("\r\n", from);
            if (end == std::string::npos)
                end = text.size();
            lines_.push_back(text.substr(from, end - from));
            from = end + 2;
        }
        used_.insert(1);
        // Nested states are read with an explicit stack of open states.
        struct Open { int number; bool pastCondition; int emitted; };
        std::vector<Open> open{{1, false, 0}};
        std::size_t i = 0;
        while (i < lines_.size() && !open.empty()) {
            Open& state = open.back();
            const std::string t = TrimLeft(lines_[i]);
            // After its condition a state holds branch bodies, so a line that can begin a state
            // opens a nested one here. It takes the first free number above its parent: with
            // states 1, 2 and 3 used, another state nested in 1 tries 2 and 3 and becomes 4.
            if (state.pastCondition && (t.starts_with("Sampling") || t.starts_with("Store") || t.starts_with("If") ||
                                        t.starts_with("Count") || t.starts_with("Delay"))) {
                int number = state.number + 1;
                while (used_.count(number))
                    ++number;
                used_.insert(number);
                // The push may move the stack's storage and leave the reference state dangling, so
                // the loop starts over at once. The line is not consumed; the new state lists it.
                open.push_back({number, false, 0});
                continue;
            }
            // A nested state that has only a Store line has no Endif of its own. The branch line
            // that follows belongs to the enclosing state, so this one closes without consuming
            // it.
            if (!state.pastCondition && (t.starts_with("Elsif") || t.starts_with("Else") || t.starts_with("Endif"))) {
                open.pop_back();
                continue;
            }
            listing_ += "  ";
            listing_ += (state.number < 10 ? " " : "") + std::to_string(state.number);
            listing_ += LineLabel(state.emitted++);
            listing_ += lines_[i] + "\r\n";
            ++i;
            if (t.starts_with("If") || t.starts_with("Count") || t.starts_with("Delay"))
                state.pastCondition = true;
            // The Endif is listed under its own state before that state closes. Once state 1 has
            // closed the stack is empty and reading stops.
            if (t.starts_with("Endif"))
                open.pop_back();
        }
    }
    const std::string& Listing() const { return listing_; }
    // State 1 is entered before reading, so even an empty text counts one state.
    int StateCount() const { return static_cast<int>(used_.size()); }

private:
    std::vector<std::string> lines_;
    std::set<int> used_;
    std::string listing_;
};

} // namespace

CSeqTextModel::CSeqTextModel(int busType, int samplingMode, int timingFrequency, int triggerPosition, bool singleEvent,
                             bool defaultProgram)
    : busType_(busType), samplingMode_(samplingMode), triggerPosition_(triggerPosition),
      timingFrequency_(timingFrequency), model_(model::GetModelDefinition(busType))
{
    if (defaultProgram)
        BuildDefaultProgram(singleEvent);
}

CSeqTextModel::CSeqTextModel(const CSeqTextModel& other)
    : busType_(other.busType_), undoEnabled_(other.undoEnabled_), samplingMode_(other.samplingMode_),
      triggerPosition_(other.triggerPosition_), timingFrequency_(other.timingFrequency_),
      model_(model::GetModelDefinition(other.busType_))
{
    // The undo and redo copies are snapshots without history of their own, so copying them does
    // not recurse further.
    TakeTree(other);
    if (other.undo_)
        undo_ = other.undo_->Snapshot();
    if (other.redo_)
        redo_ = other.redo_->Snapshot();
}

CSeqTextModel::~CSeqTextModel() { FreeTree(); }

void CSeqTextModel::BuildDefaultProgram(bool singleEvent)
{
    // Undo stays off while the lines go in, so the default program does not leave its own building
    // steps as something to undo.
    DisableUndo();
    std::unique_ptr<CSeqStatement> lines[] = {
        std::make_unique<CSamplingStatement>(samplingMode_, timingFrequency_),
        std::make_unique<CStoreStatement>("ALL"),
        std::make_unique<CIfStatement>(singleEvent ? "Anything" : "ANYTHING"),
        std::make_unique<CTriggerStatement>(triggerPosition_),
    };
    for (int i = 0; i < 4; ++i)
        if (!InsertStatement(lines[i], i)) {
            // Keep the root alone.
            if (root_) {
                int removedLines = 0, removedCounters = 0;
                CSeqStatement* rest = root_->GetNext();
                // The rest is detached before it is freed, so root_ keeps no pointer to deleted
                // statements.
                root_->SetNext(nullptr);
                if (rest)
                    FreeSubtree(rest, removedLines, removedCounters);
                lineCount_ = 1;
                counterCount_ = 0;
            }
            break;
        }
    EnableUndo();
}

// Recurses into children and loops along next links, so call depth grows with nesting and not with
// program length. Both links of each clone are overwritten, so no copy points into the source
// tree.
CSeqStatement* CSeqTextModel::CopyTree(const CSeqStatement* s)
{
    CSeqStatement* head = nullptr;
    CSeqStatement* previous = nullptr;
    for (; s; s = s->GetNext()) {
        CSeqStatement* copy = s->Clone().release();
        copy->SetNext(nullptr);
        copy->SetChild(CopyTree(s->GetChild()));
        (previous ? previous->SetNext(copy) : void(head = copy));
        previous = copy;
    }
    return head;
}

// Frees s with everything reachable from it (child and next links).
void CSeqTextModel::FreeSubtree(CSeqStatement* s, int& lines, int& counters)
{
    // Adds to lines and counters instead of setting them, so the recursion and the caller share
    // one total. The next link is read before the statement is deleted.
    while (s) {
        CSeqStatement* next = s->GetNext();
        if (s->GetChild())
            FreeSubtree(s->GetChild(), lines, counters);
        ++lines;
        if (IsCounter(s))
            ++counters;
        delete s;
        s = next;
    }
}

void CSeqTextModel::FreeTree()
{
    int lines = 0, counters = 0;
    FreeSubtree(root_, lines, counters);
    root_ = nullptr;
    lineCount_ = 0;
    counterCount_ = 0;
}

std::unique_ptr<CSeqTextModel> CSeqTextModel::Snapshot() const
{
    auto copy = std::make_unique<CSeqTextModel>(busType_, samplingMode_, timingFrequency_, triggerPosition_, false, false);
    copy->undoEnabled_ = undoEnabled_;
    copy->TakeTree(*this);
    return copy;
}

void CSeqTextModel::TakeTree(const CSeqTextModel& from)
{
    // The own tree is freed before the other is copied, so from must be a different model. Only
    // tree and counts are taken; the settings stay as they are.
    FreeTree();
    root_ = CopyTree(from.root_);
    lineCount_ = from.lineCount_;
    counterCount_ = from.counterCount_;
}

std::vector<CSeqStatement*> CSeqTextModel::Lines() const
{
    std::vector<CSeqStatement*> lines;
    lines.reserve(static_cast<std::size_t>(lineCount_));
    // The pointers refer to statements the model still owns and are valid until an edit, undo or
    // redo frees them.
    Walk(root_, [&](const CSeqStatement* s, unsigned) { lines.push_back(const_cast<CSeqStatement*>(s)); });
    return lines;
}

CSeqStatement* CSeqTextModel::GetLine(int line) const
{
    if (line < 0)
        return nullptr;
    const auto lines = Lines();
    return static_cast<std::size_t>(line) < lines.size() ? lines[static_cast<std::size_t>(line)] : nullptr;
}

// Statements hold no upward link, so this searches all lines. A predecessor on a next link counts
// as parent as well as the holder of the child link; the root gives null.
CSeqStatement* CSeqTextModel::GetParent(const CSeqStatement* statement) const
{
    if (!statement)
        return nullptr;
    for (CSeqStatement* s : Lines())
        if (s->GetNext() == statement || s->GetChild() == statement)
            return s;
    return nullptr;
}

CSeqStatement* CSeqTextModel::BlockHeadOf(const CSeqStatement* s) const
{
    // Climbs over earlier statements of the same body, such as a trigger or a store, until it
    // reaches the condition, Elsif or Else that holds the body.
    for (CSeqStatement* p = GetParent(s); p; p = GetParent(p))
        if (p->IsBlockHead())
            return p;
    return nullptr;
}

bool CSeqTextModel::GetProgramText(std::string& text) const
{
    if (!root_)
        return false;
    Walk(root_, [&](const CSeqStatement* s, unsigned depth) { text += s->GetText(depth, model_); });
    return true;
}

std::string CSeqTextModel::GetListing() const
{
    std::string text;
    GetProgramText(text);
    return ListingBuilder(text).Listing();
}

int CSeqTextModel::GetStateCount() const
{
    std::string text;
    GetProgramText(text);
    return ListingBuilder(text).StateCount();
}

// Without a model the limit is 3, the same default the compiler starts from.
int CSeqTextModel::CounterLimit() const { return model_ ? model_->GetSequencerItemLimit() : 3; }

bool CSeqTextModel::InsertStatement(std::unique_ptr<CSeqStatement>& statement, int line)
{
    if (!statement)
        return false;
    // Taken before the tree changes but stored only on success, so a refused insertion leaves both
    // undo and redo as they were.
    std::unique_ptr<CSeqTextModel> before = undoEnabled_ ? Snapshot() : nullptr;
    if (!Insert(statement.get(), line))
        return false;
    statement.release();
    if (before) {
        undo_ = std::move(before);
        redo_.reset();
    }
    return true;
}

// The new line n follows p, line n - 1, in pre-order, so the kind of p decides whether the
// statement becomes its child or its next. Each refusal returns before the tree or the counts
// change, which lets the caller keep ownership.
bool CSeqTextModel::Insert(CSeqStatement* s, int n)
{
    const int type = s->GetType();
    if (n < 0)
        return false;
    if (n == 0) {
        if (root_ || type != kSeqSampling)
            return false;
        s->SetNext(nullptr);
        s->SetChild(nullptr);
        root_ = s;
        lineCount_ = 1;
        return true;
    }
    if (!root_)
        return false;
    if (n == 1) {
        if (type != kSeqStore || root_->GetNext())
            return false;
        s->SetNext(nullptr);
        s->SetChild(nullptr);
        root_->SetNext(s);
        ++lineCount_;
        return true;
    }
    if (n == 2 ? (!s->IsCondition() || lineCount_ < 2) : n >= lineCount_)
        return false;
    const auto lines = Lines();
    CSeqStatement* p = lines[static_cast<std::size_t>(n - 1)];
    const int pt = p->GetType();
    switch (type) {
    case kSeqStore: {
        s->SetChild(nullptr);
        if (p->IsBlockHead()) {
            CSeqStatement* body = p->GetChild();
            // A store in a body is the header of a nested state, so only a condition, or nothing
            // yet, may come after it.
            if (body && !body->IsCondition())
                return false;
            s->SetNext(body);
            p->SetChild(s);
        } else if (pt == kSeqTrigger) {
            CSeqStatement* next = p->GetNext();
            if (next && !next->IsCondition())
                return false;
            s->SetNext(next);
            p->SetNext(s);
        } else {
            return false;
        }
        ++lineCount_;
        return true;
    }
    case kSeqIf:
    case kSeqDelay:
    case kSeqCount: {
        if (IsCounter(s) && counterCount_ >= CounterLimit())
            return false;
        // What followed the insertion point becomes the body of the new condition: a Goto after a
        // trigger, for instance, moves inside it.
        if (pt == kSeqStore || pt == kSeqTrigger) {
            s->SetChild(p->GetNext());
            p->SetNext(s);
        } else if (p->IsBlockHead()) {
            s->SetChild(p->GetChild());
            p->SetChild(s);
        } else {
            return false;
        }
        // A condition is inserted with its Endif, hence two lines. An Endif is not inserted on its
        // own.
        s->SetNext(new CEndifStatement());
        lineCount_ += 2;
        if (IsCounter(s))
            ++counterCount_;
        return true;
    }
    case kSeqElsif:
    case kSeqElse: {
        const bool isElse = type == kSeqElse;
        // True for the last branch of a block. Else is accepted only there, and the checks against
        // kSeqElse keep further branches from following it.
        auto endsInEndif = [](const CSeqStatement* h) { return h->GetNext() && h->GetNext()->GetType() == kSeqEndif; };
        // Splits the body at p: statements up to p stay in the old branch, those after it move
        // into the new one.
        if (pt == kSeqStore || pt == kSeqTrigger || pt == kSeqGoto || pt == kSeqHalt) {
            CSeqStatement* h = BlockHeadOf(p);
            if (!h || h->GetType() == kSeqElse || (isElse && !endsInEndif(h)))
                return false;
            s->SetNext(h->GetNext());
            h->SetNext(s);
            s->SetChild(p->GetNext());
            p->SetNext(nullptr);
        } else if (p->IsCondition() || pt == kSeqElsif) {
            // Directly behind the branch head, so the new branch takes over the whole body and the
            // old one is left empty.
            if (isElse && !endsInEndif(p))
                return false;
            s->SetNext(p->GetNext());
            p->SetNext(s);
            s->SetChild(p->GetChild());
            p->SetChild(nullptr);
        } else if (pt == kSeqEndif) {
            // Here p closes a nested block. The line after it must continue or end the enclosing
            // block, and the new, empty branch goes between that block's previous branch h and q.
            CSeqStatement* q = lines[static_cast<std::size_t>(n)];
            const int qt = q->GetType();
            if (qt != kSeqElsif && qt != kSeqElse && qt != kSeqEndif)
                return false;
            CSeqStatement* h = GetParent(q);
            if (!h || !h->IsBlockHead() || h->GetNext() != q || h->GetType() == kSeqElse ||
                (isElse && !endsInEndif(h)))
                return false;
            s->SetNext(q);
            s->SetChild(nullptr);
            h->SetNext(s);
        } else {
            return false;
        }
        ++lineCount_;
        return true;
    }
    case kSeqTrigger: {
        if (!p->IsBlockHead())
            return false;
        // A trigger comes first in a body and at most once. It is refused before a Halt, which has
        // to be the whole body.
        CSeqStatement* body = p->GetChild();
        if (body && (body->GetType() == kSeqTrigger || body->GetType() == kSeqHalt))
            return false;
        s->SetChild(nullptr);
        s->SetNext(body);
        p->SetChild(s);
        // The position the statement came with is replaced, so the triggers share the model's
        // setting.
        static_cast<CTriggerStatement*>(s)->SetPosition(triggerPosition_);
        ++lineCount_;
        return true;
    }
    case kSeqGoto:
    case kSeqHalt:
        if (p->IsBlockHead() && !p->GetChild())
            p->SetChild(s);
        else if (type == kSeqGoto && pt == kSeqTrigger && !p->GetNext())
            p->SetNext(s);
        else
            return false;
        s->SetNext(nullptr);
        s->SetChild(nullptr);
        ++lineCount_;
        return true;
    default:
        return false;
    }
}

bool CSeqTextModel::InsertNewStatement(int kind, int line)
{
    std::unique_ptr<CSeqStatement> s;
    if (line == 0) {
        if (kind == kSeqSampling && !root_)
            s = std::make_unique<CSamplingStatement>(0, 0);
    } else if (line == 1) {
        if (kind == kSeqStore && root_ && !root_->GetNext())
            s = std::make_unique<CStoreStatement>("ALL");
    } else {
        switch (kind) {
        case kSeqStore: s = std::make_unique<CStoreStatement>("ALL"); break;
        case kSeqIf: s = std::make_unique<CIfStatement>("ANYTHING"); break;
        case kSeqDelay: s = std::make_unique<CDelayStatement>("ANYTHING", 1, 2); break;
        case kSeqCount: s = std::make_unique<CCountStatement>("ANYTHING", 2); break;
        case kSeqElsif: s = std::make_unique<CElsifStatement>("ANYTHING"); break;
        case kSeqElse: s = std::make_unique<CElseStatement>(); break;
        case kSeqTrigger: s = std::make_unique<CTriggerStatement>(0); break;
        case kSeqGoto: s = std::make_unique<CGotoStatement>(1); break;
        case kSeqHalt: s = std::make_unique<CHaltStatement>(); break;
        default: break;
        }
    }
    return s && InsertStatement(s, line);
}

bool CSeqTextModel::DeleteLine(int n)
{
    if (n <= 0 || n >= lineCount_)
        return false;
    CSeqStatement* s = GetLine(n);
    // An Endif goes only together with its condition, and the sampling line is the root.
    if (!s || s->GetType() == kSeqEndif || s->GetType() == kSeqSampling)
        return false;
    CSeqStatement* parent = GetParent(s);
    if (!parent)
        return false;
    std::unique_ptr<CSeqTextModel> before = undoEnabled_ ? Snapshot() : nullptr;
    auto relink = [&](CSeqStatement* with) {
        if (parent->GetNext() == s)
            parent->SetNext(with);
        else
            parent->SetChild(with);
    };
    int lines = 0, counters = 0;
    switch (s->GetType()) {
    case kSeqStore:
    case kSeqTrigger:
    case kSeqElsif:
    case kSeqElse:
        // Removed with its body; what follows takes its place.
        relink(s->GetNext());
        // Cut off first, because FreeSubtree follows next links and would also free the statements
        // just relinked to the parent.
        s->SetNext(nullptr);
        FreeSubtree(s, lines, counters);
        break;
    default:
        // A condition goes with its body, its Elsif and Else branches and
        // its Endif; a Goto or Halt alone. The parent's link is cleared.
        relink(nullptr);
        // A condition is the last statement of its body, so its next chain holds nothing beyond
        // its own block.
        FreeSubtree(s, lines, counters);
        break;
    }
    lineCount_ -= lines;
    counterCount_ -= counters;
    if (before) {
        undo_ = std::move(before);
        redo_.reset();
    }
    return true;
}

bool CSeqTextModel::Undo()
{
    if (!undoEnabled_ || !undo_)
        return false;
    // The current tree is saved for redo before it is replaced. Clearing undo_ afterwards keeps
    // the history at one level.
    redo_ = Snapshot();
    TakeTree(*undo_);
    undo_.reset();
    return true;
}

bool CSeqTextModel::Redo()
{
    if (!undoEnabled_ || !redo_)
        return false;
    undo_ = Snapshot();
    TakeTree(*redo_);
    redo_.reset();
    return true;
}

void CSeqTextModel::SetTriggerPosition(int position)
{
    triggerPosition_ = position;
    for (CSeqStatement* s : Lines())
        if (s->GetType() == kSeqTrigger)
            static_cast<CTriggerStatement*>(s)->SetPosition(position);
}

void CSeqTextModel::SetTimingFrequency(int index)
{
    timingFrequency_ = index;
    if (root_ && root_->GetType() == kSeqSampling)
        static_cast<CSamplingStatement*>(root_)->SetFrequency(index);
}

void CSeqTextModel::RenameEvent(const std::string& oldName, const std::string& newName,
                                const std::vector<std::string>& names)
{
    for (CSeqStatement* s : Lines()) {
        auto* e = dynamic_cast<CSeqEventExpressionStatement*>(s);
        if (!e)
            continue;
        CSeqEventExpressionModel expression;
        // An expression with a word missing from the names is left as it is.
        if (!expression.Parse(e->GetExpression(), names, s->GetType() == kSeqStore))
            continue;
        expression.ReplaceWord(oldName, newName);
        e->SetExpression(expression.GetText());
    }
}
