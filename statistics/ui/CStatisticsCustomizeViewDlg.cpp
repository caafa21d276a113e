/*
 * Lets the user edit a chart on the copy in chart_ and hands it back through GetChart. SetChart
 * fills the controls and gives the grid the addresses of the dialog's own members, so grid and
 * buttons work on the same chart. Name, unit, maximum and visible samples stay in their controls
 * until accept() checks and stores them, while element changes reach chart_ at once. Each handler
 * that adds or removes an element changes chart_ first, then the grid's row count, then the
 * current row, because the grid looks up its elements in chart_ by row number.
 */
#include "statistics/ui/CStatisticsCustomizeViewDlg.h"

#include "platform/Text.h"
#include "statistics/CStatisticsChartElementDefinition.h"
#include "statistics/model/ChartDefinitionRules.h"
#include "statistics/ui/CStatisticsCustomizeViewGrid.h"
#include "statistics/ui/StatisticsOptionControls.h"
#include "uikit/GridEllipsisType.h"
#include "uikit/MessageBox.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstdlib>
#include <utility>

// The grid has no chart and no rows until SetChart is called, so call that before showing the
// dialog.
CStatisticsCustomizeViewDlg::CStatisticsCustomizeViewDlg(QWidget* parent)
    : CResizableDialog("StatisticsCustomizeViewDialog", parent)
{
    setObjectName(QStringLiteral("CStatisticsCustomizeViewDlg"));
    setWindowTitle(QStringLiteral("Customize Statistics View"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    name_ = new QLineEdit(this);
    unit_ = new QLineEdit(this);
    max_ = new QLineEdit(this);
    visible_ = new QSpinBox(this);
    // The range also clamps loaded values: a chart stored with 50 visible samples shows 20, and OK
    // then stores 20.
    visible_->setRange(1, 20);
    const auto label = [this](const char* text, QWidget* field) { return stats_ui::FieldLabel(this, text, field); };
    grid_ = new CStatisticsCustomizeViewGrid(this);
    form->addWidget(label("&Name:", name_), 0, 0);
    form->addWidget(name_, 0, 1, 1, 3);
    form->addWidget(label("Un&it:", unit_), 1, 0);
    form->addWidget(unit_, 1, 1);
    form->addWidget(label("Maximum Value:", max_), 1, 2);
    form->addWidget(max_, 1, 3);
    form->addWidget(label("&Visible Samples:", visible_), 2, 0);
    form->addWidget(visible_, 2, 1);
    layout->addLayout(form);
    layout->addWidget(label("Display &Elements:", grid_));
    auto* middle = new QHBoxLayout;
    grid_->setMinimumSize(440, 180);
    middle->addWidget(grid_, 1);
    auto* buttons = new QVBoxLayout;
    addNew_ = new QPushButton(QStringLiteral("&Add New"), this);
    delete_ = new QPushButton(QStringLiteral("De&lete"), this);
    copy_ = new QPushButton(QStringLiteral("&Copy"), this);
    paste_ = new QPushButton(QStringLiteral("&Paste"), this);
    up_ = new QPushButton(QStringLiteral("Move &Up"), this);
    down_ = new QPushButton(QStringLiteral("Move &Down"), this);
    // Without this, Qt would make these buttons auto-default, and Enter in one of the line edits
    // could press Add New instead of OK.
    for (QPushButton* b : {addNew_, delete_, copy_, paste_, up_, down_}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    middle->addLayout(buttons);
    layout->addLayout(middle, 1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &CStatisticsCustomizeViewDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CStatisticsCustomizeViewDlg::reject);
    // textChanged also fires for setText, so loading a chart runs the same rule as typing a unit.
    connect(unit_, &QLineEdit::textChanged, this, [this] { OnUnitChanged(); });
    connect(addNew_, &QPushButton::clicked, this, [this] { OnAddNew(); });
    connect(delete_, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(copy_, &QPushButton::clicked, this, [this] { OnCopy(); });
    connect(paste_, &QPushButton::clicked, this, [this] { OnPaste(); });
    connect(up_, &QPushButton::clicked, this, [this] { OnMove(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { OnMove(1); });

    // The grid receives a raw pointer and ellipsis_ keeps the ownership. The index returned by
    // AddCellType is what the grid later puts on its Equation cells and compares in its
    // notifications.
    ellipsis_ = std::make_unique<uikit::GridEllipsisType>();
    grid_->SetEllipsisType(grid_->AddCellType(ellipsis_.get()));
    const std::pair<QWidget*, const char*> tips[] = {
        {name_, "The name of the chart"},
        {unit_, "The unit of the chart's values"},
        {max_, "The maximum value of the chart"},
        {visible_, "The number of samples visible, 1 to 20"},
        {addNew_, "Add an element"},
        {delete_, "Delete the current element"},
        {copy_, "Copy the current element"},
        {up_, "Move the current element up"},
        {down_, "Move the current element down"},
    };
    for (const auto& [control, text] : tips)
        AddToolTip(control, QString::fromLatin1(text));
}

CStatisticsCustomizeViewDlg::~CStatisticsCustomizeViewDlg()
{
    // The grid holds pointers to chart_, definitions_ and the ellipsis type. Left to Qt, it would
    // be deleted as a child in the QWidget destructor, after those members are gone. Deleting it
    // here ends it first and also takes it out of the parent's child list, so it is not deleted
    // twice.
    delete grid_;
    grid_ = nullptr;
}

void CStatisticsCustomizeViewDlg::SetChart(const CStatisticsChartDefinition& chart, const CStatisticsEventCounter* page,
                                           const std::vector<CStatisticsCounterDefinition*>& definitions)
{
    // Copy first, then pass the addresses of the members and not of the arguments, so the grid
    // never points into the caller's chart or vector. The page and the counter definitions
    // themselves are still the caller's and must outlive the dialog.
    chart_ = chart;
    page_ = page;
    definitions_ = definitions;
    grid_->SetChart(&chart_, page_, &definitions_);
    name_->setText(QString::fromStdString(chart_.GetName()));
    unit_->setText(QString::fromStdString(chart_.GetUnit()));
    max_->setText(QString::fromStdString(plat::Format("%g", chart_.GetMaxValue())));
    visible_->setValue(static_cast<int>(chart_.GetVisibleSamples()));
    grid_->BestFit(0, CStatisticsCustomizeViewGrid::kCols - 1, static_cast<int>(grid_->GetNumberRows()));
    if (grid_->GetNumberRows() > 0)
        grid_->GotoRow(0);
    copy_->setEnabled(grid_->GetNumberRows() > 0);
    // Needed although setText on the unit may already have triggered it: an unchanged text emits
    // no signal, and the maximum was written after the unit. With unit "%" and a stored maximum of
    // 250, the field would otherwise show 250 while disabled; this call puts it back to 100.
    OnUnitChanged();
    UpdatePaste();
}

// Checks the clipboard again, since it may have changed after SetChart.
void CStatisticsCustomizeViewDlg::OnInitDialog() { UpdatePaste(); }

void CStatisticsCustomizeViewDlg::UpdatePaste()
{
    // Paste is enabled by reading the whole element into a throwaway object, so a damaged block
    // leaves it disabled even if the format is present. The state is only a snapshot, which is why
    // OnPaste tests the read again.
    CStatisticsChartElementDefinition scratch;
    paste_->setEnabled(grid_->ReadClipboardElement(&scratch));
}

void CStatisticsCustomizeViewDlg::OnUnitChanged()
{
    // Going from "%" to another unit only unlocks the field; the 100 stays until the user types
    // another maximum.
    if (stats::UnitIsPercent(unit_->text().toStdString())) {
        max_->setEnabled(false);
        max_->setText(QStringLiteral("100"));
    } else {
        max_->setEnabled(true);
    }
}

void CStatisticsCustomizeViewDlg::OnAddNew()
{
    CStatisticsChartElementDefinition* element = stats::MakeNewElement(chart_.GetElementCount(), definitions_);
    // Setting the element at the index equal to the count appends it. With three elements it goes
    // to index 3, the count becomes 4 and the new row is 3. The pointer is left to the chart;
    // nothing here deletes it.
    chart_.SetElementAt(chart_.GetElementCount(), element);
    const int row = static_cast<int>(chart_.GetElementCount()) - 1;
    grid_->SetNumberRows(row + 1);
    grid_->GotoRow(row);
    grid_->BestFit(0, CStatisticsCustomizeViewGrid::kCols - 1, static_cast<int>(grid_->GetNumberRows()));
    copy_->setEnabled(true);
}

void CStatisticsCustomizeViewDlg::OnDelete()
{
    const int rows = static_cast<int>(grid_->GetNumberRows());
    const int row = grid_->GetCurrentRow();
    if (rows <= 0 || row < 0)
        return;
    chart_.RemoveElementAt(static_cast<std::size_t>(row));
    grid_->SetNumberRows(rows - 1);
    // The selection stays at the same row number, now the following element, unless the last row
    // went. Of four rows, deleting row 1 selects row 1 again, and deleting row 3 selects min(3, 2)
    // = 2. With no row left there is nothing to go to.
    if (rows - 1 > 0)
        grid_->GotoRow(std::min(row, rows - 2));
    copy_->setEnabled(rows - 1 > 0);
}

void CStatisticsCustomizeViewDlg::OnMove(int step)
{
    const int rows = static_cast<int>(grid_->GetNumberRows());
    const int row = grid_->GetCurrentRow();
    const int to = row + step;
    // Moving the first row up or the last row down does nothing, nor does a move without a current
    // row.
    if (row < 0 || to < 0 || to >= rows)
        return;
    chart_.MoveElement(static_cast<std::size_t>(row), static_cast<std::size_t>(to));
    // The selection follows the moved element, so repeated clicks carry it further. The row count
    // is unchanged but two rows now show other elements, hence the full redraw.
    grid_->GotoRow(to);
    grid_->RedrawAll();
}

void CStatisticsCustomizeViewDlg::OnCopy()
{
    grid_->CopyElement();
    // The clipboard now holds an element, so Paste can become available without reopening the
    // dialog.
    UpdatePaste();
}

void CStatisticsCustomizeViewDlg::OnPaste()
{
    auto* element = new CStatisticsChartElementDefinition;
    // Read before the chart or the grid grows, because the reader passes the grid's present row
    // count on to the block parser. A failed read must free the element here, as no chart has it
    // yet.
    if (!grid_->ReadClipboardElement(element)) {
        delete element;
        return;
    }
    const int rows = static_cast<int>(grid_->GetNumberRows());
    const int current = grid_->GetCurrentRow();
    chart_.SetElementAt(chart_.GetElementCount(), element);
    int row = rows;
    // The element is appended and then moved to just below the current row. With four rows and row
    // 1 current, it is added at index 4 and moved to 2. If the last row is current, or none is, it
    // stays at the end.
    if (rows > 0 && current >= 0 && current < rows - 1) {
        row = current + 1;
        chart_.MoveElement(chart_.GetElementCount() - 1, static_cast<std::size_t>(row));
    }
    grid_->SetNumberRows(rows + 1);
    grid_->GotoRow(row);
    grid_->BestFit(0, CStatisticsCustomizeViewGrid::kCols - 1, static_cast<int>(grid_->GetNumberRows()));
    copy_->setEnabled(true);
}

// Both checks run before the first setter, and a refusal returns without calling the base class,
// so the dialog stays open and chart_ keeps its old name, unit, samples and maximum.
void CStatisticsCustomizeViewDlg::accept()
{
    // Trimmed before the test, so a name of blanks counts as empty.
    const std::string name(plat::Trim(name_->text().toStdString()));
    if (name.empty()) {
        uikit::MessageBox(stats::kEmptyChartName, {}, uikit::MB_OK, this);
        name_->setFocus();
        return;
    }
    // Also applies while the field is disabled for a percent unit; it then holds "100" and passes.
    if (!stats::IsNumberText(max_->text().toStdString())) {
        uikit::MessageBox("Please enter a number.", {}, uikit::MB_OK | uikit::MB_ICONWARNING, this);
        max_->setFocus();
        return;
    }
    chart_.SetName(name);
    chart_.SetUnit(std::string(plat::Trim(unit_->text().toStdString())));
    chart_.SetVisibleSamples(static_cast<std::uint32_t>(visible_->value()));
    // strtod needs a terminated string, hence the std::string around the trimmed text. It lives
    // until the end of the statement, long enough for c_str().
    chart_.SetMaxValue(std::strtod(std::string(plat::Trim(max_->text().toStdString())).c_str(), nullptr));
    CResizableDialog::accept();
}
