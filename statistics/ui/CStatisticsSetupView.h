#pragma once
// The window of a statistics setup: one page per sub-setup (tabs at the
// bottom when there are two or more, labelled with the sub-setup names),
// each a three-row splitter with the events, the counter pages (a chooser
// over the pages and the counters of the page chosen) and the chart
// definitions, shown as lists until their editors come. The counter page
// chosen on the page shown is the one a statistics run downloads. The
// window also keeps its layout in the .ssp file, builds the statistics
// download and owns the template commands.

#include "statistics/model/CStatisticsViewState.h"
#include "uikit/View.h"

#include <cstdint>
#include <string>
#include <vector>

class CStatisticsControlView;
class CStatisticsEventCounterCtrlView;
class CStatisticsEventView;
class CStatisticsSetupDoc;
class QComboBox;
class QListWidget;
class QSplitter;
class QTabWidget;

class CStatisticsSetupView : public uikit::View {
    Q_OBJECT
public:
    static constexpr unsigned kCmdLoadTemplate = 34007;
    static constexpr unsigned kCmdSaveTemplate = 34008;
    static constexpr unsigned kCmdLoadDefaultTemplate = 34205;
    static constexpr unsigned kCmdOptions = 34079;
    static constexpr unsigned kCmdInsertCounterPage = 34148;
    static constexpr unsigned kCmdRenameCounterPage = 34149;
    static constexpr unsigned kCmdDeleteCounterPage = 34150;

    explicit CStatisticsSetupView(uikit::Document* document);
    ~CStatisticsSetupView() override;

    CStatisticsSetupDoc* GetSetupDoc() const;

    // Builds the pages from the setup and the loaded layout; a new document
    // takes the default template of its bus when there is one.
    void OnInitialUpdate() override;
    // Fills every page's lists again from the setup.
    void Refresh();

    bool IsTabbed() const { return tabs_ != nullptr; }
    QTabWidget* GetTabs() const { return tabs_; }
    // The number of tabs; 1 without tabs.
    int GetTabCount() const;
    // The tab shown (0 without tabs) and the counter page chosen on it.
    void GetCurrentPage(int& tab, int& page) const;
    // Fills the counter page chooser of the tab shown again and chooses page
    // (the last page when page is past it); 1.
    int ShowCounterPage(int page);
    // The editors of a tab; none yet (null), as for a tab out of range.
    CStatisticsEventView* GetEventView(int tab) const;
    CStatisticsEventCounterCtrlView* GetCounterPageView(int tab) const;
    CStatisticsControlView* GetControlView(int tab) const;
    // The lists of a tab; null past the tabs.
    QListWidget* GetEventList(int tab) const;
    QComboBox* GetCounterPageChooser(int tab) const;
    QListWidget* GetCounterList(int tab) const;
    QListWidget* GetChartList(int tab) const;

    CStatisticsViewState GetViewState() const;
    // The Statistics Setup page's font on every page's lists again.
    void ApplyGridSettings();

    // The statistics download of the counter page in use: the event block
    // (device command 604) and the 76-byte header (602) at the board's
    // clock; false, with both empty, without a page.
    bool CollectUsedEvents(std::vector<std::uint8_t>& block, std::vector<std::uint8_t>& header) const;

    // The setup's field layouts as a template file; 1 on success, 0 after
    // the error's message.
    int SaveSetupFile(const std::string& path);
    int LoadSetupFile(const std::string& path);
    void OnLoadTemplate();
    void OnSaveTemplate();
    void OnLoadDefaultTemplate();
    // A new counter page (the default one or a copy of the chosen one) before
    // or after the chosen one, asking for its name; the choices are kept for
    // the next time. Only After beside "One To One". True when inserted.
    bool OnInsertCounterPage();
    // "Statistics Setup Options"; true after OK.
    bool OnOptions();
    // The counter page chosen on the tab shown, renamed (asking for the
    // name) or deleted; page 0 "One To One" is neither. True when changed.
    bool OnRenameCounterPage();
    bool OnDeleteCounterPage();

private:
    struct Page {
        QSplitter* splitter = nullptr;
        QListWidget* events = nullptr;
        QComboBox* counterPages = nullptr;
        QListWidget* counters = nullptr;
        QListWidget* charts = nullptr;
    };
    Page MakePage(int sub);
    void ApplyGridSettings(const Page& p);
    void FillPage(int sub, int counterPage);
    void FillCounters(int sub);

    QTabWidget* tabs_ = nullptr;
    std::vector<Page> pages_;
    CStatisticsViewState restore_;
    bool insertAfter_ = false;
    bool insertDefault_ = false;
};
