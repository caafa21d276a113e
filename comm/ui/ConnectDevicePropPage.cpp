/*
 * Lists the devices and lets the user check at most one of them to connect to. Refresh copies the
 * device list, FillRows rebuilds the rows, and the check mark is then put back by device id, as
 * row numbers change with the list. OnItemChanged follows the user's clicks, and OnKillActive
 * turns the checked row into the chosen id. The flag updating_ keeps changes made by the code from
 * being taken for clicks.
 */
#include "comm/ui/ConnectDevicePropPage.h"

#include "comm/ICOMInterface.h"
#include "comm/ui/ConnectDevicPropertySheet.h"
#include "resources/StringTable.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The order must match the AddColumn calls in the constructor and the texts array in SetRowTexts,
// which are both used by position.
enum Column { kDevice, kType, kPort, kSerial, kStatus, kName };

// The four row icons: instrument, simulator, host exerciser, other device.
QIcon RowIcon(int index) {
    static const QColor colours[] = {QColor(0, 120, 0), QColor(0, 90, 200), QColor(200, 120, 0), QColor(110, 110, 110)};
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The mask keeps the index within the four colours.
    painter.setBrush(colours[index & 3]);
    painter.setPen(Qt::black);
    if (index == 1) painter.drawEllipse(2, 2, 12, 12);
    else if (index == 2) painter.drawPolygon(QPolygon({QPoint(8, 1), QPoint(15, 14), QPoint(1, 14)}));
    else painter.drawRect(2, 3, 12, 10);
    return QIcon(pixmap);
}

} // namespace

CConnectDevicePropPage::CConnectDevicePropPage(CConnectDevicPropertySheet& sheet)
    : CDeviceListPage(sheet, QStringLiteral("Devices")) {
    setObjectName(QStringLiteral("ConnectDevicePropPage"));
    AddColumn(res::Id(25000), "IDS_CONNECT_HEADER_DEVICE", QStringLiteral(" xxxxxxxxxxxxxxxxxxxxxxxxxx "));
    AddColumn(res::Id(25001), "IDS_CONNECT_HEADER_TYPE", QStringLiteral(" xxxxxxxxxxxx "));
    AddColumn(res::Id(25023), "IDS_FIXED_HEADER_PORT", QStringLiteral(" xxxxxxxx "));
    AddColumn(res::Id(25002), "IDS_CONNECT_HEADER_SERIAL", QStringLiteral(" xxxxxxxxxxxxxx "));
    AddColumn(res::Id(25003), "IDS_CONNECT_HEADER_STATUS", QStringLiteral(" xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx "));
    AddColumn(res::Id(25009), "IDS_CONNECT_HEADER_NAME", QString(44, QLatin1Char('x')) + QLatin1Char(' '));
    ApplyColumns();
    connect(List(), &QTreeWidget::itemChanged, this, &CConnectDevicePropPage::OnItemChanged);
    failureText_ = new QLabel(this);
    failureText_->setObjectName(QStringLiteral("ConnectFailureText"));
    failureText_->setWordWrap(true);
    failureText_->setTextFormat(Qt::PlainText);
    failureText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    failureText_->hide();
    if (auto* box = qobject_cast<QVBoxLayout*>(layout())) box->addWidget(failureText_);
}

std::string CConnectDevicePropPage::FailureOf(const CScanInfo& device) const {
    ICOMInterface* com = sheet_.GetComInterface();
    // A connected device reports no failure, so that the text of an earlier attempt does not
    // linger.
    if (!com || commui::IsActive(device)) return {};
    return com->GetConnectFailure(device.GetId());
}

void CConnectDevicePropPage::OnSetActive() {
    // During a rescan the buttons stay locked until the sheet's OnRescanDone.
    if (!sheet_.IsRescanning()) sheet_.EnableButtons(true);
    PostRefresh();
}

bool CConnectDevicePropPage::OnKillActive() {
    // RowToDevice reads the cell texts, so this has to run while the rows still exist.
    chosen_ = checkedRow_ >= 0 ? RowToDevice(checkedRow_) : CScanInfo::kNoId;
    return true;
}

void CConnectDevicePropPage::PostRefresh() {
    // Queued, so the refresh runs from the event loop after the current handler has returned, not
    // in the middle of it.
    QMetaObject::invokeMethod(this, &CConnectDevicePropPage::Refresh, Qt::QueuedConnection);
}

void CConnectDevicePropPage::Refresh() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // During a rescan the old rows stay, and only the check mark and the scroll position are
    // brought up to date.
    if (!sheet_.IsRescanning()) {
        SetDevices(commui::OrderForDevicesPage(CopyDevices()));
        FillRows();
    }
    // Makes the first connected device the choice. The flag is cleared at the end, so later
    // refreshes keep chosen_ unless it is set again.
    if (takeConnected_) {
        for (const auto& d : Devices())
            if (commui::IsActive(*d)) {
                chosen_ = d->GetId();
                break;
            }
    }
    // Set after FillRows, which clears the flag when it ends. Without it the setCheckState calls
    // below would reach OnItemChanged as if the user had clicked.
    updating_ = true;
    // Matters when FillRows was skipped; after a refill checkedRow_ is already -1. The test for
    // Checked spares the third state of a device in use elsewhere.
    if (checkedRow_ >= 0)
        if (QTreeWidgetItem* old = List()->topLevelItem(checkedRow_); old && old->checkState(kDevice) == Qt::Checked)
            old->setCheckState(kDevice, Qt::Unchecked);
    checkedRow_ = -1;
    // kNoId is ruled out first, because RowToDevice returns it for a row without a device and
    // DeviceToRow would take such a row as a match.
    const int row = chosen_ == CScanInfo::kNoId ? -1 : DeviceToRow(chosen_);
    QTreeWidgetItem* item = row >= 0 ? List()->topLevelItem(row) : nullptr;
    if (item && (item->flags() & Qt::ItemIsUserCheckable)) {
        item->setCheckState(kDevice, Qt::Checked);
        checkedRow_ = row;
    } else {
        // The chosen device has gone from the list or is in use elsewhere, so the choice is
        // dropped.
        chosen_ = CScanInfo::kNoId;
    }
    updating_ = false;
    // With nothing checked the list scrolls to its first row; an empty list gives no item and
    // nothing happens.
    if (QTreeWidgetItem* shown = List()->topLevelItem(checkedRow_ >= 0 ? checkedRow_ : 0)) List()->scrollToItem(shown);
    takeConnected_ = false;
    QApplication::restoreOverrideCursor();
}

