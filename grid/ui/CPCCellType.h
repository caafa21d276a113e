#pragma once
// Draws the cells of a packet grid and reacts to the mouse and keys on
// them. Every cell is drawn in two bands: the label (field name) in the
// upper half and the value below it. This base is the type of ordinary
// cells; the check box, spin button, arrow, ellipsis and drop-list types
// derive from it. On a printing painter (SetPrinting) the bitmaps and
// fonts are scaled by the print scale.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

#include "uikit/CellTypeParam.h"

#include <cstdint>

class QFont;
class QPainter;
class QPixmap;

namespace grid {

class CPCCell;
class CPacketCtrl;

class CPCCellType {
public:
    // Notification codes the types send.
    enum : int { kNotifySpinUp = 16, kNotifySpinDown = 17, kNotifyCheckChanged = 53, kNotifyButton = 100 };

    virtual ~CPCCellType() = default;

    virtual int GetBestWidth(QPainter* painter, CPCCell* cell);
    virtual int DrawBitmap(QPainter* painter, const QPixmap* bitmap, const QRect& rect, const QColor& background);
    // Draws the border and gives the label band (when asked) and value band.
    virtual void DrawBorder(QPainter* painter, const QRect& rect, QRect* label, QRect* value, CPCCell* cell);
    virtual void DrawLabel(QPainter* painter, const QRect& rect, int offset, CPCCell* cell, int selected, int current);
    // One line of text for an area: on screen cut at the end with an
    // ellipsis when it is wider, printed as it is.
    QString Fitted(QPainter* painter, const QString& text, const QRect& area) const;
    virtual void DrawText(QPainter* painter, const QRect& rect, int offset, CPCCell* cell, int selected, int current);
    virtual void DrawBackground(QPainter* painter, const QRect& rect, const QColor& color);
    // Pixmaps carry their transparency (magenta cleared at load).
    virtual void DrawTransparentBitmap(QPainter* painter, int x, int y, int width, int height, const QPixmap* bitmap);
    virtual QString GetName() const { return QStringLiteral("Normal Cell Type (default)"); }
    virtual bool GetEditArea(QRect* rect) { return false; }
    virtual int OnLClicked(int col, std::int32_t row, int down, const QRect& rect, const QPoint& point) { return 0; }
    virtual int OnRClicked(int col, std::int32_t row, int down, const QRect& rect, const QPoint& point) { return 0; }
    virtual int OnDClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point) { return 0; }
    virtual int OnKeyDown(int col, std::int32_t row, int* key, Qt::KeyboardModifiers modifiers) { return 0; }
    virtual int OnKeyUp(int col, std::int32_t row, int* key) { return 0; }
    virtual int OnCharDown(int col, std::int32_t row, QChar* character) { return 0; }
    virtual int OnMouseMove(int col, std::int32_t row, const QPoint& point, Qt::MouseButtons buttons) { return 0; }
    virtual void OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, CPCCell* cell, int selected, int current);
    // Nonzero when the type drew the focus frame itself.
    virtual int OnDrawFocusRect(QPainter* painter, const QRect& rect, int col, std::int32_t row) { return 0; }
    // Draws the cell for print: fonts scaled to the rectangle's height.
    virtual void OnPrint(QPainter* painter, const QRect& rect, int col, std::int32_t row, CPCCell* cell);
    virtual void OnCellSetFocus(int col, std::int32_t row, CPCCell* cell) {}
    virtual void OnCellKillFocus(int col, std::int32_t row, CPCCell* cell) {}
    virtual void OnScrolled(int col, std::int32_t row, CPCCell* cell) {}
    virtual int OnSystemChange() { return 0; }
    virtual long long OnMessage(long long parameter) { return 0; }
    int NotifyGrid(int col, std::int32_t row, int code, const uikit::CellTypeParam& parameter = {});

    bool CanEdit() const { return canEdit_; }
    void Bind(CPacketCtrl* grid, int index)
    {
        grid_ = grid;
        index_ = index;
    }
    CPacketCtrl* Grid() const { return grid_; }
    int Index() const { return index_; }
    void SetPrinting(bool printing) { printing_ = printing; }
    bool IsPrinting() const { return printing_; }
    double PrintScale() const { return printScale_; }
    void SetPrintScale(double scale) { printScale_ = scale; }
    // Width of the buttons of the button types (a scroll bar's width).
    static int ButtonWidth();

protected:
    const QFont* CellFont(CPCCell* cell) const;
    // Border, label and text left of a button strip; gives the value band.
    QRect DrawBesideButton(QPainter* painter, const QRect& rect, CPCCell* cell, int selected, int current);
    // The button at the right of a value band, one button width wide.
    static QRect ButtonOf(const QRect& value);
    // A raised (or, pressed, sunken) button face with its separator line.
    void DrawButtonFace(QPainter* painter, const QRect& button, bool pressed);
    // Draws a raised or sunken three-dimensional frame, width lines deep.
    void DrawFrame(QPainter* painter, const QRect& rect, bool sunken, int width);

    bool canEdit_ = true;
    bool drawChoiceText_ = false;

private:
    QString DisplayText(CPCCell* cell, bool choice);

    double printScale_ = 1.0;
    bool printing_ = false;
    CPacketCtrl* grid_ = nullptr;
    int index_ = -1;
};

} // namespace grid
