#pragma once
// An IPv4 address control: four fields of 0 to 255. A blank field counts
// as 0 in the address, as in the system's address control.

#include <QWidget>

#include <array>
#include <cstdint>

class QLineEdit;

namespace uikit {

class IpAddressEdit : public QWidget {
    Q_OBJECT
public:
    explicit IpAddressEdit(QWidget* parent = nullptr);

    // The number of fields that are filled; the address in host order.
    int GetAddress(std::uint32_t& address) const;
    void SetAddress(std::uint32_t address);
    void Clear();
    bool IsBlank() const;
    QLineEdit* Field(int index) const { return fields_[static_cast<std::size_t>(index)]; }

signals:
    // A field's text changed.
    void FieldChanged();

private:
    std::array<QLineEdit*, 4> fields_{};
};

} // namespace uikit
