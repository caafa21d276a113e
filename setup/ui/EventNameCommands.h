#pragma once
// Insert Event and Rename Event of an analyzer sub-setup's events: the
// dialog runs until it is cancelled or the change is made; an empty name
// and a name that exists are refused with their messages and the dialog
// opens again. The new name becomes the first sequencer's single event
// expression. The caller marks the document modified and refreshes.

#include <functional>
#include <string>

class CEventPatternInterface;
class CSequencerTextEditInterface;
class QWidget;

namespace setupui {

struct EventCommandResult {
    bool changed = false;
    int row = -1;   // the row of the inserted or renamed event
};

// How a setup names its events. The analyzer's: row 0 "Anything" (insert
// only after it, never renamed), the sequencer's words reserved, "since" in
// the message of a taken name. The statistics setup's: no fixed row, the
// words reserved by the counter expressions, and its own conjunction.
struct EventNameRules {
    bool anythingRow = true;
    bool sequencerWords = true;
    const char* takenConjunction = "since";
};

// The dialogs over any event source: insert makes the event (name, after)
// and answers false when the name is taken; rename likewise.
EventCommandResult InsertEvent(QWidget* parent, const EventNameRules& rules, int currentRow, int& lastPosition,
                               const std::function<bool(const std::string&, bool)>& insert);
EventCommandResult RenameEvent(QWidget* parent, const EventNameRules& rules, const std::string& currentName,
                               int currentRow, const std::function<bool(const std::string&)>& rename);

// Inserts before or after the current row (after, fixed, on row 0); the
// position chosen is remembered in lastPosition.
EventCommandResult InsertEvent(QWidget* parent, CEventPatternInterface& events, CSequencerTextEditInterface& text,
                               int sub, int currentRow, int& lastPosition);
// The packet editors' form (dialog 373 with the packet kinds): the chosen
// position and packet kind are remembered; insert makes the event (name,
// packet kind, after) and answers false when the name is taken. The name
// goes to the first sequencer only when notify is set.
EventCommandResult InsertPacketEvent(QWidget* parent, int currentRow, int& lastPosition, int& lastPacketKind,
                                     const std::function<bool(const std::string&, int, bool)>& insert,
                                     const EventNameRules& rules = {});
// Row 0 ("Anything") cannot be renamed.
EventCommandResult RenameEvent(QWidget* parent, CEventPatternInterface& events, CSequencerTextEditInterface& text,
                               int sub, int currentRow);

} // namespace setupui
