#pragma once
// The window of a statistics setup: one page per sub-setup (tabs at the
// bottom when there are two or more, labelled with the sub-setup names),
// each a three-row splitter with the events page, the counter page view
// and the chart definitions page. The counter page selected on the page shown is the one a
// statistics run downloads. The window also keeps its layout in the .ssp
// file, builds the statistics download and owns the counter page, option
// and template commands.

#include "statistics/model/CStatisticsViewState.h"
#include "uikit/View.h"

#include <cstdint>
#include <string>
#include <vector>

class CStatisticsControlView;
class CStatisticsEventCounterCtrlView;
class CStatisticsEventView;
class CStatisticsSetupDoc;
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
    // The setup window a pane (or any widget inside one) lies in; null
    // outside any.
    static CStatisticsSetupView* FindFromChild(QWidget* child);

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
    // Rebuilds the counter page tabs of the tab shown and selects page (the
    // last page when page is past it); 1.
    int ShowCounterPage(int page);
    // The panes of a tab; null for a tab out of range.
    CStatisticsEventView* GetEventView(int tab) const;
    CStatisticsEventCounterCtrlView* GetCounterPageView(int tab) const;
    CStatisticsControlView* GetControlView(int tab) const;
    QSplitter* GetSplitter(int tab) const;

    CStatisticsViewState GetViewState() const;
    // The Statistics Setup page's font and options on every page again.
    void ApplyGridSettings();

    // The statistics download of the counter page in use: the event block
    // (device command 604) and the 76-byte header (602) at the board's
    // clock; false, with both empty, without a page.
    bool CollectUsedEvents(std::vector<std::uint8_t>& block, std::vector<std::uint8_t>& header) const;

    // The setup's field layouts as a template file; 1 on success, 0 after
    // the error's message (none with report false).
    int SaveSetupFile(const std::string& path);
    int LoadSetupFile(const std::string& path, bool report = true);
    // Whether a default template failed to load this program run (it is
    // reported once, then silently left).
    static bool DefaultTemplateFailed();
    static void ResetDefaultTemplateFailed();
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

    bool OnCmdMsg(res::Id id) override;
    bool OnUpdateCmdUI(uikit::CmdUI& ui) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Page {
        QSplitter* splitter = nullptr;
        CStatisticsEventView* events = nullptr;
        CStatisticsEventCounterCtrlView* counters = nullptr;
        CStatisticsControlView* charts = nullptr;
    };
    Page MakePage(int sub, QWidget* parent);
    void ApplyGridSettings(const Page& p);
    void FillLists(int sub);
    void LayOut();
    CStatisticsEventCounterCtrlView* ShownCounterPageView() const;
    CStatisticsEventView* ShownEventView() const;

    QTabWidget* tabs_ = nullptr;
    std::vector<Page> pages_;
    bool sized_ = false;
    CStatisticsViewState restore_;
    bool insertAfter_ = false;
    bool insertDefault_ = false;
};
