#pragma once
// The crash report program's dialog: what happened, the user's description,
// the report contents link, Send Error Report and Don't Send. Escape and
// the window's close do nothing; only the two buttons close it.

#include "crashreport/CrashCommandLine.h"
#include "crashreport/ReportFiles.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
#include "crashreport/LogFolder.h"

class QPushButton;

namespace plat { class SettingsStore; }

namespace crash {

inline constexpr const char* kDescriptionPlaceholder = "--- Replace this text with a description of the problem ---";
inline constexpr int kDescriptionBoxLimit = 131072;

class CDlg : public QDialog {
    Q_OBJECT
public:
    CDlg(const CrashArguments& args, const plat::SettingsStore& store, QWidget* parent = nullptr);

    // Where messages go (a message box unless a test takes them).
    using MessageFunction = std::function<void(const QString& text)>;
    void SetMessageFunctionForTesting(MessageFunction f) { message_ = std::move(f); }
    // What the icon opens: the program's folder (never the file itself).
    using OpenFolderFunction = std::function<void(const QString& folder)>;
    void SetOpenFolderFunctionForTesting(OpenFolderFunction f) { openFolder_ = std::move(f); }
    // What the link opens (the report contents dialog, modal, unless a test takes it).
    using DetailsFunction = std::function<void(ReportFileList& list)>;
    void SetDetailsFunctionForTesting(DetailsFunction f) { details_ = std::move(f); }

    const ReportFileList& Entries() const { return entries_; }
    ReportFileList& Entries() { return entries_; }
    const std::string& LogFolder() const { return logFolder_; }
    const std::string& ArchivePath() const { return archivePath_; }
    int ArchiveCount() const { return archiveCount_; }
    QString SupportAddress() const { return supportAddress_; }
    QString TitleText() const;
    QPlainTextEdit* DescriptionBox() const { return description_; }
    QPushButton* SendButton() const { return send_; }
    QPushButton* DontSendButton() const { return dontSend_; }

    void OnSend();
    void OnDontSend();
    void OnShowDetails();
    void OnIconClicked();

    void reject() override;   // Escape: nothing
    void accept() override;   // Enter outside the description: the default button, Don't Send

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowMessage(const QString& text);

    CrashArguments args_;
    std::string logFolder_;
    std::string archivePath_;
    ReportFileList entries_;
    int archiveCount_ = 0;
    bool archiveBuilt_ = false;   // this report's archive was packed
    bool descriptionAdded_ = false;
    QString supportAddress_;
    QLabel* title_ = nullptr;
    QLabel* icon_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* dontSend_ = nullptr;
    MessageFunction message_;
    OpenFolderFunction openFolder_;
    DetailsFunction details_;
};

} // namespace crash
