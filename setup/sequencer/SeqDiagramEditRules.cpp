/*
 * Turns diagram selections, mouse points and dialog input into plain values and texts that the
 * caller shows or applies. Nothing is kept between calls: the last point of a drag lives with the
 * caller, and diagrams, tokens and event lists are only read. Expression checks end in
 * CheckerMessage, with CombinedKeyword tested ahead of it for states but not for transitions. In
 * these checks an empty string means no objection, so a refusal must carry some text. The caller
 * splits an expression into tokens first and passes both, which must belong together.
 */
#include "setup/sequencer/SeqDiagramEditRules.h"
#include "setup/sequencer/SeqTextEditRules.h"

#include "model/CModelDefinition.h"
#include "platform/Text.h"
#include "setup/CLex.h"
#include "setup/sequencer/CSeqStateDiagramModel.h"
#include "setup/sequencer/CSeqStatement.h"
#include "statistics/CStatisticsEventExpression.h"

#include <array>
#include <cstdlib>

namespace seqrules {

const char kEmptySequencerName[] = "A sequencer name must at least contain one character";
const char kInsertSequencerExists[] =
    "Cannot insert a new sequencer named\n\n%s,\n\nbecause a sequencer with the same name exists";
const char kRenameSequencerExists[] = "Cannot rename sequencer to\n\n%s,\n\nsince a sequencer with the same name exists";
const char kRenameSingleEvent[] = "Not allowed to rename the single event mode sequencer";
const char kDeleteSingleEvent[] = "Not allowed to delete the single event mode sequencer";
const char kDeleteUsedByStatistics[] = "Cannot delete sequencer %s\nsince it is used by the statistics!";
const char kExpressionErrorTitle[] = "Event Expression Error";
// Opens with a line break because it is appended to checker messages; the keyword refusal already
// ends in one, so a blank line appears there.
const char kContinueToEdit[] = "\nDo you want to continue to edit?";

namespace {
// Must hold the same words as seqtext::FindKeywordToken: a keyword known only there would be
// reported as combined even when it stands alone.
constexpr std::array<const char*, 3> kDiagramRuleKeywords = {"NOTHING", "ALL", "ANYTHING"};
// Indexed by the transition's delay unit, so the order is part of the meaning: 0 ms, 1 us, 2 ns.
constexpr std::array<const char*, 3> kDiagramRuleUnits = {"ms", "us", "ns"};

} // namespace

// The limit is tested before the step, so the range 10 to 400 holds for multiples of ten; 395
// would become 405.
int ZoomIn(int zoom) { return zoom < kZoomMax ? zoom + kZoomStep : zoom; }
int ZoomOut(int zoom) { return zoom > kZoomMin ? zoom - kZoomStep : zoom; }

SeqPoint WindowToDiagram(SeqPoint window, SeqPoint scroll, int zoom)
{
    // A zoom of zero would divide by zero and a negative one would mirror the point, so both count
    // as 100.
    if (zoom <= 0)
        zoom = kZoomDefault;
    // Multiplying before dividing keeps the precision of the integer arithmetic: window 30 plus
    // scroll 10 at zoom 200 gives 4000 / 200 = 20.
    return {(window.x + scroll.x) * 100 / zoom, (window.y + scroll.y) * 100 / zoom};
}

bool DragStep(SeqPoint anchor, SeqPoint& last, SeqPoint point, SeqPoint& delta)
{
    const SeqPoint previous = last;
    // Stored before any test, so moves inside the threshold are consumed and not added up: from
    // anchor 0, a move to 8 returns false and the next to 12 gives a delta of 4.
    last = point;
    // Both axes must be within the threshold to hold the selection still; a distance of exactly 10
    // still counts as within, 11 on one axis is enough to move.
    if (std::abs(point.x - anchor.x) <= kDragThreshold && std::abs(point.y - anchor.y) <= kDragThreshold)
        return false;
    if (point == previous)
        return false;
    delta = {point.x - previous.x, point.y - previous.y};
    return true;
}

std::string ObjectTooltip(const CSeqStateDiagramModel& diagram, int state, int transition, const TooltipContext& context)
{
    const CSeqDiagramState* s = diagram.GetState(state);
    if (!s)
        return {};
    const std::string store = s->GetStoreExpression();
    std::string text;
    if (transition < 0) {
        switch (s->GetType()) {
        case CSeqDiagramState::kNumbered:
            text = plat::Format("Store (%s)\r\n", store.c_str());
            break;
        case CSeqDiagramState::kStart:
            // The sampling mode is named only when there are at least two sub-setups; its wording
            // then comes from a temporary sampling statement, as in the program text.
            if (context.subSetupCount < 2)
                text = plat::Format("Start %s", "Sampling");
            else
                text = "Start " + CSamplingStatement(context.samplingMode, context.timingFrequency).GetText(0, context.model);
            break;
        case CSeqDiagramState::kEnd:
            text = plat::Format("Store (%s)\r\nUntil trace full", store.c_str());
            break;
        case CSeqDiagramState::kHalt:
            text = "Halt Sampling";
            break;
        default:
            break;
        }
    } else if (const CSeqDiagramTransition* t = s->GetTransition(transition)) {
        const std::string guard = t->GetGuard();
        // Only the first transition shows a count or delay, for example "Count 5 occurrences of
        // (A) then"; later ones are worded as Elsif or Else whatever their guard kind.
        if (transition == 0) {
            if (t->GetGuardKind() == CSeqDiagramTransition::kGuardCount) {
                text = plat::Format("Count %u occurrences of (%s) then\r\n", static_cast<unsigned>(t->GetCount()),
                                    guard.c_str());
            } else if (t->GetGuardKind() == CSeqDiagramTransition::kGuardDelay) {
                const int unit = t->GetDelayUnit();
                // The unit is checked before it indexes the table; a value outside 0 to 2 leaves
                // the unit blank.
                const char* unitText = unit >= 0 && unit < 3 ? kDiagramRuleUnits[static_cast<std::size_t>(unit)] : "";
                text = plat::Format("Delay %u %s then if (%s) then\r\n", static_cast<unsigned>(t->GetDelay()), unitText,
                                    guard.c_str());
            } else {
                text = plat::Format("If (%s) then\r\n", guard.c_str());
            }
        } else if (transition == s->GetTransitionCount() - 1 && guard.empty()) {
            // Needs both the last position and an empty guard. Because index 0 is handled earlier,
            // a lone transition without a guard reads "If ()" and not "Else".
            text = "Else\r\n";
        } else {
            text = plat::Format("Elsif (%s) then\r\n", guard.c_str());
        }
    }
    if (!text.empty())
        text += "\r\n";
    return text;
}

std::string TooltipRichText(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A CR LF pair becomes one break, and the extra increment skips its second half, which
        // would otherwise add another. A CR without LF is copied as it is.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "<br>";
            ++i;
        } else if (c == '\n') {
            out += "<br>";
        } else if (c == '&') {
            // Input characters are each visited once and escapes go straight to the output, so the
            // ampersand of an inserted escape is not escaped again.
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"') {
            out += "&quot;";
        } else {
            out += c;
        }
    }
    return out;
}

