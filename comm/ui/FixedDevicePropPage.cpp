/*
 * Lists the fixed-address devices and lets the user add, change and remove them. Refresh copies
 * the device table once and splits it: Devices() holds the rows shown, fixedTable_ every fixed
 * entry, against which typed addresses are checked. The id in selected_ ties the list, the edit
 * fields and the buttons together and outlives a rebuild of the rows. Add, Delete and Update pass
 * the change to the ICOMInterface and then call Refresh instead of editing rows. While the sheet
 * rescans, the rows stay as they are and the three buttons are disabled.
 */
#include "comm/ui/FixedDevicePropPage.h"

#include "comm/ICOMInterface.h"
#include "comm/ui/ConnectDevicPropertySheet.h"
#include "platform/Socket.h"
#include "platform/Text.h"
#include "resources/StringTable.h"
#include "uikit/IpAddressEdit.h"
#include "uikit/MessageBox.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The order must match the AddColumn calls and the cells given to AddRow, because
// OnSelectionChanged reads cells by these numbers.
enum Column { kDevice, kPort, kSerial, kStatus, kName };
constexpr const char* kAddCaption = "Add fixed device";
constexpr int kMaxName = 30;
} // namespace

CFixedDevicePropPage::CFixedDevicePropPage(CConnectDevicPropertySheet& sheet)
    : CDeviceListPage(sheet, QStringLiteral("Advanced")) {
    setObjectName(QStringLiteral("FixedDevicePropPage"));
    AddColumn(res::Id(25000), "IDS_CONNECT_HEADER_DEVICE", QStringLiteral(" xxx.xxx.xxx.xxx "), 32);
    AddColumn(res::Id(25023), "IDS_FIXED_HEADER_PORT", QStringLiteral(" xxxxxxxx "));
    AddColumn(res::Id(25002), "IDS_CONNECT_HEADER_SERIAL", QStringLiteral(" xxxxxxxxxxxxxx "));
    AddColumn(res::Id(25003), "IDS_CONNECT_HEADER_STATUS", QStringLiteral(" xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx "));
    AddColumn(res::Id(25009), "IDS_CONNECT_HEADER_TAG", QStringLiteral("xxxxxxxxjxxxxxxxxjxxxxxxxxjxxxxxxxxj"));
    ApplyColumns();
    List()->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* form = new QFormLayout;
    address_ = new uikit::IpAddressEdit(this);
    address_->setObjectName(QStringLiteral("Address"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("Name"));
    name_->setMaxLength(kMaxName);
    port_ = new QLineEdit(QStringLiteral("24000"), this);
    port_->setObjectName(QStringLiteral("Port"));
    port_->setMaxLength(5);
    form->addRow(QStringLiteral("IP Address:"), address_);
    form->addRow(QStringLiteral("Port:"), port_);
    form->addRow(QStringLiteral("Name:"), name_);
    auto* buttons = new QHBoxLayout;
    add_ = new QPushButton(QStringLiteral("&Add"), this);
    add_->setObjectName(QStringLiteral("Add"));
    delete_ = new QPushButton(QStringLiteral("&Delete"), this);
    delete_->setObjectName(QStringLiteral("Delete"));
    update_ = new QPushButton(QStringLiteral("&Update"), this);
    update_->setObjectName(QStringLiteral("Update"));
    for (QPushButton* b : {add_, delete_, update_}) {
        // Keeps Enter in an edit field from pressing one of these buttons by default.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    // The cast relies on the base constructor having installed a QVBoxLayout that already holds
    // the list.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Tracking delivers mouse moves with no button pressed. Moves over the list go to its viewport
    // and not to the page, hence the event filter as well. Both lead to UpdateButtons, so the
    // buttons catch up with changes that no signal connected here reports, such as a rescan.
    setMouseTracking(true);
    List()->viewport()->installEventFilter(this);
    connect(List(), &QTreeWidget::itemSelectionChanged, this, &CFixedDevicePropPage::OnSelectionChanged);
    connect(address_, &uikit::IpAddressEdit::FieldChanged, this, &CFixedDevicePropPage::UpdateButtons);
    connect(port_, &QLineEdit::editingFinished, this, &CFixedDevicePropPage::UpdateButtons);
    connect(port_, &QLineEdit::textChanged, this, &CFixedDevicePropPage::UpdateButtons);
    connect(add_, &QPushButton::clicked, this, &CFixedDevicePropPage::OnAdd);
    connect(delete_, &QPushButton::clicked, this, &CFixedDevicePropPage::OnDelete);
    connect(update_, &QPushButton::clicked, this, &CFixedDevicePropPage::OnUpdate);
    UpdateButtons();
}

void CFixedDevicePropPage::OnSetActive() {
    sheet_.EnableButtons(false);
    Refresh();
}

void CFixedDevicePropPage::Refresh() {
    // Leaves the old rows and the old fixedTable_ in place; only the buttons change.
    if (sheet_.IsRescanning()) {
        UpdateButtons();
        return;
    }
    // Override cursors stack, so each one set needs its restore at the end. An early return added
    // in between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // One copy of the table per refresh: the rows and the address checks use it.
    commui::DeviceList fixed;
    // An unset fixedTable_ means the facade refused the copy, which is not the same as a table
    // without fixed devices.
    fixedTable_.reset();
    if (std::optional<commui::DeviceList> all = TryCopyDevices()) {
        fixedTable_.emplace();
        for (auto& d : *all) {
            if (!d->IsFixed()) continue;
            // The row gets its own copy before the entry moves on to fixedTable_. Fixed entries
            // with serials 57, 1 and 2 give one row but three entries to check addresses against.
            if (d->GetSerialNumber() != 1 && d->GetSerialNumber() != 2) fixed.push_back(std::make_unique<CScanInfo>(*d));
            fixedTable_->push_back(std::move(d));
        }
    }
    // Destroys the previous device objects, so a pointer obtained from Find must not be used after
    // a refresh.
    SetDevices(std::move(fixed));
    // Without this, clearing and reselecting would run OnSelectionChanged on a half-built list,
    // which could overwrite the edit fields. It holds until the method returns, so UpdateButtons
    // is called directly.
    const QSignalBlocker block(List());
    List()->clear();
    int selectedRow = -1;
    for (const auto& d : Devices()) {
        // The holder's host is asked for only when the status text may show it; other rows get the
        // known empty name.
        const commui::HostName holder = commui::IsInUse(*d) ? HostOf(d->GetHolderAddress()) : commui::HostName(std::string());
        AddRow({QString::fromStdString(d->GetInterfaceText()), QString::fromStdString(commui::PortText(*d)),
                QString::fromStdString(d->GetSerialText()), QString::fromStdString(commui::StatusText(*d, holder)),
                QString::fromStdString(commui::PlainNameText(*d))});
        // Matched by id, since the row number can shift when devices come or go.
        if (d->GetId() == selected_) selectedRow = List()->topLevelItemCount() - 1;
    }
    if (selectedRow >= 0) {
        QTreeWidgetItem* item = List()->topLevelItem(selectedRow);
        item->setSelected(true);
        List()->setCurrentItem(item);
        List()->scrollToItem(item);
    } else {
        // The selected device is gone from the rows, so Delete and Update must lose their target
        // too.
        selected_ = CScanInfo::kNoId;
        List()->clearSelection();
    }
    UpdateButtons();
    QApplication::restoreOverrideCursor();
}

void CFixedDevicePropPage::OnSelectionChanged() {
    const QList<QTreeWidgetItem*> items = List()->selectedItems();
    if (!items.isEmpty()) {
        const int row = List()->indexOfTopLevelItem(items.front());
        const std::uint16_t id = commui::FixedRowToDevice(Devices(), CellText(row, kDevice), CellText(row, kPort));
        // Selecting the same device again keeps what the user has typed. A row that matches no
        // device leaves the former selection in force.
        if (id != selected_ && id != CScanInfo::kNoId) {
            selected_ = id;
            if (const CScanInfo* d = Find(id)) {
                address_->SetAddress(d->GetIpAddress());
                port_->setText(QString::number(d->GetPort()));
                // The placeholder name "Invalid" is shown as an empty field, so an update does not
                // store it as a real name.
                name_->setText(QString::fromStdString(d->GetName() == "Invalid" ? std::string() : d->GetName()));
            }
        }
    }
    UpdateButtons();
}

CFixedDevicePropPage::EditValues CFixedDevicePropPage::ReadEdits() const {
    EditValues v;
    v.filled = address_->GetAddress(v.address);
    // Five characters still allow 99999, so the range is checked here; an empty or too large port
    // gives nullopt.
    v.port = commui::ParsePort(port_->text().trimmed().toStdString());
    // The cut counts characters before the conversion to UTF-8, so the stored name can be longer
    // than 30 bytes.
    v.name = name_->text().left(kMaxName).toStdString();
    return v;
}

const CScanInfo* CFixedDevicePropPage::Find(std::uint16_t id) const {
    for (const auto& d : Devices())
        if (d->GetId() == id) return d.get();
    return nullptr;
}

// Has three answers: nullopt when the table is unknown, kNoId when the pair is free, otherwise the
// id of its owner. Callers must not take nullopt for free.
std::optional<std::uint16_t> CFixedDevicePropPage::FindByAddress(std::uint32_t address, std::uint16_t port) const {
    if (!fixedTable_) return std::nullopt;
    // Every fixed entry of the table counts, the software devices too.
    for (const auto& d : *fixedTable_)
        if (d->GetIpAddress() == address && d->GetPort() == port) return d->GetId();
    return CScanInfo::kNoId;
}

void CFixedDevicePropPage::UpdateButtons() {
    if (sheet_.IsRescanning()) {
        for (QPushButton* b : {add_, delete_, update_}) b->setEnabled(false);
        return;
    }
    const EditValues v = ReadEdits();
    const bool addressOk = v.filled == 4 && v.port.has_value();
    // An unknown table (the facade refused the copy) lets no address pass.
    bool known = false;                       // the table answered for this address
    std::uint16_t owner = CScanInfo::kNoId;   // the device that has it, kNoId for none
    if (addressOk) {
        if (const std::optional<std::uint16_t> found = FindByAddress(v.address, *v.port)) {
            known = true;
            owner = *found;
        }
    }
    const CScanInfo* selected = Find(selected_);
    // A connected or reconnecting device can be neither deleted nor updated.
    const bool deletable = selected && !commui::IsActive(*selected);
    add_->setEnabled(known && owner == CScanInfo::kNoId);
    delete_->setEnabled(deletable);
    // The selected device may keep its own pair, so changing just the name enables Update while
    // Add stays disabled.
    update_->setEnabled(deletable && known && (owner == CScanInfo::kNoId || owner == selected_));
}

void CFixedDevicePropPage::OnAdd() {
    const EditValues v = ReadEdits();
    ICOMInterface* com = sheet_.GetComInterface();
    if (address_->IsBlank()) {
        uikit::MessageBox("Unable to add new item.\nNo address specified.", kAddCaption, uikit::MB_ICONWARNING, this);
        return;
    }
    if (!v.port || !com) return;
    // The table may have been held by a scan at the last refresh: copy it again.
    if (!fixedTable_ && !sheet_.IsRescanning()) Refresh();
    // An empty optional also compares unequal to kNoId, so an unknown table takes this branch and
    // nothing is added.
    if (FindByAddress(v.address, *v.port) != CScanInfo::kNoId) {
        // Taken, or not known to be free while a scan holds the table.
        ShowAddressUsed(v.address, *v.port);
        return;
    }
    auto entry = std::make_unique<CScanInfo>(CScanInfo::kInterfaceIp, *v.port, false, 0, v.name, CScanInfo::kStateClosed,
                                             CScanInfo::kNoId, v.address, CScanInfo::kNoAddress, true, CScanInfo::kNoBus);
    entry->SetStatus(CScanInfo::kStatusNew);
    // The result is not looked at: Refresh reads the table again, and the new row shows up if the
    // entry is in it.
    com->AddDevice(*entry);
    entry.reset();
    Refresh();
}

void CFixedDevicePropPage::ShowAddressUsed(std::uint32_t address, std::uint16_t port) {
    uikit::MessageBox(plat::Format("Unable to add new item.\nThe address %s with port %d is allready used.",
                                   plat::FormatIPv4(address).c_str(), static_cast<int>(port)),
                      kAddCaption, uikit::MB_ICONWARNING, this);
}

void CFixedDevicePropPage::OnDelete() {
    const CScanInfo* selected = Find(selected_);
    ICOMInterface* com = sheet_.GetComInterface();
    // The conditions are tested again because the button state may be older than the device's
    // state.
    if (!selected || commui::IsActive(*selected) || !com) return;
    // On failure the selection and the rows stay as they were. On success the id is cleared first,
    // so that Refresh does not look for it.
    if (com->RemoveDevice(selected_)) {
        selected_ = CScanInfo::kNoId;
        Refresh();
    }
}

void CFixedDevicePropPage::OnUpdate() {
    const EditValues v = ReadEdits();
    const CScanInfo* selected = Find(selected_);
    ICOMInterface* com = sheet_.GetComInterface();
    if (!selected || commui::IsActive(*selected) || !com || v.filled != 4 || !v.port) return;
    // The pair may not belong to another fixed device (the button may not have been redrawn yet).
    const std::optional<std::uint16_t> owner = FindByAddress(v.address, *v.port);
    if (!owner || (*owner != CScanInfo::kNoId && *owner != selected_)) return;
    // Works on a copy, so the displayed device stays unchanged if the update is refused, and
    // fields that are not edited here keep their values.
    CScanInfo copy(*selected);
    copy.SetIpAddress(v.address);
    copy.SetPort(*v.port);
    copy.SetName(v.name);
    if (com->UpdateDevice(selected_, copy)) Refresh();
}

void CFixedDevicePropPage::mouseMoveEvent(QMouseEvent* event) {
    UpdateButtons();
    CDeviceListPage::mouseMoveEvent(event);
}

bool CFixedDevicePropPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) UpdateButtons();
    // The event is passed on to the base filter, so the list still gets its mouse moves.
    return CDeviceListPage::eventFilter(watched, event);
}
