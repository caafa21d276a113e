#pragma once
// The program's grid engine: a scroll area that paints its viewport itself,
// fetching from its data source only the cells it paints. Rows and columns
// may number up to 2^31-1; a row or column of size 0 is hidden but keeps its
// index. Side heading columns are -1 (next to the cells) and -2, top heading
// rows -1 (next to the cells) and -2; the corner button lies above the side
// heading. Program grids derive and override the notifications.

#include "grid/CBookmarkList.h"
#include "grid/CGridAxis.h"
#include "grid/CMarkerSet.h"
#include "uikit/CellTypeParam.h"
#include "uikit/GridCell.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QHash>
#include <QPen>
#include <QPixmap>
#include <QSet>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <vector>

class QLineEdit;
class QMimeData;
class QTimer;

namespace uikit {

class GridCellType;
class GridDataSource;
class GridMemDataSource;
class GridPrint;

class GridCtrl : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kCellMargin = 3;
    // Indices of the built-in cell types.
    enum : int { kTypeNormal = 0, kTypeDropList = 1, kTypeSpin = 2, kTypeCheckBox = 3, kTypeArrow = 4 };
    // Current-cell modes (bits): focus frame, highlighted current row.
    enum : int { kCurrentFocus = 1, kCurrentHighlightRow = 2 };
    // Where a point lies.
    enum : int { kSectionCell = 0, kSectionTopHeading = 1, kSectionSideHeading = 2, kSectionCorner = 3 };

    explicit GridCtrl(QWidget* parent = nullptr);
    ~GridCtrl() override;

    // Data.
    void SetDataSource(GridDataSource* source); // null: the built-in memory source
    GridDataSource* GetDataSource() const { return source_; }
    // The cell with the grid's defaults and the source's properties, after OnGetCell.
    int GetCell(int col, std::int32_t row, GridCell* cell);
    int SetCell(int col, std::int32_t row, const GridCell& cell);
    void QuickSetText(int col, std::int32_t row, const QString& text);
    int AddCellType(GridCellType* type); // not owned; returns its index
    GridCellType* GetCellType(int index) const;

    // Rows and columns.
    int SetNumberRows(std::int32_t rows, bool redraw = true);
    std::int32_t GetNumberRows() const { return rows_.Count(); }
    int SetNumberCols(int cols, bool redraw = true);
    int GetNumberCols() const { return cols_.Count(); }
    void SetDefRowHeight(int height);
    int GetDefRowHeight() const { return rows_.DefaultSize(); }
    void SetDefColWidth(int width);
    void SetUniformRowHeight(bool uniform);
    // On: every column is the default width and per-column widths are dropped.
    void SetUniformColWidth(bool uniform);
    // With redraw false, many rows can be set and the view redrawn once.
    int SetRowHeight(std::int32_t row, int height, bool redraw = true);
    // One pass over a run of rows; with keepHidden, hidden rows stay hidden.
    int SetRowHeights(std::int32_t first, std::int32_t count, int height, bool keepHidden = false);
    // Many row height writes as one: between Begin and End (which nest),
    // SetRowHeights only stores the heights; the last End rebuilds the
    // row sums, the scroll bars and the painting once.
    void BeginRowHeights();
    void EndRowHeights();
    int GetRowHeight(std::int32_t row) const;
    int SetColWidth(int col, int width);
    int GetColWidth(int col) const;
    int SetTH_NumberRows(int rows);
    int GetTH_NumberRows() const { return headingRows_; }
    int SetTH_RowHeight(int row, int height);
    int SetSH_NumberCols(int cols);
    int GetSH_NumberCols() const { return sideCols_; }
    int SetLockRowNum(int rows);
    int SetLockColNum(int cols);
    // Joins a block of cells (heading cells too) into one drawn like its
    // first cell.
    int JoinCells(int col1, std::int32_t row1, int col2, std::int32_t row2);
    int UnJoinCells(int col, std::int32_t row);
    bool GetJoinRange(int col, std::int32_t row, int* col1, std::int32_t* row1, int* col2, std::int32_t* row2) const;
    // Column position -> the source's column.
    int SetColTranslation(int col, int sourceCol);
    int GetColTranslation(int col) const;
    // Widens columns to their widest text over the headings and the first rows.
    int BestFit(int startCol, int endCol, int rowsToScan);
    // Best fit measured on runs of shown rows: each run from its first row
    // (or the next shown one) for its number of rows; headings always.
    struct RowRun {
        std::int32_t first = 0;
        int count = 0;
    };
    int BestFit(int startCol, int endCol, const std::vector<RowRun>& runs);
    // Shares the width left by the other columns among startCol..endCol.
    int FitToWindow(int startCol, int endCol);
    // Whether a heading cell's text is wider than the cell (it is drawn cut
    // at the end with an ellipsis); the whole text into full.
    bool HeadingElided(int col, std::int32_t row, QString* full = nullptr);
    const grid::CGridAxis& RowAxis() const { return rows_; }
    const grid::CGridAxis& ColAxis() const { return cols_; }

