/*
 * Runs the bus devices pane: a device tree on the left and tabbed pages about the selected device
 * on the right. Scan data comes from exerciser data, a host scan on a worker thread or a saved
 * file, and ends up in session_. Each new scan must be followed by RebuildTree, which builds tree_
 * from the session, mirrors it into the tree widget and fills the pages. Widget items carry plain
 * pointers into tree_, and a selection change follows that pointer to refill the pages. Settings
 * and communication go through callbacks in services_, which may be unset.
 */
#include "panes/busdevices/ui/CBusDevices.h"

#include "grid/ui/CHistoryCtrl.h"
#include "grid/ui/CTreeCtrlEx.h"
#include "panes/busdevices/ByteReader.h"
#include "panes/busdevices/HostScan.h"
#include "panes/busdevices/ui/CBusDevOptions.h"
#include "panes/busdevices/ui/CHtmlTooltipListCtrl.h"
#include "panes/busdevices/ui/DeviceTreeIcons.h"
#include "panes/busdevices/ui/HistoryPageSink.h"
#include "platform/Files.h"
#include "uikit/FileDialog.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"
#include "uikit/SplitterBar.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QHeaderView>
#include <QScrollBar>
#include <QTabWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace busdev {

namespace {

constexpr int kRoleItem = Qt::UserRole;
constexpr int kRoleImage = Qt::UserRole + 1;
// 256 * 2^20 = 268,435,456 bytes, the limit given to the file reader when a scan is loaded.
constexpr std::uint64_t kMaxScanFileSize = 256ull << 20;

// Red sits in the lowest byte: 00FF8000h gives red 00h, green 80h and blue FFh.
QColor FromColorRef(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// An error of 0 means the failure left no system error code, so a general sentence stands in for
// it.
std::string SystemErrorText(int error) {
    return error ? std::string(std::strerror(error)) : std::string("The file cannot be accessed.");
}

} // namespace

// Capability requests of an exerciser scan: device messages 109 and 112.
class CBusDevices::ExerciserRequester : public CapabilityRequester {
public:
    // Keeps only a reference, so the services must outlive the requester; ShowScanData creates one
    // on the stack for a single call.
    explicit ExerciserRequester(const BusDevicesServices& services) : services_(services) {}
    void RequestVpd(const PciDeviceRecord&, std::uint32_t, std::uint32_t key) override {
        std::vector<std::uint8_t> payload;
        AppendLe32(payload, key);
        if (services_.send) services_.send(kCmdVpd, payload);
    }
    void RequestExtRecord(const PciDeviceRecord& record) override {
        // The request carries the first 16 bytes of the record's scan entry, which must be at
        // least that long.
        if (services_.send) services_.send(kCmdExtended, std::vector<std::uint8_t>(record.entry.begin(), record.entry.begin() + 16));
    }

private:
    const BusDevicesServices& services_;
};

CBusDevices::CBusDevices(BusDevicesServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), session_(std::make_unique<ScanSession>()) {
    treeCtrl_ = new grid::CTreeCtrlEx(this);
    treeCtrl_->setObjectName(QStringLiteral("2106"));
    treeCtrl_->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(treeCtrl_, {QString::fromUtf8(kRootNotScanned)});
    // The root widget item points at the tree's root from the start, so DataOf also works before
    // the first scan.
    root->setData(0, kRoleItem, QVariant::fromValue<const DeviceTreeItem*>(&tree_.Root()));
    root->setData(0, kRoleImage, kImageRoot);
    root->setIcon(0, DeviceTreeIcon(kImageRoot));
    treeCtrl_->SetItemBold(root, true);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("403"));
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(9);
    auto makePage = [&](const char* id) {
        auto* page = new grid::CHistoryCtrl(this, static_cast<int>(kPageLineLimit));
        page->setObjectName(QString::fromUtf8(id));
        page->setFont(fixed);
        // A right click on a page opens the pane's menu.
        connect(page, &grid::CHistoryCtrl::contextMenuWanted, this, [this](const QPoint& at) {
            QMenu* menu = MakeContextMenu();
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(at);
        });
        return page;
    };
    layoutPage_ = makePage("404");
    infoPage_ = makePage("405");
    vpdPage_ = makePage("407");
    tabs_->addTab(layoutPage_, QStringLiteral("Header Layout"));
    tabs_->addTab(infoPage_, QStringLiteral("Information"));
    registerList_ = new CHtmlTooltipListCtrl(this);
    registerList_->setObjectName(QStringLiteral("406"));
    registerList_->setHeaderLabels({"Regno", "Offset", "Value", "Name", "Type"});
    const int widths[] = {70, 70, 100, 250, 80};
    for (int i = 0; i < 5; ++i) registerList_->setColumnWidth(i, widths[i]);
    registerList_->SetTipOwner([this](int row, int column) { return OnRegisterListTip(row, column); });
    tabs_->addTab(registerList_, QStringLiteral("Registers"));
    // The VPD page gets a tab only when FillPages finds a need for it. Until then it is a plain
    // child of the pane and would show on top of the other widgets if not hidden.
    vpdPage_->hide();
    tabs_->setCurrentIndex(0);
    layoutSink_ = std::make_unique<HistoryPageSink>(*layoutPage_);
    infoSink_ = std::make_unique<HistoryPageSink>(*infoPage_);
    vpdSink_ = std::make_unique<HistoryPageSink>(*vpdPage_);

