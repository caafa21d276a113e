#pragma once
// "Exerciser Target": the exerciser's memory window, shadow I/O window
// (PCI-X) and I/O window (PCI, PCI-X), and on VME the memory window size
// and the enabled address spaces. The dialog keeps the entered values to
// the hardware's rules (alignment, sizes, address spaces that fit the
// address); the exerciser frame fills it and builds the "target" lines.

#include "exerciser/commandlist/TargetRules.h"

#include <QDialog>

#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CTargetDlg : public QDialog {
    Q_OBJECT
public:
    CTargetDlg(int busType, int variant, QWidget* parent = nullptr);

    // Dialog data.
    QCheckBox* MemoryEnable() const { return memEnable_; }
    QCheckBox* IoEnable() const { return ioEnable_; }
    QLineEdit* MemoryStart() const { return memStart_; }
    QLineEdit* MemoryEnd() const { return memEnd_; }
    QLineEdit* ShadowStart() const { return shadowStart_; }
    QLineEdit* ShadowEnd() const { return shadowEnd_; }
    QLineEdit* IoStart() const { return ioStart_; }
    QLineEdit* IoEnd() const { return ioEnd_; }
    QComboBox* SizeList() const { return size_; }
    QCheckBox* Space(int index) const { return spaces_[static_cast<std::size_t>(index)]; }   // kA64 .. kA16
    std::array<bool, 4> Spaces() const;

    // Runs the opening rules once (after the frame filled the data).
    void ApplyRules();
    // The layout for the bus type now (the configuration changed).
    void Relayout(int busType);

    // The rules.
    void OnMemoryStartLeft();
    void OnShadowLeft();
    void OnIoLeft();
    void OnEnableRules();
    void OnSpaceClicked(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowShadowRow(bool on);
    void ShowIoRow(bool on);
    void ApplySpaceRule(int given);

    int busType_;
    int variant_;
    QCheckBox* memEnable_;
    QCheckBox* ioEnable_;
    QLineEdit* memStart_;
    QLineEdit* memEnd_;
    QLineEdit* shadowStart_;
    QLineEdit* shadowEnd_;
    QLineEdit* ioStart_;
    QLineEdit* ioEnd_;
    QComboBox* size_;
    std::array<QCheckBox*, 4> spaces_{};
    QLabel* memLabel_;
    QLabel* shadowLabel_;
    QLabel* ioLabel_;
    QLabel* dash_[3];
    QLabel* sizeLabel_;
    QWidget* spaceGroup_;
};