SeqDiagramObjectIndex LineObjectOfSelection(const CSeqStateDiagramModel& diagram, int state, int transition)
{
    const CSeqDiagramState* s = diagram.GetState(state);
    if (!s)
        return {};
    const int type = s->GetType();
    if (type != CSeqDiagramState::kEnd && type != CSeqDiagramState::kHalt)
        return {state, transition};
    // Indices below this count are taken to be the numbered states; the scan goes by state and
    // then by transition, which decides what "first" means when several lead to the same end.
    const int numbered = diagram.CountNumberedStates();
    for (int i = 0; i < numbered; ++i) {
        const CSeqDiagramState* from = diagram.GetState(i);
        for (int k = 0; from && k < from->GetTransitionCount(); ++k) {
            const CSeqDiagramTransition* t = from->GetTransition(k);
            // Compares a transition's target kind with a state type directly, so the two sets of
            // constants must keep matching values for end and HALT.
            if (t->GetTargetKind() == type && t->GetTarget() == state)
                return {i, k};
        }
    }
    return {};
}

std::string TrimName(const std::string& name) { return std::string(plat::Trim(name)); }

std::string CombinedKeyword(const std::string& text)
{
    // A lone keyword is legal and leaves here before the token search: "ALL" gives an empty
    // result, while "!ALL" and "ALL+A" give "ALL".
    for (const char* keyword : kDiagramRuleKeywords)
        if (text == keyword)
            return {};
    return seqtext::FindKeywordToken(text);
}

