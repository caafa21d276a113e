/*
 * Builds a dialog around one number field and lets OK close it only when the text parses. SetValue
 * fills both the field and the stored value, but typing changes the field alone; the stored value
 * follows in accept, so after a cancel Value still returns what was set before.
 */
#include "exerciser/frame/ui/CExerciserNumberDlg.h"

#include "exerciser/frame/ExerciserFrameRules.h"
#include "uikit/MessageBox.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

CExerciserNumberDlg::CExerciserNumberDlg(const QString& title, const QString& label, const QString& note,
                                         QWidget* parent)
    : QDialog(parent), field_(new QLineEdit(this)) {
    setWindowTitle(title);
    field_->setObjectName(QStringLiteral("Value"));
    // Limits typing to ten digits, which is not a full check: an empty field passes, and so does
    // 4294967296, one above the 32-bit range. Hence the parse in accept.
    field_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), field_));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* text = new QLabel(label, this);
    text->setBuddy(field_);
    row->addWidget(text);
    row->addWidget(field_, 1);
    layout->addLayout(row);
    if (!note.isEmpty()) layout->addWidget(new QLabel(note, this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    SetValue(0);
}

void CExerciserNumberDlg::SetValue(std::uint32_t value) {
    value_ = value;
    field_->setText(QString::number(value));
}

// The Ok button ends here; returning without calling the base method is what keeps the dialog
// open.
void CExerciserNumberDlg::accept() {
    const auto v = exer::ParseDialogNumber(field_->text().toStdString());
    if (!v) {
        uikit::MessageBox(kRangeMessage, windowTitle().toStdString(), uikit::MB_OK | uikit::MB_ICONWARNING, this);
        field_->setFocus();
        field_->selectAll();
        return;
    }
    value_ = *v;
    QDialog::accept();
}
