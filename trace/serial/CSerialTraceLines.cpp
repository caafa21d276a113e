#include "trace/serial/CSerialTraceLines.h"

CSerialTraceLines::CSerialTraceLines() = default;
CSerialTraceLines::~CSerialTraceLines() = default;
void CSerialTraceLines::SetTrace(CSerialTrace* trace) { trace_ = trace; }
void CSerialTraceLines::SetMode(int mode) { mode_ = mode; }
void CSerialTraceLines::SetColumns(const std::vector<CTraceField*>* columns) { columns_ = columns; }
void CSerialTraceLines::SetDecodeFlags(std::uint32_t flags) { decodeFlags_ = flags; }
void CSerialTraceLines::SetAbsTimeZero(std::int64_t packet) { absTimeZero_ = packet; }
void CSerialTraceLines::SetColumnWidths(ColumnWidth width, int digitsWidth) { columnWidth_ = std::move(width); digitsWidth_ = digitsWidth; }
void CSerialTraceLines::Refresh() {}
std::int64_t CSerialTraceLines::RowToPacketIndex(std::int64_t row) { return row; }
std::int64_t CSerialTraceLines::PacketToRow(std::int64_t packet, bool, int) { return packet; }
std::int64_t CSerialTraceLines::GetTriggerRow() { return -1; }
std::int64_t CSerialTraceLines::GetRowSymbolTime(std::int64_t) { return 0; }
std::int64_t CSerialTraceLines::GetRowTimeStamp(std::int64_t) { return 0; }
bool CSerialTraceLines::LoadLine(std::int64_t) { return false; }
std::string CSerialTraceLines::GetCellHint(int, std::int64_t) { return {}; }
void CSerialTraceLines::SetCompare(CSerialTraceLines* other, std::int64_t, std::int64_t) { compare_ = other; }
bool CSerialTraceLines::ReadPacket(std::uint32_t, int, std::uint8_t*, CSerialTraceCache::PacketData&) { return false; }
SerialLaneLine_T CSerialTraceLines::ReadLaneLine(std::int64_t) { return {}; }
