/*
 * Puts one of two editors on the events of a sub-setup, a grid or a packet control, and turns
 * commands, display options, zoom and printing into calls on the one it has. The document's bus
 * type decides the choice at construction; later code branches on which of the two pointers is
 * set. FillEvents loads the rows and then applies fonts and colours, so it has to run before there
 * is anything to show. Menu commands pass through IsCommandEnabled and OnCommand, while commands
 * the packet control leaves to its host come back through OnPacketHostCommand.
 */
#include "setup/ui/CEventView.h"

#include "appbase/FrameServices.h"
#include "grid/CPCGridInfo.h"
#include "model/CModelDefinition.h"
#include "platform/Text.h"
#include "setup/EventGridRules.h"
#include "setup/analyzer/CEventPatternInterface.h"
#include "setup/analyzer/CSetupInterface.h"
#include "setup/ui/CEventGrid.h"
#include "setup/ui/CEventPacketCtrl.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "setup/ui/PacketDisplayOptions.h"
#include "setup/ui/SetupPopupMenus.h"
#include "resources/ResourceIds.h"
#include "uikit/CmdUI.h"
#include "uikit/GridPrint.h"

#include <QAction>
#include <QMenu>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <memory>

namespace {
CEventView::MenuHook& MenuHookRef()
{
    // A single hook is shared by all views. Being a function static, it exists from the first
    // call, whichever of SetMenuHook and ShowContextMenu comes first.
    static CEventView::MenuHook hook;
    return hook;
}
constexpr const char* kSetupSection = "Setup";
constexpr const char* kZoomEntry = "ZoomFactor";
constexpr const char* kEventPageSection = "CustomizeEventPage";
constexpr const char* kWrapEntry = "Wordwrap";
// A threshold, not one type: IsPacketBus compares with >=, so 100 and 130 get the packet control
// and 99 gets the grid.
constexpr int kPacketBusType = 100;
constexpr int kPacketCellMargin = 16;
// The packet grid's print options: the flag, then the four margins (mm).
constexpr int kPacketPrintFlag = 10;
constexpr int kPacketLeftMargin = 3;
constexpr int kPacketBottomMargin = 6;
} // namespace

void CEventView::SetMenuHook(MenuHook hook) { MenuHookRef() = std::move(hook); }

// Creates no editor: a caller has to follow up with CreateEditor, as the document constructor
// does. The zoom comes from the caller's profile section, but the wrap flag from a fixed one.
CEventView::CEventView(QWidget* parent, int sub, const char* zoomSection)
    : QWidget(parent), zoomSection_(zoomSection), sub_(sub)
{
    setObjectName(QStringLiteral("Events"));
    appbase::IFrameServices& services = appbase::FrameServices();
    // A stored factor outside the zoom's range (an old 0 gave no font) is
    // brought into it.
    zoom_ = static_cast<int>(services.GetProfileInt(zoomSection_.c_str(), kZoomEntry, 100));
    zoom_ = std::clamp(zoom_, setup::kZoomMin, setup::kZoomMax);
    wordWrap_ = services.GetProfileInt(kEventPageSection, kWrapEntry, 1) != 0;
}

CEventView::CEventView(CSetupDoc* doc, CSetupView* setupView, int sub, QWidget* parent)
    : CEventView(parent, sub, kSetupSection)
{
    // The document must be stored before IsPacketBus, which finds the model through it. With no
    // document the answer is false and the grid is made.
    doc_ = doc;
    setupView_ = setupView;
    if (IsPacketBus()) {
        auto* packet = new CEventPacketCtrl(doc_, sub_, this);
        packet->SetSequencerChangedHook([this] {
            if (setupView_)
                setupView_->RefreshSequencerPane(sub_);
        });
        CreateEditor(nullptr, packet);
    } else {
        CreateEditor(new CEventGrid(this, this), nullptr);
    }
    ApplyDisplayOptions(false);
    // A resize before the first FillEvents then leaves the columns alone.
    refitPending_ = false;
}

