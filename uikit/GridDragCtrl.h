#pragma once
// The layer the program's editable kit grids share: copying, cutting,
// pasting and dragging cells and rows in the private clipboard formats, and
// two drop targets: the cell area and the row heading (side heading) area.
// Dragged data is offered for copying only. Subclasses decide in OnDropText
// what they accept and what a drop does.

#include "uikit/GridCtrl.h"

#include <QPoint>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace uikit {

class GridDropTarget;

class GridDragCtrl : public GridCtrl {
    Q_OBJECT
public:
    explicit GridDragCtrl(QWidget* parent = nullptr);

    // 0 nothing, 1 cells, 2 one whole row, 3 rows, 6 everything.
    int GetSelectionType();
    void GetSelectedRows(std::vector<std::uint32_t>* rows);
    void GetSelectedColumns(std::vector<std::uint32_t>* cols);
    // Appends each selected column's heading and a tab, then a newline.
    void GetSelectedColumnHeadings(std::string* text);
    // The cells text of the selection; with cut the cells are cleared.
    void CopySelectedCells(std::string* text, bool cut);
    // "QUORBIT_EVENT_CELL" (1) or else "QUORBIT_CMDLIST_ROW" (2) from the
    // clipboard into text; 0 with neither, text untouched.
    int GetClipboardText(std::string* text);
    // Whether Paste must be disabled now.
    bool IsPasteRefused();

    // Drop targets on the cell area and on the row heading area.
    void EnableGridDropTarget(bool enable);
    void EnableSideHeadingDropTarget(bool enable);
    // The registered targets, null while not registered.
    GridDropTarget* GridDropTargetHandler() const { return cellTarget_; }
    GridDropTarget* SideHeadingDropTargetHandler() const { return sideTarget_; }

    // Dragged text at a cell: kind 1 cells ("QUORBIT_EVENT_CELL"), kind 2
    // rows. apply 0 asks whether it may be dropped there (the answer is the
    // effect shown), apply 1 pastes it. The default accepts nothing.
    virtual int OnDropText(int col, std::int32_t row, int kind, const std::string& text, int apply) { return 0; }

    // Starts dragging data (owned by the drag from then on) with the copy
    // effect only; the action the drop took.
    Qt::DropAction StartDrag(QMimeData* data);

    // The drags started so far.
    int GetDragsStarted() const { return dragsStarted_; }

    // The event grids' Delete key: with Ctrl it clears the selected cells,
    // without it runs the Delete command. True when the key was Delete.
    bool HandleDeleteKey(int key);
    virtual void ClearSelectedCells() {}
    virtual void OnEditDelete() {}

protected:
    // The drag layer's rule for a left press on a cell: the grid arms a
    // drag (of what data gives, a copy) when the pressed cell may be
    // dragged; the drag starts once the pressed mouse has moved the start
    // distance (ContinueDrag from OnMouseMove), and not again until armed.
    void ArmDrag(const QPoint& point);
    void DisarmDrag() { dragArmed_ = false; }
    void ContinueDrag(const QPoint& point, Qt::MouseButtons buttons, const std::function<QMimeData*()>& data);

    // Records the key's modifiers for HandleDeleteKey while the grid
    // handles the press.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateAcceptDrops();

    GridDropTarget* cellTarget_ = nullptr;
    GridDropTarget* sideTarget_ = nullptr;
    Qt::KeyboardModifiers keyModifiers_;
    bool dragArmed_ = false;
    QPoint dragPoint_;
    int dragsStarted_ = 0;
};

} // namespace uikit
