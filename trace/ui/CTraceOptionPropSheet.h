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

    // Asks for the time units of a trace window's grid (and for the ruler's
    // units, given `rulerUnits`) on a time units page of `pageKind`; the
    // answers as the page leaves them (-1 none checked). True when OK was
    // chosen and `owner` still lives: a trace window closed while the sheet
    // asks (the device going, a connection event) takes its grid along.
    static bool AskTimeUnits(QWidget& owner, int pageKind, int& timeUnits, int* rulerUnits = nullptr);
};
