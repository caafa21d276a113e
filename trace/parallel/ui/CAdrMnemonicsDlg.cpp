/*
 * Runs the editor for one list of address mnemonics. mnemonics_ is the working list, and grid row
 * i shows element i: a change to one row goes through SetMnemonic, while changes to the number of
 * rows end in Refill, which sizes the grid again and rewrites it. Files and stored defaults are
 * read through ReadMnemonicsFile. A scan sends a request and returns; its reply arrives later in
 * OnDeviceMessage through the consumer slot, which the dialog takes in its constructor.
 * SetEnvironment has to come before a dialog is made to affect its font, since the constructor
 * reads it.
 */
#include "trace/parallel/ui/CAdrMnemonicsDlg.h"

#include "appbase/ui/OptionFont.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "model/pcie/CPCIePayloadFieldDefinition.h"
#include "platform/Archive.h"
#include "platform/SettingsStore.h"
#include "trace/parallel/AddrMnemonicFile.h"
#include "trace/parallel/AddrMnemonicRules.h"
#include "trace/parallel/AddrMnemonicScan.h"
#include "trace/parallel/ui/CAddrMnemonicsGrid.h"
#include "uikit/FileDialog.h"
#include "uikit/GridCell.h"
#include "uikit/GridDropListType.h"
#include "uikit/MessageBox.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

CAdrMnemonicsDlg::Environment& Env()
{
    static CAdrMnemonicsDlg::Environment env;
    return env;
}

struct ButtonSpec {
    // Serves as the switch case in the constructor and, with a "c" in front, as the object name by
    // which Button() finds the widget.
    int id;
    // In Qt button texts && shows one ampersand and a single & marks the access key, so
    // "Scan&&&Update" reads Scan&Update with U as its key.
    const char* text;
};
// In the order they sit along the bottom edge.
constexpr ButtonSpec kButtons[] = {
    {CAdrMnemonicsDlg::kInsert, "&Insert"}, {CAdrMnemonicsDlg::kAdd, "&Add"},
    {CAdrMnemonicsDlg::kDelete, "&Delete"}, {CAdrMnemonicsDlg::kSave, "&Save.."},
    {CAdrMnemonicsDlg::kLoad, "&Load..."},  {CAdrMnemonicsDlg::kScan, "Scan&&&Update"},
    {uikit::IDOK, "OK"},                    {uikit::IDCANCEL, "Cancel"},
};

} // namespace

void CAdrMnemonicsDlg::SetEnvironment(Environment environment) { Env() = std::move(environment); }

