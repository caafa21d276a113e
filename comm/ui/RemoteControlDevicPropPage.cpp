/*
 * Lists network devices that are held but not active here, and asks the holding host to release
 * the selected one. Refresh filters the device copies, builds one row for each and restores the
 * selection by device id. TakeSelection keeps selected_ and the Release button in step with the
 * list, and OnRelease sends a datagram to the holder. Row numbers in the list and in Devices()
 * must match, because the cell texts are filled by row.
 */
#include "comm/ui/RemoteControlDevicPropPage.h"

#include "comm/ICOMInterface.h"
#include "comm/ReleaseDatagram.h"
#include "comm/ui/ConnectDevicPropertySheet.h"
#include "resources/StringTable.h"
#include "uikit/MessageBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The order must match the AddColumn calls and the texts array in SetRowTexts, since TakeSelection
// reads cells back by these numbers.
enum Column { kDevice, kPort, kSerial, kName, kHolder };
} // namespace

CRemoteControlDevicPropPage::CRemoteControlDevicPropPage(CConnectDevicPropertySheet& sheet)
    : CDeviceListPage(sheet, QStringLiteral("Remote Control")) {
    setObjectName(QStringLiteral("RemoteControlDevicPropPage"));
    AddColumn(res::Id(25000), "IDS_CONNECT_HEADER_DEVICE", QStringLiteral(" xxx.xxx.xxx.xxx "), 32);
    AddColumn(res::Id(25023), "IDS_FIXED_HEADER_PORT", QStringLiteral(" xxxxxxxx "));
    AddColumn(res::Id(25002), "IDS_CONNECT_HEADER_SERIAL", QStringLiteral(" xxxxxxxxxxxxxx "));
    AddColumn(res::Id(25009), "IDS_CONNECT_HEADER_TAG", QStringLiteral("xxxxxxxxjxxxxxxxxjxxxxxxxxjxxxxxxxxj"));
    AddColumn(QStringLiteral("In use by"), QString(44, QLatin1Char('x')) + QLatin1Char(' '));
    ApplyColumns();
    List()->setSelectionMode(QAbstractItemView::SingleSelection);
    release_ = new QPushButton(QStringLiteral("&Release"), this);
    release_->setObjectName(QStringLiteral("Release"));
    release_->setAutoDefault(false);
    release_->setEnabled(false);
    auto* row = new QHBoxLayout;
    row->addWidget(release_);
    row->addStretch(1);
    // The cast relies on the base page having a QVBoxLayout as its top layout.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    setMouseTracking(true);
    // Mouse events over the rows go to the list's viewport and not to this page, so they are
    // caught with a filter; mouseMoveEvent covers the rest of the page.
    List()->viewport()->installEventFilter(this);
    connect(List(), &QTreeWidget::itemSelectionChanged, this, &CRemoteControlDevicPropPage::TakeSelection);
    connect(release_, &QPushButton::clicked, this, &CRemoteControlDevicPropPage::OnRelease);
}

void CRemoteControlDevicPropPage::OnSetActive() {
    sheet_.EnableButtons(false);
    Refresh();
}

