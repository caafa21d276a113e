/*
 * Builds a small form in code for naming an event and placing it, and moves its state between
 * public members and the widgets. Init stores the caller's choices, OnInitDialog copies them and
 * the name into the widgets, and accept copies the widgets back into the same members. Init
 * therefore has to come before OnInitDialog, and the caller reads the members after OK. A name
 * that the rules refuse keeps the dialog open.
 */
#include "setup/ui/CInsertEventDlg.h"

#include "setup/EventNameRules.h"
#include "setup/ui/CEventNameFilter.h"
#include "uikit/MessageBox.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Both tables share one index, which is also the button id and the packetType value, so their
// order must change together with the tests on 2, 3 and 4 in OnInitDialog.
constexpr std::array<const char*, 5> kPacketTypeTexts = {"&TLP", "&DLLP", "&PLP", "&Symbol", "&Link"};
constexpr std::array<const char*, 5> kPacketTypeNames = {"TLP", "DLLP", "PLP", "Symbol", "Link"};
} // namespace

CInsertEventDlg::CInsertEventDlg(int templateId, QWidget* parent)
    : CResizableDialog("InsertEventDialog", parent), template_(templateId), caption_(QStringLiteral("Insert Event"))
{
    SetWidenOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Name"), this));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("Name"));
    layout->addWidget(name_);
    new CEventNameFilter(name_);
    // With the other template the packetTypes_ entries stay null, which is why later code tests
    // them before use.
    if (template_ == kPacketTemplate) {
        layout->addWidget(new QLabel(QStringLiteral("Packet Type"), this));
        auto* group = new QButtonGroup(this);
        for (std::size_t n = 0; n < packetTypes_.size(); ++n) {
            packetTypes_[n] = new QRadioButton(QString::fromLatin1(kPacketTypeTexts[n]), this);
            packetTypes_[n]->setObjectName(QString::fromLatin1(kPacketTypeNames[n]));
            group->addButton(packetTypes_[n], static_cast<int>(n));
            layout->addWidget(packetTypes_[n]);
        }
    }
    layout->addWidget(new QLabel(QStringLiteral("Insert Mode"), this));
    // A group of its own keeps the position choice apart from the packet type; radio buttons of
    // one parent would otherwise exclude each other across both sets.
    auto* positions = new QButtonGroup(this);
    position_[0] = new QRadioButton(QStringLiteral("&Before"), this);
    position_[0]->setObjectName(QStringLiteral("Before"));
    position_[1] = new QRadioButton(QStringLiteral("&After"), this);
    position_[1]->setObjectName(QStringLiteral("After"));
    for (int n = 0; n < 2; ++n) {
        positions->addButton(position_[static_cast<std::size_t>(n)], n);
        layout->addWidget(position_[static_cast<std::size_t>(n)]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CInsertEventDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CInsertEventDlg::reject);
    layout->addWidget(buttons);
    AddToolTip(name_, QStringLiteral("Specify the name of the event. Note, all evnt names must be different."));
    AddToolTip(position_[0], QStringLiteral("Insert the event before the selected event (row)."));
    AddToolTip(position_[1], QStringLiteral("Insert the event after the selected event (row)."));
}

QRadioButton* CInsertEventDlg::PacketTypeButton(int n) const
{
    return n >= 0 && n < static_cast<int>(packetTypes_.size()) ? packetTypes_[static_cast<std::size_t>(n)] : nullptr;
}

void CInsertEventDlg::Init(const QString& caption, bool positionFixed, int lastInsertPosition, int type, bool noSymbol)
{
    caption_ = caption;
    positionFixed_ = positionFixed;
    // The condition groups as (fixed or last was 1): fixed with last 0 gives 1, not fixed with
    // last 0 gives 0, and a last value of 2 also gives 0.
    insertPosition = positionFixed || lastInsertPosition == 1 ? 1 : 0;
    packetType = type;
    noSymbol_ = noSymbol;
}

void CInsertEventDlg::OnInitDialog()
{
    setWindowTitle(caption_);
    for (QRadioButton* b : position_)
        b->setEnabled(!positionFixed_);
    // Without symbols, types 3 and 4 can't be chosen, so a preset of 4 falls back to 0 while 2 is
    // kept. This must precede the checking of the button below, or a disabled type would be
    // selected.
    if (template_ == kPacketTemplate && noSymbol_) {
        packetTypes_[3]->setEnabled(false);
        packetTypes_[4]->setEnabled(false);
        if (packetType > 2)
            packetType = 0;
    }
    name_->setText(QString::fromStdString(name));
    PositionButton(insertPosition)->setChecked(true);
    // The button is null for the template without packet types or for a type outside 0 to 4; then
    // nothing is checked.
    if (QRadioButton* b = PacketTypeButton(packetType))
        b->setChecked(true);
}

void CInsertEventDlg::accept()
{
    name = name_->text().toStdString();
    insertPosition = position_[1]->isChecked() ? 1 : 0;
    // If no type button is checked or none exists, packetType keeps the value it had.
    for (std::size_t n = 0; n < packetTypes_.size(); ++n)
        if (packetTypes_[n] && packetTypes_[n]->isChecked())
            packetType = static_cast<int>(n);
    // The members are already overwritten here, so after a refused name followed by Cancel they
    // hold the refused input. Only the sequencer part of the check depends on sequencerSwitch.
    const std::string warning = setup::CheckEventName(name, {true, sequencerSwitch != 0});
    if (!warning.empty()) {
        uikit::MessageBox(warning, setup::kEventNameWarningCaption, uikit::MB_ICONWARNING, this);
        // Returning before the base accept is what leaves the dialog open for another try.
        return;
    }
    CResizableDialog::accept();
}
