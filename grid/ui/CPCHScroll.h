#pragma once
// The packet grid's horizontal scroll bar (columns; hidden in wrap mode).

#include <QScrollBar>

namespace grid {

class CPacketCtrl;

class CPCHScroll : public QScrollBar {
    Q_OBJECT
public:
    explicit CPCHScroll(CPacketCtrl* ctrl);
    void UpdateHorizontalBar();

private:
    void OnAction(int action);
    CPacketCtrl* ctrl_;
    double toBar_ = 1.0, toGrid_ = 1.0;
    int lastMax_ = -1;
    bool updating_ = false;
};

} // namespace grid