    splitter_ = new uikit::CSplitterBar(this, false);
    splitter_->setObjectName(QStringLiteral("408"));
    connect(splitter_, &uikit::CSplitterBar::dragFinished, this, [this] {
        laidOut_ = true;   // the user placed the tree
        ArrangeChildren();
    });
    connect(treeCtrl_, &QTreeWidget::currentItemChanged, this, [this] { OnSelectionChanged(); });
}

void CBusDevices::ApplyFontSettings(const QFont& font) {
    for (QWidget* w : {static_cast<QWidget*>(layoutPage_), static_cast<QWidget*>(infoPage_),
                       static_cast<QWidget*>(vpdPage_), static_cast<QWidget*>(registerList_)})
        w->setFont(font);
}

CBusDevices::~CBusDevices() {
    // Destroying a std::thread that is still joinable ends the program, so closing the pane waits
    // for a running host scan. A result still queued then is dropped by Qt together with the pane,
    // its context object.
    if (worker_.joinable()) worker_.join();
}

void CBusDevices::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ArrangeChildren();
}


QMenu* CBusDevices::MakeContextMenu() {
    auto* menu = new QMenu(this);
    // The enabled state is fixed when the menu is built. The state may change while the menu is
    // open, so the handlers of entries that can be disabled test their condition again.
    auto add = [&](const char* text, bool enabled, void (CBusDevices::*handler)()) {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, handler);
    };
    add("&Copy", CanCopy(), &CBusDevices::OnEditCopy);
    menu->addSeparator();
    add("&Exerciser Configuration Scan", CanExerciserScan(), &CBusDevices::OnExerciserScan);
    add("&Host PC Configuration Scan", CanHostScan(), &CBusDevices::OnHostScan);
    add("O&pen...", CanOpen(), &CBusDevices::OnOpenScan);
    add("&Save...", CanSave(), &CBusDevices::OnSaveScan);
    add("&Options...", true, &CBusDevices::OnOptions);
    if (services_.docking)
        new uikit::DockingMenuItems(menu, this, services_.docking);
    else
        menu->addSeparator();
    return menu;
}

void CBusDevices::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = MakeContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CBusDevices::ArrangeChildren() {
    constexpr int B = uikit::CSplitterBar::kBorder, F = uikit::CSplitterBar::kFrame;
    const int w = width(), h = height();
    // The tree keeps the width the user gave it with the splitter bar.
    // Until then it gets the width its items need (a quarter to three
    // quarters of the pane), the pages the rest: a first layout while the
    // pane was hidden at its smallest does not stay.
    int right = laidOut_ ? treeCtrl_->geometry().right() + 1 : 0;
    if (right <= 0) {
        const int items = static_cast<QAbstractItemView*>(treeCtrl_)->sizeHintForColumn(0) +
                          2 * treeCtrl_->frameWidth() + treeCtrl_->verticalScrollBar()->sizeHint().width();
        // With a pane 800 wide, items needing 150 get 200 and items needing 700 get 600. The inner
        // max keeps the upper bound from falling below the lower one, which std::clamp requires.
        right = std::clamp(items, w / 4, std::max(w * 3 / 4, w / 4));
    }
    // Keeps room on the right for the bar and the pages when the pane shrinks; the next line holds
    // the width at 1 or more in a very narrow pane.
    if (right > w - (4 * B + 2 * F)) right = w - (4 * B + 2 * F);
    if (right < 1) right = 1;
    const int bottom = h - F - B;
    treeCtrl_->setGeometry(0, 0, right, bottom > 1 ? bottom : 1);
    const int left = right + 2 * B + F;
    tabs_->setGeometry(left, 0, w - left > 1 ? w - left : 1, bottom > 1 ? bottom : 1);
    splitter_->SetPanes(treeCtrl_, tabs_);
}