CAdrMnemonicsDlg::CAdrMnemonicsDlg(int busMode, QWidget* parent)
    : CResizableDialog(kSection, parent), busMode_(busMode)
{
    setWindowTitle(QStringLiteral("Address Mnemonics"));
    auto* layout = new QVBoxLayout(this);
    grid_ = new CAddrMnemonicsGrid(this, this);
    grid_->setObjectName(QStringLiteral("c%1").arg(kGrid));
    layout->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (const ButtonSpec& b : kButtons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), this);
        button->setObjectName(QStringLiteral("c%1").arg(b.id));
        // Otherwise Enter pressed in the dialog could push one of these buttons instead of serving
        // the grid.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        switch (b.id) {
        case kInsert: connect(button, &QPushButton::clicked, this, &CAdrMnemonicsDlg::OnInsert); break;
        case kAdd: connect(button, &QPushButton::clicked, this, &CAdrMnemonicsDlg::OnAdd); break;
        case kDelete: connect(button, &QPushButton::clicked, this, &CAdrMnemonicsDlg::OnDelete); break;
        case kSave: connect(button, &QPushButton::clicked, this, &CAdrMnemonicsDlg::OnSave); break;
        case kLoad: connect(button, &QPushButton::clicked, this, &CAdrMnemonicsDlg::OnLoad); break;
        case kScan: connect(button, &QPushButton::clicked, this, &CAdrMnemonicsDlg::OnScanAndUpdate); break;
        case uikit::IDOK: connect(button, &QPushButton::clicked, this, &QDialog::accept); break;
        default: connect(button, &QPushButton::clicked, this, &QDialog::reject); break;
        }
    }
    layout->addLayout(buttons);

    grid_->SetNumberCols(CAddrMnemonicsGrid::kColumns, false);
    grid_->SetNumberRows(0, false);
    grid_->SetSH_NumberCols(1);
    for (int c = 0; c < CAddrMnemonicsGrid::kColumns; ++c)
        grid_->QuickSetText(c, -1, QString::fromUtf8(CAddrMnemonicsGrid::Heading(c)));
    const QFont font = appbase::ToQFont(Env().gridFont ? Env().gridFont() : appbase::FontInfo{});
    grid_->setFont(font);
    // Text height plus 4 pixels: a font 16 pixels high gives rows of 20, and the row heading gets
    // the same value as its width.
    const int rowHeight = QFontMetrics(font).height() + 4;
    grid_->SetDefRowHeight(rowHeight);
    // The row headings are a narrow strip of row buttons, one row high and
    // as wide: a click there selects rows, and rows dragged from a command
    // list are dropped there.
    grid_->SetColWidth(-1, rowHeight);

    appbase::IFrameServices& services = appbase::FrameServices();
    // The earlier receiver is read before the slot is taken, so that the destructor can put it
    // back.
    previousConsumer_ = services.GetDataConsumer(kConsumerSlot);
    services.SetDataConsumer(kConsumerSlot, this);
}

// The base class would delete the child grid too, but only after mnemonics_ is destroyed. Deleting
// a child also takes it off its parent's list, so it is not deleted twice.
CAdrMnemonicsDlg::~CAdrMnemonicsDlg()
{
    // An open cell edit ends into the list while the grid goes, so the grid
    // goes while the list is still there.
    delete grid_;
    grid_ = nullptr;
    appbase::IFrameServices& services = appbase::FrameServices();
    // A dialog made while another waited (the frame reading a default list)
    // gives the slot back to that one.
    if (services.GetDataConsumer(kConsumerSlot) == this)
        services.SetDataConsumer(kConsumerSlot, previousConsumer_);
}

QPushButton* CAdrMnemonicsDlg::Button(int control) const
{
    return findChild<QPushButton*>(QStringLiteral("c%1").arg(control));
}

void CAdrMnemonicsDlg::OnInitDialog()
{
    setWindowTitle(QString::fromStdString(caption_));
    Refill();
    grid_->GotoCell(0, 0);
    grid_->setFocus();
    // Asked once as the dialog opens, so a later change of the answer does not reach the button.
    // VME and an unset callback leave it disabled.
    const bool scan = busMode_ != amn::kBusVme && Env().scanAllowed && Env().scanAllowed();
    Button(kScan)->setEnabled(scan);
    AddToolTip(grid_, QStringLiteral("The address mnemonics: each row names an address range of one space"));
}

void CAdrMnemonicsDlg::SetMnemonics(const std::vector<CAddrMnemonic>& mnemonics)
{
    mnemonics_ = mnemonics;
    Refill();
}

std::optional<std::vector<CAddrMnemonic>> CAdrMnemonicsDlg::Edit(QWidget* parent, const std::string& caption,
                                                                 int busMode,
                                                                 const std::vector<CAddrMnemonic>& mnemonics)
{
    CAdrMnemonicsDlg dlg(busMode, parent);
    dlg.SetCaption(caption);
    dlg.SetMnemonics(mnemonics);
    // Cancel gives no value, which a caller can tell from OK with an empty list. dlg ends with
    // this function, so the list is returned as a copy.
    if (dlg.DoModal() != uikit::IDOK)
        return std::nullopt;
    return dlg.GetMnemonics();
}

// ---- rows -----------------------------------------------------------------------

