#pragma once
// "PCI-X Exerciser Target" of the PCI-X E2 exerciser: up to six base
// address registers in a grid, and the memory and I/O BAR enables. A 64-bit
// BAR takes two of the six BAR numbers; every change is normalised (sizes a
// power of two of at least 16 bytes, bases aligned to them).

#include "exerciser/commandlist/TargetRules.h"

#include <QDialog>

#include <array>

class CBARgrid;
class QCheckBox;
class QPushButton;

class CTargetE2Dlg : public QDialog {
    Q_OBJECT
public:
    explicit CTargetE2Dlg(QWidget* parent = nullptr);

    // The frame's records before opening (the first of kind 0 ends the
    // list), read back after OK.
    void SetBars(const std::array<cmdlist::BarEntry, 6>& bars);
    const std::array<cmdlist::BarEntry, 6>& Bars() const { return bars_; }
    QCheckBox* MemoryEnable() const { return memory_; }
    QCheckBox* IoEnable() const { return io_; }
    CBARgrid* Grid() const { return grid_; }
    QPushButton* InsertButton() const { return insert_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* DeleteButton() const { return delete_; }

    // An entry at index i, when the six numbers leave room for it.
    void InsertBar(std::size_t i, const cmdlist::BarEntry& bar);
    void DeleteBars();
    // The grid read back, normalised and shown again; the buttons enabled.
    void NormalizeBars();
    void OnInsert();
    void OnAdd();
    void accept() override;
    void done(int result) override;

protected:
    // Size and position under the profile section "TargetE2Dialog".
    void showEvent(QShowEvent* event) override;

private:
    std::vector<cmdlist::BarEntry> Used() const;
    void ShowRecords();

    std::array<cmdlist::BarEntry, 6> bars_{};
    CBARgrid* grid_;
    QCheckBox* memory_;
    QCheckBox* io_;
    QPushButton* insert_;
    QPushButton* add_;
    QPushButton* delete_;
    bool placed_ = false;
};