// Expects one editor and null for the other; given both, only the packet control would be set up
// and laid out. The 50 by 50 size is just a start, as the layout resizes the editor to fill the
// view.
void CEventView::CreateEditor(CEventGrid* grid, CEventPacketCtrl* packet)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    packet_ = packet;
    grid_ = grid;
    if (packet_) {
        packet_->setObjectName(QStringLiteral("EventPacketCtrl"));
        packet_->setProperty("controlId", kEditorId);
        packet_->CreateControl(QRect(0, 0, 50, 50));
        packet_->SetContextMenuHook([this](const QPoint& point) { ShowContextMenu(point, 0); });
        packet_->SetHostCommandHook([this](int id) { OnPacketHostCommand(id); });
        layout->addWidget(packet_);
    } else if (grid_) {
        grid_->setObjectName(QStringLiteral("EventGrid"));
        grid_->setProperty("controlId", kEditorId);
        grid_->setGeometry(0, 0, 50, 50);
        layout->addWidget(grid_);
    }
}

// The zoom is saved only here, unlike the wrap flag, which is saved at each toggle. If two views
// share a section, the one destroyed last decides the stored factor.
CEventView::~CEventView() { appbase::FrameServices().WriteProfileInt(zoomSection_.c_str(), kZoomEntry, zoom_); }

CEventPatternInterface* CEventView::Events() const { return doc_ ? doc_->GetEventPatternInterface() : nullptr; }

CModelDefinition* CEventView::Model() const { return doc_ ? doc_->GetSetupInterface()->GetModelDefinition() : nullptr; }

setupui::PacketDisplayOptions CEventView::DisplayOptions() const
{
    // The model is passed only when there is a packet control, so the result depends on
    // CreateEditor having run.
    return setupui::ReadPacketDisplayOptions(packet_ ? Model() : nullptr);
}

void CEventView::RunOptions()
{
    if (setupView_)
        setupView_->OnOptions();
}

bool CEventView::IsPacketBus() const
{
    CModelDefinition* model = Model();
    return model && model->GetBusType() >= kPacketBusType;
}

int CEventView::FillEvents()
{
    if (!Events())
        return -1;
    if (grid_) {
        grid_->Fill();
        // The options go first because they set the font the columns are then fitted with. The
        // pending flag asks for one more fit at the next resize, when the view has its new size.
        ApplyDisplayOptions(false);
        refitPending_ = true;
        FitGridColumns(50);
    } else if (packet_) {
        // Margin and wrap mode are set ahead of Fill so the rows are built with them. The colours
        // follow it, since they are applied to cells that must already exist.
        packet_->Info()->cellMargin = kPacketCellMargin;
        packet_->SetWrapMode(wordWrap_);
        packet_->Fill();
        ApplyDisplayOptions(false);
    }
    return 0;
}

void CEventView::ApplyDisplayOptions(bool redraw)
{
    CModelDefinition* model = Model();
    const setupui::PacketDisplayOptions options = DisplayOptions();
    if (grid_) {
        grid_->SetFieldTooltips(options.fieldTooltips);
        grid_->setFont(options.eventFont);
        // Taken after setFont so that it measures the new font: a font height of 16 gives rows of
        // 20.
        grid_->SetDefRowHeight(grid_->fontMetrics().height() + 4);
        if (redraw) {
            refitPending_ = true;
            grid_->RedrawAll();
        }
    } else if (packet_) {
        packet_->EnableHints(options.fieldTooltips);
        // Kept unscaled, so that ApplyPacketFont can start from it at every zoom step.
        eventFont_ = options.eventFont;
        ApplyPacketFont();
        if (model)
            packet_->ApplyPacketColours(options.colourLists, options.textColours, options.backColours);
        if (redraw)
            packet_->RefreshAll();
    }
}

void CEventView::ApplyPacketFont()
{
    packetFont_ = eventFont_;
    // Scaling starts from the unzoomed font, so steps don't accumulate: 10 points at 150 give 15,
    // and back at 100 give 10 again. The floor of 1 matters because Qt accepts only sizes above
    // zero, and a font sized in pixels reports -1 here.
    packetFont_.setPointSizeF(std::max(1.0, eventFont_.pointSizeF() * zoom_ / 100.0));
    packet_->SetDefaultFont(&packetFont_);
    packet_->setFont(packetFont_);
    packet_->UpdateRowHeight();
    packet_->update();
}

