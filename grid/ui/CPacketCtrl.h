#pragma once
// The packet table: rows of fields that wrap onto further lines, every row
// with its own number of columns, two tree glyphs, a bookmark and up to five
// markers in a margin at its left. Cells come from a data source and are
// drawn by cell types. Programs derive and override the notifications.
//
// Operations return 0 for success, 1 for a bad argument or position and 2
// when a notification refused; notifications return nonzero to allow.

#include "grid/CPCCell.h"
#include "grid/CPCControl.h"
#include "grid/CPCGridInfo.h"
#include "grid/CPCMultiSelect.h"
#include "uikit/CellTypeParam.h"

#include <QFont>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QFont;
class QMimeData;
class QPaintDevice;
class QPixmap;

namespace grid {

class CPCArrowType;
class CPCCellType;
class CPCCheckBoxType;
class CPCDropListType;
class CPCEdit;
class CPCEditBase;
class CPCMaskedEdit;
class CPCMultiSelect;
class CPCPrint;
class CPCGrid;
class CPCHScroll;
class CPCVScroll;

class CPacketCtrl : public QWidget, public CPCControl {
    Q_OBJECT
public:
    static constexpr int kMaxSources = 63;
    // Move kinds.
    enum : int { kMoveKey = 0, kMoveLeft = 1, kMoveRight = 2, kMoveMouse = 3, kMoveScrollBar = 4 };

    explicit CPacketCtrl(QWidget* parent = nullptr);
    ~CPacketCtrl() override;

    // Creation and layout.
    int CreateControl(const QRect& rect);
    // Takes the place of a placeholder widget of a dialog (its parent, layout
    // slot or geometry, and font); the placeholder is hidden. 1 on success.
    int AttachToDialogItem(QWidget* item);
    void RecalcLayout();
    void SetLayoutActive(bool active);
    void EnablePainting(bool on) { painting_ = on; }
    bool IsPainting() const { return painting_; }
    void UpdateMaxFirstRow();
    void UpdateMaxFirstColumn();

    // Registries.
    int RegisterDataSource(CPCDataSource* source);
    CPCDataSource* GetDataSource(int index) const;
    int SelectDataSource(int index);
    int GetSelectedDataSourceIndex() const { return info_->selectedSource; }
    int LoadFromDataSource(int index);
    int RegisterCellType(CPCCellType* type);
    CPCCellType* GetCellTypeByIndex(int index) const;
    CPCCellType* GetCellTypeOf(int col, std::int32_t row);
    // Registers a bitmap drawn at run time by number (see uikit::GridBitmap).
    int LoadBitmapResource(int id);
    const QPixmap* GetRegisteredBitmap(int index) const;

    // Rows and columns.
    std::int32_t GetRowCount() const { return info_->RowCount(); }
    int GetColumnCount() const override;
    int GetRowColumnCount(std::int32_t row) const override;
    int SetRowCount(std::int32_t count, bool redraw = true) { return ResizeRows(count, -1, false, redraw); }
    int ResizeRows(std::int32_t count, std::int32_t position, bool inserting, bool redraw);
    int AppendRow();
    int InsertRowAt(std::int32_t row);
    int DeleteRowAt(std::int32_t row);
    int SetRowColumnCount(int count, std::int32_t row, bool redraw = true);
    int AppendColumnTo(std::int32_t row);
    int InsertColumnAt(int col, std::int32_t row);
    int DeleteColumnAt(int col, std::int32_t row);

    // Cells.
    int FetchCell(int col, std::int32_t row, CPCCell* cell) override;
    int FetchSourceCell(int col, std::int32_t row, CPCCell* cell);
    int StoreCell(int col, std::int32_t row, CPCCell* cell);
    int SetCellText(int col, std::int32_t row, const std::string& text);
    int SetCellLabelText(int col, std::int32_t row, const std::string& text);
    int SetCellChoiceText(int col, std::int32_t row, const std::string& text);
    int SetCellMask(int col, std::int32_t row, const std::string& text);
    std::string GetCellText(int col, std::int32_t row);
    std::string GetCellLabelText(int col, std::int32_t row);
    int GetBestCellWidth(int col, std::int32_t row) override;
    int GetStoredLineHeight(std::int32_t row) const override { return info_->StoredLineHeight(row); }

