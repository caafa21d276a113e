#pragma once
// The view of an analyzer setup: one page per sub-setup (tabs at the bottom
// when there are two or more), each a two-row splitter with the events pane
// above and the sequencer pane (a tab per sequencer with its text and
// diagram editors) below. The
// current event row and sequencer tab of the page shown are the active
// position, from which the download image is built. The view also keeps
// its layout in the setup file and owns the template commands.

#include "setup/analyzer/CSetupViewState.h"
#include "setup/ui/EventNameCommands.h"
#include "uikit/View.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CEventView;
class CSequencerView;
class CSetupDoc;
class QSplitter;
class QTabWidget;

class CSetupView : public uikit::View {
    Q_OBJECT
public:
    // Command identifiers of the view.
    static constexpr unsigned kCmdLoadDefaultTemplate = 34205;
    static constexpr unsigned kCmdLoadTemplate = 34007;
    static constexpr unsigned kCmdSaveTemplate = 34008;
    static constexpr unsigned kCmdInsert = 34010;
    static constexpr unsigned kCmdOptions = 34079;
    static constexpr unsigned kCmdInsertEvent = 34117;
    static constexpr unsigned kCmdRenameEvent = 34120;

    explicit CSetupView(uikit::Document* document);
    ~CSetupView() override;

    CSetupDoc* GetSetupDoc() const;

    // Builds the pages from the setup and the loaded layout; a new document
    // takes the default template of its bus when there is one.
    void OnInitialUpdate() override;
    // Fills every page's events and sequencer listings again.
    void Refresh();
    // The event view options, the sequencer fonts and diagram options again
    // on every page (after the customize options changed).
    void ApplyFonts();

    bool IsTabbed() const { return tabs_ != nullptr; }
    QTabWidget* GetTabs() const { return tabs_; }
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    // The events pane and the sequencer pane of page n; null past the pages.
    CEventView* GetEventView(int n) const;
    CSequencerView* GetSequencerView(int n) const;
    // The sequencer texts of page n again (an event was chosen, inserted or renamed).
    void RefreshSequencerPane(int n);

    // The page shown, its sequencer and its event row; false without a usable page.
    bool GetActiveSequencer(int& sub, int& sequencer, int& eventRow) const;
    void SelectPosition(int tab, int sequencer, int row);
    CSetupViewState GetViewState() const;

    // The image of the active position at the board's clock.
    bool BuildDownloadImage(std::vector<std::uint8_t>& image, std::string& error) const;

    // Templates: the file dialog, load and save with their reports.
    bool PromptTemplateFile(std::string& path, bool open);
    // The template file dialog ("Load Template" or "Save Template") over
    // the templates folder; the statistics setup window asks with it too.
    static bool PromptTemplateFile(QWidget* parent, std::string& path, bool open);
    bool LoadTemplate(const std::string& path);
    bool SaveTemplate(const std::string& path);
    void OnLoadDefaultTemplate();
    void OnLoadTemplate();
    void OnSaveTemplate();
    // "Setup Options" for the active position; true when the setup changed.
    bool OnOptions();
    // Insert Event and Rename Event on the active page's current event.
    bool OnInsertEvent();
    bool OnRenameEvent();
    // Runs an insert or rename of the active sequencer's event row; a change
    // marks the document and refills the page with the new row current.
    bool RunEventCommand(const std::function<setupui::EventCommandResult(CSetupDoc& doc, int sub, int row)>& command);

    // "$DefaultAnalyzerSetup$" + the bus's display name + ".tpl" in the templates folder.
    static std::string DefaultTemplatePath(const std::string& templatesFolder, const std::string& busName);

private:
    struct Page {
        QSplitter* splitter = nullptr;
        CEventView* events = nullptr;
        CSequencerView* sequencers = nullptr;
    };
    Page MakePage(int sub);
    void FillPage(int sub);
    // The page of another sampling mode is shown: it takes the split the
    // user made on the page shown before (events above the sequencers, the
    // sequencer's text beside its diagram).
    void CarrySplit(int shown);
    int EventCount(int sub) const;

    QTabWidget* tabs_ = nullptr;
    std::vector<Page> pages_;
    CSetupViewState saved_;
    bool savedLoaded_ = false;   // saved_ came from a file
    int lastInsertPosition_ = 0;
    int shownPage_ = 0;
    // The share of a page's height the user gave the event list by moving
    // the split (negative: none yet).
    double eventsShare_ = -1;
};