std::string CheckerMessage(const std::string& text, const std::vector<CLex>& tokens,
                           const std::vector<CEventPattern*>& events, const CModelDefinition* model, int& position)
{
    CStatisticsEventExpression checker;
    checker.SetModel(model);
    checker.SetEquation(text);
    std::string error;
    // Reset first, so a refusal that reports no position leaves the caller without a caret to move
    // to.
    position = -1;
    if (checker.CheckEquation(tokens, events, error, position))
        return {};
    // A refusal without a message gets a general one, because callers read an empty string as
    // acceptance.
    return error.empty() ? std::string("Syntax error in event expression.") : error;
}

std::string ExpressionNote(bool stateDialog, const std::string& text, const std::vector<CLex>& tokens,
                           const std::vector<CEventPattern*>& events, const CModelDefinition* model)
{
    // Tested before the checker, so a combined keyword gets this specific note in place of the
    // checker's message.
    if (stateDialog) {
        const std::string keyword = CombinedKeyword(text);
        if (!keyword.empty())
            return plat::Format("Note: %s cannot be inverted or combined with events", keyword.c_str());
    }
    // An empty text draws no note during editing; whether it may stay empty is decided only on OK.
    if (text.empty())
        return {};
    int position = -1;
    const std::string message = CheckerMessage(text, tokens, events, model, position);
    return message.empty() ? std::string() : plat::Format("Note: %s", message.c_str());
}

OkCheck CheckStateOk(const std::string& text, const std::vector<CLex>& tokens,
                     const std::vector<CEventPattern*>& events, const CModelDefinition* model)
{
    if (text.empty())
        return {std::string("You are not allowed to define an empty event expression!") + kContinueToEdit, -1};
    // The keyword refusal has no caret position, unlike the checker's, so it must return before
    // the checker could supply another message.
    const std::string keyword = CombinedKeyword(text);
    if (!keyword.empty())
        return {plat::Format("Note: %s cannot be inverted or combined with events!\n", keyword.c_str()) + kContinueToEdit,
                -1};
    int position = -1;
    const std::string message = CheckerMessage(text, tokens, events, model, position);
    if (!message.empty())
        return {message + kContinueToEdit, position};
    return {};
}

OkCheck CheckTransitionOk(const std::string& text, const std::vector<CLex>& tokens,
                          const std::vector<CEventPattern*>& events, const CModelDefinition* model, int transition,
                          int transitionCount)
{
    if (!text.empty()) {
        int position = -1;
        const std::string message = CheckerMessage(text, tokens, events, model, position);
        if (!message.empty())
            return {message + kContinueToEdit, position};
        return {};
    }
    // Tested before the position, since a single transition is also the last one and would
    // otherwise pass. With three transitions, only index 2 may be empty.
    if (transitionCount <= 1)
        return {"You are not allowed to define an empty event expression if only one transition from a state!\n"
                "Do you want to continue to edit?",
                -1};
    if (transition != transitionCount - 1)
        return {"You are only allowed to define an empty event expression in the last transition from a state!\n"
                "Do you want to continue to edit?",
                -1};
    return {};
}

int MaxEvents(const CModelDefinition* model) { return model ? model->GetMaxEvents() : 8; }

std::string EventLimitQuestion(int maxEvents)
{
    return plat::Format(
        "Maximum %d events can be used simultaneously in the sequencer program.\nDo you want to continue to edit?",
        maxEvents);
}

// Reaching the maximum is allowed: without a model, 8 events pass and 9 do not.
bool ExceedsEventLimit(int count, const CModelDefinition* model) { return count > MaxEvents(model); }

} // namespace seqrules

namespace seqrules {
std::string PrintHeading(const std::string& path, const std::string& title)
{
    return (path.empty() ? title : path) + " : Sequencer";
}
} // namespace seqrules
