#pragma once
// The text export of a serial-link trace, the step of a save job
// (CSerialTraceSave) without a trace file: the view the user had open as
// text with CR LF line ends, columns, order and widths from the trace's
// column sets and every value formatted by the column's field definition.
//  - Packet view (every view type but 3 and 4, column set 1): per shown
//    packet a heading line and a value line, then an empty line; the
//    collapse maps of the link and split layers hide and indent lines.
//  - Data view (3): a heading line, then one line per data line.
//  - Lane view (4): two heading lines, then one line per symbol time with
//    the downstream and the upstream half; a link width without a lane
//    column set fails with a text.
// A failed export leaves its (temporary) file, which a failure never puts
// in the destination's place.

#include "model/DecodeContext.h"

#include <cstdint>
#include <string>
#include <vector>

class CFieldDefinition;
class CModelDefinition;
class CSerialTraceSave;
class CTraceFile;
class CTraceField;
class CTraceTextWriter;

class CSerialTraceExport {
public:
    static constexpr const char* kLaneWidthFormat = "The lane view of a x%u link cannot be exported as text";

    explicit CSerialTraceExport(CSerialTraceSave& job);
    // The whole export into the job's destination; false with the job's text.
    bool Run();

    // Whether the packet view shows a line and with which indent (0, 5 or 10).
    struct Shown {
        bool shown = true;
        int indent = 0;
    };
    Shown IsPacketShown(std::int64_t line, std::int32_t layer) const;

private:
    // What the packet view does with a column, found once per packet type.
    enum class Role { Packet, Dir, Handshake, Status, OwnValue, Payload, Ecrc, RelTime, Value, None };
    struct Column {
        const CTraceField* field = nullptr;
        CFieldDefinition* definition = nullptr;
        std::string name;
        Role role = Role::None;
        int width = 0;
        int bitRule = 0;
        bool decoded = false;
    };
    struct Layout {
        std::vector<int> widths;
        std::vector<Column> columns;   // packet view
        std::string headFormat;   // column 0's heading format (packet view: filled with the type name)
        std::string heading;      // the second heading line after column 0 (packet view) or whole
        std::string first;        // the first heading line (lane view)
        std::string packetHeading;   // packet view: both heading lines of the type
    };
    void BuildLayouts(int viewType);
    bool ExportPackets();
    bool ExportData();
    bool ExportLanes();
    // Lines go to the text writer (line ends made CR LF), written to the
    // file a megabyte at a time and at the end (Flush).
    bool Write(const std::string& text);
    bool Flush();
    bool ReadPacket(std::uint32_t index, int kind, std::vector<std::uint32_t>& buffer, std::int32_t* layer = nullptr,
                    std::uint16_t* packetKind = nullptr);
    void Decode(DecodeContext& context, const std::vector<std::uint32_t>& buffer) const;
    int BitRule(const CTraceField& column) const;
    std::string Label(std::int64_t packetNumber) const;

    CSerialTraceSave& job_;
    CModelDefinition* model_ = nullptr;
    CTraceFile* file_ = nullptr;
    CTraceTextWriter* writer_ = nullptr;   // Run's, while it runs
    std::vector<Layout> layouts_;   // per packet type
    std::size_t longest_ = 0;
    DecodeContext base_;
    std::uint32_t decode_ = 0;
    std::uint32_t period_ = 0;
    std::uint32_t linkWidth_ = 1;
    std::uint32_t dwords_ = 4;      // payload DWORDs per line of the data view
};
