/*
 * Builds one dialog for two uses: the findOnly flag picks the widgets, and pointers to those left
 * out stay null, which later code tests. The dialog searches nothing itself. Its buttons read the
 * fields and emit signals for the owner to act on, and the owner fills the fields through Preset.
 * Each change of the search text runs a handler that enables the find and replace buttons only
 * while there is something to search for.
 */
#include "panes/notepad/ui/CNotepadFindDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CNotepadFindDialog::CNotepadFindDialog(bool findOnly, QWidget* owner) : QDialog(owner), findOnly_(findOnly)
{
    setObjectName(findOnly ? QStringLiteral("NotepadFind") : QStringLiteral("NotepadReplace"));
    setWindowTitle(findOnly ? tr("Find") : tr("Replace"));
    setModal(false);
    // Closing deletes the dialog, so a pointer kept to it has to notice that, as a QPointer does.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout(this);
    auto* searchLabel = new QLabel(tr("Fi&nd what:"), this);
    search_ = new QLineEdit(this);
    searchLabel->setBuddy(search_);
    grid->addWidget(searchLabel, 0, 0);
    grid->addWidget(search_, 0, 1);
    int row = 1;
    if (!findOnly) {
        auto* replaceLabel = new QLabel(tr("Re&place with:"), this);
        replace_ = new QLineEdit(this);
        replaceLabel->setBuddy(replace_);
        grid->addWidget(replaceLabel, row, 0);
        grid->addWidget(replace_, row++, 1);
    }
    matchCase_ = new QCheckBox(tr("Match &case"), this);
    grid->addWidget(matchCase_, row, 0);
    if (findOnly) {
        auto* direction = new QGroupBox(tr("Direction"), this);
        auto* inner = new QHBoxLayout(direction);
        up_ = new QRadioButton(tr("&Up"), direction);
        down_ = new QRadioButton(tr("&Down"), direction);
        inner->addWidget(up_);
        inner->addWidget(down_);
        grid->addWidget(direction, row, 1);
    }
    auto* buttons = new QVBoxLayout;
    findNext_ = new QPushButton(tr("&Find Next"), this);
    findNext_->setDefault(true);
    buttons->addWidget(findNext_);
    if (!findOnly) {
        replaceOne_ = new QPushButton(tr("&Replace"), this);
        replaceAll_ = new QPushButton(tr("Replace &All"), this);
        buttons->addWidget(replaceOne_);
        buttons->addWidget(replaceAll_);
    }
    auto* cancel = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(cancel);
    buttons->addStretch();
    // The button column spans the rows used so far: for find, row is 1 and it spans 2; for
    // replace, row has become 2 and it spans 3.
    grid->addLayout(buttons, 0, 2, row + 1, 1);

    auto updateButtons = [this] {
        const bool any = !search_->text().isEmpty();
        findNext_->setEnabled(any);
        if (replaceOne_) {
            replaceOne_->setEnabled(any);
            replaceAll_->setEnabled(any);
        }
    };
    connect(search_, &QLineEdit::textChanged, this, updateButtons);
    // No textChanged has fired yet, so this call disables the buttons for the empty field.
    updateButtons();
    connect(findNext_, &QPushButton::clicked, this, [this] {
        // The replace dialog always searches downward.
        emit findNext(search_->text(), matchCase_->isChecked(), !down_ || down_->isChecked());
    });
    if (replaceOne_) {
        connect(replaceOne_, &QPushButton::clicked, this,
                [this] { emit replaceOne(search_->text(), replace_->text(), matchCase_->isChecked()); });
        connect(replaceAll_, &QPushButton::clicked, this,
                [this] { emit replaceAll(search_->text(), replace_->text(), matchCase_->isChecked()); });
    }
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

// Call this before the first show: neither direction button is checked until then. Setting the
// search text also fires textChanged, which updates the buttons. A replace dialog ignores down.
void CNotepadFindDialog::Preset(const QString& search, const QString& replacement, bool matchCase, bool down)
{
    search_->setText(search);
    search_->selectAll();
    if (replace_)
        replace_->setText(replacement);
    matchCase_->setChecked(matchCase);
    if (down_) {
        down_->setChecked(down);
        up_->setChecked(!down);
    }
}
