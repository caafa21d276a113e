#pragma once
// The events page of a statistics sub-setup, the top pane of the setup
// window's splitter: the analyzer's events pane over the statistics setup's
// events, hosting the statistics event grid (parallel buses) or packet
// editor (PCI Express). It takes the customize "Statistics Setup" page's
// font and "Grid", "FieldSwapping" and "FieldTooltips" switches, keeps its
// zoom under "StatisticsSetup", opens the setup window's Options and the
// customize dialog on that page, and has the counter pages rebuilt after
// every change of the events.

#include "setup/ui/CEventView.h"
#include "statistics/model/CStatisticsEventSource.h"

class CStatisticsEventGrid;
class CStatisticsPacketCtrl;
class CStatisticsSetupDoc;

class CStatisticsEventView : public CEventView {
    Q_OBJECT
public:
    CStatisticsEventView(CStatisticsSetupDoc* doc, int sub, QWidget* parent = nullptr);

    CStatisticsSetupDoc* GetStatisticsDoc() const { return doc_; }
    CStatisticsEventGrid* GetStatisticsGrid() const;
    CStatisticsPacketCtrl* GetStatisticsPacketCtrl() const;

    // Rebuilds the editor from the setup; 0, or -1 without events.
    int FillPage() { return FillEvents(); }
    // The options again; with relayout the grid's columns are fitted anew.
    void ApplyGridSettings(bool relayout) { ApplyDisplayOptions(relayout); }
    void ApplyDisplayOptions(bool redraw) override;

    CEventPatternInterface* Events() const override;
    CModelDefinition* Model() const override;
    void SetModified();
    // File > Print while the page has the focus: the print dialog, then the
    // events with the heading "<path or title> : Events" and "- n -" below.
    void OnFilePrint();
    // The counter page view of this sub-setup fills its grid again.
    void RefreshCounterPages();

protected:
    setupui::PacketDisplayOptions DisplayOptions() const override;
    void RunOptions() override;
    int CustomizePage() const override { return 2; }
    std::string DocumentName() const override;

private:
    CStatisticsSetupDoc* doc_;
    mutable CStatisticsEventSource source_;
};
