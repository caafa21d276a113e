#pragma once
// A grid of protocol checks: every cell that carries a check shows its
// name beside the picture of its state (a lamp, or on PCI Express an arrow
// pair for the two link directions). A top heading cell carries a group
// and shows the state computed from its column. Changes are reported to
// the view through checkNotify: flag 8 for each cell whose state changed,
// flag 2 at the end of one user action.

#include "uikit/GridCtrl.h"

#include <QLabel>
#include <QPointer>

#include <cstdint>
#include <map>
#include <utility>

class QLabel;
struct ProtocolRuleRecord;

namespace pchk {

class CBATgrid : public uikit::GridCtrl {
    Q_OBJECT
public:
    static constexpr unsigned kFlagCellChanged = 8;
    static constexpr unsigned kFlagActionDone = 2;

    explicit CBATgrid(bool pciExpress, QWidget* parent = nullptr);

    bool IsPciExpress() const { return pciExpress_; }
    // Clears every node and state (the cells' texts stay to the caller).
    void ClearChecks();
    // Puts a check or group (row -1: the top heading) into a cell with its
    // name and the disabled state.
    void SetCheckCell(int col, std::int32_t row, const ProtocolRuleRecord* node);
    const ProtocolRuleRecord* Node(int col, std::int32_t row) const;

    int GetCellState(int col, std::int32_t row, int direction) const;
    // Gives the cell the picture of state0 + 8 * state1 and redraws it.
    void SetCellImage(int col, std::int32_t row, int state0, int state1);
    // Applies the actions (one per direction; the second only on PCI
    // Express); true when a state changed.
    bool SetCellState(int col, std::int32_t row, int action0, int action1, bool notify);
    // The label whose text shows the current cell's description.
    void SetDetailsWindow(QLabel* details) { details_ = details; }

signals:
    void checkNotify(int col, int row, unsigned flags, int image);
    void contextMenuAt(const QPoint& globalPos);

protected:
    int OnCanMove(int oldCol, std::int32_t oldRow, int newCol, std::int32_t newRow) override;
    void OnCellChange(int oldCol, int newCol, std::int32_t oldRow, std::int32_t newRow) override;
    void OnKeyDown(int* key, int processed) override;
    void OnDClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) override;
    void OnTH_DClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) override;
    void OnRClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point, int processed) override;
    int OnHint(int col, std::int32_t row, int section, QString* text) override;
    int OnTH_Hint(int col, std::int32_t row, int section, QString* text) override;

private:
    using Key = std::pair<int, std::int32_t>;
    void Changed(int col, std::int32_t row);
    void RecomputeHeading(int col);
    void DoubleClick(int col, std::int32_t row, const QRect& rect, const QPoint& point);

    bool pciExpress_;
    std::map<Key, const ProtocolRuleRecord*> nodes_;
    std::map<Key, int> images_;
    QPointer<QLabel> details_;
};

} // namespace pchk
