#pragma once
// The two selection dialogs of a firmware upgrade. The simple one offers
// everything but the bootloader; the advanced one (debug mode) a check box
// per image. On OK either hides itself, runs the progress dialog with its
// selection and ends with OK whatever the upgrade's outcome.

#include "comm/ui/UploadFirmwareProgressDialog.h"

#include <QDialog>

#include <map>
#include <set>

class QCheckBox;

class CUploadFirmwareDialog : public QDialog {
    Q_OBJECT
public:
    CUploadFirmwareDialog(int exerciserVariant, QWidget* parent, FirmwareUpgradeContext context);
    int DoModal();
    void accept() override;
    // Every destination but the bootloader: 0 and 2 to 16.
    static std::set<int> Selection();

private:
    int variant_;
    FirmwareUpgradeContext context_;
};

class CUploadFirmwareAdvancedDialog : public QDialog {
    Q_OBJECT
public:
    // busType 5 when none is known.
    CUploadFirmwareAdvancedDialog(int exerciserVariant, QWidget* parent, bool exerciserAllowed, int busType,
                                  FirmwareUpgradeContext context);
    int DoModal();
    void accept() override;
    // The box of a destination (null for 6, 7, 10, 11, 16).
    QCheckBox* Box(int destination) const;
    std::set<int> Selection() const;

private:
    int variant_;
    FirmwareUpgradeContext context_;
    std::map<int, QCheckBox*> boxes_;
};

// Shared by both: hides the selection dialog, runs the progress dialog.
void RunFirmwareUpgradeProgress(QDialog& selection, const std::set<int>& destinations, int exerciserVariant,
                                const FirmwareUpgradeContext& context);
