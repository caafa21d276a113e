#pragma once
// The state that an update handler gives a command: enabled, checked and,
// when disabled, the reason the status bar shows.

#include "resources/ResourceIds.h"

#include <string>

namespace uikit {

struct CmdUI {
    explicit CmdUI(res::Id commandId) : id(commandId) {}

    void Enable(bool on = true, std::string why = {}) {
        enabled = on;
        reason = on ? std::string() : std::move(why);
    }
    void SetCheck(bool on = true) {
        checkable = true;
        checked = on;
    }

    res::Id id;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    std::string reason;      // why it is disabled ("" when no reason is given)
};

} // namespace uikit
