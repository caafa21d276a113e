/*
 * Runs the crash dialog from gathering the files to handing over the mail. The constructor works
 * out the paths and the support address, builds the widgets and fills entries_. The details link
 * lets the user change send flags in that same list; OnSend then writes the description, packs the
 * archive and mails it, falling back to the clipboard when the mail is not sent. Both buttons end
 * in done(), since reject() is empty and accept() means Don't Send.
 */
#include "crashreport/ui/CDlg.h"

#include "crashreport/LogFolder.h"
#include "crashreport/MailSender.h"
#include "crashreport/ReportZip.h"
#include "crashreport/ui/CDetails.h"
#include "platform/Files.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace crash {

namespace {

QLabel* AddText(QVBoxLayout* layout, const QString& text, QWidget* parent, bool bold = false)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    layout->addWidget(label);
    return label;
}

QFrame* Line(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// args is copied, while store is not kept as a member, so a later change of the settings does not
// reach logFolder_, archivePath_ or supportAddress_.
CDlg::CDlg(const CrashArguments& args, const plat::SettingsStore& store, QWidget* parent)
    : QDialog(parent), args_(args)
{
    // CustomizeWindowHint with only the title hint gives a title bar without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QString::fromStdString(ProgramNameOf(args_.programPath)));
    setWindowIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    logFolder_ = GetLogFolderPath(store);
    archivePath_ = ArchivePathFor(logFolder_, args_.programPath);
    supportAddress_ = QString::fromStdString(store.GetString(kSupportAddressKey, kSupportAddressValue,
                                                              kDefaultSupportAddress));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    auto* header = new QWidget(this);
    header->setAutoFillBackground(true);
    QPalette white = header->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    header->setPalette(white);
    auto* headerLayout = new QHBoxLayout(header);
    title_ = new QLabel(TitleText(), header);
    title_->setWordWrap(true);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    title_->setContentsMargins(22, 8, 0, 0);
    icon_ = new QLabel(header);
    icon_->setPixmap(windowIcon().pixmap(32, 32));
    icon_->setCursor(Qt::PointingHandCursor);   // the hand while the mouse is over the icon
    icon_->installEventFilter(this);
    headerLayout->addWidget(title_, 1);
    headerLayout->addWidget(icon_);
    outer->addWidget(header);
    outer->addWidget(Line(this));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(22, 0, 22, 0);
    outer->addLayout(body, 1);
    AddText(body, "Please tell us about this problem.", this, true);
    AddText(body, "We have created an error report that you can send to us.  We will treat this report as "
                  "confidential and anonymous.", this);
    AddText(body, "To help us diagnose the cause of this error and improve this software, please describe what "
                  "you were doing when this error occurred, and send this report to us.", this);
    AddText(body, "Any information on what you did prior to the error situation is useful. For example: What menu "
                  "you accessed, what functions you were using (analyzer, protocol checker, etc.):", this);
    description_ = new QPlainTextEdit(this);
    description_->setPlainText(kDescriptionPlaceholder);
    connect(description_, &QPlainTextEdit::textChanged, this, [this] {
        // The box holds at most kDescriptionBoxLimit characters; a paste beyond is cut.
        if (description_->document()->characterCount() - 1 <= kDescriptionBoxLimit) return;
        // setPlainText fires textChanged again; the nested call finds exactly the limit and
        // returns, so this does not loop. characterCount() includes the closing paragraph mark,
        // hence the minus 1 above: 131072 characters count as 131073 and are kept. setPlainText
        // also moves the cursor to the start, so it is put back at the end.
        QString text = description_->toPlainText().left(kDescriptionBoxLimit);
        description_->setPlainText(text);
        description_->moveCursor(QTextCursor::End);
    });
    // With the placeholder selected, the first character typed replaces it.
    description_->selectAll();
    body->addWidget(description_, 1);
    AddText(body, "Thank you for helping us make a better product!\n\nBest regards,\nThe Quorbit Engineering Team",
            this);
    auto* link = new QLabel("To see what this report contains, <a href=\"#details\">click here.</a>", this);
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(link, &QLabel::linkActivated, this, [this] { OnShowDetails(); });
    body->addWidget(link);
    outer->addWidget(Line(this));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    send_ = new QPushButton("Send Error Report", this);
    // Without this the button would become the default when it gets the focus, and Enter would
    // send.
    send_->setAutoDefault(false);
    dontSend_ = new QPushButton("Don't Send", this);
    dontSend_->setDefault(true);
    buttons->addWidget(send_);
    buttons->addWidget(dontSend_);
    buttons->setContentsMargins(0, 0, 16, 0);
    outer->addLayout(buttons);
    connect(send_, &QPushButton::clicked, this, &CDlg::OnSend);
    connect(dontSend_, &QPushButton::clicked, this, &CDlg::OnDontSend);
    resize(580, 600);

    // This report's files; its archive is packed at Send only.
    RemoveStaleDescription(logFolder_);
    // OnSend and the details dialog work on this one list, so a file unchecked there stays out of
    // the archive.
    AddRegistryFiles(entries_, logFolder_, store);
    AddReportFiles(entries_, logFolder_, args_.mode);
    description_->setFocus();
}

QString CDlg::TitleText() const
{
    return QString::fromStdString(CrashTitleText(args_));
}

void CDlg::ShowMessage(const QString& text)
{
    if (message_) {
        message_(text);
        return;
    }
    QMessageBox::information(this, windowTitle(), text);
}

void CDlg::OnSend()
{
    const std::string subject = CrashMailSubject(args_);
    const QString text = description_->toPlainText();
    // The box limit counts UTF-16 units, but this cut is made on UTF-8 text, where one character
    // can take several bytes. The same cut text goes to WriteDescription and into the mail.
    const std::string body = CutText(text.toStdString(), kDescriptionLimit);
    WriteDescription(entries_, logFolder_, body, &descriptionAdded_);
    // An earlier report's archive is kept as a numbered copy; this report's
    // own of an earlier Send is replaced.
    archiveCount_ = CreateReportZip(entries_, archivePath_, !archiveBuilt_);
    // Stays true once a Send has packed something, so a second Send replaces that archive instead
    // of backing it up. A Send that packed nothing leaves the flag as it was.
    archiveBuilt_ = archiveBuilt_ || archiveCount_ > 0;
    const std::string archive = CutText(archivePath_, kMailTextLimit);
    // With two or more files packed, an untouched placeholder does not stop the Send. With one or
    // none the user must have typed something; otherwise the dialog stays open for another try.
    if (archiveCount_ <= 1 && (text.isEmpty() || text == kDescriptionPlaceholder)) {
        ShowMessage("Please select a file to send, or enter a message describing the problem.");
        return;
    }
    MailMessage mail;
    mail.recipientAddress = "SMTP:" + supportAddress_.toStdString();
    mail.recipientName = "Quorbit Support";
    mail.subject = subject;
    mail.body = body;
    mail.attachmentPath = archive;
    setEnabled(false);
    const MailResult result = SendMail(mail);
    setEnabled(true);
    activateWindow();
    if (result == MailResult::NotStarted) ShowMessage(kMailStartFailedText);
    if (result != MailResult::Sent) {
        const QString path = QString::fromStdString(archive);
        // Both forms are offered: the text pastes as the path, the URL as the file itself where
        // the target supports that. The clipboard takes ownership of data.
        auto* data = new QMimeData;
        data->setText(path);
        data->setUrls({QUrl::fromLocalFile(path)});
        QApplication::clipboard()->setMimeData(data);
        const bool copied = QApplication::clipboard()->text() == path;
        // The two-argument arg() fills both places in one pass, so a %2 inside the path is not
        // replaced by the address.
        const QString message =
            (copied ? QString("The error report was not sent and is copied to the clipboard!\r\nPlease send the file: "
                              "\r\n\t'%1'\r\nto %2.")
                    : QString("The error report was not sent!\r\nPlease send the file: \r\n\t'%1'\r\nto %2."))
                .arg(path, supportAddress_)
                .left(1998);
        ShowMessage(message);
    }
    // done() is called directly because accept() here would report Rejected. The dialog closes
    // even when the mail was not sent.
    done(QDialog::Accepted);
}

void CDlg::OnDontSend()
{
    done(QDialog::Rejected);
}

void CDlg::OnShowDetails()
{
    if (entries_.empty()) return;
    if (details_) {
        details_(entries_);
        return;
    }
    CDetails details(entries_, this);
    details.exec();
}

void CDlg::OnIconClicked()
{
    // The folder, never the file: argument 1 is not trusted to name something safe to open.
    const QString folder = QString::fromStdString(plat::FolderOf(args_.programPath));
    if (folder.isEmpty()) return;
    if (openFolder_) {
        openFolder_(folder);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// QDialog sends both Escape and a window close request here, so the empty body is what keeps the
// dialog open.
void CDlg::reject() {}

void CDlg::accept()
{
    OnDontSend();
}

// QLabel has no click signal, so a button release on icon_ stands in for one; any mouse button
// counts.
bool CDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == icon_ && event->type() == QEvent::MouseButtonRelease) {
        OnIconClicked();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace crash
