/*
 * Lets the user pick one of four bus types or leave for a new connection, with busType as the
 * state that everything shares. The constructor loads it from the settings, SetAvailability may
 * correct it, showEvent turns it into a checked button, and accept reads the buttons back into it.
 * The destructor then stores it, so SetAvailability has to run before the dialog is shown to
 * affect the buttons.
 */
#include "comm/ui/SimulatorSettingsDialog.h"

#include "comm/ui/DialogSettings.h"
#include "platform/SettingsStore.h"
#include "uikit/ModalDialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CSimulatorSettingsDialog::CSimulatorSettingsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SimulatorSettingsDialog"));
    setWindowTitle(QStringLiteral("Simulator Setting"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Select the Bus Type to simulate, or select New Connection to connect to a hardware device"), this));
    auto* group = new QButtonGroup(this);
    const char* texts[] = {"&PCI", "PCI-&X", "&VME", "PCI&e"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(texts[i]), this);
        b->setObjectName(QStringLiteral("Bus%1").arg(i));
        // The group id, the index in buttons_ and the BusChoice value are the same number, so the
        // order of texts must follow the enum.
        group->addButton(b, i);
        layout->addWidget(b);
        buttons_[static_cast<std::size_t>(i)] = b;
    }
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* simulate = new QPushButton(QStringLiteral("&Simulate"), this);
    simulate->setObjectName(QStringLiteral("Simulate"));
    simulate->setDefault(true);
    auto* fresh = new QPushButton(QStringLiteral("&New Connection"), this);
    fresh->setObjectName(QStringLiteral("NewConnection"));
    row->addWidget(simulate);
    row->addWidget(fresh);
    layout->addLayout(row);
    connect(simulate, &QPushButton::clicked, this, &CSimulatorSettingsDialog::accept);
    // This goes to reject, which does not read the buttons, so a selection changed before New
    // Connection is dropped.
    connect(fresh, &QPushButton::clicked, this, &QDialog::reject);

    const std::uint32_t stored =
        plat::SettingsStore::User().GetDword(commui::DialogSettingsKey(kSettingsSection), "BusType", kPcie);
    // The comparison is unsigned, so one test catches every stored value out of range: 7 becomes
    // kPcie, while 2 stays kVme.
    busType = stored <= kPcie ? static_cast<int>(stored) : kPcie;
}

CSimulatorSettingsDialog::~CSimulatorSettingsDialog() {
    plat::SettingsStore::User().SetDword(commui::DialogSettingsKey(kSettingsSection), "BusType",
                                         static_cast<std::uint32_t>(busType));
}

void CSimulatorSettingsDialog::SetAvailability(bool parallelLoaded, bool pcieLoaded, bool hideUnavailable) {
    parallelLoaded_ = parallelLoaded;
    pcieLoaded_ = pcieLoaded;
    hide_ = hideUnavailable;
    // With only the parallel library loaded, a stored 3 becomes 0; with only the PCIe one, 0 to 2
    // become 3. When both or neither are loaded the choice is left alone.
    if (parallelLoaded && !pcieLoaded && busType == kPcie) busType = kPci;
    if (pcieLoaded && !parallelLoaded && busType < kPcie) busType = kPcie;
}

int CSimulatorSettingsDialog::DoModal() { return uikit::RunModal(*this); }

void CSimulatorSettingsDialog::showEvent(QShowEvent* event) {
    for (int i = 0; i < 4; ++i) {
        QRadioButton* b = buttons_[static_cast<std::size_t>(i)];
        // Buttons 0 to 2 depend on the parallel library and button 3 on the PCIe one.
        const bool available = i < kPcie ? parallelLoaded_ : pcieLoaded_;
        if (hide_) b->setVisible(available);
        else b->setEnabled(available);
    }
    if (busType >= 0 && busType <= kPcie) buttons_[static_cast<std::size_t>(busType)]->setChecked(true);
    QDialog::showEvent(event);
}

void CSimulatorSettingsDialog::accept() {
    for (int i = 0; i < 4; ++i)
        if (buttons_[static_cast<std::size_t>(i)]->isChecked()) busType = i;
    QDialog::accept();
}
