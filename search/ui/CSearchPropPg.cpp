// The field-pattern page of the search sheet.

#include "search/ui/CSearchPropPg.h"

#include "model/CModelDefinition.h"
#include "search/CSearchSetup.h"
#include "appbase/FrameServices.h"
#include "search/CSearchSetupList.h"
#include "search/SearchPatternFile.h"
#include "search/ui/CSearchGrid.h"
#include "grid/ui/CPCGrid.h"
#include "search/ui/CSearchPacketCtrl.h"
#include "uikit/FileDialog.h"
#include "uikit/MessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Radio order of the start-from group.
constexpr const char* kStartTexts[] = {"&X-Marker", "&Y-Marker", "&Z-Marker", "B&eginning of Trace",
                                       "Beginning of &View", "&Trigger / Halt Position"};

// The menu, the shortcuts and OnCommand share these ids, and the packet editor receives the same
// numbers, so a changed value must be changed there too. Delete and Insert have no menu item; the
// Del and Ins keys send them.
constexpr unsigned kCmdClear = 57632;
constexpr unsigned kCmdCopy = 57634;
constexpr unsigned kCmdCut = 57635;
constexpr unsigned kCmdPaste = 57637;
constexpr unsigned kCmdDelete = 34009;
constexpr unsigned kCmdInsert = 34010;
constexpr unsigned kCmdInsertFields = 34116;
constexpr unsigned kCmdInsertEvent = 34117;
constexpr unsigned kCmdDeleteFields = 34118;
constexpr unsigned kCmdDeleteEvents = 34119;
constexpr unsigned kCmdRenameEvent = 34120;
constexpr unsigned kCmdFieldProperties = 34176;

// The items of the popup menu that the grid carries out.
struct PopupItem {
    // The id travels as the action's data and selects the case in OnCommand. In the text, the part
    // after the tab is only shown as a key hint; it registers no shortcut.
    unsigned id;
    const char* text;
};
constexpr PopupItem kPopupItems[] = {
    {kCmdCut, "Cu&t\tCtrl+X"},
    {kCmdCopy, "&Copy\tCtrl+C"},
    {kCmdPaste, "&Paste\tCtrl+V"},
    {kCmdClear, "C&lear\tCtrl+Del"},
    {kCmdInsertEvent, "Insert &Event..."},
    {kCmdRenameEvent, "&Rename Event..."},
    {kCmdDeleteEvents, "Delete E&vent(s)"},
    {kCmdInsertFields, "Insert &Field(s)..."},
    {kCmdDeleteFields, "Delete F&ield(s)"},
    {kCmdFieldProperties, "Field Propertie&s..."},
};

// Sets the packet editor's minimum height: with a 16 pixel line, 4 * (3 * 16 + 4) = 208 pixels.
constexpr int kShownPatterns = 4;

constexpr const char* kSaveAllQuestion =
    "Do you want to save the search pattern for all busses, sampling modes and view types?\n"
    "If no, only the current search pattern will be saved.";
} // namespace

