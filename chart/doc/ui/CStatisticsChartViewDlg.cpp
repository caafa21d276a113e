/*
 * Lets the user pick one chart name from a list. The caller adds the names and sets the row to
 * preselect, the list is filled from them when the dialog initialises, and accepting writes the
 * selected row back.
 */
#include "chart/doc/ui/CStatisticsChartViewDlg.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

CStatisticsChartViewDlg::CStatisticsChartViewDlg(QWidget* parent)
    : CResizableDialog("StatisticsChartViewDlg", parent), list_(new QListWidget(this))
{
    setObjectName(QStringLiteral("CStatisticsChartViewDlg"));
    setWindowTitle(QStringLiteral("Startistics Chart View"));
    auto* layout = new QVBoxLayout(this);
    list_->setMinimumSize(260, 200);
    layout->addWidget(list_, 1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &CStatisticsChartViewDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CStatisticsChartViewDlg::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    AddToolTip(list_, QStringLiteral("The charts of the statistics run"));
}

void CStatisticsChartViewDlg::AddChartName(const std::string& name) { names_.push_back(name); }

void CStatisticsChartViewDlg::OnInitDialog()
{
    // Names stay in names_, so clearing first keeps a second initialisation from listing them
    // twice.
    list_->clear();
    for (const std::string& name : names_)
        list_->addItem(QString::fromStdString(name));
    if (chosen >= 0 && chosen < list_->count())
        list_->setCurrentRow(chosen);
}

void CStatisticsChartViewDlg::accept()
{
    // currentRow() is -1 when no row is selected, so OK can also return "none".
    chosen = list_->currentRow();
    CResizableDialog::accept();
}
