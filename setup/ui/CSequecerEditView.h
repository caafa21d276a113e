#pragma once
// The text editor of one sequencer of a sub-setup: the program's numbered
// listing, one statement a line, with a current-line marker "=>" in the two
// marker columns. The user never types free text: the marker moves, the
// parameters of the current line are selected and changed through the
// choice list, a digit-only number entry or the token-by-token expression
// edit mode; statements are inserted from the kinds the sequencer allows
// and deleted whole. Every change goes through the document's text
// interface, after which the text is rendered again and the host is told
// (so the diagram follows). Sequencer 0 (the single-event sequencer) is
// shown read-only: keys, clicks and the wheel do nothing there.
//
// The widget is a read-only QPlainTextEdit that handles its own keys and
// mouse; the highlight and the 500 ms blink of the current token are extra
// selections.

#include "setup/sequencer/CSeqEventExpressionModel.h"
#include "setup/sequencer/SeqTextEditRules.h"

#include <QPlainTextEdit>

#include <functional>
#include <string>
#include <vector>

class CEventPatternInterface;
class CSequencerDiagramInterface;
class CSequencerTextEditComboBox;
class CSequencerTextEditInterface;
class CSetupDoc;
class CSeqStatement;
class CSetupInterface;
class ISequencerEditHost;
class QPagedPaintDevice;

class CSequecerEditView : public QPlainTextEdit {
    Q_OBJECT
public:
    // Commands of the view.
    static constexpr unsigned kCmdInsert = 34010;
    static constexpr unsigned kCmdDelete = 34009;
    static constexpr unsigned kCmdClear = 57632;
    static constexpr unsigned kCmdUndo = 57643;
    static constexpr unsigned kCmdRedo = 57644;
    static constexpr unsigned kCmdCopy = 57634;
    static constexpr unsigned kCmdCut = 57635;
    static constexpr unsigned kCmdPaste = 57637;
    static constexpr unsigned kCmdInsertSequencer = 34113;
    static constexpr unsigned kCmdRenameSequencer = 34115;
    static constexpr unsigned kCmdDeleteSequencer = 34114;
    static constexpr unsigned kCmdOptions = 34079;
    static constexpr unsigned kCmdCustomize = 34138;
    static constexpr unsigned kCmdZoomIn = 34020;
    static constexpr unsigned kCmdZoomOut = 34021;
    static constexpr int kBlinkTimerId = 1089;

    explicit CSequecerEditView(CSetupDoc* doc, QWidget* parent = nullptr);
    ~CSequecerEditView() override;

    // False when the document lacks one of its interfaces (nothing works then).
    bool IsCreated() const { return created_; }

    // Binds the view to a host (may be null), a sub-setup and a sequencer;
    // again after tabs were renumbered.
    void Attach(ISequencerEditHost* host, int sub, unsigned sequencer);
    ISequencerEditHost* GetHost() const { return host_; }
    int GetSubSetupIndex() const { return sub_; }
    unsigned GetSequencerIndex() const { return seq_; }

    // Non-zero while a list, a number entry, the statement list, the event
    // insertion list or the expression edit mode is open.
    int IsEditing() const;
    // The display text into the widget (first line replaced), without
    // telling the host.
    void LoadText();
    // Renders the program again and puts the marker on line 0.
    void Refresh();
    // Selects the line's first parameter and moves the marker there (1);
    // 0 while editing or on sequencer 0. Line -1 beeps and goes to line 0.
    int SelectLine(int line);
    // The marker on the current line again (after the diagram changed the text).
    void RedrawMarker();
    // The sequencer text font (the fixed system font unless one is given).
    void ApplyFont();
    void ApplyFont(const QFont& font);
    // The focus back to the list or the view after a menu or a diagram click.
    void RestoreFocus();

    // Commands and their enabling.
    void OnCommand(unsigned id);
    bool IsCommandEnabled(unsigned id) const;

    // Prints the program onto a paged device headed "<path or title> :
    // Sequencer" with "- %d -" at the bottom; the number of pages.
    int Print(QPagedPaintDevice& device);
    std::string PrintHeading() const;

    // State, for the host and the tests.
    int GetCurrentLine() const { return currentLine_; }
    int GetCurrentParameter() const { return currentParam_; }
    int GetCurrentToken() const { return currentToken_; }
    int GetListKind() const { return listKind_; }
    bool IsExpressionEdit() const { return exprEdit_; }
    bool IsNumberEntry() const { return numberEntry_; }
    bool IsListShown() const { return listShown_; }
    bool IsStatementListOpen() const { return statementList_; }
    bool IsInsertingEvent() const { return insertingEvent_; }
    // The widget's line count: the statement lines and the empty line
    // after the last line break.
    int LineCount() const;
    std::string LineText(int line) const;
    // The selected text range of the current parameter or token.
    int SelectionStart() const;
    int SelectionEnd() const;
    std::string SelectedText() const;
    // The prompt last shown ("" none).
    const std::string& GetPrompt() const { return prompt_; }
    CSequencerTextEditComboBox* GetChoiceList() const { return list_; }
    int GetVisibleListRows() const { return listRows_; }
    const CSeqEventExpressionModel& GetExpressionModel() const { return expr_; }