// Builds and wires the controls without calling any of the host's functions. Bind has to follow to
// bring in the setup, the title and the enabled states.
CSearchPropPg::CSearchPropPg(CSearchSheetHost host, QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Events"), parent), host_(std::move(host))
{
    auto* layout = new QVBoxLayout(this);
    grid_ = new CSearchGrid(this);
    layout->addWidget(grid_, 1);
    packets_ = new CSearchPacketCtrl(this);
    // Created now: the layout then sizes its grid and scroll bars with it.
    packets_->CreateControl(QRect(0, 0, 50, 50));
    // Room for a few patterns (a name and a value line each, and a gap): shown
    // in the grid's place, the editor is never squeezed to one row.
    const int line = QFontMetrics(packets_->font()).height();
    packets_->setMinimumHeight(kShownPatterns * (3 * line + 4));
    layout->addWidget(packets_, 1);
    // Both editors sit in the same layout with equal stretch, so only one may be visible at a
    // time; Bind chooses which.
    packets_->hide();
    auto* row = new QHBoxLayout;
    auto* from = new QGroupBox(QStringLiteral("Start from"), this);
    auto* fromLayout = new QGridLayout(from);
    start_ = new QButtonGroup(this);
    for (int i = 0; i < 6; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(kStartTexts[i]), from);
        // The index is the start-from value kept in the setup, so the order of kStartTexts must
        // not change on its own.
        start_->addButton(radio, i);
        // Fills the grid column by column: radio 4 goes to row 4 % 3 = 1, column 4 / 3 = 1.
        fromLayout->addWidget(radio, i % 3, i / 3);
    }
    row->addWidget(from);
    auto* direction = new QGroupBox(QStringLiteral("Search Direction"), this);
    auto* dirLayout = new QVBoxLayout(direction);
    // No button group is needed: radio buttons with the same parent exclude one another.
    up_ = new QRadioButton(QStringLiteral("&Up"), direction);
    down_ = new QRadioButton(QStringLiteral("&Down"), direction);
    dirLayout->addWidget(up_);
    dirLayout->addWidget(down_);
    // Gets its text from UpdateLabels, because the wording depends on the direction.
    wrap_ = new QCheckBox(this);
    dirLayout->addWidget(wrap_);
    row->addWidget(direction);
    // The stream direction belongs to the packet pages: hidden here.
    stream_ = new QGroupBox(QStringLiteral("Stream Direction"), this);
    auto* streamLayout = new QVBoxLayout(stream_);
    for (const char* text : {"U&p", "D&own", "&Both"})
        streamLayout->addWidget(new QRadioButton(QString::fromUtf8(text), stream_));
    row->addWidget(stream_);
    stream_->hide();
    auto* buttons = new QVBoxLayout;
    pin_ = new QToolButton(this);
    pin_->setObjectName(QStringLiteral("PinButton"));
    pin_->setText(QStringLiteral("PP"));
    pin_->setCheckable(true);
    pin_->setChecked(true);
    // The tool tip option is read once, here; a later change does not reach this page.
    if (appbase::FrameServices().GetDialogToolTips())
        pin_->setToolTip(QStringLiteral("Keep the window open after a search"));
    buttons->addWidget(pin_);
    find_ = new QPushButton(QStringLiteral("&Find"), this);
    find_->setDefault(true);
    mark_ = new QPushButton(QStringLiteral("&Mark All"), this);
    show_ = new QPushButton(QStringLiteral("&Show Matches"), this);
    hide_ = new QPushButton(QStringLiteral("&Hide Matches"), this);
    reset_ = new QPushButton(QStringLiteral("&Reset"), this);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    load_ = new QPushButton(QStringLiteral("&Load..."), this);
    save_ = new QPushButton(QStringLiteral("S&ave..."), this);
    for (QPushButton* b : {find_, mark_, show_, hide_, load_, save_, reset_, close_})
        buttons->addWidget(b);
    row->addLayout(buttons);
    layout->addLayout(row);
    start_->button(0)->setChecked(true);
    down_->setChecked(true);
    connect(find_, &QPushButton::clicked, this, [this] { Search(searchsheet::kKindFind); });
    connect(mark_, &QPushButton::clicked, this, [this] { Search(searchsheet::kKindMarkAll); });
    connect(show_, &QPushButton::clicked, this, [this] { Search(searchsheet::kKindShow); });
    connect(hide_, &QPushButton::clicked, this, [this] { Search(searchsheet::kKindHide); });
    // Reset bypasses Search: it needs no checked pattern, stores no controls and leaves the window
    // open even when unpinned.
    connect(reset_, &QPushButton::clicked, this, [this] {
        if (host_.search)
            host_.search(searchsheet::kKindReset, {});
    });
    connect(close_, &QPushButton::clicked, this, [this] { emit CloseRequested(); });
    connect(load_, &QPushButton::clicked, this, [this] {
        std::string path;
        if (PromptForPatternFile(path, true, this))
            LoadPatternFile(path);
    });
    connect(save_, &QPushButton::clicked, this, [this] {
        std::string path;
        if (PromptForPatternFile(path, false, this))
            SavePatternFile(path);
    });
    connect(packets_, &CSearchPacketCtrl::DisplayOptionsNeeded, this,
            [this] { packets_->ApplyDisplayOptions(packetOptions_); });
    connect(packets_, &CSearchPacketCtrl::PopupRequested, this,
            [this](const QPoint& point, int area) { ShowPopupMenu(point, area); });
    connect(grid_, &CSearchGrid::PopupRequested, this,
            [this](const QPoint& point, int area) { ShowPopupMenu(point, area); });
    // The page's accelerators: Del, Ins and Ctrl+Del.
    const std::pair<QKeySequence, unsigned> keys[] = {{QKeySequence(Qt::Key_Delete), kCmdDelete},
                                                      {QKeySequence(Qt::Key_Insert), kCmdInsert},
                                                      {QKeySequence(Qt::CTRL | Qt::Key_Delete), kCmdClear}};
    for (const auto& [key, id] : keys) {
        auto* shortcut = new QShortcut(key, this);
        // The keys act only while the focus is in this page or one of its children, so Del keeps
        // its meaning in other windows.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // The init capture copies the id; a structured binding cannot be captured by plain name
        // before C++20.
        connect(shortcut, &QShortcut::activated, this, [this, id = id] { OnCommand(id); });
    }
    // One connection covers both ways, since checking Down unchecks Up. The initial check happened
    // before it, hence the direct call that follows.
    connect(up_, &QRadioButton::toggled, this, [this] { UpdateLabels(); });
    UpdateLabels();
}

