#pragma once
// The BAR table of the PCI-X E2 target dialog: one row per base address
// register with its kind (a drop list), base and size minus one (hex cells),
// the side heading showing the BAR numbers a row takes ("1-0" for a 64-bit
// BAR in numbers 0 and 1). Every change is normalised by the dialog.

#include "exerciser/commandlist/TargetRules.h"
#include "uikit/GridCtrl.h"

#include <vector>

class CTargetE2Dlg;
namespace grid { class CGridHexEdit; }
namespace uikit { class CUGHexType; }

class CBARgrid : public uikit::GridCtrl {
    Q_OBJECT
public:
    static constexpr int kEditId = 2118;

    CBARgrid(CTargetE2Dlg* dialog, QWidget* parent = nullptr);
    ~CBARgrid() override;

    grid::CGridHexEdit* HexEdit() const { return hexEdit_; }
    // The rows from the entries (kinds in the row's choice list, the side heading).
    void ShowBars(const std::vector<cmdlist::BarEntry>& bars);
    // The entries the rows show.
    std::vector<cmdlist::BarEntry> ReadBars();
    bool IsThreeChoiceRow(std::int32_t row);

    void OnSetup() override;
    void OnDClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int processed) override;
    void OnCharDown(QChar* character, int processed) override;
    int OnCellTypeNotify(int typeIndex, int col, std::int32_t row, int code, const uikit::CellTypeParam& param) override;
    int OnEditStart(int col, std::int32_t row, QLineEdit** edit) override;
    int OnEditFinish(int col, std::int32_t row, QLineEdit* edit, const QString& text, bool cancelled) override;
    int OnEditContinue(int, std::int32_t, int*, std::int32_t*) override { return 0; }

private:
    QString Text(int col, std::int32_t row);

    CTargetE2Dlg* dialog_;
    grid::CGridHexEdit* hexEdit_ = nullptr;
    uikit::CUGHexType* hex_ = nullptr;
    int hexIndex_ = -1;
};
