/*
 * Keeps a list of transfer commands in two parallel forms, the cell texts shown in the grid and
 * one record per row, and turns them into a binary command list to run or save. InsertRow and
 * DeleteRow change both forms together, so row numbers mean the same in each. Edits made in the
 * grid reach the records when UpdateRowsFromGrid runs, which BuildCommandList does before it
 * builds the block that OnOK sends to the document and OnSave writes. Load and import go the other
 * way: the document reads a block, and InsertCommandList parses it and inserts its rows. Closing
 * hides the dialog, so the list survives until it is shown again.
 */
#include "exerciser/commandlist/ui/CCommandExecuterDlg.h"

#include "appbase/FrameServices.h"
#include "appbase/ui/OptionFont.h"
#include "comm/HwInfo.h"
#include "comm/Message.h"
#include "exerciser/ExerciserDoc.h"
#include "exerciser/commandlist/CommandListBlock.h"
#include "exerciser/commandlist/CommandListRow.h"
#include "exerciser/commandlist/ui/CCommandExecuterGrid.h"
#include "platform/Text.h"
#include "uikit/DialogPlacement.h"
#include "uikit/FileDialog.h"
#include "uikit/GridCell.h"
#include "uikit/MessageBox.h"
#include "uikit/PushPinButton.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

using namespace cmdlist;

namespace {
// Shared by showEvent and hideEvent, which must use the same key for a saved placement to be found
// again.
constexpr const char* kProfileSection = "CommandExecuterDialog";
} // namespace

// Reduces the hardware information to the three facts the list depends on; the two capability bits
// become plain booleans by masking.
CmdListBus CCommandExecuterDlg::CurrentBus() {
    const HwInfo_T hw = appbase::FrameServices().GetHwInfo();
    CmdListBus bus;
    bus.busType = hw.busType;
    bus.host = (hw.capabilityFlags & kHwCapHostExerciser) != 0;
    bus.wide = (hw.capabilityFlags & kHwCapBus64) != 0;
    return bus;
}

