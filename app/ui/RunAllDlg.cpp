#include "app/ui/RunAllDlg.h"

#include "uikit/ModalDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QVBoxLayout>

CRunAllDlg::CRunAllDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Run All"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Select Modules to Run"), this);
    auto* inner = new QVBoxLayout(group);
    const char* captions[] = {"&Analyzer", "&Statistics", "&Protocol Checker", "&Exerciser Script"};
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        boxes_[i] = new QCheckBox(QString::fromUtf8(captions[i]), group);
        inner->addWidget(boxes_[i]);
    }
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CRunAllDlg::SetLines(const app::RunAllLines& lines) {
    const app::RunAllLine* each[] = {&lines.analyzer, &lines.statistics, &lines.checker, &lines.script};
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        QCheckBox* box = boxes_[i];
        if (!each[i]->text.empty()) {
            box->setText(QString::fromStdString(each[i]->text));
            box->setEnabled(false);
        }
        box->setChecked(each[i]->choice != 0);
    }
}

int CRunAllDlg::DoModal() { return uikit::RunModal(*this); }

int CRunAllDlg::GetChoice(int line) const { return boxes_[static_cast<std::size_t>(line)]->isChecked() ? 1 : 0; }