    // Moving and scrolling.
    int GotoCell(int col, std::int32_t row);
    int GotoRow(std::int32_t row) { return GotoCell(currentCol_ < 0 ? 0 : currentCol_, row); }
    int GotoCol(int col) { return GotoCell(col, currentRow_ < 0 ? 0 : currentRow_); }
    // A jump: as GotoCell, but a target out of view comes to the middle of
    // the view along the line axis (rows, or columns when transposed).
    int JumpToCell(int col, std::int32_t row);
    int GetCurrentCol() const { return currentCol_; }
    std::int32_t GetCurrentRow() const { return currentRow_; }
    int SetTopRow(std::int32_t row);
    std::int32_t GetTopRow() const { return topRow_; }
    int SetLeftCol(int col);
    int GetLeftCol() const { return leftCol_; }
    // The last column in the scroll area, partly shown or whole.
    int GetRightCol() const;
    std::int32_t GetBottomRow() const;
    void SetCurrentCellMode(int mode);
    // Held arrow keys step (repeats / divisor)^3 + 1 rows; 0 off.
    void SetBallisticMode(int divisor) { ballistic_ = divisor < 0 ? 0 : divisor; }
    // 1: the view follows the thumb while it is dragged.
    void SetVScrollMode(int mode) { vTracking_ = mode; }
    void UseHints(bool on) { hints_ = on; }

    // Selection.
    void SetMultiSelectMode(bool on);
    int SelectRange(int col1, std::int32_t row1, int col2, std::int32_t row2);
    void ClearSelections();
    bool IsSelected(int col, std::int32_t row) const;
    // Row-major over the selection's bounds; 1 at the end.
    int EnumFirstSelected(int* col, std::int32_t* row);
    int EnumNextSelected(int* col, std::int32_t* row);

    // In-cell edit.
    int StartEdit(int key = 0);
    void SetEditWidget(QLineEdit* edit); // not owned; null: the grid's own
    bool IsEditing() const { return editing_; }

    // Markers and bookmarks on the line axis: rows, or columns when transposed.
    void SetTransposed(bool transposed);
    bool IsTransposed() const { return transposed_; }
    int SetMarker(int index, std::int32_t line);
    const grid::CMarkerSet& Markers() const { return markers_; }
    grid::CBookmarkList& Bookmarks() { return bookmarks_; }
    void RedrawLine(std::int32_t line);

    // Printing a range across pages (see GridPrint): options (GridPrint's
    // kTopHeading ... kFrame), the page count of a range, then each page.
    int PrintSetOption(int option, int value);
    int PrintGetOption(int option) const;
    int PrintInit(const QPaintDevice* device, int startCol, std::int32_t startRow, int endCol, std::int32_t endRow);
    int PrintPage(QPainter* painter, int page);
    // One cell as printed: no focus frame, no selection highlight.
    void PrintCell(QPainter* painter, int col, std::int32_t row, const QRect& rect);

