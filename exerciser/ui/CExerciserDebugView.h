#pragma once
// The debug monitor's view: a console text edit in "Courier", 13 pixels,
// whose text before the input start cannot be changed. Keys go to the
// monitor core (CExerciserDebugMonitor); its output is appended at the end,
// and the view never holds much more than 16383 characters: the oldest
// 4097 go at a time. Cut, Clear and Paste are disabled and there is no
// context menu; Copy copies the selection.

#include "exerciser/ExerciserDebugMonitor.h"
#include "uikit/View.h"

#include <memory>

class QPlainTextEdit;

class CExerciserDebugView : public uikit::View, private exer::IDebugMonitorConsole {
    Q_OBJECT
public:
    static constexpr int kTextLimit = 16383;
    static constexpr int kTrimCharacters = 4097;

    explicit CExerciserDebugView(uikit::Document* document);
    ~CExerciserDebugView() override;

    // Sets the font, prints the help text and asks for the prompt.
    void OnInitialUpdate() override;

    exer::CExerciserDebugMonitor& Monitor() { return *monitor_; }
    QPlainTextEdit* Edit() const { return edit_; }
    // Where the user's input begins, and the input typed since.
    int InputStart() const { return inputStart_; }
    QString Input() const;
    // Appends output at the end (benchmarks and tests reach it here too).
    void AppendOutput(const std::string& text);
    int CharacterCount() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // IDebugMonitorConsole
    void Print(const std::string& text) override;
    void ShowPrompt(const std::string& prompt) override;
    void SetInput(const std::string& text) override;
    void Beep() override;
    std::optional<std::string> OpenFile(const std::string& title, const std::string& filter) override;
    std::optional<std::string> SaveFile(const std::string& title, const std::string& filter) override;

    bool OnKey(class QKeyEvent* key);
    void InsertTyped(const QString& text);
    void RemoveInputBeforeTyping();
    int End() const;
    void MoveToEnd();

    QPlainTextEdit* edit_;
    int inputStart_ = 0;
    std::unique_ptr<exer::CExerciserDebugMonitor> monitor_;
};
