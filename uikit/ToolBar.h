#pragma once
// A toolbar built from a toolbar resource. Its buttons are the frame's
// command actions, each with its tooltip (the tip text of the command
// string), enabled or not; while the mouse rests on a disabled button the
// frame's status bar shows why it is disabled.

#include "resources/ResourceIds.h"

#include <QToolBar>

namespace uikit {

class MdiFrame;

class ToolBar : public QToolBar {
    Q_OBJECT
public:
    ToolBar(MdiFrame* frame, res::Id resourceId, res::Id barId, const QString& title);

    // Loads the buttons of the resource; false when there is no such resource.
    bool LoadToolBar();
    res::Id ResourceId() const { return resourceId_; }
    res::Id BarId() const { return barId_; }
    // The command of the button at a position in the bar (0 when none).
    res::Id CommandAt(const QPoint& pos) const;

protected:
    bool event(QEvent* event) override;

private:
    MdiFrame* frame_;
    res::Id resourceId_;
    res::Id barId_;
    res::Id hovered_ = 0;
};

} // namespace uikit
