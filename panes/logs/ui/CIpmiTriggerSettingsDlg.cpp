/*
 * Builds the form for the trigger conditions and carries one IpmiTriggerTexts value between the
 * caller and the widgets. The constructor creates and arranges the controls without content;
 * OnInitDialog fills them from texts_ and rightAlign_, so both must be set before it runs. Texts
 * reads the widgets back. Which characters a field takes is left to the field types, and nothing
 * here interprets the contents.
 */
#include "panes/logs/ui/CIpmiTriggerSettingsDlg.h"

#include "grid/ui/CHexEdit.h"
#include "panes/logs/ui/CBinEdit.h"
#include "panes/logs/ui/CGaEdit.h"
#include "panes/logs/ui/CRwEdit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Works for edit types with the QLineEdit interface; the parent owns the new widget.
template <typename Edit>
Edit* NarrowEdit(QWidget* parent, int maxChars)
{
    auto* edit = new Edit(parent);
    edit->setMaxLength(maxChars);
    // Room for two characters more than allowed, plus 12 pixels. With maxChars 2 and a "W" 10
    // pixels wide the field is 10 * 4 + 12 = 52 pixels.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("W")) * (maxChars + 2) + 12);
    return edit;
}

QLabel* Label(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

CIpmiTriggerSettingsDlg::CIpmiTriggerSettingsDlg(QWidget* parent) : CResizableDialog("IpmiLogTriggerSettingsDialog", parent)
{
    setWindowTitle(tr("Trigger Settings"));
    auto* layout = new QVBoxLayout(this);
    halt_ = new QCheckBox(tr("Halt log on trigger"), this);
    layout->addWidget(halt_);
    auto* group = new QGroupBox(tr("Trigger Condition"), this);
    // Column 0 holds the condition check boxes; the columns after it alternate between a label and
    // its field, so the fields of different rows line up.
    auto* grid = new QGridLayout(group);
    data_ = new QCheckBox(tr("Data"), group);
    address_ = NarrowEdit<grid::CHexEdit>(group, 2);
    direction_ = NarrowEdit<CRwEdit>(group, 1);
    value_ = NarrowEdit<grid::CHexEdit>(group, 2);
    // Kept as a member, unlike the other labels, because OnInitDialog enables or disables it with
    // its field.
    directionLabel_ = Label(tr(" Dir:"), direction_, group);
    grid->addWidget(data_, 0, 0);
    QLabel* addressLabel = Label(tr("Addr:"), address_, group);
    grid->addWidget(addressLabel, 0, 1, Qt::AlignRight);
    grid->addWidget(address_, 0, 2);
    grid->addWidget(directionLabel_, 0, 3, Qt::AlignRight);
    grid->addWidget(direction_, 0, 4);
    QLabel* valueLabel = Label(tr("Value:"), value_, group);
    grid->addWidget(valueLabel, 0, 5, Qt::AlignRight);
    grid->addWidget(value_, 0, 6);
    event1_ = new QCheckBox(tr("Event1"), group);
    enable_ = NarrowEdit<CBinEdit>(group, 1);
    grid->addWidget(event1_, 1, 0);
    QLabel* enableLabel = Label(tr("ENABLE#:"), enable_, group);
    grid->addWidget(enableLabel, 1, 1, Qt::AlignRight);
    grid->addWidget(enable_, 1, 2);
    event2_ = new QCheckBox(tr("Event2"), group);
    // Made without NarrowEdit because CGaEdit sets its own limit of 3 characters; five "W" keep
    // the same rule of two spare characters.
    ga_ = new CGaEdit(group);
    ga_->setFixedWidth(ga_->fontMetrics().horizontalAdvance(QStringLiteral("WWWWW")) + 12);
    ps0_ = NarrowEdit<CBinEdit>(group, 1);
    ps1_ = NarrowEdit<CBinEdit>(group, 1);
    grid->addWidget(event2_, 2, 0);
    QLabel* gaLabel = Label(tr("GA:"), ga_, group);
    grid->addWidget(gaLabel, 2, 1, Qt::AlignRight);
    grid->addWidget(ga_, 2, 2);
    QLabel* ps0Label = Label(tr("PS0#:"), ps0_, group);
    grid->addWidget(ps0Label, 2, 3, Qt::AlignRight);
    grid->addWidget(ps0_, 2, 4);
    QLabel* ps1Label = Label(tr("PS1#:"), ps1_, group);
    grid->addWidget(ps1Label, 2, 5, Qt::AlignRight);
    grid->addWidget(ps1_, 2, 6);
    reset_ = new QCheckBox(tr("Reset"), group);
    grid->addWidget(reset_, 3, 0);
    // Column 7 is empty and takes the spare width, so the fields stay together on the left when
    // the dialog grows.
    grid->setColumnStretch(7, 1);
    layout->addWidget(group, 1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->setCenterButtons(true);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // address_ gets no tooltip in this list: its wording depends on rightAlign_, which
    // OnInitDialog applies.
    AddToolTip(halt_, tr("Stop logging when trigger occur"));
    AddToolTip(data_, tr("Trigger on IPMI data"));
    AddToolTip(addressLabel, tr("IPMI data Slave Address"));
    AddToolTip(directionLabel_, tr("IPMI data direction"));
    AddToolTip(direction_, tr("IPMI data direction"));
    AddToolTip(valueLabel, tr("IPMI data value"));
    AddToolTip(value_, tr("IPMI data value"));
    AddToolTip(event1_, tr("Trigger on ENABLE#"));
    AddToolTip(enableLabel, tr("Enable signal, ENABLE#"));
    AddToolTip(enable_, tr("Enable signal, ENABLE#"));
    AddToolTip(event2_, tr("Trigger on Event (GA, PS0#, PS1#)"));
    AddToolTip(gaLabel, tr("Graphical Address, GA"));
    AddToolTip(ga_, tr("Graphical Address, GA\nG - Grounded\nU - Unconnected\nP - Pulled up to Management Power\nX - Don't care"));
    AddToolTip(ps0Label, tr("Present signal, PS0#"));
    AddToolTip(ps0_, tr("Present signal, PS0#"));
    AddToolTip(ps1Label, tr("Present signal, PS1#"));
    AddToolTip(ps1_, tr("Present signal, PS1#"));
    AddToolTip(reset_, tr("Trigger on Reset"));
}

void CIpmiTriggerSettingsDlg::OnInitDialog()
{
    halt_->setChecked(texts_.halt);
    data_->setChecked(texts_.onData);
    event1_->setChecked(texts_.onEvent1);
    event2_->setChecked(texts_.onEvent2);
    reset_->setChecked(texts_.onReset);
    address_->setText(QString::fromStdString(texts_.address));
    // The direction is a field of its own only with right-aligned addresses. Otherwise it is
    // emptied and disabled, so a "R" held in texts_ is not shown and Texts returns an empty
    // direction.
    direction_->setText(rightAlign_ ? QString::fromStdString(texts_.direction) : QString());
    value_->setText(QString::fromStdString(texts_.value));
    enable_->setText(QString::fromStdString(texts_.enable));
    // Goes through SetPattern because CGaEdit would undo a plain setText that differs from its
    // pattern.
    ga_->SetPattern(QString::fromStdString(texts_.ga));
    ps0_->setText(QString::fromStdString(texts_.ps0));
    ps1_->setText(QString::fromStdString(texts_.ps1));
    directionLabel_->setEnabled(rightAlign_);
    direction_->setEnabled(rightAlign_);
    AddToolTip(address_, rightAlign_ ? tr("IPMI data 7 bit Slave Address (Right Aligned)") : tr("IPMI data Slave Address"));
}

// Reads the widgets and not texts_, so edits are returned even after Cancel; the caller decides
// what a cancelled dialog means.
logs::IpmiTriggerTexts CIpmiTriggerSettingsDlg::Texts() const
{
    logs::IpmiTriggerTexts x;
    x.halt = halt_->isChecked();
    x.onData = data_->isChecked();
    x.onEvent1 = event1_->isChecked();
    x.onEvent2 = event2_->isChecked();
    x.onReset = reset_->isChecked();
    x.address = address_->text().toStdString();
    x.direction = direction_->text().toStdString();
    x.value = value_->text().toStdString();
    x.enable = enable_->text().toStdString();
    // Taken from the pattern object behind the field rather than from the displayed text.
    x.ga = ga_->Pattern().toStdString();
    x.ps0 = ps0_->text().toStdString();
    x.ps1 = ps1_->text().toStdString();
    return x;
}