int CEventView::GetCurrentEvent() const
{
    if (grid_)
        return grid_->GetCurrentRow();
    return packet_ ? packet_->GetCurrentRow() : 0;
}

int CEventView::GetEventCount() const
{
    CEventPatternInterface* ev = Events();
    return ev ? ev->GetEventPatternCount(sub_) : 0;
}

std::string CEventView::GetEventName(int index) const
{
    // The range check also covers a missing event interface: the count is then 0, no index passes
    // and Events() is not dereferenced.
    return index >= 0 && index < GetEventCount() ? Events()->GetEventPatternName(sub_, index) : std::string();
}

void CEventView::GotoEvent(int index)
{
    // An index outside the rows is ignored. A negative current column becomes column 0, so the
    // move has a valid target.
    if (grid_ && index >= 0 && index < grid_->GetNumberRows())
        grid_->GotoCell(std::max(grid_->GetCurrentCol(), 0), index);
    else if (packet_ && index >= 0 && index < packet_->GetRowCount())
        packet_->MoveToCell(std::max(packet_->GetCurrentCol(), 0), index);
}

void CEventView::OnUpdate()
{
    // Refreshes what is drawn without calling Fill, so rows are not rebuilt from the setup here.
    if (grid_) {
        FitGridColumns(0);
        grid_->RedrawAll();
    } else if (packet_) {
        packet_->RefreshFieldLabels();
    }
}

QSize CEventView::sizeHint() const
{
    // A few packet rows: a grid's hint of a scroll area, twice as high.
    return packet_ ? QSize(256, 384) : QWidget::sizeHint();
}

void CEventView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Fits once per request: clearing the flag keeps later resizes from overriding column widths.
    if (grid_ && refitPending_) {
        FitGridColumns(50);
        refitPending_ = false;
    }
}

// Needs the grid; callers check grid_ first. The range starts at column -1, ahead of the first
// event column.
void CEventView::FitGridColumns(int rowsToScan) { grid_->FitColumns(-1, grid_->GetNumberCols() - 1, rowsToScan); }

// ---- commands ----------------------------------------------------------------

void CEventView::OnCommand(unsigned id)
{
    // The enabled test is repeated here because a command can arrive without going through the
    // menu. At a zoom limit the command is consumed and changes nothing.
    if (id == kCmdZoomIn || id == kCmdZoomOut) {
        if (IsCommandEnabled(id)) {
            zoom_ = setup::EventZoomStep(zoom_, id == kCmdZoomIn);
            if (packet_)
                ApplyPacketFont();
        }
        return;
    }
    if (id == kCmdWrap) {
        if (IsCommandEnabled(id)) {
            wordWrap_ = !wordWrap_;
            if (packet_)
                packet_->SetWrapMode(wordWrap_);
            appbase::FrameServices().WriteProfileInt(kEventPageSection, kWrapEntry, wordWrap_ ? 1 : 0);
        }
        return;
    }
    // Options and Customize must be handled before the packet control gets its turn. It hands
    // these ids back to its host, and OnPacketHostCommand calls this method again, so forwarding
    // them would go round in a circle.
    if (id == kCmdOptions) {
        RunOptions();
        return;
    }
    if (id == kCmdCustomize) {
        appbase::FrameServices().ShowCustomizePage(CustomizePage());
        return;
    }
    if (packet_) {
        packet_->OnCommand(static_cast<int>(id));
        return;
    }
    if (!grid_)
        return;
    switch (id) {
    case CEventGrid::kCmdClear: grid_->OnEditClear(); break;
    case CEventGrid::kCmdCopy: grid_->OnEditCopy(); break;
    case CEventGrid::kCmdCut: grid_->OnEditCut(); break;
    case CEventGrid::kCmdPaste: grid_->OnEditPaste(); break;
    case CEventGrid::kCmdDelete: grid_->OnEditDelete(); break;
    case CEventGrid::kCmdInsert: grid_->OnEditInsert(); break;
    case kCmdInsertEvent: grid_->OnInsertEvent(); break;
    case kCmdRenameEvent: grid_->OnRenameEvent(); break;
    case kCmdDeleteEvents: grid_->OnDeleteEvents(); break;
    case kCmdDeleteFields: grid_->OnDeleteFields(); break;
    case kCmdInsertFields: grid_->OnInsertFields(); break;
    case kCmdFieldProperties: grid_->OnFieldProperties(); break;
    default: break;
    }
}

