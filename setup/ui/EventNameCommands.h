#pragma once
// Insert Event and Rename Event of an analyzer sub-setup's events: the
// dialog runs until it is cancelled or the change is made; an empty name
// and a name that exists are refused with their messages and the dialog
// opens again. The new name becomes the first sequencer's single event
// expression. The caller marks the document modified and refreshes.

#include <string>

class CEventPatternInterface;
class CSequencerTextEditInterface;
class QWidget;

namespace setupui {

struct EventCommandResult {
    bool changed = false;
    int row = -1;   // the row of the inserted or renamed event
};

// Inserts before or after the current row (after, fixed, on row 0); the
// position chosen is remembered in lastPosition.
EventCommandResult InsertEvent(QWidget* parent, CEventPatternInterface& events, CSequencerTextEditInterface& text,
                               int sub, int currentRow, int& lastPosition);
// Row 0 ("Anything") cannot be renamed.
EventCommandResult RenameEvent(QWidget* parent, CEventPatternInterface& events, CSequencerTextEditInterface& text,
                               int sub, int currentRow);

} // namespace setupui
