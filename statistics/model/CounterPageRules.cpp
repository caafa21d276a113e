/*
 * Decides what the counter page view and its equation editor may do, and supplies the messages for
 * refusals. Page 0 is treated as fixed: it cannot be deleted or renamed, and inserts go after it.
 * The functions that change counters rebuild the page's truth table afterwards, and the result of
 * that rebuild decides whether the change stands or a question goes to the user. Texts are
 * returned to the caller to show; an empty refusal or note means there is nothing to object to.
 */
#include "statistics/model/CounterPageRules.h"

#include "platform/Text.h"
#include "setup/CLex.h"
#include "statistics/model/CStatisticsEventCounter.h"

namespace stats {

std::string DeleteCounterPageRefusal(int page)
{
    return page == 0 ? "Not allowed to delete the \"One to One\" counter page" : std::string();
}

std::string RenameCounterPageRefusal(int page)
{
    return page == 0 ? "Not allowed to rename the \"One to One\" counter page" : std::string();
}

std::string EmptyCounterPageNameText() { return "A counter page name must at least contain one character"; }

std::string InsertDuplicateText(const std::string& name)
{
    return plat::Format("Cannot insert a new counter page named\n\n%s,\n\nbecause a counter page with the same name exists",
                        name.c_str());
}

std::string RenameDuplicateText(const std::string& name)
{
    return plat::Format("Cannot rename counter page to\n\n%s,\n\nsince a  counter page with the same name exists",
                        name.c_str());
}

std::string DeleteRefusedText(const std::string& name)
{
    return plat::Format("Cannot delete counter page\n\n%s\n\nsince it is used by the statistics!", name.c_str());
}

InsertChoices InsertDialogChoices(int page, bool rememberedAfter, bool rememberedDefault)
{
    InsertChoices c;
    // On page 0 "after" is forced and its choice locked, whatever was remembered, because
    // inserting before it would push it off index 0.
    c.after = page == 0 || rememberedAfter;
    c.modeFixed = page == 0;
    c.defaultPage = rememberedDefault;
    return c;
}

// Inserting after page 2 gives position 3, before it gives 2, which moves the old page up.
int InsertPosition(int page, bool after) { return after ? page + 1 : page; }

int InsertSource(int page, bool defaultPage) { return defaultPage ? 0 : page; }

int PageToSelect(int wanted, int count)
{
    // Keeps a wanted index inside the list after it has changed: wanting page 3 of 3 selects 2,
    // and -1 means there is no page to select.
    if (count <= 0)
        return -1;
    if (wanted < 0)
        return 0;
    return wanted >= count ? count - 1 : wanted;
}

UseCell UseCellOf(const CStatisticsEventExpression* counter)
{
    // A counter without a name gets no check box, so an unnamed slot cannot be enabled from the
    // list.
    return counter && !counter->GetName().empty() ? UseCell::CheckBox : UseCell::Plain;
}

bool EquationHasEllipsis(int page) { return page >= 1; }

bool StartsNameEdit(int page, int col) { return page != 0 && col == 1; }

std::string CounterHint(const CStatisticsEventExpression* counter)
{
    return counter ? counter->GetDescription() : std::string();
}

bool SetCounterEnabled(CStatisticsEventCounter& page, int index, bool enabled)
{
    CStatisticsEventExpression* counter = page.GetCounter(index);
    if (!counter)
        return false;
    // The table is built from the counters' current state, so the flag must change before the
    // rebuild. If that fails, the counter is switched off and the table built again to match. The
    // result tells whether the request was met: a failed enable returns false, while a disable
    // returns true even when the first rebuild failed.
    counter->SetEnabled(enabled);
    if (page.BuildTruthTable(true))
        return true;
    counter->SetEnabled(false);
    page.BuildTruthTable(true);
    return !enabled;
}

std::string TooManyEventsQuestion()
{
    return "Can not enable this counter, because more than 8 events are used!\nDo you want to edit the event expression?";
}

FilteredName FilterCounterName(const std::string& text, int caret)
{
    FilteredName out;
    out.caret = caret;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_';
        if (keep) {
            out.text.push_back(c);
            continue;
        }
        ++out.removed;
        // Each character removed before the caret moves it back by one, so it stays beside the
        // same text: "a b.c" with caret 4 becomes "abc" with caret 2.
        if (static_cast<int>(i) < caret)
            --out.caret;
    }
    return out;
}

std::string LiveCheckNote(CStatisticsEventExpression& counter, const std::vector<CLex>& tokens,
                          const CStatisticsEventExpression::EventArray& events)
{
    // An empty equation gets no note, so the user is not warned before typing anything.
    if (counter.GetEquation().empty())
        return {};
    std::string error;
    int position = 0;
    if (counter.CheckEquation(tokens, events, error, position))
        return {};
    return "Note: " + error;
}

std::string ContinueToEdit(const std::string& message) { return message + "\nDo you want to continue to edit?"; }

OkOutcome EditorOk(CStatisticsEventCounter& page, int index, CStatisticsEventExpression& counter,
                   const std::string& name, const std::string& equation, const std::string& description,
                   const std::vector<CLex>& tokens)
{
    OkOutcome out;
    counter.SetName(std::string(plat::Trim(name)));
    counter.SetEquation(equation);
    counter.SetDescription(description);
    // The input is stored in the page before any check, so it is kept even when the result is a
    // question and the user stops editing. The rebuild below also needs it there, as it works on
    // the page's own counters.
    if (CStatisticsEventExpression* slot = page.GetCounter(index))
        *slot = counter;
    if (counter.GetName().empty()) {
        out.kind = OkOutcome::AskName;
        out.question = ContinueToEdit("You must give the event counter a name!");
        return out;
    }
    if (counter.GetEquation().empty()) {
        out.kind = OkOutcome::AskEquation;
        out.question = ContinueToEdit("You must put somthing into the event counter equation!");
        return out;
    }
    if (page.BuildTruthTable(true))
        return out;
    std::string error;
    int position = 0;
    // The rebuild has already failed here. If the equation itself checks out, the event limit is
    // reported as the cause; otherwise error and position come from the check, so the editor can
    // point at the faulty place.
    if (counter.CheckEquation(tokens, page.GetEvents(), error, position))
        error = "Maximum 8 events can be used.";
    out.kind = OkOutcome::AskCheck;
    out.question = ContinueToEdit(error);
    out.position = position;
    return out;
}

} // namespace stats
