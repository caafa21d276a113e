#include "trace/serial/ui/CSerialTraceDataSource.h"

CSerialTraceDataSource::CSerialTraceDataSource() = default;
CSerialTraceDataSource::~CSerialTraceDataSource() = default;
void CSerialTraceDataSource::SetPacketClasses(const std::vector<std::string>&, const std::vector<QColor>&,
                                              const std::vector<QColor>&) {}
QColor CSerialTraceDataSource::GetPacketClassColor(int) const { return QColor(255, 255, 255); }
QColor CSerialTraceDataSource::GetPacketClassTextColor(int) const { return QColor(0, 0, 0); }
void CSerialTraceDataSource::SetCompareTrace(CSerialTraceDataSource*, std::int64_t, std::int64_t) {}
int CSerialTraceDataSource::Refresh() { return 0; }
int CSerialTraceDataSource::GetCell(int, std::int32_t, uikit::GridCell*) { return -1; }
std::int32_t CSerialTraceDataSource::GetNumRows() { return 0; }
int CSerialTraceDataSource::GetNumCols() { return 0; }