    // Geometry in viewport pixels.
    int GetCellRect(int col, std::int32_t row, QRect* rect) const;
    int GetCellFromPoint(int x, int y, int* col, std::int32_t* row) const;
    void RedrawAll();
    void RedrawRow(std::int32_t row);
    void RedrawCell(int col, std::int32_t row);

    // Notifications; the defaults allow and do nothing.
    virtual void OnSetup() {}
    virtual int OnCanMove(int oldCol, std::int32_t oldRow, int newCol, std::int32_t newRow) { return 1; }
    virtual int OnCanViewMove(int oldCol, std::int32_t oldRow, int newCol, std::int32_t newRow) { return 1; }
    virtual void OnRowChange(std::int32_t oldRow, std::int32_t newRow) {}
    virtual void OnColChange(int oldCol, int newCol) {}
    virtual void OnCellChange(int oldCol, int newCol, std::int32_t oldRow, std::int32_t newRow) {}
    virtual void OnTopRowChange(std::int32_t oldRow, std::int32_t newRow) {}
    virtual void OnLeftColChange(int oldCol, int newCol) {}
    virtual void OnLClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point, int processed) {}
    virtual void OnRClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point, int processed) {}
    virtual void OnDClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) {}
    virtual void OnTH_LClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point, int processed) {}
    virtual void OnSH_LClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point, int processed) {}
    // Double clicks on a top heading cell (row < 0, col >= 0) and on a side
    // heading cell (col < 0, row >= 0).
    virtual void OnTH_DClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) {}
    virtual void OnSH_DClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) {}
    virtual void OnCB_LClicked(int updn, const QRect& rect, const QPoint& point, int processed) {}
    virtual void OnMouseMove(int col, std::int32_t row, const QPoint& point, Qt::MouseButtons buttons, int processed) {}
    virtual void OnKeyDown(int* key, int processed) {}
    virtual void OnCharDown(QChar* character, int processed) {}
    // Fill text (rich text allowed) and return nonzero to show a hint.
    virtual int OnHint(int col, std::int32_t row, int section, QString* text) { return 0; }
    virtual int OnTH_Hint(int col, std::int32_t row, int section, QString* text) { return 0; }
    virtual int OnSH_Hint(int col, std::int32_t row, int section, QString* text) { return 0; }
    virtual int OnCanColSwap(int fromCol, int toCol) { return 1; }
    // Sizing the side heading by dragging its right border: whether it may
    // start (the default: no), then each new total width, which the hook may
    // change. The column next to the cells (-1) takes the difference.
    virtual int OnCanSizeSideHdg() { return 0; }
    virtual void OnSideHdgSizing(int* width) {}
    // Sizing a column by dragging the right border of its top heading:
    // whether the column may be sized (the default: no), then each new
    // width, which the hook may change.
    virtual int OnCanSizeCol(int col) { return 0; }
    virtual void OnColSizing(int col, int* width) {}
    virtual void OnColSwapped(int fromCol, int toCol) {}
    virtual void OnGetCell(int col, std::int32_t row, GridCell* cell) {}
    virtual int OnCellTypeNotify(int typeIndex, int col, std::int32_t row, int code, const CellTypeParam& param) { return 1; }
    virtual int OnEditStart(int col, std::int32_t row, QLineEdit** edit) { return 1; }
    virtual int OnEditFinish(int col, std::int32_t row, QLineEdit* edit, const QString& text, bool cancelled) { return 1; }
    // An edit ended by Tab, Shift+Tab, Enter, Up or Down continues at
    // (*newCol, *newRow), which may be changed; 0 ends editing there. Tab and
    // Enter past the last column continue in the next row's first, Shift+Tab
    // before the first in the previous row's last; off the grid it ends.
    virtual int OnEditContinue(int oldCol, std::int32_t oldRow, int* newCol, std::int32_t* newRow) { return 1; }
    // Drag hooks, asked by the grid's drop targets: the drop effect (0 none,
    // non-zero copy) for data entering the grid, passing over a cell and
    // dropped on it. Side heading cells come with column -1.
    virtual int OnDragEnter(const QMimeData* data) { return 0; }
    virtual int OnDragOver(const QMimeData* data, int col, std::int32_t row) { return 0; }
    virtual int OnDragDrop(const QMimeData* data, int col, std::int32_t row) { return 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override {}

private:
    struct Span {
        int index;
        int pos;
        int size;
    };
    struct Join {
        int col1, col2;
        std::int32_t row1, row2;
    };

    // One axis as the layout sees it: rows with the top heading, or columns
    // with the side heading.
    struct AxisView {
        const grid::CGridAxis* axis;
        int headings;
        const int* headingSizes; // [0] for -1, [1] for -2
        int lock;
        std::int32_t first;
        int headingTotal;
        int length;
    };
    AxisView RowView() const;
    AxisView ColView() const;
    static bool SpanOf(const AxisView& view, std::int32_t index, int* pos, int* size);
    static std::int32_t MaxFirstOf(const AxisView& view);
    static std::int32_t FitFirstOf(const AxisView& view, std::int32_t target);
    // The first item that puts the target in the middle of the view, or the
    // current first when the target is wholly in view already.
    static std::int32_t CentreFirstOf(const AxisView& view, std::int32_t target);
    static std::int32_t StepShown(const grid::CGridAxis& axis, std::int32_t from, int steps);

    int SideWidth() const;
    int TopHeight() const;
    int DataTop() const;
    int DataLeft() const;
    int ScrollHeight() const;
    int ScrollWidth() const;
    bool RowSpan(std::int32_t row, int* y, int* h) const;
    bool ColSpan(int col, int* x, int* w) const;
    std::vector<Span> VisibleCols() const;
    std::int32_t MaxTopRow() const;
    int MaxLeftCol() const;
    std::int32_t FitTop(std::int32_t row) const;
    int FitLeft(int col) const;
    std::int32_t StepShownRow(std::int32_t from, int steps) const;
    int StepShownCol(int from, int steps) const;
    int MoveTo(int col, std::int32_t row, std::int32_t top, int left);
    void ApplyMove(int col, std::int32_t row, std::int32_t top, int left);
    void UpdateAfterMove(std::int32_t oldTop, int oldLeft, std::int32_t oldRow, int oldCol);
    void UpdateScrollBars();
    const Join* FindJoin(int col, std::int32_t row) const;
    QRect JoinRect(const Join& join) const;
    void DrawCell(QPainter* painter, int col, std::int32_t row, const QRect& rect, bool printing = false);
    // A data cell of the plain cell type drawn from the picture of the
    // same look a paint made before (drawn now when there is none).
    void DrawCellPicture(QPainter* painter, GridCellType* type, int col, std::int32_t row, const QRect& rect,
                         GridCell* cell, bool selected, bool current);
    void DrawHeading(QPainter* painter, const QRect& rect, GridCell* cell, bool pressed, bool printing = false);
    // Turns the clip off and puts the paint's pen back after plain cells
    // drawn without saving the painter.
    void CleanPainter(QPainter* painter);
    void DrawMarkers(QPainter* painter, const std::vector<Span>& cols);
    // Ends the edit; with a continue flag editing goes on at the target.
    // False when OnEditFinish refused (the edit stays open with the focus).
    bool FinishEdit(bool cancel, bool continueFlag = false, int continueCol = -1, std::int32_t continueRow = -1);
    // The cell an edit continues in from the edit cell, by key; false: none.
    bool ContinueTarget(int key, bool backwards, int* col, std::int32_t* row) const;
    void AutoScrollStep();
    // Whether a point lies on the side heading's right border.
    bool OnSideHeadingBorder(const QPoint& point) const;
    // The column whose top heading's right border lies under the point (3
    // pixels either side) and that may be sized, else -1.
    int SizableColumnBorder(const QPoint& point);
    void SizeColumnTo(int x);
    void SizeSideHeading(int width);

    std::unique_ptr<GridMemDataSource> memory_;
    std::unique_ptr<GridPrint> print_;
    GridDataSource* source_ = nullptr;
    std::vector<GridCellType*> types_;
    // Pictures of plain data cells by everything their look depends on:
    // a repaint of an unchanged screen copies them instead of laying its
    // texts out again (a look gets its picture when it is drawn a second time). Emptied when they outgrow kCellPictureBytes or the
    // painter's font or the screen's resolution changes.
    struct CellPictureKey {
        QString text;
        QString font;   // the cell's own font; empty for the painter's
        QRgb textColour = 0, backColour = 0;
        int alignment = 0, border = 0, width = 0, height = 0;
        qint64 bitmap = 0;
        qreal ratio = 1;
        bool operator==(const CellPictureKey&) const = default;
    };
    friend size_t qHash(const CellPictureKey& key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.text, key.font, key.textColour, key.backColour, key.alignment, key.border,
                          key.width, key.height, key.bitmap);
    }
    static constexpr qint64 kCellPictureBytes = 16 << 20;
    QHash<CellPictureKey, QPixmap> cellPictures_;
    QSet<size_t> cellPicturesSeen_;   // hashes of the looks drawn once, without a picture
    qint64 cellPictureBytes_ = 0;
    QString cellPictureFont_;   // the paint font's key and the resolution they were made for
    // Heading texts as cut to their widths in the paint's font.
    struct ElidedKey {
        QString text;
        int width = 0;
        bool operator==(const ElidedKey&) const = default;
    };
    friend size_t qHash(const ElidedKey& key, size_t seed) noexcept { return qHashMulti(seed, key.text, key.width); }
    static constexpr qsizetype kElidedHeadings = 4096;
    QHash<ElidedKey, QString> elidedHeadings_;
    // The state of the paint under way (paintEvent): its font, pen and pixel
    // ratio, whether plain cells left their clip and pen on the painter, and
    // the last own font of a cell with its key.
    QFont paintFont_;
    QPen paintPen_;
    qreal paintRatio_ = 1;
    bool painterDirty_ = false;
    QFont ownFont_;
    QString ownFontKey_;
    bool ownFontKnown_ = false;
    std::vector<std::unique_ptr<GridCellType>> ownTypes_;
    grid::CGridAxis rows_{20};
    grid::CGridAxis cols_{75};
    std::vector<int> translation_; // empty while every column shows itself
    int headingRows_ = 1;
    int headingHeights_[2] = {20, 20}; // rows -1, -2
    int sideCols_ = 1;
    int sideWidths_[2] = {40, 40}; // columns -1, -2
    int lockRows_ = 0;
    int lockCols_ = 0;
    std::vector<Join> joins_;
    int currentCol_ = -1;
    std::int32_t currentRow_ = -1;
    std::int32_t topRow_ = 0;
    int leftCol_ = 0;
    int currentMode_ = kCurrentFocus;
    int ballistic_ = 0;
    int keyRepeats_ = 0;
    int vTracking_ = 0;
    bool updatingBars_ = false;
    int rowHeightBatch_ = 0;   // open BeginRowHeights
    bool hints_ = true;
    bool multiSelect_ = false;
    std::vector<Join> selection_;
    int enumCol_ = 0;
    std::int32_t enumRow_ = 0;
    Join enumBounds_{0, -1, 0, -1};
    bool transposed_ = false;
    grid::CMarkerSet markers_;
    grid::CBookmarkList bookmarks_;
    int swapFrom_ = -1;
    bool sizingSide_ = false;
    int sizingCol_ = -1;          // the column a heading border drag sizes
    int sizingOffset_ = 0;        // its left edge's x
    bool sizingCursor_ = false;
    bool dragSelecting_ = false;
    // How far the pressed cell scrolled into view at the press; the release
    // is taken at the same place of the cell.
    QPoint pressShift_;
    QPoint dragPoint_;
    QTimer* autoScroll_ = nullptr;
    bool editing_ = false;
    int editCol_ = -1;
    std::int32_t editRow_ = -1;
    QLineEdit* ownEdit_ = nullptr;
    QPointer<QLineEdit> replacementEdit_;
    QLineEdit* activeEdit_ = nullptr;
    bool finishingEdit_ = false;
};

} // namespace uikit
