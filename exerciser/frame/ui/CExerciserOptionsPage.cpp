/*
 * Gives option pages their shared widget makers, number conversion and range check. The check
 * walks the fields a page lists in RangedFields and stops at the first bad one, selecting its text
 * and returning false.
 */
#include "exerciser/frame/ui/CExerciserOptionsPage.h"

#include "exerciser/frame/ExerciserFrameRules.h"
#include "uikit/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>

bool CExerciserOptionsPage::OnKillActive() {
    for (const Ranged& r : RangedFields()) {
        // A field on a page that is not showing fails isVisible, so isVisibleTo asks whether it
        // would show along with the page. Fields hidden within the page are skipped, since the
        // user could not correct them.
        if (!r.edit->isVisible() && !r.edit->isVisibleTo(this)) continue;
        const auto v = exer::ParseDialogNumber(r.edit->text().toStdString());
        // Both limits are allowed: with 1 to 10, the values 1 and 10 pass while 0 and 11 fail.
        if (!v || *v < r.min || *v > r.max) {
            uikit::MessageBox("Please enter an integer between " + std::to_string(r.min) + " and " + std::to_string(r.max) + ".",
                              "Exerciser Options", uikit::MB_OK | uikit::MB_ICONWARNING, this);
            r.edit->setFocus();
            r.edit->selectAll();
            return false;
        }
    }
    return true;
}

QLineEdit* CExerciserOptionsPage::NumberEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), e));
    e->setMaximumWidth(90);
    return e;
}

QCheckBox* CExerciserOptionsPage::Check(const QString& text, QWidget* parent, const char* name) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QComboBox* CExerciserOptionsPage::Combo(const QStringList& items, QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

// Text that does not parse reads as 0, the same as a typed 0; only OnKillActive tells them apart.
std::uint32_t CExerciserOptionsPage::Number(const QLineEdit* edit) {
    return exer::ParseDialogNumber(edit->text().toStdString()).value_or(0);
}

void CExerciserOptionsPage::SetNumber(QLineEdit* edit, std::uint32_t value) { edit->setText(QString::number(value)); }
