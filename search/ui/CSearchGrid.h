#pragma once
// The field-pattern grid of the search sheet: one row per search pattern of
// a search setup, one column per field; the row headings are check boxes
// (the pattern's enabled flag) labelled with the pattern name and "*" when
// the pattern compares anything. Edits go through the fields' parsers.

#include "uikit/GridDragCtrl.h"

#include <cstdint>
#include <string>
#include <vector>

class CSearchSetup;

class CSearchGrid : public uikit::GridDragCtrl {
    Q_OBJECT
public:
    // At most this many patterns are searched at once.
    static constexpr int kMaxSearchPatterns = 8;

    explicit CSearchGrid(QWidget* parent = nullptr);

    // Binds to a setup (not owned; null empties the grid) and fills it.
    void SetSetup(CSearchSetup* setup);
    CSearchSetup* GetSetup() const { return setup_; }
    void Fill();

    // The check state of every row heading.
    std::vector<bool> CheckedRows();
    bool IsRowChecked(std::int32_t row);
    // Sets a row heading's box as a click would (the check limit applies).
    void SetRowChecked(std::int32_t row, bool checked);

    // The name a pasted copy of a pattern gets ("Copy_of_", "Copy2_of_", ...).
    std::string PasteName(const std::string& name) const;
    // Pastes a copy of pattern row after the last row; its name by PasteName.
    bool PasteRowCopy(std::int32_t row);

    // Parses text into a cell as a finished edit does: 0, or the refusal
    // (-2, -3) after its message.
    int ParseIntoCell(int col, std::int32_t row, const std::string& text);

    void OnGetCell(int col, std::int32_t row, uikit::GridCell* cell) override;
    int OnCellTypeNotify(int typeIndex, int col, std::int32_t row, int code, long long param) override;
    int OnEditFinish(int col, std::int32_t row, QLineEdit* edit, const QString& text, bool cancelled) override;

private:
    std::string RowLabel(std::int32_t row) const;
    void SetupHeading(std::int32_t row);
    void EnabledFromBoxes();

    CSearchSetup* setup_ = nullptr;
};
