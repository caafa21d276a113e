#pragma once
// The command line of the exerciser window: a line edit after a fixed
// prompt ("PCI: ") that cannot be edited, with the history of the executed
// lines on the arrow keys and on a drop-down button, a refused second
// blank, an overwrite mode, and pasting of the clipboard's first line only.
// Every change is checked by the pane and shown black (valid) or red.

#include "exerciser/frame/ExerciserPaneRules.h"

#include <QLineEdit>
#include <QPointer>

class CExerciserCommandInputFormView;
class QMenu;
class QToolButton;

class CExeriserCommandInputEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 300;
    static constexpr unsigned kFirstHistoryId = 381;

    explicit CExeriserCommandInputEdit(QWidget* parent = nullptr);

    void SetOwnerPane(CExerciserCommandInputFormView* pane);
    // The drop-down button of the history (the pane places it).
    QToolButton* HistoryButton() const { return button_; }
    QMenu* HistoryMenu() const { return menu_; }

    void UpdatePrompt();
    // The literal part of the prompt ("PCI: "); "Undefined" takes no command.
    const QString& Prompt() const { return prompt_; }
    void EnableInput(bool on);
    void Refresh() { UpdatePrompt(); }
    void Validate(const QString& text);
    void AddToHistory(const QString& text);
    void AddLineToHistory(const QString& text) { AddToHistory(text); }
    void AddCurrentLineToHistory();
    const exer::CCommandHistory& History() const { return history_; }
    bool IsValidText() const { return valid_; }
    bool IsOverwrite() const { return overwrite_; }
    void ToggleOverwrite() { overwrite_ = !overwrite_; }
    // Pastes the clipboard's first line in place of the selection.
    void PasteFirstLine();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ShowHistoryText(const std::string& text);
    void RebuildMenu();
    void ApplyPromptMargin();
    void SetPromptText(const QString& prompt);

    QPointer<CExerciserCommandInputFormView> pane_;
    exer::CCommandHistory history_;
    QToolButton* button_;
    QMenu* menu_;
    QString prompt_ = QStringLiteral("Undefined");
    bool valid_ = true;
    bool overwrite_ = false;
    bool inputEnabled_ = true;
};
