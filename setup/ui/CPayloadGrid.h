#pragma once
// The payload grid: one "Value" column, one row per payload DWORD headed by
// its number. Typing or a double click edits the current cell with the
// packet-pattern masked edit, whose mask follows the cell's text; Delete
// in column 0 makes the row's DWORD all don't care; Insert toggles the
// edit's insert mode while it has the focus.

#include "uikit/GridCtrl.h"

namespace grid { class CQbPCMaskedEdit; }

class CPayloadGrid : public uikit::GridCtrl {
    Q_OBJECT
public:
    static constexpr int kEditId = 125;
    static constexpr int kInsertCommand = 34010;

    explicit CPayloadGrid(QWidget* parent = nullptr);

    grid::CQbPCMaskedEdit* Edit() const { return edit_; }
    bool GetInsertMode() const { return insertMode_; }
    // Command 34010 while the in-cell edit has the focus.
    void OnEditInsert();
    QString GetRowText(int row) const;

    void OnSetup() override;
    void OnKeyDown(int* key, int processed) override;
    void OnCharDown(QChar* character, int processed) override;
    void OnDClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) override;
    int OnEditStart(int col, std::int32_t row, QLineEdit** edit) override;
    int OnEditFinish(int col, std::int32_t row, QLineEdit* edit, const QString& text, bool cancelled) override;
    int OnDragOver(const QMimeData* data, int col, std::int32_t row) override;
    int OnDragDrop(const QMimeData* data, int col, std::int32_t row) override;

private:
    grid::CQbPCMaskedEdit* edit_ = nullptr;
    bool insertMode_ = false;
};
