/*
 * Builds the device list widget that the connect sheet's pages have in common and gives them
 * access to the device table and the host names. A derived page first collects its columns with
 * AddColumn, then calls ApplyColumns once to put them on the widget, and fills rows with AddRow.
 * Device data arrives as copies from the sheet's ICOMInterface.
 */
#include "comm/ui/DeviceListPage.h"

#include "comm/ICOMInterface.h"
#include "comm/ui/ConnectDevicPropertySheet.h"
#include "resources/StringTable.h"
#include "uikit/MessageBox.h"

#include <QHeaderView>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>

CDeviceListPage::CDeviceListPage(CConnectDevicPropertySheet& sheet, const QString& title)
    : uikit::PropertyPage(title), sheet_(sheet) {
    auto* layout = new QVBoxLayout(this);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("DeviceList"));
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    list_->setUniformRowHeights(true);
    list_->setMouseTracking(true);
    layout->addWidget(list_, 1);
    QPointer<CDeviceListPage> self(this);
    // The redraw is queued, so it runs later from the event loop and not inside the cache's
    // notification. The page may be destroyed in between, hence the guarded pointer.
    listener_ = sheet_.HostNames().AddListener([self] {
        if (self) QMetaObject::invokeMethod(self.data(), [self] { if (self) self->OnHostNamesChanged(); }, Qt::QueuedConnection);
    });
}

// Goes through the sheet, so the sheet's host name cache must still exist when a page is
// destroyed.
CDeviceListPage::~CDeviceListPage() { sheet_.HostNames().RemoveListener(listener_); }

void CDeviceListPage::AddColumn(unsigned stringId, const char* stringName, const QString& widthSample, int extraWidth) {
    const std::string_view heading = res::LoadString(stringId);
    if (heading.empty()) {
        uikit::MessageBox(std::string("Error Loading String: ") + stringName, {}, uikit::MB_OK, this);
        return;
    }
    headings_.push_back(QString::fromUtf8(heading.data(), static_cast<int>(heading.size())));
    widths_.push_back(list_->fontMetrics().horizontalAdvance(widthSample) + extraWidth);
}

void CDeviceListPage::AddColumn(const QString& heading, const QString& widthSample) {
    headings_.push_back(heading);
    widths_.push_back(list_->fontMetrics().horizontalAdvance(widthSample));
}

void CDeviceListPage::ApplyColumns() {
    list_->setColumnCount(static_cast<int>(headings_.size()));
    list_->setHeaderLabels(headings_);
    for (int i = 0; i < static_cast<int>(widths_.size()); ++i) list_->setColumnWidth(i, widths_[static_cast<std::size_t>(i)]);
}

std::string CDeviceListPage::CellText(int row, int column) const {
    const QTreeWidgetItem* item = list_->topLevelItem(row);
    return item && column < list_->columnCount() ? item->text(column).toStdString() : std::string();
}

commui::DeviceList CDeviceListPage::CopyDevices() const {
    // A refusal and an empty table look the same here; a page that must tell them apart calls
    // TryCopyDevices.
    return TryCopyDevices().value_or(commui::DeviceList{});
}

std::optional<commui::DeviceList> CDeviceListPage::TryCopyDevices() const {
    commui::DeviceList devices;
    if (ICOMInterface* com = sheet_.GetComInterface(); !com || !com->GetDeviceList(devices)) return std::nullopt;
    return devices;
}

QTreeWidgetItem* CDeviceListPage::AddRow(const QStringList& cells) {
    auto* item = new QTreeWidgetItem(list_, cells);
    return item;
}

commui::HostName CDeviceListPage::HostOf(std::uint32_t address) const {
    // No address means no host: the result is the known empty name, not nullopt, which would mean
    // a lookup is still open.
    if (address == CScanInfo::kNoAddress) return std::string();
    return sheet_.HostNames().Find(address);
}
