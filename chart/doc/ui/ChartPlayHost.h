#pragma once
// What the chart windows and the play control need of the main frame: its
// one play control dialog, the document it plays and the replay timer.
// The main frame installs itself; without it the calls do nothing.
#include <cstdint>

class CStatisticsChartPlayDlg;
class CStatisticsDoc;

class IChartPlayHost {
public:
    virtual ~IChartPlayHost() = default;
    // Creates the modeless play dialog when there is none.
    virtual void ShowChartPlayDialog() = 0;
    // Stops a running replay, hands the dialog the document (or none).
    virtual void SetChartPlayDocument(CStatisticsDoc* doc) = 0;
    // Stops a running replay; otherwise moves the document to position and
    // replays it, a sample every period.
    virtual void ToggleChartPlay(std::uint32_t position, std::uint32_t periodMs) = 0;
    // The dialog's window is gone.
    virtual void OnChartPlayDialogClosed() = 0;
    virtual CStatisticsDoc* GetChartPlayDocument() const = 0;
    virtual CStatisticsChartPlayDlg* GetChartPlayDialog() const = 0;
    virtual bool IsChartPlaying() const = 0;

    static void Install(IChartPlayHost* host);
    static IChartPlayHost* Get();
};
