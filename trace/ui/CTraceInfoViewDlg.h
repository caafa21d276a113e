#pragma once
// "Trace Info": a prepared text in a resizable, read-only, fixed-pitch text
// window with OK at the bottom centre. Size and place are kept in the
// profile ("TraceInfoViewDlg").

#include <QDialog>

#include <string>

class QPlainTextEdit;

class CTraceInfoViewDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTraceInfoViewDlg(QWidget* parent = nullptr);

    // The text to show, set before DoModal.
    std::string text;

    // 1 OK, 3 ended from outside.
    int DoModal();
    void EndDialog(int result);
    QPlainTextEdit* TextWindow() const { return window_; }

    void done(int result) override;

private:
    QPlainTextEdit* window_;
};
