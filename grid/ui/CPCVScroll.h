#pragma once
// The packet grid's vertical scroll bar. Above 1000 possible first rows the
// bar runs 0 to 1000 and scales; tracking mode 1 follows the thumb while it
// is dragged, mode 2 is a stepping bar (0 to 2, thumb fixed at 1).

#include <QScrollBar>

namespace grid {

class CPacketCtrl;

class CPCVScroll : public QScrollBar {
    Q_OBJECT
public:
    explicit CPCVScroll(CPacketCtrl* ctrl);
    void UpdateVerticalBar();
    double ToBar() const { return toBar_; }
    double ToGrid() const { return toGrid_; }

private:
    void OnAction(int action);
    CPacketCtrl* ctrl_;
    double toBar_ = 1.0, toGrid_ = 1.0;
    long lastMax_ = -2;
    int lastTracking_ = -2;
    int trackPosition_ = 0;
    bool updating_ = false;
};

} // namespace grid
