#pragma once
// The rules of the state diagram editor, the sequencer view and its
// expression and insert dialogs, apart from any window: zoom steps, the
// mapping of window points, the drag threshold, the tooltip texts, the
// program line of a selection and the checks of the dialogs.

#include "setup/sequencer/CSequencer.h"
#include "setup/sequencer/SeqDiagramPainter.h"

#include <cstdint>
#include <string>
#include <vector>

class CEventPattern;
class CLex;
class CModelDefinition;
class CSeqStateDiagramModel;

namespace seqrules {

constexpr int kZoomMin = 10;
constexpr int kZoomMax = 400;
constexpr int kZoomStep = 10;
constexpr int kZoomDefault = 100;
constexpr int kDragThreshold = 10;
constexpr int kScrollPage = 50;
constexpr int kScrollLine = 5;

// Zoom In below 400 grows by 10; Zoom Out above 10 shrinks by 10.
int ZoomIn(int zoom);
int ZoomOut(int zoom);
// Window point plus the scroll position, times 100, divided by the zoom.
SeqPoint WindowToDiagram(SeqPoint window, SeqPoint scroll, int zoom);

// One mouse move of a drag: the point becomes the last point; true with the
// delta from the previous last point when the selection moves, false while
// the point stays within the threshold of the anchor in both directions or
// has not moved.
bool DragStep(SeqPoint anchor, SeqPoint& last, SeqPoint point, SeqPoint& delta);

// What a tooltip needs of the setup beyond the diagram.
struct TooltipContext {
    int subSetupCount = 1;
    int samplingMode = 0;
    int timingFrequency = 0;
    const CModelDefinition* model = nullptr;
};
// The tooltip of the object (state, transition -1 for the state itself);
// empty when there is none. A non-empty text ends in an extra "\r\n".
std::string ObjectTooltip(const CSeqStateDiagramModel& diagram, int state, int transition, const TooltipContext& context);
// The text as rich text: names and expressions escaped, line breaks kept.
std::string TooltipRichText(const std::string& text);

// The object whose program line stands for a selection: an end or HALT
// state has no line of its own and takes the first transition of a
// numbered state that leads to it; (-1, -1) when there is none.
SeqDiagramObjectIndex LineObjectOfSelection(const CSeqStateDiagramModel& diagram, int state, int transition);

// Sequencer names: blanks removed from both ends.
std::string TrimName(const std::string& name);
extern const char kEmptySequencerName[];
extern const char kInsertSequencerExists[];   // %s: the name
extern const char kRenameSequencerExists[];   // %s: the name
extern const char kRenameSingleEvent[];
extern const char kDeleteSingleEvent[];
extern const char kDeleteUsedByStatistics[];  // %s: the name
extern const char kExpressionErrorTitle[];
extern const char kContinueToEdit[];          // "\nDo you want to continue to edit?"

// The keyword ("NOTHING", "ALL", "ANYTHING", tested in this order) that the
// text holds as a whole token without being just that keyword; empty when
// none. An event named BALL or NOTHINGNESS is no keyword.
std::string CombinedKeyword(const std::string& text);

// The expression checker's verdict on the tokens of a non-empty text
// against the available events: empty when it passes, else its message and
// the position it reports.
std::string CheckerMessage(const std::string& text, const std::vector<CLex>& tokens,
                           const std::vector<CEventPattern*>& events, const CModelDefinition* model, int& position);
// The note of the expression dialogs after a change ("" when none); the
// keyword note only in the state dialog.
std::string ExpressionNote(bool stateDialog, const std::string& text, const std::vector<CLex>& tokens,
                           const std::vector<CEventPattern*>& events, const CModelDefinition* model);

// OK of an expression dialog: the question to ask ("" accepts) and, for a
// checker refusal, the caret position to go to on Yes (-1: none).
struct OkCheck {
    std::string question;
    int caret = -1;
};
OkCheck CheckStateOk(const std::string& text, const std::vector<CLex>& tokens,
                     const std::vector<CEventPattern*>& events, const CModelDefinition* model);
OkCheck CheckTransitionOk(const std::string& text, const std::vector<CLex>& tokens,
                          const std::vector<CEventPattern*>& events, const CModelDefinition* model, int transition,
                          int transitionCount);
// The question when a program would use more events than the model allows.
std::string EventLimitQuestion(int maxEvents);
// Above the model's maximum (8 without a model); a count of -1 (the diagram
// does not convert) is left to the conversion's own message.
bool ExceedsEventLimit(int count, const CModelDefinition* model);
int MaxEvents(const CModelDefinition* model);

} // namespace seqrules

namespace seqrules {
// The heading of a printed sequencer page: the path, or the title when
// the document has no path, then " : Sequencer".
std::string PrintHeading(const std::string& path, const std::string& title);
} // namespace seqrules