// The bus is read once here and stays fixed for this dialog: columns, type choices, default rows
// and the block format all follow from bus_, so a later hardware change does not reach an existing
// instance.
CCommandExecuterDlg::CCommandExecuterDlg(CExerciserDoc* document, QWidget* parent)
    : QDialog(parent), document_(document), bus_(CurrentBus()) {
    setObjectName(QStringLiteral("CommandExecuterDialog"));
    setWindowTitle(QStringLiteral("Command List Executer"));
    setModal(false);

    pin_ = new uikit::PushPinButton(this);
    pin_->setObjectName(QStringLiteral("c1754"));
    grid_ = new CCommandExecuterGrid(this, bus_, this);

    repeat_ = new QLineEdit(QStringLiteral("1"), this);
    repeat_->setObjectName(QStringLiteral("c1760"));
    // Limits typing to at most ten digits. That still admits an empty field and numbers above 32
    // bits, so RepeatCount has to deal with both. The validator is a child of the edit and is
    // destroyed with it.
    repeat_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), repeat_));
    auto* repeatLabel = new QLabel(QStringLiteral("Repeat Co&unt"), this);
    repeatLabel->setBuddy(repeat_);
    auto* repeatNote = new QLabel(QStringLiteral("(dec, 0 is forever)"), this);

    // Names each button after its identifier, which is what Button(id) searches for. Auto-default
    // is switched off because QDialog would otherwise let Enter press whichever button has the
    // focus instead of Execute.
    auto button = [this](int id, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QStringLiteral("c%1").arg(id));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* save = button(kSave, "&Save...");
    QPushButton* load = button(kLoad, "&Load...");
    QPushButton* insImport = button(kInsertImport, "Ins I&mport...");
    QPushButton* insert = button(kInsert, "&Insert");
    QPushButton* del = button(kDelete, "&Delete");
    QPushButton* add = button(kAdd, "&Add");
    QPushButton* addImport = button(kAddImport, "Add Im&port...");
    execute_ = button(1, "Execute");
    execute_->setDefault(true);
    quit_ = button(kQuit, "&Quit");
    QPushButton* close = button(2, "Close");

    auto* top = new QHBoxLayout;
    top->addWidget(pin_);
    top->addStretch(1);
    auto* bottom = new QGridLayout;
    bottom->addWidget(repeatLabel, 0, 0);
    bottom->addWidget(repeat_, 0, 1);
    bottom->addWidget(repeatNote, 0, 2, 1, 2);
    bottom->addWidget(save, 1, 0);
    bottom->addWidget(load, 1, 1);
    bottom->addWidget(insImport, 1, 2);
    bottom->addWidget(addImport, 1, 3);
    bottom->addWidget(insert, 2, 0);
    bottom->addWidget(add, 2, 1);
    bottom->addWidget(del, 2, 2);
    // Column 4 holds no widget and takes all spare width, which pushes Execute, Quit and Close to
    // the right edge.
    bottom->setColumnStretch(4, 1);
    bottom->addWidget(execute_, 1, 5);
    bottom->addWidget(quit_, 2, 5);
    bottom->addWidget(close, 2, 6);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);

    connect(execute_, &QPushButton::clicked, this, &CCommandExecuterDlg::OnOK);
    connect(quit_, &QPushButton::clicked, this, &CCommandExecuterDlg::OnQuit);
    connect(close, &QPushButton::clicked, this, &CCommandExecuterDlg::reject);
    connect(insert, &QPushButton::clicked, this, &CCommandExecuterDlg::OnInsert);
    connect(add, &QPushButton::clicked, this, &CCommandExecuterDlg::OnAdd);
    connect(del, &QPushButton::clicked, this, &CCommandExecuterDlg::OnDelete);
    connect(save, &QPushButton::clicked, this, &CCommandExecuterDlg::OnSave);
    connect(load, &QPushButton::clicked, this, &CCommandExecuterDlg::OnLoad);
    connect(insImport, &QPushButton::clicked, this, &CCommandExecuterDlg::OnInsertImport);
    connect(addImport, &QPushButton::clicked, this, &CCommandExecuterDlg::OnAddImport);

    // The grid: its columns and headings, one default row, the exerciser font.
    grid_->SetNumberCols(ColumnCount(bus_), false);
    // Start from zero rows so that the default row enters through InsertRow and the grid and
    // records_ both hold exactly one.
    grid_->SetNumberRows(0, false);
    InsertDefaultRow(0);
    QFont font = appbase::ToQFont(appbase::FrameServices().GetExerciserOptions().font);
    grid_->setFont(font);
    const int height = QFontMetrics(font).height() + 4;
    grid_->SetDefRowHeight(height);
    grid_->SetTH_RowHeight(-1, height);
    // Must follow setFont, because the widths are measured with the grid's own font.
    FitColumns(grid_->GetNumberRows());
    // Initial state only; afterwards EnableRunButtons sets both buttons. Quit starts disabled
    // whatever the document's state.
    execute_->setEnabled(document_ && document_->IsReady());
    quit_->setEnabled(false);
    grid_->GotoCell(0, 0);
    grid_->setFocus();
    resize(760, 320);
}

CCommandExecuterDlg::~CCommandExecuterDlg() = default;

// The lookup filters by type as well as name, so an identifier that belongs to another kind of
// control, such as the repeat field's 1760, gives null.
QPushButton* CCommandExecuterDlg::Button(int id) const {
    return findChild<QPushButton*>(QStringLiteral("c%1").arg(id));
}

void CCommandExecuterDlg::EnableRunButtons(bool execute, bool quit) {
    execute_->setEnabled(execute);
    quit_->setEnabled(quit);
}

// Parses in 64 bits and then clamps, since ten digits can exceed 32 bits: 9999999999 becomes
// 4294967295 instead of wrapping. Empty text converts to 0.
std::uint32_t CCommandExecuterDlg::RepeatCount() const {
    const unsigned long long v = repeat_->text().toULongLong();
    return static_cast<std::uint32_t>(std::min<unsigned long long>(v, 0xFFFFFFFFull));
}

void CCommandExecuterDlg::SetRepeatCount(std::uint32_t count) { repeat_->setText(QString::number(count)); }

