#pragma once
// A small modal dialog that edits one unsigned 32-bit number (digits only);
// OK with no number or one out of range keeps the dialog open with the
// standard message. The wait, loop and run-loop dialogs of the script
// commands are made of it.

#include <QDialog>

#include <cstdint>

class QLineEdit;

class CExerciserNumberDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kRangeMessage = "Please enter an integer between 0 and 4294967295.";

    CExerciserNumberDlg(const QString& title, const QString& label, const QString& note, QWidget* parent);

    void SetValue(std::uint32_t value);
    std::uint32_t Value() const { return value_; }
    QLineEdit* Field() const { return field_; }
    void accept() override;

private:
    QLineEdit* field_;
    std::uint32_t value_ = 0;
};

// "Insert Wait": milliseconds to wait.
class CExerciserScriptInsertWaitDlg : public CExerciserNumberDlg {
    Q_OBJECT
public:
    explicit CExerciserScriptInsertWaitDlg(QWidget* parent = nullptr)
        : CExerciserNumberDlg(QStringLiteral("Insert Wait"), QStringLiteral("Milliseconds (ms) to wait:"), {}, parent) {}
};

// "Insert Loop": the loop count (0 is forever).
class CExerciserScriptInsertLoop : public CExerciserNumberDlg {
    Q_OBJECT
public:
    explicit CExerciserScriptInsertLoop(QWidget* parent = nullptr)
        : CExerciserNumberDlg(QStringLiteral("Insert Loop"), QStringLiteral("Number of times to loop:"),
                              QStringLiteral("(0 is forever)"), parent) {}
};

// "Run Loop": how many times the loaded script runs (0 is forever).
class CExerciserScriptRunLoop : public CExerciserNumberDlg {
    Q_OBJECT
public:
    explicit CExerciserScriptRunLoop(QWidget* parent = nullptr)
        : CExerciserNumberDlg(QStringLiteral("Run Loop"), QStringLiteral("Number of times to run:"),
                              QStringLiteral("(0 is forever)"), parent) {}
};
