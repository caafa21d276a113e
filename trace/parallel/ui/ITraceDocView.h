#pragma once
// What the analyzer trace document asks of its view: progress, the saving
// state, the lines in view, storing the layout before a save, the export
// settings of a text export and the search results.

#include <cstdint>
#include <map>
#include <vector>

class ITraceDocView {
public:
    virtual ~ITraceDocView() = default;
    // The processing progress of a live trace, in percent.
    virtual void ShowProgress(unsigned percent) = 0;
    // The save-in-progress state (the title suffix, commands off).
    virtual void SetSaving(bool saving) = 0;
    virtual std::int64_t GetFirstVisibleLine() const = 0;
    virtual std::int64_t GetLastVisibleLine() const = 0;
    // Writes the columns and the display state into the trace.
    virtual void StoreLayout() = 0;
    // The grid's collapse setting and display options for a text export.
    virtual void GetExportSettings(int& collapseMode, std::map<int, int>& groupMap) const
    {
        collapseMode = 0;
        groupMap.clear();
    }
    // Search results: lines from the trace's first line, and the match index.
    virtual void ApplySearchResults(const std::vector<std::uint32_t>& lines, std::int32_t matchIndex) = 0;
    // The document is about to go: a comparison bound to the view ends now,
    // so that the views of the other trace no longer read this one.
    virtual void EndCompare() {}
};
