#pragma once
// The statistics chart document (template 136): one measurement's samples
// over its own statistics setup, filled live by reply 701 while it is the
// statistics chart consumer (slot 3) or all at once from a .sch file, which
// is read into a temporary and taken only whole.
#include "appbase/ui/QuorbitDocument.h"
#include "chart/doc/CStatisticsSamples.h"
#include "chart/doc/ChartSaveRules.h"
#include "chart/doc/ChartViewRecord.h"
#include "uikit/FileDialog.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CStatisticsView;

class CStatisticsDoc : public CQuorbitDocument {
public:
    static constexpr int kConsumerSlot = 3;   // replies 701 to 800
    static constexpr std::uint16_t kCountersCommand = 701;

    CStatisticsDoc();
    ~CStatisticsDoc() override;

    // The base's, then marked modified so that closing asks to save.
    bool OnNewDocument() override;
    // false, after the file's message, for a file that is refused.
    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;
    // A document being replayed stops the replay before its windows go.
    void OnCloseDocument() override;
    // Save As over the six file types: a binary file, or one of the four
    // text exports by the filter in use (run with a progress bar and Cancel).
    bool DoSave(const std::string& path, bool replace = true) override;
    // The save dialog's request (six filters, the type-change hook).
    uikit::FileDialogRequest GetSaveAsRequest(const std::string& proposed, bool replace) const;
    // Writes a text export of the samples present now; false when refused,
    // failed or cancelled (after its message), the destination unchanged.
    bool ExportText(const std::string& path, int kind);
    // The free space of a destination's volume (tests inject their own).
    void SetFreeSpaceProvider(chartdoc::FreeSpaceProvider provider) { freeSpace_ = std::move(provider); }
    void Serialize(plat::Archive& ar) override;
    // Takes reply 701 (and deletes it); any other reply is left alone.
    bool OnDeviceMessage(CMessage* message) override;

    chartdoc::CStatisticsSamples& Samples() { return samples_; }
    const chartdoc::CStatisticsSamples& Samples() const { return samples_; }
    void SetStatisticsSetup(const CStatisticsSetup& setup, int subSetup, int counterPage);
    void SetLive(bool live) { samples_.SetLive(live); }
    bool IsLive() const { return samples_.IsLive(); }
    void SetPlayPosition(std::uint32_t position);

    // The records of the document's chart views in view order (the records
    // read with the file for views that do not exist yet).
    std::vector<chartdoc::ChartViewRecord> GetViewRecords() const;
    const std::vector<chartdoc::ChartViewRecord>& GetLoadedViewRecords() const { return loadedViews_; }
    // The windows a file load asks for beyond the first, once.
    std::size_t TakeWindowsToOpen() { return std::exchange(windowsToOpen_, 0); }

private:
    chartdoc::CStatisticsSamples samples_;
    std::vector<chartdoc::ChartViewRecord> loadedViews_;
    std::size_t windowsToOpen_ = 0;
    chartdoc::FreeSpaceProvider freeSpace_;
};
