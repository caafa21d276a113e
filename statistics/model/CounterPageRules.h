#pragma once
// The rules of the counter page editors, apart from their windows: which
// counter page commands a page allows and where they put the new page, what
// a cell of the counter grid offers, and what the event counter equation
// editor does with a name, a typed equation and its OK.

#include "statistics/CStatisticsEventExpression.h"

#include <cstdint>
#include <string>
#include <vector>

class CLex;
class CStatisticsEventCounter;

namespace stats {

// ---- counter page commands ---------------------------------------------------

// The refusal of Delete or Rename on page (empty when allowed): page 0,
// "One To One", can be neither.
std::string DeleteCounterPageRefusal(int page);
std::string RenameCounterPageRefusal(int page);
// The refusals of a name (after trimming) and of the model.
std::string EmptyCounterPageNameText();
std::string InsertDuplicateText(const std::string& name);
std::string RenameDuplicateText(const std::string& name);
std::string DeleteRefusedText(const std::string& name);

// How the insert dialog opens on page: beside page 0 only After, fixed.
struct InsertChoices {
    bool after = false;        // the mode shown chosen
    bool modeFixed = false;    // both mode choices disabled
    bool defaultPage = false;  // the type shown chosen
};
InsertChoices InsertDialogChoices(int page, bool rememberedAfter, bool rememberedDefault);
// The new page's position and its source page.
int InsertPosition(int page, bool after);
int InsertSource(int page, bool defaultPage);

// The page the counter page view selects for a wanted page among count
// pages: the last page for one past the end or beyond (a stored index of an
// older file may lie anywhere beyond), 0 below; -1 without pages.
int PageToSelect(int wanted, int count);

// ---- counter grid cells --------------------------------------------------------

enum class UseCell { Plain, CheckBox };
// The Use cell of a counter: a check box only for a named counter.
UseCell UseCellOf(const CStatisticsEventExpression* counter);
// Whether the equation cell of page has the "..." button (pages past 0).
bool EquationHasEllipsis(int page);
// Whether a double click or a typed character on column col of page starts
// a name edit; otherwise it beeps.
bool StartsNameEdit(int page, int col);
// The cell's hint: the counter's description; empty for none.
std::string CounterHint(const CStatisticsEventExpression* counter);

// Ticks counter index of page: sets the enabled flag and rebuilds the truth
// table over the enabled counters; when that fails the counter is disabled
// again (the table rebuilt) and false returned. Unticking always succeeds.
bool SetCounterEnabled(CStatisticsEventCounter& page, int index, bool enabled);
std::string TooManyEventsQuestion();

// ---- the event counter equation editor -----------------------------------------

// The name edit's filter: only a-z, A-Z, 0-9, "-" and "_" stay; the caret
// moves back by the characters removed before it.
struct FilteredName {
    std::string text;
    int caret = 0;
    int removed = 0;
};
FilteredName FilterCounterName(const std::string& text, int caret);

// The note line while typing: empty for an empty equation or one the
// checker accepts, else "Note: " and the checker's message. The 8-event
// limit is not checked here.
std::string LiveCheckNote(CStatisticsEventExpression& counter, const std::vector<CLex>& tokens,
                          const CStatisticsEventExpression::EventArray& events);

// What OK does. The working counter takes name (trimmed), equation and
// description and goes into the working page at index.
struct OkOutcome {
    enum Kind { Accept, AskName, AskEquation, AskCheck } kind = Accept;
    std::string question;   // the Yes/No box's text ("Error")
    int position = 0;       // AskCheck: where the caret goes on Yes
};
OkOutcome EditorOk(CStatisticsEventCounter& page, int index, CStatisticsEventExpression& counter,
                   const std::string& name, const std::string& equation, const std::string& description,
                   const std::vector<CLex>& tokens);

std::string ContinueToEdit(const std::string& message);

} // namespace stats