void CBusDevices::ReadSettings() {
    if (!services_.readProfile) return;
    deviceIndependent_ = services_.readProfile("Scan Device Independent", 0);
    // The key's spelling must match the one written in OnOptions, or the stored choice is no
    // longer found.
    uninitializedBridges_ = services_.readProfile("Scan Unitialized Bridges", 1);
}

void CBusDevices::RunFirstScan() {
    const std::uint32_t type = services_.readProfile ? services_.readProfile("First Scan Type", 0) : 0;
    // Both kinds of scan use these fields, so they are read before one is started.
    ReadSettings();
    switch (FirstScanAction(type, isVisible(), noScanYet_)) {
    case FirstScan::Exerciser: OnExerciserScan(); break;
    case FirstScan::Host: OnHostScan(); break;
    case FirstScan::None: break;
    }
}

// Refused while a host scan runs, and also when the service that grants permission is not set.
bool CBusDevices::CanExerciserScan() const {
    return !hostScanRunning_ && services_.exerciserScanAllowed && services_.exerciserScanAllowed();
}

void CBusDevices::OnExerciserScan() {
    if (!CanExerciserScan()) return;
    // Only sends the request. The tree stays as it is until ShowScanData receives scan data.
    if (services_.send) services_.send(kCmdScan, ScanRequest(deviceIndependent_, uninitializedBridges_));
}

void CBusDevices::OnHostScan() {
    if (hostScanRunning_) return;
    // A worker that has finished stays joinable until it is joined, and assigning a new thread
    // over a joinable one ends the program. The flag is already clear here, so the old worker has
    // posted its result and the wait is short.
    if (worker_.joinable()) worker_.join();
    hostScanRunning_ = true;
    const int full = deviceIndependent_ ? 0 : 1;
    // The services are asked on the pane's thread and the answers copied into the lambda, so the
    // worker does not touch services_.
    const std::uint32_t id = services_.boardIdentification ? services_.boardIdentification() : 0;
    const std::uint32_t kind = services_.boardBusKind ? services_.boardBusKind() : 0;
    const std::string root = services_.hostRoot;
    // VPD reads can block: the scan runs on a worker into a session of its
    // own, which the pane takes over on its thread.
    worker_ = std::thread([this, full, id, kind, root] {
        // Shared between the worker and the queued call, so it lives until the pane has taken its
        // contents, even if the worker has already ended.
        auto session = std::make_shared<ScanSession>();
        HostScan scan(root);
        const bool found = scan.Run(*session, full, id, kind);
        QMetaObject::invokeMethod(
            this,
            [this, session, found] {
                // Runs on the pane's thread. The flag is cleared and the signal sent also when
                // nothing was found, in which case the scan shown before stays.
                hostScanRunning_ = false;
                if (found) {
                    // The tree still describes the session replaced here, so RebuildTree has to
                    // come before anything else reads it.
                    session_ = std::make_unique<ScanSession>(std::move(*session));
                    noScanYet_ = false;
                    RebuildTree();
                    if (services_.shown) services_.shown({});
                }
                emit hostScanFinished();
            },
            Qt::QueuedConnection);
    });
}

void CBusDevices::ShowScanData(const std::uint8_t* data, std::size_t size, std::uint32_t busKind, std::uint32_t exerciser) {
    // Kind 5 is replaced by the kind the board reports, or 0 without that service; other values
    // pass unchanged.
    const std::uint32_t kind = busKind == 5 ? (services_.boardBusKind ? services_.boardBusKind() : 0) : busKind;
    ExerciserRequester requester(services_);
    std::string error;
    // Damaged scan data changes nothing (the records of the shown scan stay).
    if (!session_->ShowScanData(data, size, kind, exerciser, exerciser ? &requester : nullptr, &error)) return;
    noScanYet_ = false;
    RebuildTree();
    if (services_.shown) services_.shown({});
}

void CBusDevices::AddScanRecord(const std::uint8_t* payload, std::size_t size) {
    session_->AddScanReply(payload, size);
    // The reply may add to what the pages show, so they are filled again, but only when the
    // selected item stands for a device record.
    if (const DeviceTreeItem* item = DataOf(treeCtrl_->currentItem()); item && item->record) FillPages(item);
}

void CBusDevices::UpdateCapabilityRecord(const std::uint8_t* data, std::size_t size) {
    if (session_->UpdateCapabilityRecord(data, size))
        if (const DeviceTreeItem* item = DataOf(treeCtrl_->currentItem()); item && item->record) FillPages(item);
}

