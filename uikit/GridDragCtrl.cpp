/*
 * Reads the grid's selection for copying, paste checks and drags, and switches its drop targets on
 * and off. The selection questions walk the base grid's first/next enumeration and leave the
 * decisions to CGridDragRules; cell texts come from the base GetCell. A drag takes two calls:
 * ArmDrag notes the start point, then ContinueDrag, called on mouse moves, starts it once the
 * pointer has gone far enough. Key modifiers are held only while the base key handler runs, for
 * HandleDeleteKey to read.
 */
#include "uikit/GridDragCtrl.h"

#include "grid/CGridDragRules.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/GridCell.h"
#include "uikit/GridDropTarget.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>

namespace uikit {

using grid::CGridDragRules;

GridDragCtrl::GridDragCtrl(QWidget* parent) : GridCtrl(parent) {}

namespace {

// The kit grid's selection enumeration for the rules.
struct GridEnum {
    // The walk's position is kept in the grid, not here, so a second walk begun before this one
    // ends would move it.
    explicit GridEnum(GridCtrl* grid)
        : first([grid](int* col, std::int32_t* row) { return grid->EnumFirstSelected(col, row); }),
          next([grid](int* col, std::int32_t* row) { return grid->EnumNextSelected(col, row); })
    {
    }
    CGridDragRules::EnumFn first, next;
};

// Goes through GetCell, so the text includes whatever OnGetCell puts in; the result is UTF-8.
std::string GridCellText(GridCtrl* grid, int col, std::int32_t row)
{
    GridCell cell;
    grid->GetCell(col, row, &cell);
    return cell.GetText().toStdString();
}

} // namespace

int GridDragCtrl::GetSelectionType()
{
    GridEnum e(this);
    return CGridDragRules::SelectionType(GetNumberRows(), GetNumberCols(), e.first, e.next);
}

void GridDragCtrl::GetSelectedRows(std::vector<std::uint32_t>* rows)
{
    GridEnum e(this);
    CGridDragRules::SelectedRows(e.first, e.next, rows);
}

void GridDragCtrl::GetSelectedColumns(std::vector<std::uint32_t>* cols)
{
    GridEnum e(this);
    CGridDragRules::SelectedColumns(e.first, e.next, cols);
}

void GridDragCtrl::GetSelectedColumnHeadings(std::string* text)
{
    std::vector<std::uint32_t> cols;
    GetSelectedColumns(&cols);
    std::vector<std::string> headings;
    headings.reserve(cols.size());
    for (std::uint32_t col : cols)
        headings.push_back(GridCellText(this, static_cast<int>(col), -1));
    CGridDragRules::AppendHeadingsLine(headings, text);
}

void GridDragCtrl::CopySelectedCells(std::string* text, bool cut)
{
    GridEnum e(this);
    std::vector<std::pair<int, std::int32_t>> copied;
    *text = CGridDragRules::CellsText(e.first, e.next, [&](int col, std::int32_t row) {
        // Noted during the walk and cleared only after it, so that writing cells can't disturb the
        // enumeration.
        copied.push_back({col, row});
        return GridCellText(this, col, row);
    });
    if (cut) {
        // The source merges what it is given, so the cleared cell carries an
        // empty text.
        GridCell cleared;
        cleared.SetText(QString());
        for (const auto& [col, row] : copied)
            SetCell(col, row, cleared);
        RedrawAll();
    }
}

// Returns 1 for a single cell's text, 2 for rows and 0 for neither, which leaves text untouched.
// The cell format wins when both are present.
int GridDragCtrl::GetClipboardText(std::string* text)
{
    const QMimeData* data = ClipboardData();
    if (std::optional<std::string> cell = PrivateText(data, ClipFormat::EventCell)) {
        *text = std::move(*cell);
        return 1;
    }
    if (std::optional<std::string> rows = PrivateText(data, ClipFormat::CmdListRow)) {
        *text = std::move(*rows);
        return 2;
    }
    return 0;
}

bool GridDragCtrl::IsPasteRefused()
{
    const QMimeData* data = ClipboardData();
    const std::optional<std::string> cell = PrivateText(data, ClipFormat::EventCell);
    const bool cmdList = HasClipFormat(data, ClipFormat::CmdListRow);
    const std::string heading = GetCurrentCol() >= 0 ? GridCellText(this, GetCurrentCol(), -1) : std::string();
    return CGridDragRules::IsPasteRefused(GetSelectionType(), cell, cmdList, heading);
}

namespace {

// Repeating a call with the same enable value changes nothing. The pointer goes back to null on
// removal, so a later enable makes a new target.
void SetGridDropTarget(GridDragCtrl* grid, GridDropTarget** target, GridDropTarget::Area area, bool enable)
{
    if (enable && !*target) {
        *target = new GridDropTarget(grid, area);
        grid->viewport()->installEventFilter(*target);
    } else if (!enable && *target) {
        grid->viewport()->removeEventFilter(*target);
        delete *target;
        *target = nullptr;
    }
}

} // namespace

void GridDragCtrl::EnableGridDropTarget(bool enable)
{
    SetGridDropTarget(this, &cellTarget_, GridDropTarget::Area::Cells, enable);
    UpdateAcceptDrops();
}

void GridDragCtrl::EnableSideHeadingDropTarget(bool enable)
{
    SetGridDropTarget(this, &sideTarget_, GridDropTarget::Area::SideHeading, enable);
    UpdateAcceptDrops();
}

// Both targets share one viewport, so switching one off must not stop drops for the other.
void GridDragCtrl::UpdateAcceptDrops() { viewport()->setAcceptDrops(cellTarget_ || sideTarget_); }

Qt::DropAction GridDragCtrl::StartDrag(QMimeData* data)
{
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Blocks until the drop or cancel; the QDrag owns the data by then.
    return drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void GridDragCtrl::ArmDrag(const QPoint& point)
{
    dragArmed_ = true;
    dragPoint_ = point;
}

void GridDragCtrl::ContinueDrag(const QPoint& point, Qt::MouseButtons buttons, const std::function<QMimeData*()>& data)
{
    if (!dragArmed_ || !(buttons & Qt::LeftButton))
        return;
    // Horizontal and vertical distances are added: with a start distance of 10, a move of (6, 3)
    // waits and (6, 4) starts.
    if ((point - dragPoint_).manhattanLength() < QApplication::startDragDistance())
        return;
    // Disarmed before the drag runs its own event loop, so further moves can't start a second one.
    // Null data also uses up the arming.
    dragArmed_ = false;
    if (QMimeData* carried = data ? data() : nullptr) {
        ++dragsStarted_;
        StartDrag(carried);
    }
}

void GridDragCtrl::keyPressEvent(QKeyEvent* event)
{
    keyModifiers_ = event->modifiers();
    GridCtrl::keyPressEvent(event);
    keyModifiers_ = {};
}

// True means the key was used. Outside keyPressEvent the stored modifiers are empty, so Delete
// then takes the OnEditDelete branch.
bool GridDragCtrl::HandleDeleteKey(int key)
{
    if (key != Qt::Key_Delete)
        return false;
    if (keyModifiers_ & Qt::ControlModifier)
        ClearSelectedCells();
    else
        OnEditDelete();
    return true;
}

} // namespace uikit
