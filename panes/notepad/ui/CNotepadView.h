#pragma once
// The notepad's view: a plain text edit in the Notepad page's font, with
// word wrap (kept in the profile value "fWrap" of section "Notepad"), find
// and replace through one modeless dialog shared by all notepad views, the
// line and selection commands and printing.

#include "uikit/View.h"

#include <QPointer>

#include <map>
#include <string>

class CNotepadFindDialog;
class QAction;
class QPlainTextEdit;

class CNotepadView : public uikit::View {
    Q_OBJECT
public:
    explicit CNotepadView(uikit::Document* document);
    ~CNotepadView() override;

    // Takes the text its document read before the view existed.
    void OnInitialUpdate() override;

    QPlainTextEdit* Edit() const { return edit_; }
    std::u16string Text() const;
    void SetText(const std::u16string& text);

    // The Notepad page's font from the frame; redraw repaints the control.
    void ApplyFont(bool redraw);
    bool IsWordWrap() const;
    void OnWordWrap();
    // The most characters the control takes: 1,048,575, after a word-wrap
    // change a tenth of the memory available when the view was made.
    std::size_t TextLimit() const { return limit_; }

    // The view's commands (34035 find, 34036 replace, 34037 next match,
    // 34038 previous match, 34028 first line, 34029 last line, 34011 select
    // all, 34012 select none, 34009 delete, 34195 wrap), with their keys.
    QAction* Action(unsigned id) const;
    void UpdateActions();

    // Searches the last search text (down or up); a beep when none is found.
    bool FindNext(bool down);
    void OpenFindDialog(bool findOnly);
    void OnDialogFind(const QString& text, bool matchCase, bool down);
    void OnDialogReplace(const QString& text, const QString& replacement, bool matchCase);
    void OnDialogReplaceAll(const QString& text, const QString& replacement, bool matchCase);

    // The search state all notepad views share.
    struct SearchState {
        QPointer<CNotepadFindDialog> dialog;
        bool findOnly = true;
        QString search;
        QString replacement;
        bool matchCase = false;
        bool down = true;
    };
    static SearchState& Search();
    // The beeps of searches that found nothing (tests count them).
    static int BeepCount();

private:
    bool SelectionMatches(const QString& text, bool matchCase) const;
    bool FindFromSelection(const QString& text, bool matchCase, bool down);
    void Beep();
    void Print(bool preview);
    void EnforceLimit();

    QPlainTextEdit* edit_;
    std::map<unsigned, QAction*> actions_;
    std::size_t limit_;
    std::size_t wrapLimit_;
    bool undoingOverflow_ = false;
};
