#pragma once
// The status log pane until the full pane (log and Current Status pages,
// options) is in place: time-stamped lines in the output history control,
// blue for information and red for errors, selectable with the mouse or
// Shift+arrows and copied with Ctrl+C or the context menu.

#include "app/ui/StatusLogInterface.h"
#include "grid/ui/CHistoryCtrl.h"

class CBasicStatusLog : public grid::CHistoryCtrl, public IStatusLog {
    Q_OBJECT
public:
    explicit CBasicStatusLog(QWidget* parent = nullptr);

    void AddMessage(int kind, const std::string& text) override;
    void SetCurrentStatus(int line, int kind, const std::string& text) override;
    void SetModuleIndicator(int index, unsigned bitmapId) override {}
    bool GetMoveToTop() const override { return false; }
    // Kept for the Current Status page, which belongs to the full pane.
    void SetPcMemoryTarget(WdSystemMemory_T memory) override { pcMemoryTarget_ = memory; }
    const WdSystemMemory_T& GetPcMemoryTarget() const { return pcMemoryTarget_; }

    // All lines, one "\n" between two.
    QString toPlainText() const;
    // The last line and its kind (by its colour).
    QString LastLine(int* kind = nullptr) const;

    static constexpr int kMaxLines = 5000;

private:
    void ShowContextMenu(const QPoint& globalPos);

    WdSystemMemory_T pcMemoryTarget_{};
};
