#pragma once
// The packet details pane's payload list: the output log that tells its
// owner after every resize (the automatic row length follows the width).

#include "grid/ui/CHistoryCtrl.h"

namespace grid {

class CPacketDetailsHistoryCtrl : public CHistoryCtrl {
    Q_OBJECT
public:
    explicit CPacketDetailsHistoryCtrl(QWidget* parent = nullptr, int maxLines = 1000);

signals:
    // After the default resize handling.
    void resized();

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace grid