    // Geometry.
    int GetColumnWidth(int col, std::int32_t row) const;
    int GetSourceColumnWidth(int col) const;
    int GetLineHeight(std::int32_t row) const;
    int GetRowLineCount(std::int32_t row) const;
    int GetRowHeight(std::int32_t row) const;
    int CellFromPoint(int x, int y, int* col, std::int32_t* row, int* labelHalf, QRect* rect) const;
    int CellFromPointShort(int x, int y, int* col, std::int32_t* row, int* labelHalf) const
    {
        return CellFromPoint(x, y, col, row, labelHalf, nullptr);
    }
    int GetCellRect(int col, std::int32_t row, QRect* rect) const;
    int GetRangeRect(int col1, std::int32_t row1, int col2, std::int32_t row2, QRect* rect) const;
    int GetGlyphIndent(std::int32_t row) const { return info_->GlyphIndent(row); }
    int GetGlyphBoxRect(std::int32_t row, int level, QRect* rect) const;

    // One field of a laid-out row.
    struct Field {
        int col;
        QRect rect; // the cell, without the gap band
        int line;
        bool opensLine;
    };
    // Lays out a row whose top is at y; calls visit for each field of
    // non-zero width until it returns false. Returns the line count.
    int LayoutRow(std::int32_t row, int y, const std::function<bool(const Field&)>& visit) const;

    // Line heights and glyphs.
    int SetDefaultLineHeight(int height);
    int SetUniformLineHeight(bool uniform);
    int SetLineHeight(std::int32_t row, int height);
    int SetLineHeights(std::int32_t first, std::int32_t count, int height);
    int SetShownLineHeights(std::int32_t first, std::int32_t count, int height, bool onlyShown);
    int SetRowLineCount(std::int32_t row, int lines);
    int SetRowGlyph(std::int32_t row, int level, int code);
    int GetRowGlyph(std::int32_t row, int level) const { return info_->Glyph(row, level); }

    // Markers and bookmarks.
    int SetMarker(int index, std::int32_t row);
    std::int32_t GetMarkerRow(int index) const;
    int GetMarkerOrder(int index) const;
    int AddBookmark(std::int32_t row, const std::string& text);
    int ToggleBookmark(std::int32_t row, const std::string* text);
    int RemoveAllBookmarks();
    int SetBookmarks(const CBookmarkList::Map& bookmarks);
    const CBookmarkList::Map& GetBookmarks() const { return info_->bookmarks.All(); }
    int GetBookmarkText(std::int32_t row, std::string* text) const;
    std::int32_t CountBookmarks(bool shownOnly) const;
    int JumpToNextBookmark(std::int32_t fromRow, bool shownOnly);
    int JumpToPreviousBookmark(std::int32_t fromRow, bool shownOnly);
    int JumpToBookmarkText(const std::string& text, bool shownOnly);
    int GetBookmarkIconRect(std::int32_t row, QRect* rect) const;

    // Moving and scrolling.
    int MoveToCell(int col, std::int32_t row);
    int MoveToColumn(int col);
    int MoveToRow(std::int32_t row);
    int StepColumn(int step);
    int StepRow(int step);
    int ScrollColumns(int step);
    int ScrollRows(int step);
    int SetFirstColumn(int col);
    int SetFirstRow(std::int32_t row);
    // Tells the source a move or the painter went rowsPast rows beyond the
    // last row; rows it adds are taken on. Returns the number added.
    std::int32_t OfferRowsPastEnd(std::int32_t rowsPast);
    void FitFirstColumn();
    void FitFirstRow();
    void ApplyMove();
    // The nearest shown row from row in direction (+1/-1); -1 none.
    std::int32_t NearestShownRow(std::int64_t row, int direction) const { return info_->Rows().NextShown(row, direction); }

    // Selection.
    CPCMultiSelect* Selection() const { return selection_.get(); }
    void ClearSelection();
    int SelectBlock(int col1, std::int32_t row1, int col2, std::int32_t row2);
    void EnableMultipleSelection(bool on);
    bool IsMultipleSelection() const { return info_->multipleSelection != 0; }
    // The selected cells as text: per row a line of tab-separated labels and
    // a line of tab-separated values, rows apart by an empty line. Cut empties
    // the copied cells. Hidden rows are skipped.
    int CopySelectionText(std::string* text, bool cut);

