/*
 * Edits the list of base address registers, which lives twice: in bars_ for the caller and in the
 * grid for the user. Insert, add and delete change bars_, show it in the grid and then call
 * NormalizeBars, which reads the grid back, corrects the entries and writes them to both. The grid
 * is the source of that last step, so a change to bars_ must be shown before it or it is lost. The
 * used entries stand at the front of bars_, and the first of kind 0 ends them.
 */
#include "exerciser/commandlist/ui/CTargetE2Dlg.h"

#include "appbase/FrameServices.h"
#include "appbase/ui/OptionFont.h"
#include "exerciser/commandlist/ui/CBARgrid.h"
#include "uikit/DialogPlacement.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace cmdlist;

namespace {
// Kind 1 makes a new entry count as used; with kind 0 it would end the list.
constexpr BarEntry kDefaultBar{1, 0, 0x1FFF};
}

CTargetE2Dlg::CTargetE2Dlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TargetE2Dialog"));
    setWindowTitle(QStringLiteral("PCI-X Exerciser Target"));
    grid_ = new CBARgrid(this, this);
    memory_ = new QCheckBox(QStringLiteral("Enable Memory BARs"), this);
    memory_->setObjectName(QStringLiteral("c1956"));
    io_ = new QCheckBox(QStringLiteral("Enable I/O BARs"), this);
    io_->setObjectName(QStringLiteral("c1957"));
    auto button = [this](int id, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QStringLiteral("c%1").arg(id));
        // Keeps Enter in the dialog from pressing one of these buttons.
        b->setAutoDefault(false);
        return b;
    };
    insert_ = button(1958, "&Insert");
    add_ = button(1959, "&Add");
    delete_ = button(1960, "&Delete");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTargetE2Dlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(insert_, &QPushButton::clicked, this, &CTargetE2Dlg::OnInsert);
    connect(add_, &QPushButton::clicked, this, &CTargetE2Dlg::OnAdd);
    connect(delete_, &QPushButton::clicked, this, &CTargetE2Dlg::DeleteBars);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("BAR layout:"), this));
    layout->addWidget(grid_, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(memory_);
    row->addWidget(io_);
    row->addStretch(1);
    row->addWidget(insert_);
    row->addWidget(add_);
    row->addWidget(delete_);
    layout->addLayout(row);
    layout->addWidget(buttons);

    const QFont font = appbase::ToQFont(appbase::FrameServices().GetExerciserOptions().font);
    grid_->setFont(font);
    grid_->SetUniformRowHeight(true);
    grid_->SetDefRowHeight(QFontMetrics(font).height() + 4);
    resize(560, 300);
    NormalizeBars();
}

std::vector<BarEntry> CTargetE2Dlg::Used() const {
    std::vector<BarEntry> used;
    for (const BarEntry& b : bars_) {
        if (b.kind == 0) break;
        used.push_back(b);
    }
    return used;
}

void CTargetE2Dlg::SetBars(const std::array<BarEntry, 6>& bars) {
    // Copied first, because a caller may pass Bars(), which is the very array cleared on the next
    // line.
    const std::array<BarEntry, 6> copy = bars;
    bars_.fill(BarEntry{0, 0, 0x1FFF});
    // Without this, an empty list would leave the old rows in the grid and NormalizeBars below
    // would read them back in.
    grid_->ShowBars({});
    for (std::size_t i = 0; i < copy.size() && copy[i].kind != 0; ++i) InsertBar(i, copy[i]);
    NormalizeBars();
    grid_->BestFit(0, 2, 6);
    if (grid_->GetNumberRows() > 0) grid_->GotoCell(0, 0);
    grid_->setFocus();
}

void CTargetE2Dlg::ShowRecords() { grid_->ShowBars(Used()); }

void CTargetE2Dlg::InsertBar(std::size_t i, const BarEntry& bar) {
    const std::vector<BarEntry> used = Used();
    if (!CanInsertBar(used, i)) return;
    // Moves from the back so that no entry is overwritten before it is copied. For i = 2, slot 4
    // goes to 5, 3 to 4 and 2 to 3, which frees slot 2.
    for (std::size_t k = 5; k > i; --k) bars_[k] = bars_[k - 1];
    bars_[i] = bar;
    ShowRecords();
    NormalizeBars();
}

