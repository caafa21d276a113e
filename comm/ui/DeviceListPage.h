#pragma once
// What the three pages of the connect sheet share: the list of device rows,
// the page's own copies of the device table, the column headings and the
// redraw when a host name has been looked up.

#include "comm/ui/DeviceRowText.h"
#include "comm/ui/HostNameCache.h"
#include "uikit/PropertyPage.h"

#include <optional>
#include <string>

class CConnectDevicPropertySheet;
class QTreeWidget;
class QTreeWidgetItem;

class CDeviceListPage : public uikit::PropertyPage {
    Q_OBJECT
public:
    CDeviceListPage(CConnectDevicPropertySheet& sheet, const QString& title);
    ~CDeviceListPage() override;

    QTreeWidget* List() const { return list_; }
    const commui::DeviceList& Devices() const { return devices_; }
    // The cell text of a row; "" outside the list.
    std::string CellText(int row, int column) const;

protected:
    // A column headed by a string of the string table (a message names a
    // missing one, and the column is left out) or by a fixed text.
    void AddColumn(unsigned stringId, const char* stringName, const QString& widthSample, int extraWidth = 0);
    void AddColumn(const QString& heading, const QString& widthSample);
    void ApplyColumns();
    // Copies of the table from the facade; empty when it refuses.
    commui::DeviceList CopyDevices() const;
    // The same, with nullopt when the facade refuses (a scan holds the table).
    std::optional<commui::DeviceList> TryCopyDevices() const;
    void SetDevices(commui::DeviceList devices) { devices_ = std::move(devices); }
    QTreeWidgetItem* AddRow(const QStringList& cells);
    // Host name lookups, without blocking.
    commui::HostName HostOf(std::uint32_t address) const;
    // A host name was found: redraw the texts that show host names.
    virtual void OnHostNamesChanged() {}

    CConnectDevicPropertySheet& sheet_;

private:
    QTreeWidget* list_;
    QStringList headings_;
    std::vector<int> widths_;
    commui::DeviceList devices_;
    CHostNameCache::ListenerId listener_ = 0;
};