// Rewords the two start choices and the wrap box that depend on the direction. Only the texts
// change; the button ids, and so the stored values, stay the same.
void CSearchPropPg::UpdateLabels()
{
    const searchsheet::DirectionLabels labels = searchsheet::LabelsFor(down_->isChecked());
    start_->button(searchsheet::kFromBeginning)->setText(QString::fromStdString(labels.beginning));
    start_->button(searchsheet::kFromView)->setText(QString::fromStdString(labels.view));
    wrap_->setText(QString::fromStdString(labels.wrap));
}

// Close is left out on purpose of the rows below, so the page can still be closed when no setup is
// bound.
void CSearchPropPg::EnableControls(bool on)
{
    grid_->setEnabled(on);
    packets_->setEnabled(on);
    for (QAbstractButton* b : start_->buttons())
        b->setEnabled(on);
    for (QWidget* w : {static_cast<QWidget*>(up_), static_cast<QWidget*>(down_), static_cast<QWidget*>(wrap_),
                       static_cast<QWidget*>(find_), static_cast<QWidget*>(mark_), static_cast<QWidget*>(reset_),
                       static_cast<QWidget*>(pin_)})
        w->setEnabled(on);
    // Load and Save also need the frame's list of setups; the function is tested first because
    // calling an empty std::function throws.
    const bool files = on && host_.setups && host_.setups();
    load_->setEnabled(files);
    save_->setEnabled(files);
    // A host without a waveform function counts as not being in the waveform view. The state is
    // read only here, so a switch of view shows in these buttons after the next Bind.
    const bool matches = on && searchsheet::MatchButtonsEnabled(host_.waveform && host_.waveform());
    show_->setEnabled(matches);
    hide_->setEnabled(matches);
}

