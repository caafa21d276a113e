#include "trace/serial/ui/CSerialTraceGrid.h"

#include "trace/serial/ui/CSerialTraceDataSource.h"

CSerialTraceGrid::CSerialTraceGrid(ISerialTraceGridHost* host, QWidget* parent) : uikit::GridDragCtrl(parent), host_(host) {}
CSerialTraceGrid::~CSerialTraceGrid() = default;
void CSerialTraceGrid::SetMode(int mode, CSerialTraceDataSource* source) { mode_ = mode; source_ = source; }
void CSerialTraceGrid::ApplyFontMetrics() {}
void CSerialTraceGrid::ApplyDisplayOptions(bool, int, bool, int, bool, bool, bool, bool) {}
void CSerialTraceGrid::LoadColumnsFromTrace(int) {}
void CSerialTraceGrid::StoreColumnsInTrace() {}
bool CSerialTraceGrid::InsertFieldColumn(int, CFieldDefinition*, int) { return false; }
bool CSerialTraceGrid::RemoveFieldColumn(int, int) { return false; }
bool CSerialTraceGrid::MoveFieldColumn(int, int, int) { return false; }
void CSerialTraceGrid::ClearColumnSet(int) {}
std::vector<CFieldDefinition*> CSerialTraceGrid::GetAvailableFields() const { return {}; }
void CSerialTraceGrid::SetDecodeFlags(std::uint32_t set, std::uint32_t clear) { decodeFlags_ = (decodeFlags_ | set) & ~clear; timeUnits_ = decodeFlags_ & 2; }
void CSerialTraceGrid::SetSaveInProgress(bool on) { saveInProgress_ = on; }
void CSerialTraceGrid::SetCompareDocument(void* document, std::int64_t, std::int64_t) { compareDoc_ = document; }
void CSerialTraceGrid::SetFoundList(int, int, const std::vector<std::uint32_t>&, std::int64_t, bool, bool, bool) {}
bool CSerialTraceGrid::IsRowFound(std::int64_t) const { return false; }
std::string CSerialTraceGrid::GetDeltaText(std::int64_t, std::int64_t, int) { return "-"; }
std::vector<int> CSerialTraceGrid::GetSelectedColumnList() { return {}; }
int CSerialTraceGrid::GetSelectionKind() { return 0; }
void CSerialTraceGrid::MoveMarkers(std::int64_t, std::int64_t) {}
void CSerialTraceGrid::WriteDeltaTexts() {}
void CSerialTraceGrid::ShowPacketDetails() {}
void CSerialTraceGrid::UpdateTimeLineMarkers() {}
bool CSerialTraceGrid::FireDetailsTimer() { return false; }
bool CSerialTraceGrid::IsDetailsTimerPending() const { return false; }
void CSerialTraceGrid::CopyToClipboard() {}
serialgrid::CopyData CSerialTraceGrid::MakeCopyData(std::string*) { return {}; }
bool CSerialTraceGrid::CopyLargeSelection(std::string*, serialgrid::CopyData*) { return false; }
void CSerialTraceGrid::DeleteSelectedColumns() {}
void CSerialTraceGrid::InsertColumns() {}
void CSerialTraceGrid::SelectAllCells() {}
void CSerialTraceGrid::OnTraceOptions() {}
void CSerialTraceGrid::OnDecodingAndFormatting() {}
void CSerialTraceGrid::OnSetup() {}
int CSerialTraceGrid::OnCanMove(int, std::int32_t, int, std::int32_t) { return 1; }
void CSerialTraceGrid::OnColChange(int, int) {}
void CSerialTraceGrid::OnRowChange(std::int32_t, std::int32_t) {}
void CSerialTraceGrid::OnTopRowChange(std::int32_t, std::int32_t) {}
void CSerialTraceGrid::OnLClicked(int, std::int32_t, int, const QRect&, const QPoint&, int) {}
void CSerialTraceGrid::OnDClicked(int, std::int32_t, const QRect&, const QPoint&, int) {}
void CSerialTraceGrid::OnTH_LClicked(int, std::int32_t, int, const QRect&, const QPoint&, int) {}
void CSerialTraceGrid::OnTH_DClicked(int, std::int32_t, const QRect&, const QPoint&, int) {}
void CSerialTraceGrid::OnSH_LClicked(int, std::int32_t, int, const QRect&, const QPoint&, int) {}
void CSerialTraceGrid::OnKeyDown(int*, int) {}
int CSerialTraceGrid::OnHint(int, std::int32_t, int, QString*) { return 0; }
int CSerialTraceGrid::OnTH_Hint(int, std::int32_t, int, QString*) { return 0; }
int CSerialTraceGrid::OnSH_Hint(int, std::int32_t, int, QString*) { return 0; }
int CSerialTraceGrid::OnCanColSwap(int, int) { return 0; }
void CSerialTraceGrid::OnColSwapped(int, int) {}
void CSerialTraceGrid::wheelEvent(QWheelEvent* event) { uikit::GridDragCtrl::wheelEvent(event); }
void CSerialTraceGrid::mousePressEvent(QMouseEvent* event) { uikit::GridDragCtrl::mousePressEvent(event); }
void CSerialTraceGrid::mouseReleaseEvent(QMouseEvent* event) { uikit::GridDragCtrl::mouseReleaseEvent(event); }
void CSerialTraceGrid::contextMenuEvent(QContextMenuEvent* event) { uikit::GridDragCtrl::contextMenuEvent(event); }
