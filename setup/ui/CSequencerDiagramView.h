#pragma once
// The state diagram editor of one sequencer of a sub-setup: a scroll area
// that draws the diagram through the diagram interface with a zoom scale
// (10 to 400 %, fit to window), selects and drags states and transition
// handles, opens the state and transition dialogs on a double click and
// shows a tooltip of the object under the cursor. It reaches the model
// only through the document's interfaces and keeps no pointers into it;
// the sequencer view of its page keeps it in step with the text editor.
// Sequencer 0 (the single-event sequencer) is only shown.

#include "setup/sequencer/SeqDiagramPainter.h"

#include <QAbstractScrollArea>
#include <QFont>

#include <string>

class CEventPatternInterface;
class CSequencerDiagramInterface;
class CSequencerView;
class CSetupDoc;
class CSetupInterface;
class QMenu;
class QPagedPaintDevice;
class QPainter;

class CSequencerDiagramView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr unsigned kCmdZoomIn = 34020;
    static constexpr unsigned kCmdZoomOut = 34021;
    static constexpr unsigned kCmdFitToView = 34107;
    static constexpr unsigned kCmdSetDefault = 34108;
    static constexpr unsigned kCmdInsertSequencer = 34113;
    static constexpr unsigned kCmdDeleteSequencer = 34114;
    static constexpr unsigned kCmdRenameSequencer = 34115;
    static constexpr unsigned kCmdOptions = 34079;
    static constexpr unsigned kCmdCustomize = 34138;
    static constexpr unsigned kCmdCopy = 57634;
    static constexpr unsigned kCmdDelete = 34009;
    static constexpr unsigned kCmdClear = 57632;
    static constexpr unsigned kCmdInsert = 34010;
    static constexpr unsigned kCmdUndo = 57643;
    static constexpr unsigned kCmdRedo = 57644;
    static constexpr unsigned kCmdCut = 57635;
    static constexpr unsigned kCmdPaste = 57637;

    explicit CSequencerDiagramView(CSetupDoc* doc, QWidget* parent = nullptr);
    ~CSequencerDiagramView() override;

    // False when the document lacks one of its three interfaces.
    bool IsCreated() const { return created_; }
    void Attach(CSequencerView* view, int sub, int sequencer);
    CSequencerView* GetSequencerView() const { return view_; }
    int GetSubSetupIndex() const { return sub_; }
    int GetSequencerIndex() const { return seq_; }

    // The text editor picked a line: its object becomes the selection
    // without echo back to the text.
    void SelectObject(int state, int transition);
    int GetSelectedState() const { return state_; }
    int GetSelectedTransition() const { return transition_; }
    // The tooltips-on flag and the diagram font from the options.
    void ApplyOptions();
    // Hit test of a window point (converted to diagram units).
    bool HitTestPoint(QPoint window, int& state, int& transition) const;
    SeqPoint ToDiagram(QPoint window) const;

    int GetZoom() const { return zoom_; }
    bool IsFitToView() const { return fitToView_; }
    // Commands: carried out only when enabled.
    bool OnCommand(unsigned id);
    bool IsCommandEnabled(unsigned id) const;
    bool IsCommandChecked(unsigned id) const;
    // "PopupSequencerDiagram": Zoom In, Zoom Out, Fit to view, Set default.
    QMenu* CreateContextMenu(QWidget* parent);

    // The state editor (numbered states) and the transition editor.
    void EditState();
    void EditTransition();

    // The tooltip's plain text for a window point ("" none).
    std::string ToolTipTextAt(QPoint window) const;
    // Draws the diagram into an area with the view's zoom and the scroll
    // offset (also for printing): the extent is first moved to start at 0.
    void Render(QPainter& painter, QSize area, QPoint scroll);
    // One page: the header "<path or title> : Sequencer", "- 1 -" below.
    int Print(QPagedPaintDevice& device);
    std::string PrintHeading() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    QPoint Scroll() const;
    // The press checks of a click; false when it only beeps.
    bool ClickAllowed();
    // The hit object becomes the selection and the text follows.
    void SelectAt(QPoint window);
    void SyncTextSelection();
    void UpdateScrollBars();
    void ZoomToWindow();
    void Redraw();
    QFont DiagramFont() const;
    bool Editing() const;

    CSetupDoc* doc_;
    CSequencerDiagramInterface* diagram_ = nullptr;
    CEventPatternInterface* events_ = nullptr;
    CSetupInterface* setup_ = nullptr;
    bool created_ = false;
    bool tooltips_ = true;
    bool fitToView_ = false;
    CSequencerView* view_ = nullptr;
    int sub_ = 0;
    int seq_ = 0;
    int state_ = -1;
    int transition_ = -1;
    int previousState_ = -1;
    int previousTransition_ = -1;
    bool selectionChanged_ = false;
    int zoom_ = 100;
    SeqPoint anchor_;
    SeqPoint last_;
    bool pressed_ = false;
    QFont font_;
    bool hasFont_ = false;
};