void CConnectDevicePropPage::FillRows() {
    updating_ = true;
    List()->clear();
    checkedRow_ = -1;
    for (int row = 0; row < static_cast<int>(Devices().size()); ++row) {
        const CScanInfo& d = *Devices()[static_cast<std::size_t>(row)];
        QTreeWidgetItem* item = AddRow(QStringList());
        item->setIcon(kDevice, RowIcon(commui::IconIndex(d)));
        // A device that is in use but also active is this program's own connection, so it stays
        // checkable.
        if (commui::IsInUse(d) && !commui::IsActive(d)) {
            // In use elsewhere: the third state, which the user cannot change.
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            item->setCheckState(kDevice, Qt::PartiallyChecked);
        } else {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(kDevice, Qt::Unchecked);
        }
        SetRowTexts(row);
    }
    QStringList failures;
    // Failures are gathered over the whole list, one line per device that has one, and the label
    // is hidden when there are none.
    for (const auto& d : Devices())
        if (const std::string text = FailureOf(*d); !text.empty()) failures << QString::fromStdString(text);
    failureText_->setText(failures.join(QLatin1Char('\n')));
    failureText_->setVisible(!failures.isEmpty());
    updating_ = false;
}

void CConnectDevicePropPage::SetRowTexts(int row) {
    QTreeWidgetItem* item = List()->topLevelItem(row);
    if (!item || row >= static_cast<int>(Devices().size())) return;
    const CScanInfo& d = *Devices()[static_cast<std::size_t>(row)];
    // Host names are requested only where the row shows them; otherwise an empty name stands in.
    // When names arrive later, OnHostNamesChanged writes the texts again.
    const commui::HostName holder = commui::IsInUse(d) ? HostOf(d.GetHolderAddress()) : commui::HostName(std::string());
    const commui::HostName host = commui::NeedsDeviceHost(d) ? HostOf(d.GetIpAddress()) : commui::HostName(std::string());
    // A device whose last connect failed says so until it connects.
    const std::string status =
        !commui::IsInUse(d) && !FailureOf(d).empty() ? std::string("Connection Failed") : commui::StatusText(d, holder);
    const std::string texts[] = {commui::DeviceText(d), commui::TypeText(d),
                                 commui::PortText(d),   d.GetSerialText(),
                                 status,                commui::DevicesNameText(d, host)};
    for (int c = 0; c < static_cast<int>(std::size(texts)) && c < List()->columnCount(); ++c)
        item->setText(c, QString::fromStdString(texts[c]));
}

void CConnectDevicePropPage::OnHostNamesChanged() {
    // The former value is put back instead of false, so that a call during another update does not
    // end that update's protection.
    const bool was = updating_;
    updating_ = true;
    for (int row = 0; row < List()->topLevelItemCount(); ++row) SetRowTexts(row);
    updating_ = was;
}

void CConnectDevicePropPage::OnItemChanged(QTreeWidgetItem* item, int column) {
    if (updating_ || column != kDevice) return;
    const int row = List()->indexOfTopLevelItem(item);
    updating_ = true;
    // Keeps the check exclusive: with row 2 checked, checking row 5 unchecks row 2 and sets
    // checkedRow_ to 5. Unchecking row 5 then leaves -1, which means none.
    if (item->checkState(kDevice) == Qt::Checked) {
        if (checkedRow_ >= 0 && checkedRow_ != row)
            if (QTreeWidgetItem* old = List()->topLevelItem(checkedRow_)) old->setCheckState(kDevice, Qt::Unchecked);
        checkedRow_ = row;
    } else if (row == checkedRow_) {
        checkedRow_ = -1;
    }
    updating_ = false;
}

std::uint16_t CConnectDevicePropPage::RowToDevice(int row) const {
    if (row < 0 || row >= List()->topLevelItemCount()) return CScanInfo::kNoId;
    // The row is identified by its device, port, serial and name texts. Type and status take no
    // part, so a status of "Connection Failed" does not disturb the lookup.
    return commui::DevicesRowToDevice(Devices(), CellText(row, kDevice), CellText(row, kPort), CellText(row, kSerial),
                                      CellText(row, kName));
}

int CConnectDevicePropPage::DeviceToRow(std::uint16_t id) const {
    // Compares row by row through RowToDevice and returns the first match, or -1 when the device
    // is not listed.
    for (int row = 0; row < List()->topLevelItemCount(); ++row)
        if (RowToDevice(row) == id) return row;
    return -1;
}
