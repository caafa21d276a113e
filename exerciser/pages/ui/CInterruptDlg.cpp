/*
 * Offers the four PCI interrupt lines as check boxes and turns the difference between the boxes
 * and the exerciser's status into command lines. The constructor reads the status once to preset
 * the boxes and the Execute button. OnExecute reads it again, compares, and sends the resulting
 * lines to the sink one after another. The show and hide events restore and save the window's
 * placement around this.
 */
#include "exerciser/pages/ui/CInterruptDlg.h"

#include "appbase/FrameServices.h"
#include "exerciser/pages/InterruptPages.h"
#include "uikit/DialogPlacement.h"
#include "uikit/PushPinButton.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace exer::pages {

CInterruptDlg::CInterruptDlg(IPageSink* sink, StatusSource status, QWidget* parent)
    : QDialog(parent, Qt::Tool), sink_(sink), status_(std::move(status)), pin_(new uikit::PushPinButton(this)),
      execute_(new QPushButton(QStringLiteral("Execute"), this)), close_(new QPushButton(QStringLiteral("Close"), this)) {
    setWindowTitle(QStringLiteral("PCI Interrupts"));
    setObjectName(QStringLiteral("InterruptDialog"));
    // Closing destroys the dialog, so whoever opened it must not use a plain pointer to it
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);
    pin_->setObjectName(QStringLiteral("pin"));
    execute_->setObjectName(QStringLiteral("Execute"));
    close_->setObjectName(QStringLiteral("Close"));
    execute_->setDefault(true);
    auto* layout = new QHBoxLayout(this);
    auto* pinColumn = new QVBoxLayout;
    pinColumn->addWidget(pin_);
    pinColumn->addStretch(1);
    layout->addLayout(pinColumn);
    auto* boxes = new QVBoxLayout;
    static const char* const kNames[4] = {"INT&A#", "INT&B#", "INT&C#", "INT&D#"};
    for (std::size_t i = 0; i < 4; ++i) {
        lines_[i] = new QCheckBox(QString::fromLatin1(kNames[i]), this);
        // The name is built from the index, so i = 2 gives "INTC"; the ampersand in the visible
        // text only marks the shortcut letter.
        lines_[i]->setObjectName(QStringLiteral("INT%1").arg(QChar('A' + static_cast<char>(i))));
        boxes->addWidget(lines_[i]);
    }
    boxes->addStretch(1);
    layout->addLayout(boxes, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(execute_);
    buttons->addWidget(close_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(execute_, &QPushButton::clicked, this, &CInterruptDlg::OnExecute);
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
    // An empty status source is allowed: a default status then takes the place of a reading.
    const ExerciserStatus_T s = status_ ? status_() : ExerciserStatus_T{};
    const std::array<bool, 4> asserted = Asserted(s);
    for (std::size_t i = 0; i < 4; ++i) lines_[i]->setChecked(asserted[i]);
    EnableExecute(s.ready != 0);
    setMinimumSize(sizeHint());
}

std::array<bool, 4> CInterruptDlg::Asserted(const ExerciserStatus_T& status) {
    std::array<bool, 4> a{};
    for (std::size_t i = 0; i < 4; ++i) a[i] = Le32At(status.state, kExerStatePciInterrupts + 4 * i) != 0;
    return a;
}

// Placement is restored on the first show only; a later show keeps the position the window has by
// then.
void CInterruptDlg::showEvent(QShowEvent* event) {
    if (!placed_) {
        placed_ = true;
        appbase::IFrameServices& services = appbase::FrameServices();
        uikit::RestoreDialogPlacement(*this, services.GetProfileStore(), services.GetProfileSectionKey(kProfileSection));
    }
    QDialog::showEvent(event);
}

void CInterruptDlg::hideEvent(QHideEvent* event) {
    // Without a prior show there is no restored placement, and saving would overwrite the stored
    // one with a default.
    if (placed_) {
        appbase::IFrameServices& services = appbase::FrameServices();
        uikit::SaveDialogPlacement(*this, services.GetProfileStore(), services.GetProfileSectionKey(kProfileSection));
    }
    QDialog::hideEvent(event);
}

void CInterruptDlg::EnableExecute(bool ready) { execute_->setEnabled(ready); }

void CInterruptDlg::OnExecute() {
    const ExerciserStatus_T s = status_ ? status_() : ExerciserStatus_T{};
    std::array<bool, 4> checked{};
    for (std::size_t i = 0; i < 4; ++i) checked[i] = lines_[i]->isChecked();
    // All lines are worked out from the one status read above, before the first is sent, so a
    // command that changes the status does not affect the rest.
    for (const std::string& line : PciInterruptLines(checked, Asserted(s)))
        if (sink_) sink_->ExecuteCommandLine(line);
    // Has to stay last, because closing also sets off the dialog's deletion.
    if (!pin_->IsPinned()) close();
}

} // namespace exer::pages
