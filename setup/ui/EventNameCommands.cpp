#include "setup/ui/EventNameCommands.h"

#include "platform/Text.h"
#include "setup/analyzer/CEventPatternInterface.h"
#include "setup/analyzer/CSequencerTextEditInterface.h"
#include "setup/ui/CInsertEventDlg.h"
#include "setup/ui/CRenameEventDlg.h"
#include "uikit/MessageBox.h"

namespace setupui {

namespace {
constexpr const char* kEmptyName = "An event name must at least contain one character";

std::string TrimBlanks(const std::string& s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}
} // namespace

EventCommandResult InsertEvent(QWidget* parent, CEventPatternInterface& events, CSequencerTextEditInterface& text,
                               int sub, int currentRow, int& lastPosition)
{
    EventCommandResult result;
    const int row = std::max(currentRow, 0);
    std::string name;
    for (;;) {
        CInsertEventDlg dialog(CInsertEventDlg::kParallelTemplate, parent);
        dialog.Init(QStringLiteral("Insert Event"), row == 0, lastPosition, 0, false);
        dialog.name = name;
        if (dialog.DoModal() != uikit::IDOK)
            return result;
        lastPosition = dialog.insertPosition;
        name = TrimBlanks(dialog.name);
        if (name.empty()) {
            uikit::MessageBox(kEmptyName, {}, uikit::MB_ICONWARNING, parent);
            continue;
        }
        const int index = row + (dialog.insertPosition == 1 ? 1 : 0);
        if (!events.InsertEventPattern(sub, index, name, 0)) {
            uikit::MessageBox(plat::Format("Cannot insert a new event named\n\n%s,\n\nsince an event with the same name "
                                           "exists",
                                           name.c_str()),
                              {}, uikit::MB_ICONWARNING, parent);
            continue;
        }
        text.SetSingleEventExpression(sub, 0, name);
        result.changed = true;
        result.row = index;
        return result;
    }
}

EventCommandResult RenameEvent(QWidget* parent, CEventPatternInterface& events, CSequencerTextEditInterface& text,
                               int sub, int currentRow)
{
    EventCommandResult result;
    if (currentRow < 0 || currentRow >= events.GetEventPatternCount(sub))
        return result;
    if (currentRow == 0) {
        uikit::MessageBox(plat::Format("Not allowed to rename the %s event", "Anything"), {}, uikit::MB_ICONWARNING,
                          parent);
        return result;
    }
    std::string name = events.GetEventPatternName(sub, currentRow);
    for (;;) {
        CRenameEventDlg dialog(parent);
        dialog.SetCaption(QStringLiteral("Rename Event"));
        dialog.name = name;
        if (dialog.DoModal() != uikit::IDOK)
            return result;
        name = TrimBlanks(dialog.name);
        if (name.empty()) {
            uikit::MessageBox(kEmptyName, {}, uikit::MB_ICONWARNING, parent);
            continue;
        }
        if (!events.RenameEventPattern(sub, currentRow, name)) {
            uikit::MessageBox(plat::Format("Cannot rename event to\n\n%s,\n\nsince an event with the same name exists",
                                           name.c_str()),
                              {}, uikit::MB_ICONWARNING, parent);
            continue;
        }
        text.SetSingleEventExpression(sub, 0, name);
        result.changed = true;
        result.row = currentRow;
        return result;
    }
}

} // namespace setupui