// Loads everything from the host's present setup. Values still in the controls are overwritten,
// not stored, so OnKillActive has to come first if they are to be kept.
void CSearchPropPg::Bind()
{
    bound_ = true;
    // Fetched from the host on each use instead of being kept in a member, because the setup can
    // be replaced, for instance by loading a pattern file.
    CSearchSetup* setup = host_.setup ? host_.setup() : nullptr;
    searchsheet::TitleFacts facts;
    // Two separate facts for the title: the host can have a setup function and still return null
    // from it.
    facts.viewBound = static_cast<bool>(host_.setup);
    facts.hasSetup = setup != nullptr;
    facts.linkTrace = host_.linkTrace;
    if (setup) {
        facts.busType = setup->GetBusType();
        facts.busName = setup->GetModelDefinition() ? setup->GetModelDefinition()->GetBusName() : std::string();
        facts.modeName = setup->GetName();
        facts.viewType = setup->GetViewType();
    }
    titleText_ = searchsheet::PageTitle(facts);
    // A link trace's patterns are edited as packets.
    grid_->setVisible(!host_.linkTrace);
    packets_->setVisible(host_.linkTrace);
    // At most one editor holds the setup and the other gets null. OnKillActive relies on this to
    // find the setup to store into.
    grid_->SetSetup(host_.linkTrace ? nullptr : setup);
    packets_->SetSetup(host_.linkTrace ? setup : nullptr);
    packets_->Fill();
    if (setup && host_.linkTrace)
        packets_->ApplyDisplayOptions(packetOptions_);
    else if (setup)
        grid_->ApplyDisplayOptions(CSearchGrid::DisplayOptions{}, true);
    EnableControls(setup != nullptr);
    // Without a setup the controls keep their last values and are merely disabled.
    if (setup) {
        (setup->GetSearchDirection() == 1 ? up_ : down_)->setChecked(true);
        SetStartFrom(setup->GetStartFrom());
        wrap_->setChecked(setup->GetWrapAround() != 0);
    }
    UpdateLabels();
    emit TitleChanged(QString::fromStdString(titleText_));
}

void CSearchPropPg::SetPacketDisplayOptions(const CSearchPacketCtrl::DisplayOptions& options)
{
    packetOptions_ = options;
    packets_->ApplyDisplayOptions(packetOptions_);
}

// Stores nothing: the host and both editors' setup pointers are dropped, so afterwards
// OnKillActive finds no setup to write to. Call that first to keep the current choices.
void CSearchPropPg::Unbind()
{
    host_ = CSearchSheetHost{};
    bound_ = false;
    titleText_ = searchsheet::PageTitle(searchsheet::TitleFacts{});
    grid_->SetSetup(nullptr);
    packets_->SetSetup(nullptr);
    packets_->Fill();
    EnableControls(false);
    emit TitleChanged(QString::fromStdString(titleText_));
}

// checkedId is -1 when nothing is checked; that reads as 0, the X-Marker.
int CSearchPropPg::GetStartFrom() const
{
    return start_->checkedId() < 0 ? 0 : start_->checkedId();
}

// A value without a button, such as 6, leaves the present choice as it is.
void CSearchPropPg::SetStartFrom(int startFrom)
{
    if (QAbstractButton* b = start_->button(startFrom))
        b->setChecked(true);
}

// Works without a setup too: the radio button then changes alone. 1 means up, any other value
// checks Down.
void CSearchPropPg::SetDirection(int direction)
{
    if (CSearchSetup* setup = host_.setup ? host_.setup() : nullptr)
        setup->SetSearchDirection(direction);
    (direction == 1 ? up_ : down_)->setChecked(true);
    UpdateLabels();
}

// Covers just these three values; whether patterns are used is set by Search.
void CSearchPropPg::StoreControls(CSearchSetup& setup) const
{
    setup.SetSearchDirection(up_->isChecked() ? 1 : 0);
    setup.SetStartFrom(GetStartFrom());
    setup.SetWrapAround(wrap_->isChecked() ? 1 : 0);
}

bool CSearchPropPg::OnKillActive()
{
    // The setup bound last: the view may be going already.
    if (CSearchSetup* setup = grid_->GetSetup())
        StoreControls(*setup);
    else if (CSearchSetup* linked = packets_->GetSetup())
        StoreControls(*linked);
    return true;
}

