#pragma once
// "Trace Options": the modal sheet of the trace grids' display options. Its
// size, place and active page are kept under "TraceOptionsPropertySheet".
// The sheet shows no Apply button.

#include "uikit/PropertySheet.h"

class CTraceOptionPropSheet : public uikit::PropertySheet {
    Q_OBJECT
public:
    CTraceOptionPropSheet(const QString& caption, QWidget* parent = nullptr, int firstPage = 0);
    // 1 OK, 2 Cancel.
    int DoModal();
};
