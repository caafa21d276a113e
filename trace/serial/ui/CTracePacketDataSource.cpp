/*
 * Answers the grid's questions about rows and cells by loading the asked row into one shared
 * CSerialPacketLine and reading label, text and colours from it. SetLayer supplies the tables that
 * map rows to packets; until it is called, empty tables stand in. GetCell takes its strings from
 * CellTexts and then adds colours, where a later step overrides an earlier one. The control
 * reaches the same line through Line(), so the loaded row can change between two calls and each
 * cell request loads its own row again.
 */
#include "trace/serial/ui/CTracePacketDataSource.h"

#include "grid/CPCCell.h"
#include "trace/CTraceField.h"
#include "trace/serial/CSerialPacketLayerBuild.h"
#include "trace/serial/CSerialPacketRows.h"
#include "trace/serial/SerialGridRules.h"
#include "trace/serial/SerialPacketLabels.h"
#include "trace/serial/ui/CTracePacketCtrl.h"

namespace {

constexpr int kPacketCentred = 36;
constexpr std::uint32_t kPacketKeepRowStyle = 0x20000000;
constexpr int kPacketArrowType = 3;
constexpr std::uint32_t kPacketNoColour = 0x80000000u;
constexpr grid::PCColor kPacketGrey = 0xC0C0C0;

} // namespace

void CTracePacketDataSource::SetLayer(int layer, std::shared_ptr<const CSerialPacketRemap> remap,
                                      std::shared_ptr<const CSerialPacketRowIndex> index, std::int64_t rows)
{
    // Null arguments become empty tables, so remap_ and index_ can be dereferenced without a test
    // elsewhere. The line receives a plain pointer while remap_ keeps the table alive, so both
    // must be replaced together.
    remap_ = remap ? std::move(remap) : std::make_shared<CSerialPacketRemap>();
    index_ = index ? std::move(index) : std::make_shared<CSerialPacketRowIndex>();
    line_.SetLayer(layer, remap_.get(), rows);
}

std::int64_t CTracePacketDataSource::SavedRange() const
{
    const SerialTraceInfo_T& info = line_.GetInfo();
    // The last packet index: 100 packets give 99. Widening before the subtraction makes an empty
    // trace give -1.
    return std::int64_t(info.packetCount) - 1;
}

std::int64_t CTracePacketDataSource::PacketIndexToRow(std::int64_t packet, int skip, std::int64_t start) const
{
    return CSerialPacketLayerBuild::PacketIndexToRow(line_.GetLayer(), *remap_, *index_, packet, skip, start,
                                                     SavedRange());
}

int CTracePacketDataSource::GetRowKind(std::int64_t row) const
{
    return CSerialPacketRows::RowKind(*remap_, line_.GetLayer(), row);
}

std::int32_t CTracePacketDataSource::GetRowCount()
{
    line_.Forget();
    // The grid counts rows in 32 bits, while the line keeps a 64-bit count.
    return static_cast<std::int32_t>(line_.GetRowCount());
}

// The count follows the packet type of the row, so it can differ from row to row; a row that
// cannot be loaded has 0 columns.
int CTracePacketDataSource::GetRowColumnCount(std::int32_t row)
{
    if (!line_.LoadRow(row)) {
        line_.Forget();
        return 0;
    }
    return static_cast<int>(line_.Texts().size());
}

int CTracePacketDataSource::GetColumnWidth(int col, std::int32_t row)
{
    return ctrl_ ? ctrl_->GetBestCellWidth(col, row) : 75;
}

