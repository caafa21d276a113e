/*
 * Lets the user confirm or choose the firmware images to upgrade, then hands the choice to the
 * progress dialog. Both dialogs keep the variant and the context until OK; their accept turns the
 * selection into a set of destination numbers and passes it to one shared function. That function
 * blocks until the progress dialog closes, and only then does the selection dialog itself end.
 */
#include "comm/ui/UploadFirmwareDialog.h"

#include "uikit/ModalDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

void RunFirmwareUpgradeProgress(QDialog& selection, const std::set<int>& destinations, int exerciserVariant,
                                const FirmwareUpgradeContext& context)
{
    selection.hide();
    // The parent is the selection's own parent, because the selection dialog is hidden by now.
    CUploadFirmwareProgressDialog progress(context, selection.parentWidget());
    // Setup has to come before DoModal, since showing the dialog starts the run from the plan made
    // here. Its result can be ignored: after a failure the dialog opens in its failed state.
    progress.Setup(destinations, exerciserVariant);
    progress.DoModal();
}

namespace {
// The connections go through the virtual accept, so the OK button reaches the overrides below and
// starts the upgrade.
QDialogButtonBox* OkCancel(QDialog* dialog, QVBoxLayout* layout)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(box);
    return box;
}
}  // namespace

CUploadFirmwareDialog::CUploadFirmwareDialog(int exerciserVariant, QWidget* parent, FirmwareUpgradeContext context)
    : QDialog(parent), variant_(exerciserVariant), context_(std::move(context))
{
    setObjectName(QStringLiteral("UploadFirmwareDialog"));
    setWindowTitle(QStringLiteral("Firmware Upgrade"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("The firmware will now be upgraded"), this));
    OkCancel(this, layout);
}

int CUploadFirmwareDialog::DoModal() { return uikit::RunModal(*this); }

std::set<int> CUploadFirmwareDialog::Selection()
{
    std::set<int> all;
    for (int d = 0; d <= 16; ++d)
        if (d != FIRMWARE_DEST_BOOTLOADER)
            all.insert(d);
    return all;
}

void CUploadFirmwareDialog::accept()
{
    RunFirmwareUpgradeProgress(*this, Selection(), variant_, context_);
    QDialog::accept();
}

CUploadFirmwareAdvancedDialog::CUploadFirmwareAdvancedDialog(int exerciserVariant, QWidget* parent,
                                                             bool exerciserAllowed, int busType,
                                                             FirmwareUpgradeContext context)
    : QDialog(parent), variant_(exerciserVariant), context_(std::move(context))
{
    setObjectName(QStringLiteral("UploadFirmwareAdvancedDialog"));
    setWindowTitle(QStringLiteral("Firmware Upgrade"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    struct Row {
        int destination, id;
        const char* text;
    };
    // The texts carry Qt mnemonics: a single & marks the shortcut letter, && shows a real
    // ampersand. The first number is the destination that Selection returns, the second only names
    // the box.
    const Row rows[] = {{0, 1265, "&Windows CE"},
                        {1, 1269, "&Bootloader"},
                        {8, 1266, "&Analyzer PCI && PCI-X"},
                        {9, 1932, "Analyzer &VME"},
                        {2, 1267, "&Exerciser PCI or VME"},
                        {3, 1271, "Exerciser PCI-&X"},
                        {4, 1272, "&Feed Through"},
                        {5, 1273, "Exe&rciser PCI-X E2"},
                        {12, 1933, "&Protocol Checker VME64"},
                        {13, 1934, "Protocol Checker &CPU_IF"},
                        {14, 1935, "Protocol Checker Addr/Data Stable"},
                        {15, 1936, "Protocol Checker &2eVME/2eSST"}};
    int i = 0;
    for (const Row& r : rows) {
        auto* box = new QCheckBox(QString::fromUtf8(r.text), this);
        box->setObjectName(QStringLiteral("Box%1").arg(r.id));
        boxes_[r.destination] = box;
        // Fills columns of six from top to bottom: the eighth box (i = 7) lands in row 1, column
        // 1.
        grid->addWidget(box, i % 6, i / 6);
        ++i;
    }
    layout->addLayout(grid);
    OkCancel(this, layout);

    const auto disable = [&](std::initializer_list<int> destinations) {
        for (int d : destinations)
            boxes_[d]->setEnabled(false);
    };
    // The order of these blocks matters, as later ones override earlier ones. With busType 4 this
    // one disables 12 to 15, and the next renames 12 and enables it again.
    if (busType != 2)
        disable({12, 13, 14, 15});
    else
        disable({3, 4, 5});
    if (busType == 4) {
        boxes_[8]->setText(QStringLiteral("Analyzer PCIe"));
        for (int d : {9, 2, 3, 4, 5, 13, 14, 15})
            boxes_[d]->setText(QStringLiteral("Undefined"));
        disable({9});
        boxes_[12]->setText(QStringLiteral("Spartan Flash"));
        boxes_[12]->setEnabled(true);
    }
    if (!exerciserAllowed)
        disable({2, 3, 4, 5});
}

int CUploadFirmwareAdvancedDialog::DoModal() { return uikit::RunModal(*this); }

QCheckBox* CUploadFirmwareAdvancedDialog::Box(int destination) const
{
    const auto it = boxes_.find(destination);
    // Looks the box up with find, because operator[] would add a null entry that Selection would
    // then dereference.
    return it == boxes_.end() ? nullptr : it->second;
}

std::set<int> CUploadFirmwareAdvancedDialog::Selection() const
{
    std::set<int> selected;
    // Boxes start unchecked and a disabled one cannot be clicked, so a disabled destination stays
    // out unless code checks its box.
    for (const auto& [destination, box] : boxes_)
        if (box->isChecked())
            selected.insert(destination);
    return selected;
}

void CUploadFirmwareAdvancedDialog::accept()
{
    RunFirmwareUpgradeProgress(*this, Selection(), variant_, context_);
    QDialog::accept();
}
