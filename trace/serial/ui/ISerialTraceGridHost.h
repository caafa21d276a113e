#pragma once
// What the serial trace grid asks of the view that hosts it (the serial
// trace view implements it): the header band's marker buttons and delta
// fields, the other views of the document, the commands it passes on and
// the main frame's packet details pane and link time line.

#include <cstdint>
#include <string>
#include <vector>

class CSerialTrace;
class CSerialTraceGrid;

class ISerialTraceGridHost {
public:
    virtual ~ISerialTraceGridHost() = default;

    // The active marker (0 X, 1 Y, 2 Z) and a marker button's tooltip row.
    virtual void SetActiveMarker(int marker) = 0;
    virtual void SetMarkerButtonTooltip(int marker, std::int64_t row) = 0;
    // Delta field 0 (row to trigger or halt), 1 X-Y, 2 X-Z, 3 Y-Z.
    virtual void SetDeltaText(int field, const std::string& text) = 0;
    // The document was changed (columns, flags).
    virtual void SetModified() = 0;
    // Whether the view moves the other views with its grid.
    virtual bool IsSynchronising() const { return false; }
    // Moves (row change) or scrolls the other views of the document to the
    // first row that shows a packet; the grid itself is left alone.
    virtual void MoveOtherViews(const CSerialTraceGrid* from, std::int64_t packet, bool rowChange) {}
    // The grids of the compared document's views (none when no compare).
    virtual std::vector<CSerialTraceGrid*> GetCompareGrids() { return {}; }
    // Commands the grid passes on (bookmarks 34128-34132, customize 34137).
    virtual void OnGridCommand(int id) {}
    // The view is the active MDI child's view (the details pane follows it).
    virtual bool IsActiveView() const { return true; }
    // The main frame's packet details pane and link time line.
    virtual bool IsHeaderDataDecoded() const { return false; }
    virtual void ShowPacketDetails(const std::string& html, std::uint64_t address,
                                   const std::vector<std::uint8_t>& payload, int payloadDwords, int firstByteEnables,
                                   int lastByteEnables) {}
    virtual int GetTimeLineTimeMode() const { return 1; }
    virtual void SetPacketTimeMarkers(const std::int64_t times[5], const int levels[5], int active) {}
    // The grid's decode flags changed (the packet display takes them too).
    virtual void OnGridDecodeFlagsChanged(std::uint32_t flags) {}
};
