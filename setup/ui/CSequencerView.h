#pragma once
// The sequencer pane of a sub-setup page: one tab per sequencer (tabs at
// the bottom), each a splitter with the text editor (one third) and the
// state diagram editor (two thirds) of that sequencer. It inserts, renames
// and deletes sequencers, keeps the panes' indices equal to their page
// and mediates between the two editors: a text change rebuilds the
// diagram, a diagram edit regenerates the text (or, when that fails, the
// diagram is rebuilt from the unchanged text), a picked object selects its
// line and a picked line its object.

#include "setup/ui/ISequencerEditHost.h"

#include <QWidget>

#include <string>

class CSequecerEditView;
class CSequencerDiagramView;
class CSetupDoc;
class CSetupView;
class QSplitter;
class QTabWidget;

class CSequencerView : public QWidget, public ISequencerEditHost {
    Q_OBJECT
public:
    static constexpr int kPageIdBase = 59798;

    CSequencerView(CSetupDoc* doc, CSetupView* setupView, QWidget* parent = nullptr);
    ~CSequencerView() override;

    void SetSubSetupIndex(int sub) { sub_ = sub; }
    int GetSubSetupIndex() const { return sub_; }
    // One page per sequencer, then the given page active; -1 without the
    // document's text interface.
    int Initialize(int activePage);
    bool AddSequencerPage(int index);
    // Every page made again from the setup, the active one kept when it exists.
    void Reload();
    int GetActiveIndex() const;
    void SetActiveIndex(int page);
    int GetPageCount() const;
    QTabWidget* GetTabs() const { return tabs_; }
    QSplitter* GetPage(int page) const;
    CSequecerEditView* GetTextEditView(int page) const;
    CSequencerDiagramView* GetDiagramView(int page) const;

    bool IsEditing() const;
    void RestoreEditorFocus();
    // The diagram of the active sequencer rebuilt from its text; repaint.
    void OnTextChanged(int change, int line) override;
    // The text regenerated from the edited diagram; when that fails the
    // diagram is rebuilt from the unchanged text. True when the text changed.
    bool OnDiagramChanged();
    // The program line of a diagram object selected in the text editor.
    bool SelectLineOfDiagramObject(int state, int transition);
    void SelectDiagramObject(int state, int transition) override;
    void ZoomDiagram(int delta) override;
    void SetTimingFrequency(int index);
    void SetTriggerPosition(int position);
    void RefreshText(CSequecerEditView* editor, int page);
    void RefreshAll();
    void RefreshPage(int page);
    void ApplyFonts();
    void RenumberPanes(int skippedPage);

    void InsertSequencer() override;
    void RenameSequencer() override;
    void DeleteSequencer() override;
    void OpenOptions() override;

    // A command of the window's menus for the text or diagram editor of the
    // active page when one of them has the focus: true when it is theirs,
    // with its enabling; carried out only when enabled and execute is set.
    bool RouteFocusedCommand(unsigned id, bool execute, bool* enabled);

    // The text editor's expression dialog (State Parameters, in store mode
    // for a Store statement): true on OK with the text taken from it.
    static bool EditExpression(CSequecerEditView& editor, bool store, std::string& text);

    bool GetInsertAfter() const { return insertAfter_; }
    bool GetInsertDefault() const { return insertDefault_; }
    CSetupDoc* GetDocument() const { return doc_; }
    CSetupView* GetSetupView() const { return setupView_; }

    // Room for a few lines of text and the diagram beside them: a splitter
    // above gives the pane this much, not the few pixels of an empty widget.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The share of a page's width the user gave the text column (negative:
    // none yet); setting it lays out the pages again with that share.
    double GetTextShare() const { return textShare_; }
    void SetTextShare(double share);
    // Narrower than this a page's columns are not shared out yet.
    static constexpr int kMinSizingWidth = 200;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RemovePages();
    void SizeColumns(QSplitter* splitter);
    void Message(const std::string& text);
    void Modified();

    CSetupDoc* doc_;
    CSetupView* setupView_;
    QTabWidget* tabs_;
    int sub_ = 0;
    bool insertAfter_ = true;
    bool insertDefault_ = true;
    // The share of the text column the user chose by moving a page's
    // splitter (negative: none yet); new pages of a reload keep it.
    double textShare_ = -1;
};