// Lets the grid fit the columns to their contents and then widens each one. The rows argument is
// passed to BestFit as at least 1, so an empty grid can be fitted too.
void CCommandExecuterDlg::FitColumns(std::int32_t rows) {
    grid_->BestFit(0, grid_->GetNumberCols() - 1, std::max<std::int32_t>(rows, 1));
    // Room for the headings' own font; drop lists as wide as their longest
    // choice and the button.
    const QFontMetrics metrics(grid_->font());
    // Measures the longest choice in pixels, not characters, and adds 28 for the drop button.
    auto widest = [&metrics](const std::vector<std::string>& texts) {
        int w = 0;
        for (const std::string& t : texts) w = std::max(w, metrics.horizontalAdvance(QString::fromStdString(t)));
        return w + 28;
    };
    const std::vector<std::string>& types = bus_.IsVme() ? VmeTypeChoices() : WriteTypeChoices();
    for (int c = 0; c < grid_->GetNumberCols(); ++c) {
        // The 16 extra pixels go on top of the fitted width, and a drop list column takes the
        // larger of the two results. A fitted width of 60 gives 76; if the longest choice is 70
        // pixels wide, its 98 wins.
        int w = grid_->GetColWidth(c) + 16;
        if (c == kColCommand) w = std::max(w, widest(CommandChoices(bus_.Kind())));
        else if (c == kColSize) w = std::max(w, widest(DataSizeChoices(true)));
        else if (c == kColType) w = std::max(w, widest(types));
        grid_->SetColWidth(c, w);
    }
}

// Fits and places the dialog on the first show only, so later shows keep the widths and size the
// user has set. The stored placement is restored last, so that it overrides the computed width.
void CCommandExecuterDlg::showEvent(QShowEvent* event) {
    if (!fitted_) {
        fitted_ = true;
        FitColumns(std::min<std::int32_t>(grid_->GetNumberRows(), 20));
        int width = 60;
        for (int c = 0; c < grid_->GetNumberCols(); ++c) width += grid_->GetColWidth(c);
        // Widens the dialog by what the grid lacks. With a dialog of 760, a grid of 740 and
        // columns that need 860, the new width is 760 + 860 - 740 = 880.
        if (width > grid_->width()) resize(this->width() + width - grid_->width(), height());
        // Size and position as the dialog was last left.
        uikit::RestoreDialogPlacement(*this, appbase::FrameServices().GetProfileStore(),
                                       appbase::FrameServices().GetProfileSectionKey(kProfileSection));
    }
    QDialog::showEvent(event);
}

void CCommandExecuterDlg::hideEvent(QHideEvent* event) {
    // Before the first show there is no placement worth keeping, and saving then would overwrite
    // the stored one.
    if (fitted_)
        uikit::SaveDialogPlacement(*this, appbase::FrameServices().GetProfileStore(),
                                   appbase::FrameServices().GetProfileSectionKey(kProfileSection));
    QDialog::hideEvent(event);
}

// ---- rows -------------------------------------------------------------------------

bool CCommandExecuterDlg::InsertDefaultRow(std::int32_t index) {
    return InsertRow(index, DefaultCommand(bus_.IsVme()));
}

// Single entry point for new rows, whether default, loaded or pasted. At the limit it reports the
// error and returns false with grid and records untouched, so callers that insert in a loop must
// stop at the first false or the message repeats.
bool CCommandExecuterDlg::InsertRow(std::int32_t index, const VmeExerciserDmaCommand_T& record) {
    const std::uint32_t limit = RowLimit();
    if (static_cast<std::uint32_t>(grid_->GetNumberRows()) >= limit) {
        uikit::MessageBox(plat::Format("Can not insert more elements.\nMaximum number of elements in command list are %u",
                                       limit),
                          "Command List Executer", uikit::MB_OK | uikit::MB_ICONERROR);
        return false;
    }
    index = std::clamp<std::int32_t>(index, 0, grid_->GetNumberRows());
    // Clamped a second time against records_, which may be shorter than the grid until
    // UpdateRowsFromGrid has run; an iterator past the end would be undefined behaviour.
    records_.insert(records_.begin() + std::min<std::size_t>(static_cast<std::size_t>(index), records_.size()), record);
    grid_->InsertGridRow(index, record);
    RenumberRows();
    return true;
}

// Ignores rows out of range and does not redraw. Callers that delete several rows call
// RenumberRows or RedrawAll once at the end.
void CCommandExecuterDlg::DeleteRow(std::int32_t index) {
    if (index < 0 || index >= grid_->GetNumberRows()) return;
    grid_->DeleteGridRow(index);
    if (static_cast<std::size_t>(index) < records_.size()) records_.erase(records_.begin() + index);
}

