#pragma once
// The Advanced page: the instruments entered by hand with a fixed network
// address and port; add, delete and update them.

#include "comm/ui/DeviceListPage.h"

#include <cstdint>
#include <optional>

class QLineEdit;
class QPushButton;
namespace uikit { class IpAddressEdit; }

class CFixedDevicePropPage : public CDeviceListPage {
    Q_OBJECT
public:
    explicit CFixedDevicePropPage(CConnectDevicPropertySheet& sheet);

    void Refresh();
    void OnSetActive() override;

    std::uint16_t GetSelectedDevice() const { return selected_; }
    uikit::IpAddressEdit* AddressEdit() const { return address_; }
    QLineEdit* NameEdit() const { return name_; }
    QLineEdit* PortEdit() const { return port_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* UpdateButton() const { return update_; }

    void OnAdd();
    void OnDelete();
    void OnUpdate();
    // Recomputes the three buttons.
    void UpdateButtons();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct EditValues {
        int filled = 0;
        std::uint32_t address = 0;
        std::optional<std::uint16_t> port;
        std::string name;
    };
    EditValues ReadEdits() const;
    const CScanInfo* Find(std::uint16_t id) const;
    // The fixed device with that address and port; kNoId when none; nullopt
    // when the table could not be copied at the last refresh.
    std::optional<std::uint16_t> FindByAddress(std::uint32_t address, std::uint16_t port) const;
    void ShowAddressUsed(std::uint32_t address, std::uint16_t port);
    void OnSelectionChanged();

    uikit::IpAddressEdit* address_;
    QLineEdit* name_;
    QLineEdit* port_;
    QPushButton* add_;
    QPushButton* delete_;
    QPushButton* update_;
    std::uint16_t selected_ = 0xFFFF;
    // Every fixed entry of the table (the software devices too), copied at
    // each refresh; the button checks on keystrokes and mouse moves read
    // this copy. nullopt while the facade refused the copy.
    std::optional<commui::DeviceList> fixedTable_;
};