// During a rescan the rows stay as they are and only the selection and the button state are
// brought up to date.
void CRemoteControlDevicPropPage::Refresh() {
    if (sheet_.IsRescanning()) {
        TakeSelection();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A device is listed if it is held, connected over IP, not active, and its serial number is
    // neither 1 nor 2.
    commui::DeviceList held;
    for (auto& d : CopyDevices())
        if (d->IsHeld() && d->GetInterface() == CScanInfo::kInterfaceIp && !commui::IsActive(*d) &&
            d->GetSerialNumber() != 1 && d->GetSerialNumber() != 2)
            held.push_back(std::move(d));
    SetDevices(std::move(held));
    // Without the blocker, clear() would signal an empty selection and TakeSelection would reset
    // selected_ before the loop could look for it.
    const QSignalBlocker block(List());
    List()->clear();
    int selectedRow = -1;
    for (int row = 0; row < static_cast<int>(Devices().size()); ++row) {
        AddRow(QStringList());
        SetRowTexts(row);
        // Matching by id lets the selection follow a device whose row has moved since the last
        // refresh.
        if (Devices()[static_cast<std::size_t>(row)]->GetId() == selected_) selectedRow = row;
    }
    if (selectedRow >= 0) {
        List()->topLevelItem(selectedRow)->setSelected(true);
        List()->scrollToItem(List()->topLevelItem(selectedRow));
    }
    // Signals are still blocked, so this must be called by hand. If the selected device has left
    // the list, it resets selected_ and disables Release.
    TakeSelection();
    QApplication::restoreOverrideCursor();
}

// A row missing from either the list or Devices() is skipped.
void CRemoteControlDevicPropPage::SetRowTexts(int row) {
    QTreeWidgetItem* item = List()->topLevelItem(row);
    if (!item || row >= static_cast<int>(Devices().size())) return;
    const CScanInfo& d = *Devices()[static_cast<std::size_t>(row)];
    const std::string texts[] = {d.GetInterfaceText(), commui::PortText(d), d.GetSerialText(), commui::PlainNameText(d),
                                 commui::HeldByText(d, HostOf(d.GetHolderAddress()))};
    for (int c = 0; c < static_cast<int>(std::size(texts)) && c < List()->columnCount(); ++c)
        item->setText(c, QString::fromStdString(texts[c]));
}

// Rewrites the cells in place, so rows and selection survive when a holder's host name changes.
void CRemoteControlDevicPropPage::OnHostNamesChanged() {
    for (int row = 0; row < List()->topLevelItemCount(); ++row) SetRowTexts(row);
}

// Finds the device from the row's address, port and serial texts, not from its row number, and
// repaints the list only if the selection really changed.
void CRemoteControlDevicPropPage::TakeSelection() {
    const QList<QTreeWidgetItem*> items = List()->selectedItems();
    if (items.isEmpty()) {
        if (selected_ != CScanInfo::kNoId) {
            // Reset before the list is touched, so a nested call would find nothing left to
            // change.
            selected_ = CScanInfo::kNoId;
            List()->setCurrentItem(nullptr);
            List()->viewport()->update();
        }
    } else {
        const int row = List()->indexOfTopLevelItem(items.front());
        const std::uint16_t id =
            commui::RemoteRowToDevice(Devices(), CellText(row, kDevice), CellText(row, kPort), CellText(row, kSerial));
        if (id != selected_) {
            selected_ = id;
            List()->viewport()->update();
        }
    }
    // Read afresh at each call, so the button also follows the start and end of a rescan when the
    // selection stays the same.
    release_->setEnabled(selected_ != CScanInfo::kNoId && !sheet_.IsRescanning());
}

// The device pointer is borrowed from Devices() and is valid only while that list is unchanged.
// With no matching device or no interface nothing is sent and no message appears.
void CRemoteControlDevicPropPage::OnRelease() {
    const CScanInfo* device = nullptr;
    for (const auto& d : Devices())
        if (d->GetId() == selected_) device = d.get();
    ICOMInterface* com = sheet_.GetComInterface();
    if (!device || !com) return;
    qb::comm::ReleaseDatagram_T request;
    request.kind = qb::comm::kReleaseRequest;
    // Address and serial name the instrument to give up; the datagram itself goes to the holder's
    // address.
    request.deviceAddress = device->GetIpAddress();
    request.serialNumber = device->GetSerialNumber();
    std::uint8_t datagram[qb::comm::kReleaseDatagramSize];
    qb::comm::EncodeReleaseDatagram(request, datagram);
    // Without a known holder there is no host to ask (and never a broadcast).
    bool sent = false;
    if (device->GetHolderAddress() != CScanInfo::kNoAddress && device->GetHolderAddress() != 0) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        sent = com->SendReleaseDatagram(datagram, device->GetHolderAddress());
        QApplication::restoreOverrideCursor();
    }
    // An unknown holder and a failed send both end here. A successful send only means the request
    // went out, not that the holder agreed.
    if (!sent) uikit::MessageBox("Failed to request release", {}, uikit::MB_OK, this);
}

// Moving the mouse re-reads the selection and the rescan state even when the list has sent no
// selection signal.
void CRemoteControlDevicPropPage::mouseMoveEvent(QMouseEvent* event) {
    TakeSelection();
    CDeviceListPage::mouseMoveEvent(event);
}

// The event is passed on to the base class, so watching it here does not consume it.
bool CRemoteControlDevicPropPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) TakeSelection();
    return CDeviceListPage::eventFilter(watched, event);
}