// Does nothing while grid updates are switched off, so batch operations can insert row by row
// without a repaint each time. They finish with their own RedrawAll.
void CCommandExecuterDlg::RenumberRows() {
    // The side heading shows each row's number ("%d" from 1) from the
    // grid's source; redrawing renumbers.
    if (grid_->updatesEnabled()) grid_->RedrawAll();
}

void CCommandExecuterDlg::UpdateRowsFromGrid() {
    // Rows pasted or dropped in have no record of their own yet: they read
    // over the row default.
    const std::size_t n = static_cast<std::size_t>(grid_->GetNumberRows());
    // Makes the lengths equal before the loop indexes both: surplus records are dropped, missing
    // ones are filled with the default. Existing records are kept because ReadRow takes each as
    // the base for its row.
    records_.resize(n, DefaultCommand(bus_.IsVme()));
    for (std::size_t r = 0; r < n; ++r)
        records_[r] = ReadRow(bus_, grid_->GetRow(static_cast<std::int32_t>(r)), &records_[r]);
}

// Reads the grid back first; without that the block would carry the values from before the latest
// cell edits.
std::vector<std::uint8_t> CCommandExecuterDlg::BuildCommandList() {
    UpdateRowsFromGrid();
    return CommandListBlock::Build(bus_, RepeatCount(), records_);
}

// Parses the whole block before touching anything, so a block that fails to parse returns false
// and leaves rows and repeat count as they were.
bool CCommandExecuterDlg::InsertCommandList(std::span<const std::uint8_t> block, bool after) {
    std::uint32_t repeat = 0;
    std::vector<VmeExerciserDmaCommand_T> rows;
    std::string error;
    if (!CommandListBlock::Parse(bus_, block, repeat, rows, error)) return false;
    // With row 3 current, the new rows start at 3, or at 4 when after is set. With no current row
    // they start at 0 in both cases.
    std::int32_t at = grid_->GetCurrentRow() < 0 ? 0 : grid_->GetCurrentRow() + (after ? 1 : 0);
    // The block's repeat count replaces the one in the field, for an import as well as for a load.
    SetRepeatCount(repeat);
    grid_->setUpdatesEnabled(false);
    // Stops at the row limit. Rows inserted up to then stay, and the method still returns true.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!InsertRow(at + static_cast<std::int32_t>(i), rows[i])) break;
    RenumberRows();
    grid_->setUpdatesEnabled(true);
    FitColumns(20);
    grid_->RedrawAll();
    return true;
}

// ---- buttons ----------------------------------------------------------------------

void CCommandExecuterDlg::OnInsert() {
    // No current row is reported as a negative number, which would otherwise be passed on as the
    // cell to go to.
    const std::int32_t at = std::max<std::int32_t>(grid_->GetCurrentRow(), 0);
    InsertDefaultRow(at);
    grid_->GotoCell(std::max(grid_->GetCurrentCol(), 0), at);
    grid_->RedrawAll();
    grid_->setFocus();
}

void CCommandExecuterDlg::OnAdd() {
    // Below the current row, or at the end when there is none. OnInsert differs in both: it
    // inserts above the current row and falls back to the top.
    const std::int32_t at = grid_->GetCurrentRow() < 0 ? grid_->GetNumberRows() : grid_->GetCurrentRow() + 1;
    if (InsertDefaultRow(at)) grid_->GotoCell(std::max(grid_->GetCurrentCol(), 0), at);
    grid_->RedrawAll();
    grid_->setFocus();
}

void CCommandExecuterDlg::OnDelete() {
    std::vector<std::uint32_t> rows;
    grid_->GetSelectedRows(&rows);
    // Without a selection the button acts on the current row.
    if (rows.empty() && grid_->GetCurrentRow() >= 0) rows.push_back(static_cast<std::uint32_t>(grid_->GetCurrentRow()));
    grid_->setUpdatesEnabled(false);
    // Works from the highest row down, so that a deletion does not shift the rows still to be
    // deleted: for 1 and 3, row 3 goes first and row 1 keeps its number.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) DeleteRow(static_cast<std::int32_t>(*it));
    grid_->SetMultiSelectMode(false);
    grid_->ClearSelections();
    RenumberRows();
    grid_->setUpdatesEnabled(true);
    if (grid_->GetNumberRows() > 0)
        grid_->GotoRow(std::min<std::int32_t>(grid_->GetCurrentRow(), grid_->GetNumberRows() - 1));
    grid_->RedrawAll();
    grid_->setFocus();
}

