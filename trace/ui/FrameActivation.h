#pragma once
// A trace view follows the activation of its window in the workspace: it is
// told when its frame becomes the active window and when another window
// takes that place. The program losing the focus to another program, or
// for a moment to none while a dialog or menu comes and goes, leaves the
// view the active one (its frame stays the workspace's active window).

#include <functional>

class QObject;

namespace uikit {
class MdiChildFrame;
}

namespace traceui {

// Calls changed(active) on the frame's changes of the active state, as long
// as context lives; isActive tells the state last reported.
void FollowFrameActivation(uikit::MdiChildFrame* frame, QObject* context, std::function<bool()> isActive,
                           std::function<void(bool)> changed);

} // namespace traceui