bool CAdrMnemonicsDlg::GetMnemonic(std::int32_t row, CAddrMnemonic& copy) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= mnemonics_.size())
        return false;
    copy = mnemonics_[static_cast<std::size_t>(row)];
    return true;
}

void CAdrMnemonicsDlg::SetMnemonic(std::int32_t row, const CAddrMnemonic& mnemonic)
{
    if (row < 0 || static_cast<std::size_t>(row) >= mnemonics_.size())
        return;
    mnemonics_[static_cast<std::size_t>(row)] = mnemonic;
    ShowMnemonic(row, mnemonic);
    FitColumns();
}

void CAdrMnemonicsDlg::ShowMnemonic(std::int32_t row, const CAddrMnemonic& m)
{
    // Checked against the grid and not the list, so Refill has to set the row count before it
    // calls this.
    if (row < 0 || row >= grid_->GetNumberRows())
        return;
    grid_->QuickSetText(CAddrMnemonicsGrid::kColName, row, QString::fromStdString(m.GetName()));
    // The cell is read, changed and written back, so settings not named here are kept.
    uikit::GridCell space;
    grid_->GetCell(CAddrMnemonicsGrid::kColSpace, row, &space);
    space.SetCellType(uikit::GridCtrl::kTypeDropList);
    space.SetCellTypeEx(uikit::GridDropListType::kButtonOnCurrentOnly);
    space.SetLabelText(QString::fromStdString(amn::SpaceListText(busMode_)));
    space.SetText(QString::fromStdString(amn::ShownSpaceText(m, busMode_)));
    grid_->SetCell(CAddrMnemonicsGrid::kColSpace, row, space);
    const std::uint64_t addresses[2] = {m.GetLowAddress(), m.GetHighAddress()};
    for (int i = 0; i < 2; ++i) {
        // i = 0 gives the low column (2) and i = 1 the high one (3), so the two must stay next to
        // each other in the enum.
        const int col = CAddrMnemonicsGrid::kColLow + i;
        uikit::GridCell cell;
        grid_->GetCell(col, row, &cell);
        cell.SetCellType(grid_->HexTypeIndex());
        cell.SetAlignment(int(Qt::AlignRight | Qt::AlignVCenter));
        cell.SetText(QString::fromStdString(amn::FormatAddress(addresses[i])));
        grid_->SetCell(col, row, cell);
    }
}

void CAdrMnemonicsDlg::FitColumns() { grid_->BestFit(0, CAddrMnemonicsGrid::kColumns - 1, grid_->GetNumberRows()); }

void CAdrMnemonicsDlg::Refill()
{
    grid_->SetNumberRows(static_cast<std::int32_t>(mnemonics_.size()), false);
    for (std::size_t i = 0; i < mnemonics_.size(); ++i)
        ShowMnemonic(static_cast<std::int32_t>(i), mnemonics_[i]);
    FitColumns();
    grid_->RedrawAll();
}

// ---- buttons ------------------------------------------------------------------

void CAdrMnemonicsDlg::NewMnemonic(std::int32_t row)
{
    // The upper bound is the size itself, which means append: with 3 mnemonics, row 7 becomes 3,
    // the place behind the last one.
    row = std::clamp<std::int32_t>(row, 0, static_cast<std::int32_t>(mnemonics_.size()));
    mnemonics_.insert(mnemonics_.begin() + row, amn::NewMnemonic(row));
    amn::PlaceInFreeGap(mnemonics_, static_cast<std::size_t>(row));
    // The grid needs the added row before GotoRow can move there.
    Refill();
    grid_->GotoRow(row);
}

void CAdrMnemonicsDlg::OnAdd()
{
    NewMnemonic(grid_->GetCurrentRow() + 1);
    grid_->RedrawAll();
    grid_->setFocus();
}