// Bound to Execute. It sends the grid's present contents, saved or not, and does not call
// QDialog::accept, so the modeless dialog stays alive.
void CCommandExecuterDlg::OnOK() {
    const std::vector<std::uint8_t> block = BuildCommandList();
    if (document_) {
        auto message = std::make_unique<CMessage>(HOST_CMD_EXER_RUN_COMMAND_LIST, 0,
                                                  static_cast<std::uint32_t>(block.size()), block.data(), 0);
        document_->ExecuteCommandListCommand(std::move(message), " ");
    }
    CloseUnlessPinned();
}

void CCommandExecuterDlg::OnQuit() {
    if (document_) document_->SendStepCommand(527, " ");
    CloseUnlessPinned();
}

// Hiding keeps grid, records and repeat count for the next show; a pinned dialog stays open so
// that the list can be run again at once.
void CCommandExecuterDlg::CloseUnlessPinned() {
    if (!pin_->IsPinned()) hide();
}

// Escape also ends here, as QDialog routes it to reject. The base version is not called, so no
// finished or rejected signal is emitted.
void CCommandExecuterDlg::reject() { hide(); }

// The event is ignored so that Qt does not carry out the close itself; hiding is all that happens.
void CCommandExecuterDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
}

// Offers the last path as the initial file name and stores the new one in path_, which OnSave and
// ReadList then use. On cancel it returns false and path_ keeps its old value.
bool CCommandExecuterDlg::AskCommandListFile(bool load) {
    uikit::FileDialogRequest r;
    r.title = load ? "Load/Import Command List" : "Save Command List";
    r.filters = {{"Command List Files (.rcl)", "*.rcl"}, {"All Files (*.*)", "*.*"}};
    r.defaultExtension = "rcl";
    r.fileName = path_;
    r.open = load;
    // Only loading needs an existing file; saving may name a new one, though its folder must exist
    // in either case.
    r.fileMustExist = load;
    r.pathMustExist = true;
    appbase::IFrameServices& frame = appbase::FrameServices();
    r.folder = frame.GetDocumentsFolder(false);
    const uikit::FileDialogResult result = uikit::RunFileDialog(r, this);
    if (!result.accepted) return false;
    path_ = result.path;
    frame.SetDocumentsFolder(std::string());
    return true;
}

void CCommandExecuterDlg::ShowFileError(const std::string& text, bool load) {
    uikit::MessageBox(text.substr(0, 255), load ? "Load/Import Command List" : "Save Command List",
                      uikit::MB_OK | uikit::MB_ICONERROR);
}

void CCommandExecuterDlg::OnSave() {
    // Asked first, so that a cancelled save neither reads the grid back nor builds a block.
    if (!AskCommandListFile(false)) return;
    const std::vector<std::uint8_t> block = BuildCommandList();
    std::string error;
    if (!document_ || !document_->WriteCommandList(path_, block, error)) ShowFileError(error, false);
}

// False covers both a cancelled dialog and a failed read. The failure has already been shown to
// the user, so callers just return.
bool CCommandExecuterDlg::ReadList(std::vector<std::uint8_t>& block) {
    if (!AskCommandListFile(true)) return false;
    std::string error;
    if (!document_ || !document_->ReadCommandList(path_, block, error)) {
        ShowFileError(error, true);
        return false;
    }
    return true;
}

void CCommandExecuterDlg::OnLoad() {
    std::vector<std::uint8_t> block;
    // The file is read before any row is removed, so cancelling or a read error leaves the current
    // list in place.
    if (!ReadList(block)) return;
    grid_->setUpdatesEnabled(false);
    while (grid_->GetNumberRows() > 0) DeleteRow(grid_->GetNumberRows() - 1);
    records_.clear();
    // Whatever current row the emptied grid still reports, InsertRow clamps each index to the row
    // count, so the rows land from 0 upwards in file order.
    InsertCommandList(block, false);
    grid_->setUpdatesEnabled(true);
    if (grid_->GetNumberRows() > 0) grid_->GotoCell(0, 0);
}

// Unlike OnLoad, this keeps the existing rows and places the new ones above or below the current
// row.
void CCommandExecuterDlg::Import(bool after) {
    std::vector<std::uint8_t> block;
    if (!ReadList(block)) return;
    InsertCommandList(block, after);
}