// Stores the controls, collects the checked rows, lets the host search, then takes over the start
// position the host left in the setup. Does nothing without a setup.
void CSearchPropPg::Search(int kind)
{
    CSearchSetup* setup = host_.setup ? host_.setup() : nullptr;
    if (!setup)
        return;
    // Must precede the host's search, which takes direction, start and wrap from the setup.
    StoreControls(*setup);
    // Marks the setup for a pattern search; the packet-type page sets 0 for its own.
    setup->SetUsePatterns(1);
    // One entry per row, unchecked rows included, so the index is the row number in the editor.
    std::vector<bool> checked;
    if (host_.linkTrace)
        for (std::int32_t row = 0; row < packets_->GetRowCount(); ++row)
            checked.push_back(packets_->IsRowChecked(row));
    else
        checked = grid_->CheckedRows();
    // An empty list and {false, false} both end in the message, {false, true} goes on. The
    // controls are already stored by then.
    bool any = false;
    for (bool on : checked)
        any = any || on;
    if (!any) {
        uikit::MessageBox(searchsheet::kNoPatternsText, {}, uikit::MB_OK, this);
        return;
    }
    if (host_.search)
        host_.search(kind, checked);
    // The host may have moved the start (markers following a find).
    if (CSearchSetup* after = host_.setup ? host_.setup() : nullptr)
        SetStartFrom(after->GetStartFrom());
    // The host's search returns no result, so an unpinned window closes whether or not anything
    // was found. Kept last because the receiver may close the sheet.
    if (!IsPinned())
        emit CloseRequested();
}

void CSearchPropPg::OnSetActive() { emit Activated(); }
bool CSearchPropPg::IsUpSelected() const { return up_->isChecked(); }
bool CSearchPropPg::GetWrap() const { return wrap_->isChecked(); }
void CSearchPropPg::SetWrap(bool wrap) { wrap_->setChecked(wrap); }

bool CSearchPropPg::IsPinned() const { return pin_->isChecked(); }
void CSearchPropPg::SetPinned(bool pinned) { pin_->setChecked(pinned); }

// Writes path only when a file was chosen; on cancel or an empty result it returns false and
// leaves path untouched.
bool CSearchPropPg::PromptForPatternFile(std::string& path, bool open, QWidget* parent)
{
    uikit::FileDialogRequest request;
    request.title = open ? "Load Search Pattern" : "Save Search Pattern";
    request.folder = appbase::FrameServices().GetDocumentsFolder(false);
    request.filters = {{"Field Search Pattern Files (*.spf)", "*.spf"}, {"All Files (*.*)", "*.*"}};
    request.filterIndex = 1;
    request.defaultExtension = "spf";
    request.open = open;
    // Loading needs an existing file, while saving may name a new one; the folder must exist in
    // both cases.
    request.fileMustExist = open;
    request.pathMustExist = true;
    const uikit::FileDialogResult result = uikit::RunFileDialog(request, parent);
    if (!result.accepted || result.path.empty())
        return false;
    path = result.path;
    return true;
}

// Reads into the frame's list itself, not into a copy. Messages are shown on success as well as on
// failure, but only a successful read rebinds.
bool CSearchPropPg::LoadPatternFile(const std::string& path)
{
    CSearchSetupList* list = host_.setups ? host_.setups() : nullptr;
    if (!list)
        return false;
    const searchfile::Outcome outcome = searchfile::ReadFile(path, *list);
    for (const std::string& text : outcome.messages)
        uikit::MessageBox(text, {}, uikit::MB_OK, this);
    if (!outcome.ok)
        return false;
    // The replaced setups show anew.
    Bind();
    // Sent after Bind, so this page already shows the new setups when the other pages follow.
    emit PatternFileLoaded();
    return true;
}

