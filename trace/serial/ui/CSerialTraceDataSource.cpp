/*
 * Answers the trace grid's questions about its cells. GetCell sends negative rows to HeadingCell
 * and loads a row's line only for the columns that take their text from it. Text, class and arrow
 * colours are set first and ShadeDataCell runs last, so compare and found shading wins over them.
 * The found state of the last row asked is remembered, and Refresh or ForgetFoundRow must drop it
 * when the rows or the found list change.
 */
#include "trace/serial/ui/CSerialTraceDataSource.h"

#include "trace/serial/SerialGridRules.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "uikit/GridCell.h"
#include "uikit/GridCtrl.h"

namespace {

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignCenter;
constexpr Qt::Alignment kRightBottom = Qt::AlignRight | Qt::AlignBottom;
constexpr std::uint32_t kCellStyle = 0x20000000;
constexpr std::uint32_t kCurrentColumnStyle = 0x10000;
// The position in this table is the class number that indexes classText_ and classBack_, so the
// order must not change on its own.
const char* const kClassNames[5] = {"TLP", "DLLP", "PLP", "Link Change", "Undefined"};

} // namespace

CSerialTraceDataSource::CSerialTraceDataSource()
{
    // Defaults that hold until SetColors replaces them. Slot 1 is the text colour of a data cell,
    // slot 0 that of an arrow whose text is "1", and ShadeDataCell picks its background by index
    // from the same array.
    colours_.fill(QColor(0, 0, 0));
    colours_[7] = QColor(255, 255, 0);
    colours_[8] = QColor(255, 224, 224);
    colours_[9] = QColor(255, 160, 160);
    colours_[10] = QColor(224, 224, 128);
    colours_[11] = QColor(224, 160, 64);
    classText_.fill(QColor(0, 0, 0));
    classBack_.fill(QColor(255, 255, 255));
}

CSerialTraceDataSource::~CSerialTraceDataSource() = default;

void CSerialTraceDataSource::SetPacketClasses(const std::vector<std::string>& names, const std::vector<QColor>& text,
                                              const std::vector<QColor>& back)
{
    // The first entry with a class's name wins, and a class missing from names keeps the colours
    // it had. The colour lists may be shorter than names: with three names and two text colours, a
    // match at index 2 gets black.
    for (int c = 0; c < 5; ++c)
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == kClassNames[c]) {
                // The system default is the class's built-in colour, so that
                // colours applied and then taken back leave nothing behind.
                classText_[std::size_t(c)] = i < text.size() && text[i].isValid() ? text[i] : QColor(0, 0, 0);
                classBack_[std::size_t(c)] = i < back.size() && back[i].isValid() ? back[i] : QColor(255, 255, 255);
                break;
            }
}

QColor CSerialTraceDataSource::GetPacketClassColor(int packetClass) const
{
    return packetClass >= 0 && packetClass < 5 ? classBack_[std::size_t(packetClass)] : QColor(255, 255, 255);
}

QColor CSerialTraceDataSource::GetPacketClassTextColor(int packetClass) const
{
    return packetClass >= 0 && packetClass < 5 ? classText_[std::size_t(packetClass)] : QColor(0, 0, 0);
}

void CSerialTraceDataSource::SetCompareTrace(CSerialTraceDataSource* other, std::int64_t dataOffset,
                                             std::int64_t laneOffset)
{
    SetCompare(other, dataOffset, laneOffset);
}

int CSerialTraceDataSource::Refresh()
{
    // A row number may stand for another packet after this, so the found state remembered by row
    // number has to go too.
    CSerialTraceLines::Refresh();
    ForgetFoundRow();
    return 0;
}

std::int32_t CSerialTraceDataSource::GetNumRows()
{
    InvalidateLine();
    return GetRowCount();
}

int CSerialTraceDataSource::GetNumCols() { return GetColCount(); }

// Fills a heading cell and returns 0, or returns -1 for a column that has no heading. Outside the
// lane display rows -1 and -2 get the same texts.
int CSerialTraceDataSource::HeadingCell(int col, std::int32_t row, uikit::GridCell* cell)
{
    const bool lane = GetMode() == serialgrid::kLaneDisplay;
    const auto& headings = GetHeadings();
    cell->SetCellTypeEx(kCellStyle);
    if (lane && row == -2) {
        const int width = GetLinkWidth();
        // The upper heading row names the two directions, each over one column: at a link width of
        // 4 the captions stand in columns 1 and 6, and the other cells of the row are blank.
        if (col == 1)
            cell->SetText(QStringLiteral("Downstream"));
        else if (col == width + 2)
            cell->SetText(QStringLiteral("Upstream"));
        else
            cell->SetText(QString());
        return 0;
    }
    if (col == -1) {
        if (lane) {
            cell->SetText(headings.empty() ? QString() : QString::fromStdString(headings[0]));
            cell->SetAlignment(int(kRightBottom));
        } else {
            cell->SetText(QStringLiteral("Sample"));
            cell->SetAlignment(int(kRight));
        }
        return 0;
    }
    if (col == 0) {
        cell->SetText(QString());
        return 0;
    }
    if (col > 0 && std::size_t(col) < headings.size()) {
        cell->SetText(QString::fromStdString(headings[std::size_t(col)]));
        if (grid_ && grid_->GetCurrentCol() == col)
            cell->SetCellTypeEx(kCellStyle | kCurrentColumnStyle);
        return 0;
    }
    return -1;
}

