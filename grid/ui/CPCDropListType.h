#pragma once
// A drop button at the right of the value band that opens the cell's
// choices (the pieces of its choice text that end in a newline) in a list
// under the cell. The grid hears 100 with the choices first and may cancel.

#include "grid/ui/CPCCellType.h"

#include <QListWidget>
#include <QPointer>
#include <QStringList>

namespace grid {

class CPCDropListType : public CPCCellType {
public:
    ~CPCDropListType() override;
    QString GetName() const override { return QStringLiteral("DropList"); }
    int GetBestWidth(QPainter* painter, CPCCell* cell) override;
    bool GetEditArea(QRect* rect) override;
    int OnLClicked(int col, std::int32_t row, int down, const QRect& rect, const QPoint& point) override;
    int OnDClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point) override;
    int OnKeyDown(int col, std::int32_t row, int* key, Qt::KeyboardModifiers modifiers) override;
    int OnCharDown(int col, std::int32_t row, QChar* character) override;
    void OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, CPCCell* cell, int selected, int current) override;
    void OnCellKillFocus(int col, std::int32_t row, CPCCell* cell) override;

    // The choices a choice text offers.
    static QStringList Choices(const char* choiceText);
    QListWidget* List() const { return list_; }
    // The cell of the open list: -1 when closed after a choice, -2 when
    // closed without one.
    int ListColumn() const { return col_; }
    std::int32_t ListRow() const { return row_; }
    void SetListCell(int col, std::int32_t row)
    {
        col_ = col;
        row_ = row;
    }
    // The choices last offered to the grid (its 100 notification).
    const QStringList& OfferedChoices() const { return offered_; }

private:
    void StartDropList(int col, std::int32_t row);
    void CloseList();

    bool pressed_ = false;
    int col_ = -1;
    std::int32_t row_ = -1;
    QPointer<QListWidget> list_;
    QStringList offered_;
};

} // namespace grid