void CAdrMnemonicsDlg::OnInsert()
{
    // The new row takes the current row's place and pushes it down; without a current row it goes
    // to the top.
    NewMnemonic(grid_->GetNumberRows() == 0 ? 0 : std::max<std::int32_t>(grid_->GetCurrentRow(), 0));
    grid_->RedrawAll();
    grid_->setFocus();
}

void CAdrMnemonicsDlg::OnDelete()
{
    if (grid_->GetNumberRows() > 0) {
        std::vector<std::uint32_t> rows;
        grid_->GetSelectedRows(&rows);
        std::sort(rows.begin(), rows.end());
        // Erasing from the highest row down keeps the lower indexes valid: for rows 1 and 3,
        // removing 1 first would make index 3 mean the old row 4.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            if (*it < mnemonics_.size())
                mnemonics_.erase(mnemonics_.begin() + static_cast<std::ptrdiff_t>(*it));
        Refill();
        const std::int32_t count = grid_->GetNumberRows();
        // When the last rows went away, the current row moves to the new last one: 5 rows less
        // rows 3 and 4 leave 3, so row 2 becomes current.
        if (count > 0 && grid_->GetCurrentRow() >= count)
            grid_->GotoRow(count - 1);
    }
    grid_->SetMultiSelectMode(false);
    grid_->ClearSelections();
    grid_->RedrawAll();
    grid_->setFocus();
}

bool CAdrMnemonicsDlg::PromptMnemonicsFile(bool load, std::string& path)
{
    appbase::IFrameServices& services = appbase::FrameServices();
    uikit::FileDialogRequest request;
    request.title = load ? "Load Address Mnemonics" : "Save Address Mnemonics";
    request.filters = {{"Address Mnemonics Files (*.amn)", "*.amn"}, {"All Files (*.*)", "*.*"}};
    request.defaultExtension = "amn";
    request.open = load;
    request.fileMustExist = load;
    request.pathMustExist = load;
    request.folder = services.GetDocumentsFolder(true);
    const uikit::FileDialogResult result = uikit::RunFileDialog(request, this);
    if (!result.accepted)
        return false;
    path = result.path;
    return true;
}

void CAdrMnemonicsDlg::OnLoad()
{
    std::string path;
    if (PromptMnemonicsFile(true, path) && LoadFile(path) == 1)
        Refill();
}

void CAdrMnemonicsDlg::OnSave()
{
    std::string path;
    if (PromptMnemonicsFile(false, path))
        SaveFile(path);
}

void CAdrMnemonicsDlg::OnScanAndUpdate()
{
    // No keeps the present rows, and what the scan finds is added behind them. Yes empties the
    // list at once, before the reply comes. An empty list skips the question.
    if (!mnemonics_.empty() &&
        uikit::MessageBox("Do you want to delete the current definions before you scan?", "Scan and Update",
                          uikit::MB_YESNO | uikit::MB_ICONQUESTION, this) == uikit::IDYES) {
        mnemonics_.clear();
        Refill();
    }
    // The three request words go out with their low byte first: a word 0x11223344 at w = 1 would
    // fill bytes 4 to 7 with 44 33 22 11.
    std::uint8_t payload[12] = {};
    for (int w = 0; w < 3; ++w)
        for (int b = 0; b < 4; ++b)
            payload[4 * w + b] = static_cast<std::uint8_t>(amn::kScanRequest[w] >> (8 * b));
    auto* message = new CMessage(HOST_CMD_CONFIG_SCAN, 0, sizeof payload, payload);
    appbase::FrameServices().SendDeviceMessage(&message);
}

bool CAdrMnemonicsDlg::OnDeviceMessage(CMessage* message)
{
    // False leaves the message undeleted for the caller; true means that it was taken and deleted
    // here.
    if (!message || message->GetCommand() != HOST_CMD_CONFIG_SCAN)
        return false;
    const std::vector<CAddrMnemonic> found =
        amn::ScanMnemonics(message->GetPayload(), message->GetPayloadLength(), busMode_,
                           CPCIePayloadFieldDefinition::NameFileFolder());
    mnemonics_.insert(mnemonics_.end(), found.begin(), found.end());
    Refill();
    // ScanMnemonics reads the payload inside the message, so the message is freed after that call.
    delete message;
    return true;
}

