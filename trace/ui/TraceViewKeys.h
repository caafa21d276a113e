#pragma once
// The keys of the trace windows of both trace kinds (the trace document's
// accelerator table): the marker, jump, search, bookmark, edge, split
// completion and zoom commands. Delete and Insert are the Edit menu's keys
// already, Ctrl+Right and Ctrl+Left the displays' own.

#include "resources/ResourceIds.h"

#include <QKeySequence>

#include <span>

class QWidget;

namespace traceui {

struct TraceViewKey {
    QKeySequence key;
    res::Id command;
};
std::span<const TraceViewKey> TraceViewKeys();

// Gives the view (and its children) the keys: each one runs its command
// through the main window, as a menu would, so that a disabled command
// does nothing.
void InstallTraceViewKeys(QWidget* view);

} // namespace traceui