bool CTracePacketDataSource::CellTexts(const CSerialPacketLine& line, int col, std::string& label, std::string& text)
{
    const auto& texts = line.Texts();
    if (col < 0 || std::size_t(col) >= texts.size())
        return false;
    const int type = line.RowPacketType();
    label = line.Label(type, col);
    text = texts[std::size_t(col)];
    const CTraceField* field = line.Column(type, col);
    const std::string name = field ? field->GetName() : std::string();
    if (name == "Packet") {
        const SerialTraceInfo_T& info = line.GetInfo();
        // The loaded text of this column is the packet kind, so the label must be derived from it
        // before the next statement replaces it with the packet number.
        label = serialpacketlabels::PacketKindLabel(text).label;
        text = serialpacketlabels::PacketNumberText(line.RowPacket(), info.triggerIndex, info.triggered != 0);
    } else if (name == "  Dir  ") {
        label = "Dir";
    }
    return true;
}

int CTracePacketDataSource::GetCell(int col, std::int32_t row, grid::CPCCell* cell)
{
    // A negative column or row leaves the cell untouched and is not an error; a row or column that
    // cannot be read returns -1.
    if (col < 0 || row < 0)
        return 0;
    if (!line_.LoadRow(row))
        return -1;
    std::string label, text;
    if (!CellTexts(line_, col, label, text))
        return -1;
    const int type = line_.RowPacketType();
    cell->SetTextColor(colours_[1]);
    cell->SetLabelText(label);
    const CTraceField* field = line_.Column(type, col);
    const std::string name = field ? field->GetName() : std::string();
    if (name == "Packet") {
        // Reads the kind from the line again, because CellTexts has already put the packet number
        // into text.
        const serialpacketlabels::KindLabel kind = serialpacketlabels::PacketKindLabel(line_.Texts()[std::size_t(col)]);
        if (ctrl_)
            if (const void* bitmap = ctrl_->KindBitmap(static_cast<int>(kind.bitmap)))
                cell->SetLabelBitmap(bitmap);
        const std::uint32_t back = ctrl_ ? ctrl_->KindBackColour(kind.bitmap) : kPacketNoColour;
        if (back != kPacketNoColour)
            cell->SetLabelBackColor(back);
    } else if (name == "  Dir  ") {
        // CellTexts leaves the direction text as loaded; "1" selects the up arrow and colour slot
        // 0, and any other text the down arrow and slot 1.
        const bool up = text == "1";
        cell->SetCellType(kPacketArrowType);
        cell->SetCellTypeEx(up ? 0x44000 : 0x48000);
        cell->SetTextColor(colours_[up ? 0 : 1]);
    } else if ((name == "ECRC" || name == "LCRC" || name == "CRC") && line_.IsCrcError()) {
        cell->SetTextColor(colours_[2]);
    } else if (name == "PChkErr" && line_.HasProtocolErrors(col)) {
        cell->SetTextColor(colours_[2]);
    }
    // The compare (grey without a compared text; line or field difference,
    // with the search highlight on a found packet), else the found packet.
    const auto& compared = line_.CompareTexts();
    // The compared row may have fewer columns: with 3 compared texts, column 3 is beyond, and the
    // test keeps the next line from reading past the end.
    const bool beyond = std::size_t(col) >= compared.size();
    const bool equal = !beyond && compared[std::size_t(col)] == line_.Texts()[std::size_t(col)];
    const bool found = ctrl_ && ctrl_->IsFoundPacket(line_.RowPacket());
    const serialgrid::CellShade shade = serialgrid::ShadeCell(line_.IsComparing(), line_.RowDiffers(), beyond, equal, found);
    // Comes after the error colours, so grey replaces them.
    if (shade.grey)
        cell->SetTextColor(kPacketGrey);
    // A negative background means none; other values are slots in colours_.
    if (shade.background >= 0)
        cell->SetBackColor(colours_[std::size_t(shade.background)]);
    cell->SetText(text);
    cell->SetLabelAlignment(kPacketCentred);
    cell->SetAlignment(kPacketCentred);
    // The bit is added to the extended type already set, so the arrow style of a direction cell
    // survives.
    cell->SetCellTypeEx(cell->GetCellTypeEx() | kPacketKeepRowStyle);
    return 0;
}