// Returns 1 once the scan is shown, and 0 after a message box has told the user why not. The shown
// callback gets the path here, while live scans pass an empty one.
int CBusDevices::LoadScanFile(const std::string& path) {
    // Cleared first so that an old error from an unrelated call is not reported as the reason.
    errno = 0;
    std::string refused;
    const auto bytes = plat::ReadFileBytes(path, kMaxScanFileSize, &refused);
    if (!bytes) {
        // When the path is not a regular file, the reader's own text is shown, since errno need
        // not describe that refusal.
        const bool notAFile = refused == plat::NotRegularFileText(path);
        uikit::MessageBox(notAFile ? refused : SystemErrorText(errno), "Error", uikit::MB_ICONINFORMATION, this);
        return 0;
    }
    std::string error;
    if (!session_->LoadScanFile(*bytes, &error)) {
        uikit::MessageBox(error, kLoadScanCaption, uikit::MB_ICONERROR, this);
        return 0;
    }
    noScanYet_ = false;
    RebuildTree();
    if (services_.shown) services_.shown(path);
    return 1;
}

int CBusDevices::SaveScanFile(const std::string& path) {
    // The order comes from tree_ and the data from session_, so both must belong to the same scan.
    const std::vector<std::uint8_t> bytes = session_->SaveScanFile(tree_.FunctionsInTreeOrder());
    errno = 0;
    if (!plat::WriteFileAtomic(path, bytes.data(), bytes.size())) {
        uikit::MessageBox(SystemErrorText(errno), "Error", uikit::MB_ICONINFORMATION, this);
        return 0;
    }
    return 1;
}

// An empty result means the user cancelled; both callers then do nothing.
std::string CBusDevices::AskScanFileName(bool open) {
    uikit::FileDialogRequest request;
    request.title = open ? "Load Scan" : "Save Scan";
    request.filters = {{"Field Scan Files (*.bsd)", "*.bsd"}, {"All Files (*.*)", "*"}};
    request.defaultExtension = "bsd";
    request.open = open;
    request.fileMustExist = open;
    request.pathMustExist = true;
    // The documents folder setting is left as it is.
    if (services_.documentsFolder) request.folder = services_.documentsFolder();
    const uikit::FileDialogResult result = uikit::RunFileDialog(request, this);
    return result.accepted ? result.path : std::string();
}

void CBusDevices::OnOpenScan() {
    if (!CanOpen()) return;
    const std::string path = AskScanFileName(true);
    if (!path.empty()) LoadScanFile(path);
}

void CBusDevices::OnSaveScan() {
    if (!CanSave()) return;
    const std::string path = AskScanFileName(false);
    if (!path.empty()) SaveScanFile(path);
}

void CBusDevices::OnOptions() {
    CBusDevOptions dialog(this);
    dialog.firstScan = services_.readProfile ? static_cast<int>(services_.readProfile("First Scan Type", 0)) : 0;
    // Reads the stored values again, so the dialog starts from the profile and not from older
    // fields.
    ReadSettings();
    dialog.deviceIndependent = static_cast<int>(deviceIndependent_);
    dialog.uninitializedBridges = static_cast<int>(uninitializedBridges_);
    dialog.LoadMembers();
    // Cancel leaves here before the dialog's values are copied or the profile is written.
    if (uikit::RunModal(dialog) != QDialog::Accepted) return;
    deviceIndependent_ = static_cast<std::uint32_t>(dialog.deviceIndependent);
    uninitializedBridges_ = static_cast<std::uint32_t>(dialog.uninitializedBridges);
    if (services_.writeProfile) {
        // With no radio button checked the dialog reports -1, which would be stored as 4294967295
        // after the cast; 0 is written instead.
        services_.writeProfile("First Scan Type", static_cast<std::uint32_t>(dialog.firstScan < 0 ? 0 : dialog.firstScan));
        services_.writeProfile("Scan Device Independent", deviceIndependent_);
        services_.writeProfile("Scan Unitialized Bridges", uninitializedBridges_);
    }
}

bool CBusDevices::CanCopy() const {
    // The cast gives null on the Registers tab, whose widget is no history page, so copying is
    // offered only for selected text on the text pages.
    auto* page = qobject_cast<grid::CHistoryCtrl*>(tabs_->currentWidget());
    return page && page->HasSelection();
}

void CBusDevices::OnEditCopy() {
    if (auto* page = qobject_cast<grid::CHistoryCtrl*>(tabs_->currentWidget()); page && page->HasSelection())
        page->CopySelection();
}

