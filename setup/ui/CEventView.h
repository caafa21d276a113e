#pragma once
// The events pane of one sub-setup: hosts the event grid for the parallel
// buses (bus model type below 100) or the packet event editor for PCI
// Express, fills it from the setup, applies the display options, routes
// the edit commands, shows the context menu, zooms the packet editor and
// prints the editor's page headed "<title> : Events".

#include <QFont>
#include <QWidget>

#include <functional>
#include <string>

namespace setupui { struct PacketDisplayOptions; }

class CEventGrid;
class CEventPatternInterface;
class CModelDefinition;
class CEventPacketCtrl;
class CSetupDoc;
class CSetupView;
class QMenu;
class QPagedPaintDevice;

class CEventView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEditorId = 1234;
    // Commands of the pane.
    static constexpr unsigned kCmdInsertFields = 34116;
    static constexpr unsigned kCmdInsertEvent = 34117;
    static constexpr unsigned kCmdDeleteFields = 34118;
    static constexpr unsigned kCmdDeleteEvents = 34119;
    static constexpr unsigned kCmdRenameEvent = 34120;
    static constexpr unsigned kCmdFieldProperties = 34176;
    static constexpr unsigned kCmdOptions = 34079;
    static constexpr unsigned kCmdCustomize = 34138;
    static constexpr unsigned kCmdZoomIn = 34020;
    static constexpr unsigned kCmdZoomOut = 34021;
    static constexpr unsigned kCmdWrap = 34195;

    CEventView(CSetupDoc* doc, CSetupView* setupView, int sub, QWidget* parent = nullptr);
    ~CEventView() override;

    // The event source and bus model the pane shows (the analyzer
    // document's; the statistics setup's page answers with its own).
    virtual CEventPatternInterface* Events() const;
    virtual CModelDefinition* Model() const;

    CSetupDoc* GetSetupDoc() const { return doc_; }
    CSetupView* GetParentSetupView() const { return setupView_; }
    void SetSubSetupIndex(int sub) { sub_ = sub; }
    int GetSubSetupIndex() const { return sub_; }
    // Whether the setup's bus is PCI Express (the packet editor case).
    bool IsPacketBus() const;
    CEventGrid* GetGrid() const { return grid_; }
    CEventPacketCtrl* GetPacketEditor() const { return packet_; }

    // 0, or -1 without an event pattern interface.
    int FillEvents();
    virtual void ApplyDisplayOptions(bool redraw);
    int GetCurrentEvent() const;
    // The number of events and the name of one ("" past them).
    int GetEventCount() const;
    std::string GetEventName(int index) const;
    void GotoEvent(int index);
    // The headings again (external input names may have changed).
    void OnUpdate();

    // Commands and their enabling.
    void OnCommand(unsigned id);
    bool IsCommandEnabled(unsigned id) const;
    bool IsCommandChecked(unsigned id) const;
    // The context menu at a point of the editor (kind 0 cell, 1 row
    // heading, 2 column heading, 3 corner); the menu is built and shown
    // through the menu hook when one is set (tests), else executed.
    void ShowContextMenu(const QPoint& point, int kind);
    int GetLastMenuKind() const { return menuKind_; }
    using MenuHook = std::function<void(QMenu& menu)>;
    static void SetMenuHook(MenuHook hook);

    int GetZoom() const { return zoom_; }
    void SetZoom(int zoom) { zoom_ = zoom; }
    bool GetWordWrap() const { return wordWrap_; }

    // Prints the editor onto a paged device: a heading of the document's
    // path (its title without one) and " : Events", the page number as
    // "- %d -" at the bottom. The number of pages printed.
    int Print(QPagedPaintDevice& device);
    // The heading text of the printed pages.
    std::string PrintHeading() const;

    // The packet editor hints no size of its own: without this the pane
    // would get no height beside the sequencer pane.
    QSize sizeHint() const override;

protected:
    // For another setup's events page: reads the zoom from zoomSection; the
    // page then hands over its editor (one of the two) with CreateEditor.
    CEventView(QWidget* parent, int sub, const char* zoomSection);
    void CreateEditor(CEventGrid* grid, CEventPacketCtrl* packet);
    // The display options the editor takes (font, tooltips, packet colours).
    virtual setupui::PacketDisplayOptions DisplayOptions() const;
    // Options... and the customize page Customize... opens.
    virtual void RunOptions();
    virtual int CustomizePage() const { return 0; }
    // The document's path, or its title without one.
    virtual std::string DocumentName() const;
    void SetRefitPending(bool pending) { refitPending_ = pending; }
    void resizeEvent(QResizeEvent* event) override;

private:
    // The packet editor's host commands: Insert Field(s) through the
    // program's insert-fields dialog, Options, Customize.
    void OnPacketHostCommand(int id);
    void RunPacketInsertFields();
    void ApplyPacketFont();
    // Every column of the grid and its row headings fitted to their texts.
    void FitGridColumns(int rowsToScan);

    CSetupDoc* doc_ = nullptr;
    CSetupView* setupView_ = nullptr;
    std::string zoomSection_;
    int sub_;
    CEventGrid* grid_ = nullptr;
    CEventPacketCtrl* packet_ = nullptr;
    QFont eventFont_;        // the packet editor's font before the zoom
    QFont packetFont_;       // the packet editor's zoomed font
    int menuKind_ = 0;
    // The packet editor's Insert Field(s) options, kept between uses: the
    // position (the model's order decides it there) and the hide switch.
    int packetInsertPosition_ = 1;
    int packetInsertHide_ = 0;
    bool refitPending_ = false;
    int zoom_ = 100;
    bool wordWrap_ = true;
};