bool CEventView::IsCommandEnabled(unsigned id) const
{
    switch (id) {
    // The strict comparison disables zooming in once the maximum is reached, and the next line
    // does the same at the minimum.
    case kCmdZoomIn: return IsPacketBus() && zoom_ < setup::kZoomMax;
    case kCmdZoomOut: return IsPacketBus() && zoom_ > setup::kZoomMin;
    case kCmdWrap: return IsPacketBus();
    case res::ID_INDICATOR_OVR:
        // The packet control answers by writing into a temporary CmdUI, which is read back at
        // once. For the grid, the overwrite indicator is enabled exactly when insert mode is off.
        if (packet_) {
            uikit::CmdUI cmd(id);
            packet_->OnUpdateCommand(cmd);
            return cmd.enabled;
        }
        return grid_ && !grid_->GetInsertMode();
    case CEventGrid::kCmdPaste:
        if (packet_) {
            uikit::CmdUI cmd(id);
            packet_->OnUpdateCommand(cmd);
            return cmd.enabled;
        }
        return grid_ && grid_->OnUpdateEditPaste();
    default: break;
    }
    // Worked out for every remaining id because the menu rule takes it as an argument. A packet
    // control's answer replaces the grid's, and menuKind_ is the kind given to the latest context
    // menu.
    bool fieldProperties = grid_ && grid_->IsFieldPropertiesEnabled();
    if (packet_) {
        uikit::CmdUI cmd(kCmdFieldProperties);
        packet_->OnUpdateCommand(cmd);
        fieldProperties = cmd.enabled;
    }
    return setup::EventMenuEnabled(id, menuKind_, fieldProperties);
}

void CEventView::OnPacketHostCommand(int id)
{
    switch (id) {
    case kCmdInsertFields: RunPacketInsertFields(); break;
    case kCmdFieldProperties:
        // With no dialog registered the command does nothing. The lambda adds this view's
        // top-level window as the dialog's parent.
        if (const CEventGrid::FieldPropertiesDialog dialog = CEventGrid::GetFieldPropertiesDialog())
            packet_->OnFieldProperties([this, dialog](setup::FieldPropertiesChoice& c) { return dialog(window(), c); });
        break;
    case kCmdOptions:
    case kCmdCustomize: OnCommand(static_cast<unsigned>(id)); break;
    default: break;
    }
}

void CEventView::RunPacketInsertFields()
{
    const CEventGrid::InsertFieldsDialog dialog = CEventGrid::GetInsertFieldsDialog();
    CEventPatternInterface* ev = Events();
    const CFieldDefinitionArray* all = packet_->GetTypeFieldDefinitions();
    if (!dialog || !ev || !all)
        return;
    const std::int32_t row = packet_->GetCurrentRow();
    CFieldDefinitionArray shown, chosen;
    // The dialog gets both the definitions the packet type allows and those the current row
    // already has. Cancelling or choosing nothing leaves the row unchanged.
    ev->GetFieldDefinitions(sub_, row, shown);
    if (!dialog(window(), *all, shown, packetInsertPosition_, packetInsertHide_, chosen) || chosen.empty())
        return;
    packet_->InsertFields(chosen);
}

// The bus test keeps a stored wrap flag from showing as a tick in a grid view, where the command
// has no effect.
bool CEventView::IsCommandChecked(unsigned id) const { return id == kCmdWrap && IsPacketBus() && wordWrap_; }

