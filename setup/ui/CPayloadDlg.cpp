/*
 * Turns pairs of value and mask into one text per grid row and back again. OnInitDialog formats
 * the caller's vectors into the grid, and accept parses the rows into the same vectors. Both
 * directions use the same temporary 32-bit field definition, so the text is written and read by
 * one set of rules. The caller sets fieldName, dwordCount and the vectors before the dialog is
 * initialised.
 */
#include "setup/ui/CPayloadDlg.h"

#include "model/CHexFieldDefinition.h"
#include "model/FieldPatternText.h"
#include "setup/FieldDialogRules.h"
#include "setup/ui/CPayloadGrid.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr std::uint32_t kPayloadDefinitionFlag = 0x20000;

// Gives the field bit positions 0 to 31 in rising order, which makes it one DWORD wide.
void MakeDefinition(CHexFieldDefinition& d)
{
    std::vector<std::uint16_t> positions;
    for (std::uint16_t bit = 0; bit < 32; ++bit)
        positions.push_back(bit);
    d.Init(kPayloadDefinitionFlag, "PayloadData", "", positions);
}
} // namespace

CPayloadDlg::CPayloadDlg(QWidget* parent) : CResizableDialog(std::string(), parent)
{
    setWindowTitle(QStringLiteral("Dialog"));
    auto* layout = new QVBoxLayout(this);
    grid_ = new CPayloadGrid(this);
    grid_->setObjectName(QStringLiteral("Payload"));
    layout->addWidget(grid_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CPayloadDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPayloadDlg::reject);
    layout->addWidget(buttons);
}

std::string CPayloadDlg::FormatDword(std::uint64_t value, std::uint64_t mask)
{
    CHexFieldDefinition d;
    MakeDefinition(d);
    FieldPattern p;
    // Only the low 32 bits are shown: a value of 0x100000005 is formatted as 5.
    p.value = value & 0xFFFFFFFFu;
    p.mask = mask & 0xFFFFFFFFu;
    return fieldpattern::FormatText(&d, p, 0);
}

void CPayloadDlg::ParseDword(const std::string& text, std::uint64_t& value, std::uint64_t& mask)
{
    CHexFieldDefinition d;
    MakeDefinition(d);
    FieldPattern p;
    fieldpattern::ParseText(&d, text, p);   // a refused text leaves a new field's pattern
    // Both outputs are overwritten even when the text is refused, so a row's former value does not
    // survive a bad entry.
    value = p.value;
    mask = p.mask;
}

void CPayloadDlg::OnInitDialog()
{
    SetSection(setup::FieldDialogSection(fieldName));
    setWindowTitle(QString::fromStdString(fieldName));
    const int rows = setup::PayloadRowCount(dwordCount);
    // The grid's setup creates the edit widget, without which OnEditStart refuses to edit.
    grid_->OnSetup();
    grid_->SetNumberCols(1, false);
    grid_->SetNumberRows(rows, false);
    // Column -1 holds the row headings and row -1 the column headings; the data is in column 0
    // alone.
    grid_->QuickSetText(-1, -1, QStringLiteral("DWord#"));
    grid_->QuickSetText(0, -1, QStringLiteral("Value"));
    for (int j = 0; j < rows; ++j) {
        const auto i = static_cast<std::size_t>(j);
        grid_->QuickSetText(-1, j, QString::number(j));
        // Vectors shorter than the row count are allowed; a missing entry is shown as value 0 with
        // mask 0.
        grid_->QuickSetText(0, j, QString::fromStdString(FormatDword(i < values.size() ? values[i] : 0,
                                                                     i < masks.size() ? masks[i] : 0)));
    }
    grid_->BestFit(0, 0, rows);
    grid_->RedrawAll();
}

void CPayloadDlg::accept()
{
    const int rows = std::min(setup::PayloadRowCount(dwordCount), static_cast<int>(grid_->GetNumberRows()));
    // The vectors only grow, which the indexing below needs: 3 entries with 32 rows become 32,
    // while entries past the last row stay untouched.
    if (values.size() < static_cast<std::size_t>(rows))
        values.resize(static_cast<std::size_t>(rows), 0);
    if (masks.size() < static_cast<std::size_t>(rows))
        masks.resize(static_cast<std::size_t>(rows), 0);
    for (int j = 0; j < rows; ++j)
        ParseDword(grid_->GetRowText(j).toStdString(), values[static_cast<std::size_t>(j)],
                   masks[static_cast<std::size_t>(j)]);
    CResizableDialog::accept();
}
