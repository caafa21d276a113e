#pragma once
// "Problem Report": the user's description, name and e-mail address. Start
// writes PROBLEMDUMPDESC.TXT into the log folder (to a temporary name, then
// renamed) and composes the mail body; Close ends without a report.

#include <QDialog>

#include <string>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CCollectDebugDataDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kPlaceholder = "--- Replace this text with a description of the problem ---";
    static constexpr int kBodyLimit = 65533;

    CCollectDebugDataDlg(const std::string& logFolder, QWidget* parent = nullptr);

    const std::string& MailBody() const { return body_; }
    QPlainTextEdit* Description() const { return description_; }
    QLineEdit* NameEdit() const { return name_; }
    QLineEdit* EmailEdit() const { return email_; }
    QPushButton* StartButton() const { return start_; }

    void OnStart();

private:
    std::string logFolder_;
    std::string body_;
    QPlainTextEdit* description_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* email_ = nullptr;
    QPushButton* start_ = nullptr;
};
