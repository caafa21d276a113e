/*
 * Shows the report's files in a checkable list and previews the current one. The constructor
 * builds one row per entry in list order, so the row number is the index by which ShowFile and
 * accept() find the entry. A change of row or a double-click clears the preview and goes to
 * ShowFile, which reads the start of the file and has FormatFileView turn it into text. The list
 * is the caller's, held by reference, and gets the check marks only in accept().
 */
#include "crashreport/ui/CDetails.h"
#include "platform/Files.h"

#include "crashreport/FileView.h"
#include "crashreport/ui/CROEdit.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <fcntl.h>
#include <unistd.h>

namespace crash {

// The list is kept by reference, so it must outlive the dialog, and its order and length must not
// change while the dialog is open.
CDetails::CDetails(ReportFileList& list, QWidget* parent) : QDialog(parent), entries_(list)
{
    setWindowTitle("Error Report Contents");
    auto* layout = new QVBoxLayout(this);
    banner_ = new QLabel("    Please uncheck any files you do not wish to send.", this);
    banner_->setAutoFillBackground(true);
    QPalette pal = banner_->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, QColor(0, 0, 0xff));
    banner_->setPalette(pal);
    QFont bannerFont = banner_->font();
    bannerFont.setPointSizeF(bannerFont.pointSizeF() + 2);
    banner_->setFont(bannerFont);
    banner_->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(banner_);

    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setHeaderLabels({"Send", "Name", "Description", "Type", "Size"});
    list_->headerItem()->setTextAlignment(4, Qt::AlignRight);
    for (const auto& entry : entries_) {
        auto* item = new QTreeWidgetItem(list_);
        item->setCheckState(0, entry->send ? Qt::Checked : Qt::Unchecked);
        item->setText(1, QString::fromStdString(GetFileNamePart(entry->path)));
        item->setText(2, QString::fromStdString(entry->description));
        item->setText(3, QString::fromStdString(entry->type));
        item->setText(4, QString::fromStdString(entry->size));
        item->setTextAlignment(4, Qt::AlignRight);
    }
    layout->addWidget(list_);
    // The row that becomes current shows its file at once (a click or the
    // arrow keys); a double-click shows it again.
    const auto show = [this](QTreeWidgetItem* item) {
        // Cleared first, because ShowFile returns without touching the fields when a file cannot
        // be opened or is empty; otherwise the previous file's text would stand under the new row.
        name_->clear();
        description_->clear();
        view_->clear();
        if (item) ShowFile(list_->indexOfTopLevelItem(item));
    };
    // These slots use name_, description_ and view_, which are created further down. That works
    // because nothing makes a row current until the constructor's last statement.
    connect(list_, &QTreeWidget::currentItemChanged, this, [show](QTreeWidgetItem* item, QTreeWidgetItem*) { show(item); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [show](QTreeWidgetItem* item, int) { show(item); });

    name_ = new QLineEdit(this);
    name_->setReadOnly(true);
    description_ = new QLineEdit(this);
    description_->setReadOnly(true);
    layout->addWidget(name_);
    layout->addWidget(description_);
    view_ = new CROEdit(this);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setFamily("Courier New");
    mono.setStyleHint(QFont::Monospace);
    view_->setFont(mono);
    view_->setToolTip("Contents of the selected file");
    layout->addWidget(view_, 1);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("Close", QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDetails::accept);
    layout->addWidget(buttons);
    resize(620, 520);
    // The contents box never opens empty: the first file is shown.
    if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
}

void CDetails::ShowFile(int row)
{
    if (row < 0 || row >= static_cast<int>(entries_.size())) return;
    const ReportFileEntry& entry = *entries_[static_cast<std::size_t>(row)];
    const int fd = plat::OpenRegularFile(entry.path, O_RDONLY);
    if (fd < 0) return;
    std::vector<std::uint8_t> buffer(kViewReadLimit + 32, 0);
    std::size_t got = 0;
    // read may return fewer bytes than asked, so it repeats until the limit, the end of the file
    // or an error. After an error the bytes already read are still shown.
    while (got < kViewReadLimit) {
        const ssize_t n = ::read(fd, buffer.data() + got, kViewReadLimit - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got == 0) return;
    // No return may come between this and restoreOverrideCursor, or the wait cursor would stay.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    name_->setText(QString::fromStdString(GetFileNamePart(entry.path)));
    description_->setText(QString::fromStdString(entry.description));
    const std::string text = FormatFileView(buffer.data(), got);
    view_->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).remove(QChar('\r')));
    view_->moveCursor(QTextCursor::Start);
    QApplication::restoreOverrideCursor();
}

// Reached through the Close button; Escape goes to QDialog::reject, which leaves the send flags as
// they were.
void CDetails::accept()
{
    for (int i = 0; i < list_->topLevelItemCount() && i < static_cast<int>(entries_.size()); ++i)
        entries_[static_cast<std::size_t>(i)]->send = list_->topLevelItem(i)->checkState(0) == Qt::Checked;
    QDialog::accept();
}

} // namespace crash