void CSerialTraceDataSource::ShadeDataCell(int col, std::int32_t row, uikit::GridCell* cell)
{
    // Once per row: the lane display's test reads the row's line element.
    if (foundRow_ != row || foundList_ != grid_) {
        // Row and grid together form the key, so another grid causes a new test. The -1 set by
        // ForgetFoundRow matches no data row, and without a grid a row counts as not found.
        foundRow_ = row;
        foundList_ = grid_;
        found_ = grid_ && grid_->IsRowFound(row);
    }
    const bool found = found_;
    const auto& line = GetLine();
    const auto& other = GetCompareLine();
    // The other line may be shorter. If it has 5 texts and col is 6, beyond is true and the
    // comparison, which would read past its end, is skipped.
    const bool beyond = std::size_t(col) >= other.size();
    const bool equal = !beyond && other[std::size_t(col)] == line[std::size_t(col)];
    const serialgrid::CellShade shade = serialgrid::ShadeCell(IsComparing(), LineDiffers(), beyond, equal, found);
    if (shade.grey)
        cell->SetTextColor(QColor(0xC0, 0xC0, 0xC0));
    if (shade.background >= 0)
        cell->SetBackColor(colours_[std::size_t(shade.background)]);
}

int CSerialTraceDataSource::GetCell(int col, std::int32_t row, uikit::GridCell* cell)
{
    const bool lane = GetMode() == serialgrid::kLaneDisplay;
    // Columns -2 and -1 and rows -2 and -1 are headings and pass this test; anything further out
    // is refused before an index is formed from it.
    if (col >= GetColCount() || row >= GetRowCount() || col < -2 || row < -2)
        return -1;
    if (row < 0)
        return HeadingCell(col, row, cell);
    cell->SetCellTypeEx(kCellStyle);
    if (col == 0) {
        cell->SetText(QString());
        return 0;
    }
    if (col == -2) {
        if (lane)
            cell->SetBorder(0x4000);
        cell->SetText(QString());
        return 0;
    }
    if (col == -1 && !lane) {
        cell->SetText(QString::fromStdString(serialgrid::RowHeadingText(row, GetTriggerRow())));
        cell->SetAlignment(int(kRight));
        return 0;
    }
    // The row's line: a row that cannot be read draws empty.
    if (!LoadLine(row))
        return -1;
    const auto& line = GetLine();
    if (col == -1) {
        cell->SetText(QString::fromStdString(line.empty() ? std::string() : line[0]));
        cell->SetAlignment(int(kRight));
        cell->SetBorder(0x8000);
        return 0;
    }
    // A line may hold fewer texts than the grid has columns.
    if (std::size_t(col) >= line.size())
        return -1;
    cell->SetText(QString::fromStdString(line[std::size_t(col)]));
    cell->SetTextColor(colours_[1]);
    cell->SetAlignment(int(lane ? kCentre : kRight));
    if (!lane && GetHeadings().size() > std::size_t(col) && GetHeadings()[std::size_t(col)] == "  Dir  ") {
        // The direction column is known only by its exact heading, spaces included. The text "1"
        // selects the one arrow style and the colour of slot 0; any other text gets the other
        // style and keeps slot 1.
        const bool up = line[std::size_t(col)] == "1";
        cell->SetCellType(uikit::GridCtrl::kTypeArrow);
        cell->SetCellTypeEx(up ? 0x44000 : 0x48000);
        if (up)
            cell->SetTextColor(colours_[0]);
    }
    if (lane) {
        for (int d = 0; d < 2; ++d)
            if (GetPacketStartCol(d) == col && col != 0) {
                // The class indexes the five-entry colour arrays directly, so it must lie in 0 to
                // 4. Only the cell where a packet starts is coloured, once for each direction.
                const int cls = serialgrid::StartSymbolClass(GetPacketStart(d));
                cell->SetTextColor(classText_[std::size_t(cls)]);
                cell->SetBackColor(classBack_[std::size_t(cls)]);
            }
    }
    ShadeDataCell(col, row, cell);
    return 0;
}
