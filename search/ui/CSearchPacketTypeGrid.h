#pragma once
// The check-box grid of the packet-type search page: one column per packet
// class headed by the class, one cell per type, each a tri-state check box
// drawn as a picture. A click on the picture, a double click on a cell or a
// heading and the space key toggle; every change is reported (code -151,
// column, row, state).

#include "search/CPacketTypeStates.h"
#include "uikit/GridCtrl.h"

#include <QPixmap>

namespace searchpacket {
struct PacketTypeLayout;
}

class CSearchPacketTypeGrid : public uikit::GridCtrl {
    Q_OBJECT
public:
    static constexpr int kNotifyCode = -151;
    // The pictures of states 0 to 7 (resources 229, 225, 226, 230, 225, 228, 228, 371).
    static int PictureId(int state);
    static QPixmap StatePicture(int state);

    explicit CSearchPacketTypeGrid(QWidget* parent = nullptr);
    // The id the notification carries (the page's control 1218).
    void SetControlId(int id) { controlId_ = id; }

    // The texts and pictures of a binding; states as given.
    void Fill(const searchpacket::PacketTypeLayout& layout, const searchpacket::CPacketTypeStates& states);
    // Nothing left: no rows, no columns.
    void Clear();

    void SetCellState(int col, int row, int state);
    int GetCellState(int col, int row) const { return states_.GetCellState(col, row); }
    void ChangeCellState(int col, int row, int action);
    const searchpacket::CPacketTypeStates& States() const { return states_; }

    // The default row height: the height of "Wj" in the grid's font plus 4.
    void FitRowHeightToFont() { FitRowHeightToFont(*this); }
    // The same for any of the small kit grids (the search grid too).
    static void FitRowHeightToFont(uikit::GridCtrl& grid);

    // Where a cell's (or heading's) picture stands inside the cell's rectangle.
    static QRect PictureRect(const QRect& cell);

    int OnCanMove(int oldCol, std::int32_t oldRow, int newCol, std::int32_t newRow) override;
    void OnLClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point, int processed) override;
    void OnTH_LClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point,
                       int processed) override;
    void OnDClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) override;
    void OnTH_DClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) override;
    void OnKeyDown(int* key, int processed) override;

signals:
    // After every change ChangeCellState made: the grid's id, -151, the
    // cell and its new state.
    void cellStateChanged(int id, int code, int col, int row, int state);

private:
    void ShowState(int col, int row);

    searchpacket::CPacketTypeStates states_;
    int controlId_ = 1218;
};
