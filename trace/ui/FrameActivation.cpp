#include "trace/ui/FrameActivation.h"

#include "uikit/MdiChildFrame.h"

#include <QGuiApplication>
#include <QMdiArea>

namespace traceui {

void FollowFrameActivation(uikit::MdiChildFrame* frame, QObject* context, std::function<bool()> isActive,
                           std::function<void(bool)> changed)
{
    if (!frame)
        return;
    QObject::connect(frame, &QMdiSubWindow::windowStateChanged, context,
                     [frame, isActive = std::move(isActive), changed = std::move(changed)](Qt::WindowStates,
                                                                                            Qt::WindowStates now) {
                         const bool active = now.testFlag(Qt::WindowActive);
                         // The program lost the focus, or the frame is still
                         // the workspace's current window: no other view took
                         // this one's place.
                         if (!active && (QGuiApplication::applicationState() != Qt::ApplicationActive ||
                                         (frame->mdiArea() && frame->mdiArea()->currentSubWindow() == frame)))
                             return;
                         if (active != isActive())
                             changed(active);
                     });
}

} // namespace traceui