    // The data a drag started by a derived control carries: filled by the
    // control (uikit ClipboardFormats), then handed to StartDrag, which runs
    // the drag with the copy effect only and leaves a new, empty source.
    QMimeData* DragSource();
    Qt::DropAction StartDrag();

    // In-cell editing. 0 opened, 1 refused or not editable, 2 the move there failed.
    int StartEdit(int col, std::int32_t row, int key = 0);
    int StartEditAtCurrent(int key = 0);
    // 1 when the edit is finished (or continues in another cell), 0 when a
    // check refused and the edit stays open.
    int FinishEdit(const std::string& text, bool cancel, bool continueFlag, int continueCol, std::int32_t continueRow);
    bool IsEditing() const { return info_->editing != 0; }
    CPCEditBase* EditWindow() const { return editWindow_; }
    CPCEdit* OrdinaryEdit() const { return edit_; }
    CPCMaskedEdit* MaskedEdit() const { return maskedEdit_; }
    // Edits that take the place of the built-in ones (null: the built-in).
    void SetReplacementEdit(CPCEditBase* edit) { replacementEdit_ = edit; }
    void SetReplacementMaskedEdit(CPCEditBase* edit) { replacementMaskedEdit_ = edit; }

    // Printing a range across pages (see CPCPrint).
    int SetPrintOption(int option, int value);
    int PrintInit(const QPaintDevice* device, bool preview, int startCol, std::int32_t startRow, int endCol, std::int32_t endRow);
    int PrintPage(QPainter* painter, int page);
    CPCPrint* Printer() const { return printer_.get(); }

    // Painting and settings.
    void RefreshAll();
    void RefreshCell(int col, std::int32_t row);
    void RefreshRow(std::int32_t row);
    void RefreshRange(int col1, std::int32_t row1, int col2, std::int32_t row2) override;
    int SetRowMarginWidth(int width);
    int SetWrapMode(bool wrap);
    bool IsWrapMode() const { return info_->wrapMode != 0; }
    void SetCenteredRowMode(bool on) { info_->centeredRowMode = on; }
    void EnableCellHints(bool enable, bool html);
    int SetKeyAcceleration(int divisor);
    int SetDragScrollPower(int power);
    void SetHorizontalTracking(int mode);
    void SetVerticalTracking(int mode);
    int SetDefaultFont(const QFont* font);
    int SetDoubleBuffering(int mode);
    const QFont* DefaultFont() const { return static_cast<const QFont*>(info_->defaultFont); }
    // The font cells without a font of their own are painted in: the
    // default font, else the drawing window's (the control's own font).
    QFont PaintFont() const;

    CPCGridInfo* Info() const { return info_.get(); }
    CPCGrid* GridWindow() const { return grid_; }
    CPCVScroll* VScroll() const { return vScroll_; }
    CPCHScroll* HScroll() const { return hScroll_; }
    CPCCell* DefaultCell() const { return info_->defaultCell.get(); }

