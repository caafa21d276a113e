/*
 * Looks a command up in a table for running it or one for its state, trying the exact id first and
 * then the ranges in the order they were added. True means a handler was called; false lets the
 * caller try another target.
 */
#include "uikit/CommandTarget.h"

namespace uikit {

// Registering an id again replaces its handler, whereas overlapping ranges all stay and the first
// added wins.
void CommandTarget::OnCommand(res::Id id, Handler handler) { handlers_[id] = std::move(handler); }

void CommandTarget::OnCommandRange(res::Id first, res::Id last, RangeHandler handler) {
    ranges_.push_back({first, last, std::move(handler)});
}

void CommandTarget::OnUpdate(res::Id id, UpdateHandler handler) { updates_[id] = std::move(handler); }

void CommandTarget::OnUpdateRange(res::Id first, res::Id last, std::function<void(CmdUI&)> handler) {
    updateRanges_.push_back({first, last, std::move(handler)});
}

bool CommandTarget::HasCommandHandler(res::Id id) const {
    if (handlers_.count(id)) return true;
    for (const Range& r : ranges_)
        if (id >= r.first && id <= r.last) return true;
    return false;
}

bool CommandTarget::OnCmdMsg(res::Id id) {
    if (auto it = handlers_.find(id); it != handlers_.end()) {
        Handler h = it->second;   // the handler may change the table
        h();
        return true;
    }
    for (const Range& r : ranges_) {
        if (id >= r.first && id <= r.last) {
            // Copied because h may add a range, and the growing vector would then destroy the
            // handler while it runs.
            RangeHandler h = r.handler;
            h(id);
            return true;
        }
    }
    return false;
}

bool CommandTarget::OnUpdateCmdUI(CmdUI& ui) {
    if (auto it = updates_.find(ui.id); it != updates_.end()) {
        it->second(ui);
        return true;
    }
    for (const UpdateRange& r : updateRanges_) {
        if (ui.id >= r.first && ui.id <= r.last) {
            r.handler(ui);
            return true;
        }
    }
    return false;
}

} // namespace uikit
