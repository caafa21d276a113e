#pragma once
// The event grid of a statistics sub-setup on a parallel bus: the
// analyzer's event grid over the statistics setup's events. What differs:
// there is no "Anything" row (every row is an event of its own), the counter
// pages are rebuilt after every change of the events, an event used by a
// counter expression of another page than the first is not deleted, the
// insert and rename dialogs reserve the counter expressions' words, the
// tooltips name the frame's address mnemonics, and field columns can be
// dragged only while the "FieldSwapping" option is on.

#include "setup/ui/CEventGrid.h"

class CStatisticsEventView;

class CStatisticsEventGrid : public CEventGrid {
    Q_OBJECT
public:
    explicit CStatisticsEventGrid(CStatisticsEventView* page, QWidget* parent = nullptr);

    // The heading height and default row height from the grid's font ("Wj"
    // and 4 pixels).
    void FitRowHeightToFont();
    void EnableTooltips(bool on) { SetFieldTooltips(on); }
    void SetFieldSwapping(bool on) { swapping_ = on; }
    bool GetFieldSwapping() const { return swapping_; }
    int GetCellTypeForKind(int kind) const { return CellTypeOfKind(kind); }
    const CFieldDefinitionArray* GetAvailableFieldDefinitions() const { return AvailableFieldDefinitions(); }

    // Cell borders ("Grid" option).
    void SetShowGrid(bool on) { showGrid_ = on; }
    bool GetShowGrid() const { return showGrid_; }

    int OnCanColSwap(int fromCol, int toCol) override;
    void OnGetCell(int col, std::int32_t row, uikit::GridCell* cell) override;

protected:
    CEventPatternInterface* Events() const override;
    void SetModified() override;
    bool HasAnythingRow() const override { return false; }
    void OnEventsChanged(std::int32_t row) override;
    void OnCurrentEventChanged(std::int32_t) override {}
    std::string EventInUseMessage(const std::string& name) const override;
    std::string FieldRequiredMessage(const std::string& name) const override;
    const CFieldDefinitionArray* AvailableFieldDefinitions() const override;
    setupui::EventNameRules NameRules() const override;
    const CAddrMnemonicArray* Mnemonics() const override;

private:
    CStatisticsEventView* page_;
    bool swapping_ = true;
    bool showGrid_ = true;
};
