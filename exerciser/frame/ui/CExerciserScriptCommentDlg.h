#pragma once
// "Insert Comment": the text of a script comment, at most 100 characters.
// The dialog grows in width only; its size and place are kept under
// "ExerciserInsertScriptDialog".

#include <QDialog>

class QLineEdit;

class CExerciserScriptCommentDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kTooLong = "Enter no more than 100 characters.";
    explicit CExerciserScriptCommentDlg(QWidget* parent = nullptr);

    void SetComment(const QString& text);
    QString Comment() const { return comment_; }
    QLineEdit* Field() const { return field_; }
    void accept() override;

protected:
    void done(int result) override;

private:
    QLineEdit* field_;
    QString comment_;
};
