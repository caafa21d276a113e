#pragma once
// The search sheet over a serial trace view: the field page's host and the
// binding of the sheet's Packets page to the view's trace.

#include "search/ui/CSearchPropPg.h"

class CMainFrame;
class CSearchPropSheet;
class CSerialTraceView;

namespace serialsheet {

// The field page's host: the view's setup, its searches run by the trace.
CSearchSheetHost SheetHost(CMainFrame& frame, CSerialTraceView* view);
// Binds the Packets page to the view (null: unbound); its searches go to
// the view's trace.
void BindPacketPage(CMainFrame& frame, CSearchPropSheet& sheet, CSerialTraceView* view);
// The field page's packet editor in the packet colours and the event font
// of the options, as the setup windows show packets.
void ApplyPacketDisplayOptions(CMainFrame& frame, CSearchPropSheet& sheet, CSerialTraceView* view);

} // namespace serialsheet
