#pragma once
// The command input pane, the top pane of the exerciser window: the
// command line with its prompt and history, the answer fields and buttons
// of prompting commands (Value, New Address, Prev, Same, Next, Quit), the
// parser's message for the line, and the list of the commands that match
// what is typed. Every line the window generates runs through here, so the
// parser checks it, the history keeps it and a busy exerciser queues it.

#include "exerciser/ui/ExerciserPaneOwner.h"
#include "uikit/View.h"

#include <QColor>

#include <deque>
#include <memory>
#include <string>
#include <vector>

class CExerciserCmdParser;
class CExerciserDocument;
class CExerciserHexEdit;
class CExeriserCommandInputEdit;
class QLabel;
class QPushButton;
class QTreeWidget;

class QKeyEvent;

class CExerciserCommandInputFormView : public uikit::View {
    Q_OBJECT
public:
    explicit CExerciserCommandInputFormView(uikit::Document* document, QWidget* parent = nullptr);
    ~CExerciserCommandInputFormView() override;

    void SetOwner(IExerciserPaneOwner* owner) { owner_ = owner; }
    void OnInitialUpdate() override;

    // Lines from elsewhere (the frame's menus and dialogs); queued while busy.
    bool ExecuteLine(const std::string& text, bool fromQueue = false);
    bool CheckCommandLine(const QString& text);
    bool Execute(bool fromQueue);
    bool HandleAnswerKey(char32_t key);
    // A key press in one of the window's panes that answers a prompt (a
    // plain character or Escape); true when it was taken.
    bool HandleAnswerKeyEvent(const QKeyEvent& event);
    void SendQuit();
    void SetConfigAddress(std::uint32_t bus, std::uint32_t device, std::uint32_t function, std::uint32_t reg);
    void SetAddress(std::uint64_t address);
    void SetValue(std::uint64_t value);
    void GetExerciserStatus(ExerciserStatus_T& status) const;
    // Enter in the focused field (34173).
    void OnEnter();
    void OnNewAddress();
    void OnNewValue();

    // Parts, for the frame and tests.
    CExeriserCommandInputEdit* CommandEdit() const { return edit_; }
    CExerciserHexEdit* ValueEdit() const { return valueEdit_; }
    CExerciserHexEdit* AddressEdit() const { return addressEdit_; }
    QPushButton* Button(const char* name) const;
    QLabel* SyntaxLabel() const { return syntax_; }
    QTreeWidget* CommandList() const { return list_; }
    const std::deque<std::string>& Queue() const { return queue_; }
    int BusType() const { return busType_; }
    bool IsValid() const { return valid_; }

public slots:
    // Command 33289: the document finished a command, an answer or a reset.
    void OnCommandDone();

private:
    CExerciserDocument* Doc() const;
    void UpdateCommandList(bool force);
    void RefreshFields();
    void MakeParser();
    void SendAnswer(std::uint32_t code, const std::string& text);

    IExerciserPaneOwner* owner_ = nullptr;
    std::unique_ptr<CExerciserCmdParser> parser_;
    int busType_ = 5;
    int variant_ = 0;
    bool valid_ = true;
    int valueWidth_ = 4;
    std::string newAddressText_, addressText_, valueText_;
    std::vector<std::uint32_t> shown_;
    bool listShown_ = false;
    std::deque<std::string> queue_;
    std::uint32_t slotBusWidth_ = 0;
    bool prompts_[6] = {};   // new address, new value, previous, same, next, quit

    CExeriserCommandInputEdit* edit_;
    CExerciserHexEdit* valueEdit_;
    CExerciserHexEdit* addressEdit_;
    QPushButton* prev_;
    QPushButton* same_;
    QPushButton* next_;
    QPushButton* quit_;
    QPushButton* execute_;
    QLabel* syntax_;
    QColor syntaxColor_;
    QTreeWidget* list_;
};
