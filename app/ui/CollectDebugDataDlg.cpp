/*
 * Builds the form for the user's problem description and turns the input into two outputs: a text
 * file in the log folder and a mail body kept for the caller. OnStart does the work behind the
 * Start button: it refuses a missing description, composes the body, writes the file and closes
 * the dialog as accepted. MailBody is to be read after that, since the body stays empty until
 * OnStart has passed its check.
 */
#include "app/ui/CollectDebugDataDlg.h"

#include "app/ProblemReportText.h"
#include "crashreport/MailSender.h"
#include "platform/Files.h"
#include "uikit/MessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CCollectDebugDataDlg::CCollectDebugDataDlg(const std::string& logFolder, QWidget* parent)
    : QDialog(parent), logFolder_(logFolder)
{
    setWindowTitle(QStringLiteral("Problem Report"));
    auto* layout = new QVBoxLayout(this);
    auto* head = new QLabel(QStringLiteral("Please tell us about the problem."));
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    layout->addWidget(head);
    for (const char* text :
         {"We will create a problem report that you can send to us.  We will treat this report as confidential and anonymous.",
          "To help us diagnose the cause of the problem and improve this software, please describe what you were doing "
          "when the problem occurred, and send this report to us.",
          "Any information on what you did prior to the problem situation is useful. For example: What menu you accessed, "
          "what functions you were using (analyzer, protocol checker, etc.):"}) {
        auto* label = new QLabel(QString::fromUtf8(text));
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    // The placeholder is preselected and the box gets the focus at the end, so the first key typed
    // replaces it. OnStart compares with the same constant to tell an untouched box from a real
    // description.
    description_ = new QPlainTextEdit(QString::fromUtf8(kPlaceholder));
    description_->selectAll();
    layout->addWidget(description_);
    auto addLine = [&](const char* label, QLineEdit*& edit) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QString::fromUtf8(label)));
        edit = new QLineEdit;
        edit->setMaxLength(1024);
        row->addWidget(edit);
        layout->addLayout(row);
    };
    addLine("Name:", name_);
    addLine("*E-mail:", email_);
    layout->addWidget(new QLabel(QStringLiteral("(* Specify only if alternative reply address is required)")));
    auto* thanks = new QLabel(
        QStringLiteral("Thank you for helping us make a better product!\n\nBest regards,\nThe Quorbit Engineering Team"));
    thanks->setFont(bold);
    layout->addWidget(thanks);
    auto* buttons = new QHBoxLayout;
    start_ = new QPushButton(QStringLiteral("Start"));
    start_->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Close"));
    buttons->addStretch();
    buttons->addWidget(start_);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(start_, &QPushButton::clicked, this, &CCollectDebugDataDlg::OnStart);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    description_->setFocus();
}

void CCollectDebugDataDlg::OnStart()
{
    // The description box holds at most 131072 characters.
    const std::string description = description_->toPlainText().left(131072).toStdString();
    const std::string name = name_->text().toStdString();
    const std::string email = email_->text().toStdString();
    // An unchanged placeholder counts as no description. The dialog stays open with the text
    // selected, ready to be typed over, and nothing has been written yet.
    if (description.empty() || description == kPlaceholder) {
        uikit::MessageBox("Please enter a message describing the problem.\r\n", {}, uikit::MB_OK, this);
        description_->setFocus();
        description_->selectAll();
        return;
    }
    body_ = description;
    if (!name.empty()) body_ += "\r\nName: " + name;
    if (!email.empty()) body_ += "\r\nE-mail: " + email;
    // The limit applies to the joined text here, while the file below cuts each text on its own. A
    // description that fills the 65533 characters by itself leaves no room for name and address in
    // the mail body.
    body_ = crash::CutText(body_, kBodyLimit);   // the mail body's buffer
    // The file: each text at most 65533 characters; a failure is silent.
    const std::string text = app::FormatDescriptionFile(crash::CutText(description, kBodyLimit), crash::CutText(name, kBodyLimit),
                                                        crash::CutText(email, kBodyLimit));
    // The folder is made first because the file goes into it. The file name is appended directly,
    // so logFolder_ must end in '/'. Mode 0600 keeps the text readable for its owner alone.
    plat::MakeFolders(logFolder_);
    plat::WriteFileAtomicMode(logFolder_ + "PROBLEMDUMPDESC.TXT", text.data(), text.size(), 0600);
    accept();
}
