/*
 * Manages one block of host memory described by the caller's WdSystemMemory_T, which is held by
 * reference and must outlive the dialog. The constructor shows the present state of the block;
 * Allocate replaces it and Free releases it, both through CQbWinDriver, and both then end the
 * dialog. A handle of zero means that no block is held, and handle and size are cleared together.
 * Where the driver layer has no bus memory and no block is held, the dialog only explains that.
 */
#include "comm/ui/SystemMemoryAllocation.h"

#include "comm/QbWinDriver.h"
#include "platform/Text.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cinttypes>

namespace {
constexpr const char* kCaption = "System Memory Allocation";
constexpr const char* kLabels[CSystemMemoryAllocation::kSizes] = {"64K", "128K", "256K", "512K", "1M", "2M", "4M", "8M"};
}  // namespace

std::uint32_t CSystemMemoryAllocation::SizeOf(int index) {
    // Each index doubles the size: 0 gives 65536, 4 gives 1048576 (1M) and 7 gives 8388608 (8M).
    // An index out of range, such as the -1 of a combo box without a selection, gives the smallest
    // size.
    return index >= 0 && index < kSizes ? 65536u << index : 65536u;
}

std::string CSystemMemoryAllocation::RangeText(const WdSystemMemory_T& m) {
    if (!m.handle || !m.size) return "No memory allocated";
    // The end is the last byte inside the block, hence the -1: address 0x10000000 with size 65536
    // shows as 10000000 - 1000FFFF. The zero size handled above would make this wrap below the
    // start.
    const std::uint64_t end = m.pciAddress + m.size - 1;
    // The end decides the width for both numbers, so a block that starts below 4 GiB and ends
    // above it is shown with 16 digits on both sides.
    if (end >> 32) return plat::Format("%016" PRIX64 " - %016" PRIX64, m.pciAddress, end);
    return plat::Format("%08X - %08X", static_cast<std::uint32_t>(m.pciAddress), static_cast<std::uint32_t>(end));
}

CSystemMemoryAllocation::CSystemMemoryAllocation(WdSystemMemory_T& memory, QWidget* parent)
    : QDialog(parent), memory_(memory) {
    setObjectName(QStringLiteral("SystemMemoryAllocation"));
    setWindowTitle(QString::fromUtf8(kCaption));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("Can be used as exerciser target memory when Halvarex board is installed in "
                                           "the system where Quorbit is running."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* form = new QFormLayout;
    list_ = new QComboBox(this);
    for (const char* l : kLabels) list_->addItem(QString::fromUtf8(l));
    form->addRow(QStringLiteral("Size of memory to allocate"), list_);
    range_ = new QLineEdit(this);
    range_->setReadOnly(true);
    // Wide enough for the widest range, a 64-bit one.
    range_->setMinimumWidth(range_->fontMetrics().horizontalAdvance(QStringLiteral("0000000000000000 - 0000000000000000")) +
                            2 * range_->fontMetrics().height());
    form->addRow(QStringLiteral("Allocated Memory (PCI or PCI-X Address):"), range_);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    free_ = new QPushButton(QStringLiteral("&Free"), this);
    auto* allocate = new QPushButton(QStringLiteral("&Allocate"), this);
    allocate_ = allocate;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    allocate->setDefault(true);
    connect(free_, &QPushButton::clicked, this, &CSystemMemoryAllocation::Free);
    connect(allocate, &QPushButton::clicked, this, &CSystemMemoryAllocation::Allocate);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(free_);
    buttons->addStretch(1);
    buttons->addWidget(allocate);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetMinimumSize);   // never narrower than its rows

    // Preselects the size of the present block; a size that matches no entry, including 0, leaves
    // 64K selected.
    int index = 0;
    for (int i = 0; i < kSizes; ++i)
        if (SizeOf(i) == memory_.size) index = i;
    list_->setCurrentIndex(index);
    range_->setText(QString::fromStdString(RangeText(memory_)));
    free_->setEnabled(memory_.handle != 0);
    // A block that is already held keeps the normal controls, so it can still be freed.
    if (!CQbWinDriver::HasBusMemory() && !memory_.handle) {
        // Nothing here locks memory for bus mastering: no range to offer,
        // and no address a device could be programmed with.
        note->setText(QString::fromUtf8(kNotAvailableNote));
        range_->setText(QString::fromUtf8(kNotAvailable));
        range_->setMinimumWidth(range_->fontMetrics().horizontalAdvance(range_->text()) + 16);
        range_->setCursorPosition(0);
        list_->setEnabled(false);
        allocate->setEnabled(false);
        allocate->setDefault(false);
        // Enter now closes the dialog, since the disabled Allocate button can't answer it.
        cancel->setDefault(true);
    }
}

int CSystemMemoryAllocation::DoModal() { return uikit::RunModal(*this); }

void CSystemMemoryAllocation::Allocate() {
    if (!CQbWinDriver::HasBusMemory()) return;   // not available: nothing to allocate
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::uint32_t chosen = SizeOf(list_->currentIndex());
    // The old block goes first, as memory_ can describe only one; its handle would be lost if the
    // new allocation overwrote it. If the new allocation then fails, the old block is gone as
    // well.
    if (memory_.handle) {
        CQbWinDriver::FreeSystemMemory(memory_);
        memory_.handle = 0;
        memory_.size = 0;
    }
    // Halves the request until the driver accepts it or it drops below 64K. If 4M is chosen and 4M
    // and 2M are refused, 1M is tried next; if 64K is refused too, the size ends at 32768, which
    // the test below takes as failure.
    memory_.size = chosen;
    while (memory_.size >= 65536 && !CQbWinDriver::AllocateSystemMemory(memory_)) memory_.size >>= 1;
    QApplication::restoreOverrideCursor();
    if (memory_.size < 65536) {
        memory_.size = 0;
        memory_.handle = 0;
        uikit::MessageBox("Could not allocate memory!", kCaption, uikit::MB_ICONERROR, this);
    } else if (memory_.size < chosen) {
        // Sizes below 1 MiB are reported in KByte and the rest in MByte: 524288 >> 10 gives
        // 512KByte, 2097152 >> 20 gives 2MByte.
        const bool kilo = memory_.size < (1u << 20);
        uikit::MessageBox(plat::Format("Could only allocate %d%s", static_cast<int>(memory_.size >> (kilo ? 10 : 20)),
                                       kilo ? "KByte" : "MByte"),
                          kCaption, uikit::MB_ICONWARNING, this);
    }
    // Reached after a failure as well, so the caller learns the outcome from memory_ and not from
    // the dialog result.
    done(QDialog::Accepted);
}

// The button is enabled only while a handle is held; a direct caller has to keep to the same
// condition.
void CSystemMemoryAllocation::Free() {
    CQbWinDriver::FreeSystemMemory(memory_);
    memory_.handle = 0;
    memory_.size = 0;
    done(QDialog::Accepted);
}
