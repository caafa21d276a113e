/*
 * Builds a form with a name and two independent either-or choices, and carries them in and out
 * through public members. Setup stores the title, captions, locks and starting choices;
 * OnInitDialog applies them to the widgets; accept reads the widgets back. Setup and the name must
 * be set before OnInitDialog runs. If Setup is not called, the member defaults apply: insert
 * after, default type, standard title.
 */
#include "setup/ui/CInsertSequencerDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CInsertSequencerDlg::CInsertSequencerDlg(QWidget* parent) : CResizableDialog("InsertSequencerDialog", parent)
{
    SetWidenOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Name"), this));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("Name"));
    layout->addWidget(name_);
    layout->addWidget(new QLabel(QStringLiteral("Insert Mode"), this));
    const char* modeTexts[] = {"&Before", "&After"};
    const char* modeNames[] = {"Before", "After"};
    // Modes and types each need their own button group, since all four radio buttons share one
    // parent and would otherwise allow just one checked button among them.
    auto* modes = new QButtonGroup(this);
    for (std::size_t n = 0; n < 2; ++n) {
        modes_[n] = new QRadioButton(QString::fromLatin1(modeTexts[n]), this);
        modes_[n]->setObjectName(QString::fromLatin1(modeNames[n]));
        modes->addButton(modes_[n], static_cast<int>(n));
        layout->addWidget(modes_[n]);
    }
    layout->addWidget(new QLabel(QStringLiteral("Insert Type"), this));
    // These captions are only defaults; OnInitDialog replaces either one when Setup was given a
    // text for it.
    const char* typeTexts[] = {"&Default sequencer", "&Copy of current sequencer"};
    const char* typeNames[] = {"Default", "Copy"};
    auto* types = new QButtonGroup(this);
    for (std::size_t n = 0; n < 2; ++n) {
        types_[n] = new QRadioButton(QString::fromLatin1(typeTexts[n]), this);
        types_[n]->setObjectName(QString::fromLatin1(typeNames[n]));
        types->addButton(types_[n], static_cast<int>(n));
        layout->addWidget(types_[n]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CInsertSequencerDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CInsertSequencerDlg::reject);
    layout->addWidget(buttons);
    AddToolTip(name_, QStringLiteral("Specify the name of the new sequencer. All sequencer names must be different."));
    AddToolTip(modes_[0], QStringLiteral("Insert the new sequencer before the current one."));
    AddToolTip(modes_[1], QStringLiteral("Insert the new sequencer after the current one."));
    AddToolTip(types_[0], QStringLiteral("The new sequencer gets the default program."));
    AddToolTip(types_[1], QStringLiteral("The new sequencer gets a copy of the current program."));
}

void CInsertSequencerDlg::Setup(const QString& title, const QString& firstType, const QString& secondType,
                                bool modeFixed, bool typeFixed, bool after, bool isDefault)
{
    title_ = title;
    firstType_ = firstType;
    secondType_ = secondType;
    modeFixed_ = modeFixed;
    typeFixed_ = typeFixed;
    // A fixed mode overrides the after argument: modeFixed true with after false still gives 1.
    // Only modeFixed false and after false together give 0.
    insertMode = modeFixed || after ? 1 : 0;
    // Unlike the mode, a fixed type does not force a value; typeFixed with isDefault false locks
    // the choice on 1, the copy.
    insertType = isDefault ? 0 : 1;
}

void CInsertSequencerDlg::OnInitDialog()
{
    setWindowTitle(title_);
    // Disabling only stops the user from changing the choice. The buttons are still checked below,
    // so accept reads a locked choice back correctly.
    for (QRadioButton* b : modes_)
        b->setEnabled(!modeFixed_);
    for (QRadioButton* b : types_)
        b->setEnabled(!typeFixed_);
    if (!firstType_.isEmpty())
        types_[0]->setText(firstType_);
    if (!secondType_.isEmpty())
        types_[1]->setText(secondType_);
    name_->setText(QString::fromStdString(name));
    // The accessors use only the lowest bit of the number, so 0 and 1 pick the matching button and
    // 2 would pick the first.
    ModeButton(insertMode)->setChecked(true);
    TypeButton(insertType)->setChecked(true);
}

void CInsertSequencerDlg::accept()
{
    // The name is taken as typed, with no check here for an empty or duplicate one.
    name = name_->text().toStdString();
    insertMode = modes_[1]->isChecked() ? 1 : 0;
    insertType = types_[1]->isChecked() ? 1 : 0;
    CResizableDialog::accept();
}
