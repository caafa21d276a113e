#include "trace/ui/CSaveTraceLinesDlg.h"

#include "platform/Text.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

CSaveTraceLinesDlg::CSaveTraceLinesDlg(const std::string& titleText, QWidget* parent) : QDialog(parent)
{
    if (!titleText.empty())
        title = titleText;
    auto* layout = new QGridLayout(this);
    all_ = new QRadioButton(QStringLiteral("&All"), this);
    all_->setObjectName(QStringLiteral("1203"));
    view_ = new QRadioButton(QStringLiteral("&Current View"), this);
    view_->setObjectName(QStringLiteral("1937"));
    fromLine_ = new QRadioButton(QStringLiteral("&From line: "), this);
    fromLine_->setObjectName(QStringLiteral("1204"));
    auto* group = new QButtonGroup(this);
    group->addButton(all_, 0);
    group->addButton(view_, 1);
    group->addButton(fromLine_, 2);
    fromEdit_ = new QLineEdit(this);
    fromEdit_->setObjectName(QStringLiteral("1201"));
    toLabel_ = new QLabel(QStringLiteral("&To line: "), this);
    toLabel_->setObjectName(QStringLiteral("2047"));
    toEdit_ = new QLineEdit(this);
    toEdit_->setObjectName(QStringLiteral("1202"));
    toLabel_->setBuddy(toEdit_);
    payloadLabel_ = new QLabel(QStringLiteral("Max payload length (DWORDs):"), this);
    payloadLabel_->setObjectName(QStringLiteral("2206"));
    payloadEdit_ = new QLineEdit(this);
    payloadEdit_->setObjectName(QStringLiteral("2207"));
    wrapBox_ = new QCheckBox(QStringLiteral("Wrap payload data"), this);
    wrapBox_->setObjectName(QStringLiteral("2208"));
    layout->addWidget(all_, 0, 0, 1, 2);
    layout->addWidget(view_, 1, 0, 1, 2);
    layout->addWidget(fromLine_, 2, 0);
    layout->addWidget(fromEdit_, 2, 1);
    layout->addWidget(toLabel_, 3, 0);
    layout->addWidget(toEdit_, 3, 1);
    layout->addWidget(payloadLabel_, 4, 0);
    layout->addWidget(payloadEdit_, 4, 1);
    layout->addWidget(wrapBox_, 5, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSaveTraceLinesDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 6, 0, 1, 2);
    connect(fromEdit_, &QLineEdit::textChanged, this, &CSaveTraceLinesDlg::OnRangeEdited);
    connect(toEdit_, &QLineEdit::textChanged, this, &CSaveTraceLinesDlg::OnRangeEdited);
}

int CSaveTraceLinesDlg::DoModal()
{
    OnInitDialog();
    return uikit::RunModal(*this);
}

void CSaveTraceLinesDlg::EndDialog(int result) { done(result); }

void CSaveTraceLinesDlg::OnInitDialog()
{
    setWindowTitle(QString::fromStdString(title));
    bool showPayload = false;
    if (packets) {
        fromLine_->setText(QStringLiteral("&From Packet:"));
        toLabel_->setText(QStringLiteral("&To Packet:"));
        showPayload = payloadOptions && !noPayloadOptions;
    }
    payloadLabel_->setVisible(showPayload);
    payloadEdit_->setVisible(showPayload);
    wrapBox_->setVisible(showPayload);
    initialFrom = from;
    initialTo = to;
    ShowValues();
}

void CSaveTraceLinesDlg::ShowValues()
{
    settingValues_ = true;
    for (QRadioButton* b : {all_, view_, fromLine_})
        b->setAutoExclusive(false);
    all_->setChecked(range == 0);
    view_->setChecked(range == 1);
    fromLine_->setChecked(range == 2);
    for (QRadioButton* b : {all_, view_, fromLine_})
        b->setAutoExclusive(true);
    fromEdit_->setText(QString::number(from));
    toEdit_->setText(QString::number(to));
    payloadEdit_->setText(QString::number(payloadLength));
    wrapBox_->setChecked(wrapPayload);
    settingValues_ = false;
}

void CSaveTraceLinesDlg::OnRangeEdited()
{
    if (settingValues_)
        return;
    fromLine_->setChecked(true);
}

bool CSaveTraceLinesDlg::ReadBoundedField(QLineEdit* edit, int low, int high, int& value)
{
    bool ok = false;
    const long long v = edit->text().trimmed().toLongLong(&ok);
    if (!ok || v < low || v > high) {
        uikit::MessageBox(plat::Format("Please enter an integer between %d and %d.", low, high), {},
                          uikit::MB_ICONWARNING);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

bool CSaveTraceLinesDlg::ExchangeFromControls()
{
    int newRange = all_->isChecked() ? 0 : view_->isChecked() ? 1 : fromLine_->isChecked() ? 2 : -1;
    int newFrom = from;
    int newTo = to;
    int newPayload = payloadLength;
    if (!ReadBoundedField(fromEdit_, lowest, highest, newFrom) || !ReadBoundedField(toEdit_, lowest, highest, newTo))
        return false;
    if (payloadEdit_->isVisible() &&
        !ReadBoundedField(payloadEdit_, lowestPayloadLength, highestPayloadLength, newPayload))
        return false;
    range = newRange;
    from = newFrom;
    to = newTo;
    payloadLength = newPayload;
    wrapPayload = wrapBox_->isChecked();
    return true;
}

void CSaveTraceLinesDlg::accept()
{
    if (!fromLine_->isChecked()) {
        // Only the range choice and the payload layout count: the range
        // goes back to what was passed in, whatever was typed.
        fromEdit_->blockSignals(true);
        toEdit_->blockSignals(true);
        fromEdit_->setText(QString::number(initialFrom));
        toEdit_->setText(QString::number(initialTo));
        fromEdit_->blockSignals(false);
        toEdit_->blockSignals(false);
        if (!ExchangeFromControls())
            return;
        from = initialFrom;
        to = initialTo;
        QDialog::accept();
        return;
    }
    if (!ExchangeFromControls())
        return;
    if (to < from) {
        uikit::MessageBox("To line index can not be less than From line index");
        toEdit_->setFocus();
        toEdit_->selectAll();
        return;
    }
    QDialog::accept();
}
