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

namespace {

// The Insert Event dialog until it is cancelled or insert takes the name.
EventCommandResult RunInsertDialog(QWidget* parent, int templateId, int row, int& lastPosition, int* lastPacketKind,
                                   const EventNameRules& rules,
                                   const std::function<bool(const std::string&, int, bool)>& insert)
{
    EventCommandResult result;
    std::string name;
    for (;;) {
        CInsertEventDlg dialog(templateId, parent);
        dialog.Init(QStringLiteral("Insert Event"), rules.anythingRow && row == 0, lastPosition,
                    lastPacketKind ? *lastPacketKind : 0, false);
        dialog.sequencerSwitch = rules.sequencerWords ? 1 : 0;
        dialog.name = name;
        if (dialog.DoModal() != uikit::IDOK)
            return result;
        lastPosition = dialog.insertPosition;
        if (lastPacketKind)
            *lastPacketKind = dialog.packetType;
        name = TrimBlanks(dialog.name);
        if (name.empty()) {
            uikit::MessageBox(kEmptyName, {}, uikit::MB_ICONWARNING, parent);
            continue;
        }
        const bool after = dialog.insertPosition == 1;
        if (!insert(name, dialog.packetType, after)) {
            uikit::MessageBox(plat::Format("Cannot insert a new event named\n\n%s,\n\n%s an event with the same name "
                                           "exists",
                                           name.c_str(), rules.takenConjunction),
                              {}, uikit::MB_ICONWARNING, parent);
            continue;
        }
        result.changed = true;
        result.row = row + (after ? 1 : 0);
        return result;
    }
}

} // namespace

EventCommandResult InsertEvent(QWidget* parent, CEventPatternInterface& events, CSequencerTextEditInterface& text,
                               int sub, int currentRow, int& lastPosition)
{
    const int row = std::max(currentRow, 0);
    return RunInsertDialog(parent, CInsertEventDlg::kParallelTemplate, row, lastPosition, nullptr, EventNameRules{},
                           [&](const std::string& name, int, bool after) {
                               if (!events.InsertEventPattern(sub, row + (after ? 1 : 0), name, 0))
                                   return false;
                               text.SetSingleEventExpression(sub, 0, name);
                               return true;
                           });
}

EventCommandResult InsertPacketEvent(QWidget* parent, int currentRow, int& lastPosition, int& lastPacketKind,
                                     const std::function<bool(const std::string&, int, bool)>& insert,
                                     const EventNameRules& rules)
{
    return RunInsertDialog(parent, CInsertEventDlg::kPacketTemplate, std::max(currentRow, 0), lastPosition,
                           &lastPacketKind, rules, insert);
}

EventCommandResult InsertEvent(QWidget* parent, const EventNameRules& rules, int currentRow, int& lastPosition,
                               const std::function<bool(const std::string&, bool)>& insert)
{
    return RunInsertDialog(parent, CInsertEventDlg::kParallelTemplate, std::max(currentRow, 0), lastPosition, nullptr,
                           rules, [&](const std::string& name, int, bool after) { return insert(name, after); });
}

EventCommandResult RenameEvent(QWidget* parent, const EventNameRules& rules, const std::string& currentName,
                               int currentRow, const std::function<bool(const std::string&)>& rename)
{
    EventCommandResult result;
    if (currentRow < 0)
        return result;
    if (rules.anythingRow && currentRow == 0) {
        uikit::MessageBox(plat::Format("Not allowed to rename the %s event", "Anything"), {}, uikit::MB_ICONWARNING,
                          parent);
        return result;
    }
    std::string name = currentName;
    for (;;) {
        CRenameEventDlg dialog(parent);
        dialog.SetCaption(QStringLiteral("Rename Event"));
        dialog.sequencerSwitch = rules.sequencerWords ? 1 : 0;
        dialog.name = name;
        if (dialog.DoModal() != uikit::IDOK)
            return result;
        name = TrimBlanks(dialog.name);
        if (name.empty()) {
            uikit::MessageBox(kEmptyName, {}, uikit::MB_ICONWARNING, parent);
            continue;
        }
        if (!rename(name)) {
            uikit::MessageBox(plat::Format("Cannot rename event to\n\n%s,\n\nsince an event with the same name exists",
                                           name.c_str()),
                              {}, uikit::MB_ICONWARNING, parent);
            continue;
        }
        result.changed = true;
        result.row = currentRow;
        return result;
    }
}

EventCommandResult RenameEvent(QWidget* parent, CEventPatternInterface& events, CSequencerTextEditInterface& text,
                               int sub, int currentRow)
{
    if (currentRow < 0 || currentRow >= events.GetEventPatternCount(sub))
        return {};
    return RenameEvent(parent, EventNameRules{}, events.GetEventPatternName(sub, currentRow), currentRow,
                       [&](const std::string& name) {
                           if (!events.RenameEventPattern(sub, currentRow, name))
                               return false;
                           text.SetSingleEventExpression(sub, 0, name);
                           return true;
                       });
}

} // namespace setupui