// Needs the current setup as well as the list, even if the answer turns out to be "all".
bool CSearchPropPg::SavePatternFile(const std::string& path)
{
    CSearchSetupList* list = host_.setups ? host_.setups() : nullptr;
    CSearchSetup* setup = host_.setup ? host_.setup() : nullptr;
    if (!list || !setup)
        return false;
    bool all = false;
    // Yes writes all setups, No only the current one, and Cancel leaves before anything is stored
    // or written.
    if (searchsheet::AskSaveAll(list->GetSearchSetupCount())) {
        const int answer = uikit::MessageBox(kSaveAllQuestion, "Save Searc Pattern",
                                             uikit::MB_YESNOCANCEL | uikit::MB_ICONINFORMATION, this);
        if (answer == uikit::IDCANCEL)
            return false;
        all = answer == uikit::IDYES;
    }
    // Only the current setup takes the values of the controls; with "all", the others are written
    // as they stand in the list.
    StoreControls(*setup);
    // A null setup stands for the whole list.
    const searchfile::Outcome outcome = searchfile::WriteFile(path, *list, all ? nullptr : setup);
    for (const std::string& text : outcome.messages)
        uikit::MessageBox(text, {}, uikit::MB_OK, this);
    return outcome.ok;
}

// The enabled states are worked out once, at this moment, so a menu should be made anew for each
// showing. As a child of the page it is destroyed with the page at the latest.
QMenu* CSearchPropPg::MakePopupMenu(int area)
{
    popupArea_ = area;
    auto* menu = new QMenu(this);
    for (const PopupItem& item : kPopupItems) {
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        action->setData(item.id);
        bool enabled = searchsheet::PopupCommandEnabled(static_cast<int>(item.id), area);
        // For Paste the editor's answer replaces the area rule; for Field Properties both must
        // agree.
        if (item.id == kCmdPaste)
            enabled = host_.linkTrace ? packets_->IsPasteEnabled() : grid_->OnUpdateEditPaste();
        else if (item.id == kCmdFieldProperties)
            enabled = enabled && (host_.linkTrace ? packets_->IsFieldPropertiesEnabled() : grid_->IsFieldPropertiesEnabled());
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, id = item.id] { OnCommand(id); });
    }
    return menu;
}

void CSearchPropPg::ShowPopupMenu(const QPoint& point, int area)
{
    QMenu* menu = MakePopupMenu(area);
    // popup returns at once, so the menu cannot be deleted here and has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The point is relative to the inner window of the visible editor, so it must be mapped from
    // that widget and not from the page.
    QWidget* at = host_.linkTrace ? static_cast<QWidget*>(packets_->GridWindow()) : grid_->viewport();
    menu->popup(at->mapToGlobal(point));
}

// The one entry for menu items and shortcuts. It returns true when a command was passed on to the
// grid, whatever the grid did with it; for a link trace the packet editor's own answer is
// returned.
bool CSearchPropPg::OnCommand(unsigned id)
{
    if (host_.linkTrace) {
        // The packet editor takes the same commands.
        return !packets_->isHidden() && packets_->OnCommand(static_cast<int>(id));
    }
    // Without a setup in the grid every command is refused, so the page's keys do nothing.
    if (!grid_->GetSetup())
        return false;
    switch (id) {
    case kCmdClear: grid_->OnEditClear(); return true;
    case kCmdDelete: grid_->OnEditDelete(); return true;
    case kCmdInsert: grid_->OnEditInsert(); return true;
    case kCmdDeleteEvents: grid_->OnDeleteEvents(); return true;
    case kCmdDeleteFields: grid_->OnDeleteFields(); return true;
    // Copy and Cut share one call; the flag is true for Cut.
    case kCmdCopy: grid_->CopyToClipboard(false); return true;
    case kCmdCut: grid_->CopyToClipboard(true); return true;
    case kCmdPaste: grid_->OnEditPaste(); return true;
    case kCmdInsertEvent: grid_->OnInsertEvent(); return true;
    case kCmdInsertFields: grid_->OnInsertFields(); return true;
    case kCmdFieldProperties: grid_->OnFieldProperties(); return true;
    case kCmdRenameEvent: grid_->OnRenameEvent(); return true;
    default: return false;
    }
}