void CEventView::ShowContextMenu(const QPoint& point, int kind)
{
    // Must be set before the popup is made, since the enabled callback reads it through
    // IsCommandEnabled.
    menuKind_ = kind;
    setupui::PopupCommands commands;
    commands.enabled = [this](unsigned id) { return IsCommandEnabled(id); };
    commands.run = [this](unsigned id) { OnCommand(id); };
    std::unique_ptr<QMenu> popup(setupui::CreateSetupPopup("PopupEvent", this, commands));
    QMenu& menu = *popup;
    // A hook takes the place of showing the menu. The menu is destroyed on return, so the hook
    // must not keep the reference.
    if (MenuHookRef()) {
        MenuHookRef()(menu);
        return;
    }
    // The point is relative to the editor's drawing area, which for the grid is its viewport;
    // mapping from another widget would shift the menu.
    QWidget* editor = grid_ ? static_cast<QWidget*>(grid_->viewport()) : packet_;
    menu.exec(editor ? editor->mapToGlobal(point) : mapToGlobal(point));
}

// ---- printing ----------------------------------------------------------------

std::string CEventView::DocumentName() const
{
    if (!doc_)
        return {};
    const std::string& path = doc_->GetPathName();
    return path.empty() ? doc_->GetTitle() : path;
}

std::string CEventView::PrintHeading() const { return DocumentName() + " : Events"; }

int CEventView::Print(QPagedPaintDevice& device)
{
    // Stays 0 for a packet control, whose page count is not known in advance; only the grid
    // reports one from PrintInit.
    int pages = 0;
    if (grid_) {
        grid_->PrintSetOption(uikit::GridPrint::kFrame, 0);
        grid_->PrintSetOption(uikit::GridPrint::kTopHeading, 1);
        grid_->PrintSetOption(uikit::GridPrint::kSideHeading, 1);
        for (int option = uikit::GridPrint::kLeftMargin; option <= uikit::GridPrint::kBottomMargin; ++option)
            grid_->PrintSetOption(option, 7);
        pages = grid_->PrintInit(&device, 0, 0, grid_->GetNumberCols() - 1, grid_->GetNumberRows() - 1);
    } else if (packet_ && packet_->GetRowCount() > 0) {
        // The packet grid prints page after page until its last row.
        packet_->SetPrintOption(kPacketPrintFlag, 0);
        for (int option = kPacketLeftMargin; option <= kPacketBottomMargin; ++option)
            packet_->SetPrintOption(option, 7);
        // Rows can differ in length, so the widest sets the print range: rows of 3, 7 and 5
        // columns give a last column of 6.
        int lastCol = 0;
        for (std::int32_t row = 0; row < packet_->GetRowCount(); ++row)
            lastCol = std::max(lastCol, packet_->GetRowColumnCount(row) - 1);
        packet_->PrintInit(&device, false, 0, 0, lastCol, packet_->GetRowCount() - 1);
    } else {
        return 0;
    }
    QPainter painter(&device);
    const QRect rect(0, 0, device.width(), device.height());
    const QString heading = QString::fromStdString(PrintHeading());
    int printed = 0;
    // For packets the row count is only an upper bound on pages; the loop normally ends through
    // the result of PrintPage. No newPage comes before page 1 because the device starts on a blank
    // page.
    for (int page = 1; page <= (grid_ ? pages : packet_->GetRowCount()); ++page) {
        if (page > 1)
            device.newPage();
        // The heading and the page number go over the page the editor drew,
        // in the painter's own state.
        const auto headAndFoot = [&] {
            painter.save();
            painter.resetTransform();
            painter.setClipping(false);
            painter.setPen(Qt::black);
            painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop, heading);
            painter.drawText(rect, Qt::AlignHCenter | Qt::AlignBottom, QString::fromStdString(plat::Format("- %d -", page)));
            painter.restore();
        };
        if (grid_) {
            // Only a result of 0 counts as printed, yet the heading is drawn and the loop goes on
            // either way.
            if (grid_->PrintPage(&painter, page) == 0)
                ++printed;
            headAndFoot();
            continue;
        }
        const int result = packet_->PrintPage(&painter, page);
        headAndFoot();
        ++printed;
        // Tested after counting, because the page that ends the run has been drawn too.
        if (result != 0)
            break;
    }
    painter.end();
    return printed;
}