// ---- files and settings -------------------------------------------------------

int CAdrMnemonicsDlg::ReadMnemonicsFile(plat::Archive& archive)
{
    if (archive.IsStoring()) {
        amn::WriteMnemonics(archive, mnemonics_, busMode_);
        return 1;
    }
    const amn::ReadOutcome outcome = amn::ReadMnemonics(archive, busMode_, mnemonics_);
    if (!outcome.ok) {
        // A dialog that is not shown, as in ReadDefaults, is not used as the parent of the box.
        uikit::MessageBox(outcome.message, {}, uikit::MB_OK | uikit::MB_ICONWARNING, isVisible() ? this : nullptr);
        return 0;
    }
    Refill();
    return 1;
}

int CAdrMnemonicsDlg::LoadFile(const std::string& path)
{
    try {
        plat::FileStream stream(path, plat::FileStream::Mode::Read);
        if (stream.Remaining() == 0)
            return 1;   // an empty file changes nothing
        plat::Archive archive(stream, plat::Archive::Mode::Load);
        ReadMnemonicsFile(archive);
        return 1;
    } catch (const plat::ArchiveError&) {
        return 0;
    }
}

int CAdrMnemonicsDlg::SaveFile(const std::string& path)
{
    try {
        plat::FileStream stream(path, plat::FileStream::Mode::Write);
        plat::Archive archive(stream, plat::Archive::Mode::Store);
        ReadMnemonicsFile(archive);
        // Commit decides the result; an ArchiveError on the way skips it and gives 0.
        return stream.Commit() ? 1 : 0;
    } catch (const plat::ArchiveError&) {
        return 0;
    }
}

int CAdrMnemonicsDlg::LoadFromRegistry(const std::string& subkey)
{
    // Remembered even when the load then fails; SaveToRegistry does not change it.
    registrySubkey_ = subkey;
    appbase::IFrameServices& services = appbase::FrameServices();
    plat::SettingsStore* store = services.GetProfileStore();
    if (!store)
        return 0;
    const std::optional<std::vector<std::uint8_t>> bytes =
        store->GetBinary(services.GetProfileSectionKey(subkey), kRegistryValue);
    // A missing or empty value counts as success and leaves the list as it was, so a new dialog
    // ends up with an empty one.
    if (!bytes || bytes->empty())
        return 1;
    plat::MemoryStream stream(*bytes);
    plat::Archive archive(stream, plat::Archive::Mode::Load);
    // The reader's own answer is returned, so a refused value gives 0, while LoadFile gives 1 for
    // a refused file.
    return ReadMnemonicsFile(archive);
}

int CAdrMnemonicsDlg::SaveToRegistry(const std::string& subkey)
{
    appbase::IFrameServices& services = appbase::FrameServices();
    plat::SettingsStore* store = services.GetProfileStore();
    if (!store)
        return 0;
    const std::vector<std::uint8_t> bytes = amn::StoredMnemonics(mnemonics_, busMode_);
    return store->SetBinary(services.GetProfileSectionKey(subkey), kRegistryValue, bytes.data(), bytes.size()) ? 1
                                                                                                                : 0;
}

std::optional<std::vector<CAddrMnemonic>> CAdrMnemonicsDlg::ReadDefaults(const std::string& subkey, int busMode)
{
    // This dialog is never shown, but making it takes the consumer slot and its end gives the slot
    // back, so a dialog already open gets its replies again afterwards.
    CAdrMnemonicsDlg dlg(busMode);
    if (dlg.LoadFromRegistry(subkey) != 1)
        return std::nullopt;
    return dlg.GetMnemonics();
}