// Copies one item and, by recursion, everything below it. The widget item stores the address of
// the tree item, so it is valid only as long as that build of tree_.
void CBusDevices::MirrorItem(const DeviceTreeItem& item, QTreeWidgetItem* widgetItem) {
    widgetItem->setText(0, QString::fromStdString(item.text));
    widgetItem->setData(0, kRoleItem, QVariant::fromValue<const DeviceTreeItem*>(&item));
    widgetItem->setData(0, kRoleImage, item.image);
    widgetItem->setIcon(0, DeviceTreeIcon(item.image));
    treeCtrl_->SetItemBold(widgetItem, item.bold);
    // A colour of 0 means none was set, so the default stays; plain black cannot be asked for this
    // way.
    if (item.colour) treeCtrl_->SetItemColor(widgetItem, FromColorRef(item.colour));
    for (const auto& child : item.children) MirrorItem(*child, new QTreeWidgetItem(widgetItem));
    widgetItem->setExpanded(true);
}

void CBusDevices::RebuildTree() {
    tree_.Build(*session_, ReportContext{services_.nameFolder, session_->busKind});
    QTreeWidgetItem* root = treeCtrl_->topLevelItem(0);
    // The widget items still hold pointers from before the build. Without the block, removing them
    // or moving the selection could make OnSelectionChanged follow one, so the pages are filled
    // explicitly at the end.
    const QSignalBlocker block(treeCtrl_);
    // takeChildren() only detaches the items and hands them to the caller, who must delete them.
    // The root item itself is kept and reused.
    for (QTreeWidgetItem* child : root->takeChildren()) delete child;
    MirrorItem(tree_.Root(), root);
    treeCtrl_->setCurrentItem(root);
    FillPages(&tree_.Root());
}

const DeviceTreeItem* CBusDevices::DataOf(QTreeWidgetItem* item) const {
    if (!item) return nullptr;
    return item->data(0, kRoleItem).value<const DeviceTreeItem*>();
}

QTreeWidgetItem* CBusDevices::ItemOf(const PciDeviceRecord* record) const {
    if (!record) return nullptr;
    // Compares addresses, not contents, so only a record belonging to the tree now shown can be
    // found.
    for (QTreeWidgetItemIterator it(treeCtrl_); *it; ++it)
        if (const DeviceTreeItem* d = DataOf(*it); d && d->record == record) return *it;
    return nullptr;
}

void CBusDevices::SelectItem(QTreeWidgetItem* item) { treeCtrl_->setCurrentItem(item); }

void CBusDevices::OnSelectionChanged() { FillPages(DataOf(treeCtrl_->currentItem())); }

void CBusDevices::FillPages(const DeviceTreeItem* item) {
    setUpdatesEnabled(false);
    // Remembered before tabs are added or removed, so the user stays on the same page while moving
    // through the devices.
    int current = tabs_->currentIndex();
    const bool wantVpd = ShowItemPages(item, *session_, DevicePages{*infoSink_, *layoutSink_, *vpdSink_, registers_},
                                       ReportContext{services_.nameFolder, session_->busKind});
    // Three tabs are fixed and the VPD page is the optional fourth, at index 3. The count
    // therefore tells whether it is present, and another tab would need these numbers changed.
    if (wantVpd && tabs_->count() < 4) tabs_->addTab(vpdPage_, QStringLiteral("VPD Capabilities"));
    if (!wantVpd && tabs_->count() == 4) {
        // The VPD tab was open and is about to go, so Registers at index 2 takes its place.
        if (current == 3) current = 2;
        tabs_->removeTab(3);
        // removeTab() does not delete the page, so it stays for the next device with VPD and is
        // kept out of sight until then.
        vpdPage_->hide();
    }
    registerList_->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(registers_.rows.size()));
    // The list gets one row per entry of registers_, in the same order. The tooltip looks its
    // register up by row number, so sorting or filtering only the list would show the wrong tips.
    for (const RegisterRow& r : registers_.rows)
        rows.push_back(new QTreeWidgetItem(QStringList{QString::fromStdString(r.regno), QString::fromStdString(r.offset),
                                                       QString::fromStdString(r.value), QString::fromStdString(r.name),
                                                       QString::fromStdString(r.type)}));
    registerList_->addTopLevelItems(rows);
    for (int c = 0; c < 5; ++c) registerList_->resizeColumnToContents(c);
    tabs_->setCurrentIndex(current);
    setUpdatesEnabled(true);
}

QString CBusDevices::OnRegisterListTip(int row, int column) const {
    // A negative row would become a huge index in the cast below.
    if (row < 0) return {};
    return QString::fromStdString(busdev::OnRegisterListTip(registers_, static_cast<std::size_t>(row), column,
                                                            ReportContext{services_.nameFolder, session_->busKind}));
}

} // namespace busdev
