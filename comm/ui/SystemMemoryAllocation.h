#pragma once
// Allocates, shows and frees the block of host memory that the exerciser
// can use as target memory, through the host driver layer.

#include "comm/WdSystemMemory.h"

#include <QDialog>

#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

class CSystemMemoryAllocation : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSizes = 8;
    static constexpr const char* kNotAvailable = "Not available on this system";
    static constexpr const char* kNotAvailableNote =
        "Host memory that a device can reach by bus mastering is not available on this system: no driver here "
        "locks memory for it, so there is no bus address to program a device with.";
    static std::uint32_t SizeOf(int index);       // 64K ... 8M
    // "%08X - %08X", 16 digits when the end is at or above 4 GiB, or "No memory allocated".
    static std::string RangeText(const WdSystemMemory_T& memory);

    explicit CSystemMemoryAllocation(WdSystemMemory_T& memory, QWidget* parent = nullptr);

    int DoModal();
    QComboBox* SizeList() const { return list_; }
    QLineEdit* RangeField() const { return range_; }
    QPushButton* FreeButton() const { return free_; }
    QPushButton* AllocateButton() const { return allocate_; }
    void Allocate();
    void Free();

private:
    WdSystemMemory_T& memory_;
    QComboBox* list_;
    QLineEdit* range_;
    QPushButton* free_;
    QPushButton* allocate_ = nullptr;
};
