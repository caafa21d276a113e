/*
 * Turns a request for bus transactions into a read-only table and collects the user's answer. The
 * request's addresses are passed to BuildIutTable, whose instruction, column names and cells fill
 * the widgets. OK accepts the dialog, while Cancel and Stop both reject it, so the caller has to
 * ask IsStopped() to tell them apart.
 */
#include "checker/compliance/ui/CComplianceTestCmdSetup.h"

#include "checker/compliance/ComplianceIutTable.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace compliance {

// Does all its work up front: the request is read here and no reference to it is kept in the
// class.
CComplianceTestCmdSetup::CComplianceTestCmdSetup(const IutRequest& request, bool pcixMode, QWidget* parent)
    : CResizableDialog("ComplianceTestCmdSetupDialog", parent)
{
    setObjectName(QStringLiteral("ComplianceTestCmdSetup"));
    setWindowTitle(QString::fromStdString(request.testName));
    IutWindows windows;
    windows.configAddress = request.halvarexConfigAddress;
    windows.memoryBase = request.memoryBase;
    windows.memoryBase64 = request.memoryBase64;
    // The cast keeps the low 32 bits of the base address.
    windows.ioBase = static_cast<std::uint32_t>(request.ioBase);
    windows.addrOffset = request.addrOffset;
    // Built before the widgets because the number of rows and columns sets the size of the table
    // widget.
    const IutTable table = BuildIutTable(request.lines, pcixMode, windows, request.title);

    auto* layout = new QVBoxLayout(this);
    // Carriage returns are dropped so that the label gets plain newlines.
    instruction_ = new QLabel(QString::fromStdString(table.instruction).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
    instruction_->setObjectName(QStringLiteral("Instruction"));
    instruction_->setWordWrap(true);
    layout->addWidget(instruction_);
    table_ = new QTableWidget(static_cast<int>(table.rows.size()), static_cast<int>(table.columns.size()), this);
    table_->setObjectName(QStringLiteral("Transactions"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    QStringList headers;
    for (const std::string& c : table.columns)
        headers << QString::fromStdString(c);
    table_->setHorizontalHeaderLabels(headers);
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        for (std::size_t c = 0; c < table.rows[r].size(); ++c)
            table_->setItem(static_cast<int>(r), static_cast<int>(c),
                            new QTableWidgetItem(QString::fromStdString(table.rows[r][c])));
    // Has to follow the headers and cells, since the widths are measured from what is in the table
    // at this moment.
    table_->resizeColumnsToContents();
    layout->addWidget(table_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    stop_ = new QPushButton(QStringLiteral("Stop"), this);
    stop_->setObjectName(QStringLiteral("Stop"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    // Enter therefore answers that the transactions are done.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    row->addWidget(stop_);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(stop_, &QPushButton::clicked, this, [this] {
        // Set before reject() so that the flag is already true when the dialog reports its result.
        stopped_ = true;
        reject();
    });
    // Passing both strings to one arg() call replaces the markers in a single pass, so a percent
    // sign and digit inside the test name isn't taken for a marker.
    AddToolTip(table_, QStringLiteral("IUT transaction(s) for test %1\r%2")
                           .arg(QString::fromStdString(request.testName), QString::fromStdString(request.description)));
    AddToolTip(stop_, QStringLiteral("Stop Compliance Checker"));
    AddToolTip(cancel, QStringLiteral("Select Cancel if unable to do the requested transaction(s)"));
    AddToolTip(ok, QStringLiteral("Select Ok when requested transaction(s) are done"));
    resize(560, 260);
}

} // namespace compliance