void CTargetE2Dlg::NormalizeBars() {
    std::vector<BarEntry> rows = grid_->ReadBars();
    cmdlist::NormalizeBars(rows);
    // A 64-bit kind that would overflow the six numbers falls back to 32 bits.
    while (UsedBarNumbers(rows) > kBarNumbers) {
        // Searched from the end, so the last 64-bit entry gives way first. Three 64-bit entries
        // and one 32-bit entry need 7 numbers; one step down makes 6 and the loop ends.
        auto it = std::find_if(rows.rbegin(), rows.rend(), [](const BarEntry& b) { return Is64BitBar(b.kind); });
        // With no 64-bit entry left nothing more can shrink, and the loop would not end by itself.
        if (it == rows.rend()) break;
        it->kind -= 2;
        *it = NormalizeBar(*it);
    }
    for (std::size_t i = 0; i < 6; ++i) bars_[i] = i < rows.size() ? rows[i] : BarEntry{0, 0, 0x1FFF};
    grid_->ShowBars(rows);
    // Counts BAR numbers and not rows: three 64-bit entries use all six, so Insert and Add go off
    // with three rows shown.
    const int n = UsedBarNumbers(rows);
    insert_->setEnabled(n < kBarNumbers);
    add_->setEnabled(n < kBarNumbers);
    delete_->setEnabled(n > 0);
}

void CTargetE2Dlg::OnInsert() {
    InsertBar(static_cast<std::size_t>(std::max<std::int32_t>(grid_->GetCurrentRow(), 0)), kDefaultBar);
    grid_->BestFit(0, 2, 6);
    grid_->RedrawAll();
}

void CTargetE2Dlg::OnAdd() {
    // The new entry goes below the current row, or to the end when there is none: with row 1
    // current it becomes row 2.
    const std::int32_t at = grid_->GetCurrentRow() < 0 ? grid_->GetNumberRows() : grid_->GetCurrentRow() + 1;
    const std::int32_t before = grid_->GetNumberRows();
    InsertBar(static_cast<std::size_t>(at), kDefaultBar);
    // InsertBar may refuse for lack of room, so the cursor moves only if the grid has grown.
    if (grid_->GetNumberRows() > before) grid_->GotoCell(0, at);
    grid_->BestFit(0, 2, 6);
    grid_->RedrawAll();
}

void CTargetE2Dlg::DeleteBars() {
    std::vector<std::int32_t> rows;
    int col = 0;
    std::int32_t row = 0;
    // The selection is listed cell by cell, so a row can turn up several times; the sort and
    // unique below leave it once.
    for (int r = grid_->EnumFirstSelected(&col, &row); r == 0; r = grid_->EnumNextSelected(&col, &row))
        if (rows.empty() || rows.back() != row) rows.push_back(row);
    if (rows.empty() && grid_->GetCurrentRow() >= 0) rows.push_back(grid_->GetCurrentRow());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Deletes from the last row up, so the remaining indexes stay valid. With rows 1 and 3
    // selected, removing 1 first would turn 3 into 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const auto i = static_cast<std::size_t>(*it);
        if (i >= 6) continue;
        for (std::size_t k = i; k + 1 < 6; ++k) bars_[k] = bars_[k + 1];
        bars_[5] = BarEntry{0, 0, 0x1FFF};
        ShowRecords();
        NormalizeBars();
    }
    grid_->BestFit(0, 2, 6);
    grid_->SetMultiSelectMode(false);
    grid_->ClearSelections();
    // The current row may now lie past the end, so it is held within the rows left: row 5 with
    // three rows becomes row 2.
    if (grid_->GetNumberRows() > 0)
        grid_->GotoRow(std::min<std::int32_t>(std::max<std::int32_t>(grid_->GetCurrentRow(), 0), grid_->GetNumberRows() - 1));
    grid_->RedrawAll();
    grid_->setFocus();
}

// Takes edits still standing only in the grid into bars_, which the caller reads after OK.
void CTargetE2Dlg::accept() {
    NormalizeBars();
    QDialog::accept();
}

void CTargetE2Dlg::showEvent(QShowEvent* event) {
    if (!placed_) {
        placed_ = true;
        uikit::RestoreDialogPlacement(*this, appbase::FrameServices().GetProfileStore(),
                                       appbase::FrameServices().GetProfileSectionKey("TargetE2Dialog"));
    }
    QDialog::showEvent(event);
}

// QDialog ends here for OK and Cancel alike, so the placement is kept either way. A dialog never
// shown has no restored placement and must not overwrite the stored one.
void CTargetE2Dlg::done(int result) {
    if (placed_)
        uikit::SaveDialogPlacement(*this, appbase::FrameServices().GetProfileStore(),
                                   appbase::FrameServices().GetProfileSectionKey("TargetE2Dialog"));
    QDialog::done(result);
}
