#pragma once
// The hardware information report in a resizable read-only panel with a
// fixed-pitch font; its placement is kept under "HwInfoDialog".

#include <QDialog>

#include <string>

class QTextEdit;

class CHwInfoDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kSettingsSection = "HwInfoDialog";

    explicit CHwInfoDialog(QWidget* parent = nullptr);
    ~CHwInfoDialog() override;

    int DoModal();
    QTextEdit* TextField() const { return text_; }
    // The text as put into the field: every "\n" as "\r\n".
    const std::string& ShownText() const { return shown_; }

    std::string text;   // the report, set before DoModal

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTextEdit* text_;
    std::string shown_;
};