    // Notifications, in the order the engine knows them.
    virtual void OnGridFocus() {}
    virtual void OnGridCreated() {}
    virtual int CanMoveTo(int oldCol, std::int32_t oldRow, int newCol, std::int32_t newRow) { return 1; }
    virtual int CanScrollTo(int oldFirstCol, std::int32_t oldFirstRow, int newFirstCol, std::int32_t newFirstRow) { return 1; }
    virtual void OnColumnChanged(int oldCol, int newCol) {}
    virtual void OnRowChanged(std::int32_t oldRow, std::int32_t newRow) {}
    virtual void OnCellChanged(int oldCol, int newCol, std::int32_t oldRow, std::int32_t newRow) {}
    virtual void OnFirstColumnChanged(int oldCol, int newCol) {}
    virtual void OnFirstRowChanged(std::int32_t oldRow, std::int32_t newRow) {}
    virtual void OnLeftButton(int col, std::int32_t row, int pressed, const QRect& rect, const QPoint& point, int handled) {}
    virtual void OnRightButton(int col, std::int32_t row, int pressed, const QRect& rect, const QPoint& point, int handled) {}
    virtual void OnDoubleClick(int col, std::int32_t row, const QRect& rect, const QPoint& point, int handled) {}
    virtual void OnMouseOverCell(int col, std::int32_t row, const QPoint& point, int keyFlags, int handled) {}
    virtual void OnGridKeyDown(int* key, int handled) {}
    virtual void OnGridKeyUp(int* key, int handled) {}
    virtual void OnGridChar(QChar* character, int handled) {}
    virtual void OnAfterKeyDown(int* key) {}
    virtual void OnCellFetched(int col, std::int32_t row, CPCCell* cell) {}
    virtual void OnCellStoring(int col, std::int32_t row, CPCCell* cell) {}
    // A cell type's notification (CPCCellType::NotifyGrid) with its value.
    virtual int OnCellTypeEvent(int typeIndex, int col, std::int32_t row, int code, const uikit::CellTypeParam& parameter) { return 1; }
    // The help topic of a cell; the shell opens it.
    virtual int GetHelpContextId(int col, std::int32_t row, int section) { return 0; }
    // Fills the rich-text hint and returns 1 to show it.
    virtual int GetHintText(int col, std::int32_t row, int labelHalf, int section, QString* text, QRect* rect, QPoint* point);
    // Drags over the drawing window, asked by a drop target registered there:
    // the effect for an entering drag, for a drag over a cell, and whether a
    // drop on a cell is taken (nonzero). The engine takes no drops.
    virtual int OnDragEnterGrid(const QMimeData* data) { return 0; }
    virtual int OnDragOverCell(const QMimeData* data, int col, std::int32_t row) { return 0; }
    virtual int OnDropOnCell(const QMimeData* data, int col, std::int32_t row) { return 0; }
    virtual void OnPaintSetup(QPainter* painter, int section) {}
    virtual void OnLayout(QRect* gridRect, QRect* vScrollRect, QRect* hScrollRect) {}
    virtual QColor GetBackgroundColor() const;
    virtual void DrawFocusFrame(QPainter* painter, const QRect& rect);
    virtual void OnFocusLeaving(QWidget* newFocus) { OnFocusLeft(); }
    void OnSelectionChanged(int right, std::int32_t top, int left, std::int32_t bottom, int blockCount) override {}
    // In-cell editing checks, asked after the data source's; nonzero allows.
    virtual int OnBeginEdit(int col, std::int32_t row, CPCEditBase** edit) { return 1; }
    virtual int OnEditKey(int col, std::int32_t row, CPCEditBase* edit, int* key) { return 1; }
    virtual int OnEndEdit(int col, std::int32_t row, CPCEditBase* edit, const std::string& text, int* cancel) { return 1; }
    virtual int OnEditNextCell(int col, std::int32_t row, int* nextCol, std::int32_t* nextRow) { return 1; }
    virtual void OnFocusLeft() {}

    bool ConstructionFailed() const { return constructionFailed_; }

signals:
    // F1 over a cell: the shell opens this help topic.
    void HelpRequested(int topic);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int CheckMove(int col, std::int32_t row, bool askSource);
    // Keyboard moves without Shift or Control start from the selection's anchor.
    void TakeAnchorForKeyMove();
    void EndEditState();
    std::int32_t PageRows(std::int32_t from, int direction) const;

    bool constructionFailed_ = false;
    QFont dialogFont_;
    std::vector<CPCDataSource*> sources_; // slot 0 unused
    std::vector<CPCCellType*> cellTypes_;
    std::vector<QPixmap> bitmaps_;
    std::unique_ptr<CPCCellType> plainType_;
    std::unique_ptr<CPCDropListType> dropListType_;
    std::unique_ptr<CPCCheckBoxType> checkBoxType_;
    std::unique_ptr<CPCArrowType> arrowType_;
    CPCCell scratch_;
    bool painting_ = true;
    std::unique_ptr<CPCGridInfo> info_;
    CPCGrid* grid_ = nullptr;
    CPCVScroll* vScroll_ = nullptr;
    CPCHScroll* hScroll_ = nullptr;
    std::unique_ptr<CPCMultiSelect> selection_;
    CPCEdit* edit_ = nullptr;
    CPCMaskedEdit* maskedEdit_ = nullptr;
    CPCEditBase* replacementEdit_ = nullptr;
    CPCEditBase* replacementMaskedEdit_ = nullptr;
    CPCEditBase* editWindow_ = nullptr;
    bool finishingEdit_ = false;
    std::unique_ptr<CPCPrint> printer_;
    std::unique_ptr<QMimeData> dragSource_;
};

} // namespace grid