    // The expression dialog (State Parameters) that a double click opens:
    // given the store flag and the text, true on OK with the text changed
    // in place. Installed by the program (the sequencer view's dialog);
    // without one a double click on an expression beeps.
    using ExpressionDialog = std::function<bool(CSequecerEditView& view, bool store, std::string& text)>;
    static void SetExpressionDialog(ExpressionDialog dialog);

    // The command of an accelerator key of the setup window (Ins, Del,
    // Ctrl+Del, z, Z) or the main window (Ctrl+Z, Alt+Backspace, Ctrl+Y,
    // Ctrl+C, Ctrl+Insert, Ctrl+X, Shift+Delete, Ctrl+V, Shift+Insert); 0 none.
    static unsigned Accelerator(const QKeyEvent* event);

    // The choice list's commit (Enter or a click) and cancel (Esc).
    void CommitList();
    void CancelList();

signals:
    // The prompt text for the status bar.
    void promptChanged(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;

private:
    friend class CSequencerTextEditComboBox;

    seqtext::EditState State() const;
    CSeqStatement* Statement(int line) const;

    // Rendering, marker, selection.
    std::string DisplayText() const;
    void Render(int change, int line);
    void ReplaceMarker(int line, const char* marker);
    void MoveMarker(int line);
    void SetSelection(int start, int end);
    void ApplySelection();
    void UpdateCaret();
    void WriteText(int position, int length, const std::string& text);
    int LineStart(int line) const;
    int LineType(int line) const;
    int LineAt(const QPoint& pos, int* column) const;
    bool SelectFirstParameter(int line);
    bool SelectParameter(int line, int param);
    bool LoadExpression(int line);
    void Synchronise();
    void ShowPrompt();
    void UpdateEventsPane();

    // Keys and commands.
    void BrowseKey(QKeyEvent* event);
    void BrowseKeyWhileList(QKeyEvent* event);
    void MoveToLine(int line);
    void MoveRight();
    void MoveLeft();
    void EditParameter(bool byDialog);
    void DeleteStatementCommand();
    void UndoRedo(bool redo);
    void CopyAll();
    bool PrepareClick(int line);

    // Lists.
    void OpenList(const std::vector<std::string>& items, int selected, int startPos, int minChars);
    void OpenUnitList();
    void OpenTargetList();
    void OpenTriggerList();
    void OpenReplaceList();
    void OpenStatementList();
    void OpenEventInsertList();
    void PlaceList();
    void CloseList();

    // Number entry.
    void StartNumberEntry(bool count);
    void NumberKey(QKeyEvent* event);
    void CommitNumber();
    void CancelNumber();
    void EndNumberEntry();

    // Expression edit mode.
    void StartExpressionEdit();
    void ExpressionKey(QKeyEvent* event);
    void SelectToken(int index);
    void DeleteToken();
    bool CheckExpression(std::string* message) const;
    void ValidateStatus();
    bool StoreExpression(const std::string& text);
    // With save: true when the mode ended (or was never on).
    bool LeaveExpressionWithSave();
    void LeaveExpressionWithoutSave();
    void EndExpressionEdit();
    void EditExpressionByDialog();
    void StartBlink();
    void StopBlink();
    bool AskEventLimit() const;
    std::vector<std::string> EventNames() const;
    std::string TokenText(int index) const;
    int TokenStart(int index) const;

    CSetupDoc* doc_;
    ISequencerEditHost* host_ = nullptr;
    CSequencerTextEditInterface* text_ = nullptr;
    CSequencerDiagramInterface* diagram_ = nullptr;
    CSetupInterface* setupIf_ = nullptr;
    CEventPatternInterface* events_ = nullptr;
    bool created_ = false;
    int sub_ = 0;
    unsigned seq_ = 0;
    bool listForParam_ = false;
    CSequencerTextEditComboBox* list_ = nullptr;
    CSeqEventExpressionModel expr_;
    int currentToken_ = -1;
    int charHeight_ = 0;
    int charWidth_ = 0;
    int currentLine_ = -1;
    bool statementList_ = false;
    std::vector<int> insertable_;
    int currentParam_ = 0;
    int listKind_ = 6;
    bool insertingEvent_ = false;
    bool exprEdit_ = false;
    bool listShown_ = false;
    bool locked_ = false;
    bool numberEntry_ = false;
    std::vector<char> digits_;
    int caretPos_ = 0;            // the number entry's caret, as a digit index
    int numberStart_ = -1;
    int blinkTimer_ = 0;
    int blinkPhase_ = 0;
    int selStart_ = -1;
    int selEnd_ = -1;
    int listStartPos_ = 0;
    int listMinChars_ = 0;
    int listRows_ = 0;
    int exprStart_ = 0;           // where the expression under edit begins
    bool highlightOn_ = true;     // the blink's phase shows the highlight
    std::string prompt_;
    std::string checkMessage_;
};
