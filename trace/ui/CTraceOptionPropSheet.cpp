#include "trace/ui/CTraceOptionPropSheet.h"

#include "appbase/FrameServices.h"
#include "trace/ui/CTraceOptionTimeUnitsPropPg.h"
#include "uikit/ModalDialog.h"

#include <QPointer>

CTraceOptionPropSheet::CTraceOptionPropSheet(const QString& caption, QWidget* parent, int firstPage)
    : uikit::PropertySheet(caption, parent, firstPage)
{
    appbase::IFrameServices& services = appbase::FrameServices();
    if (plat::SettingsStore* store = services.GetProfileStore())
        SetStateKey(*store, services.GetProfileSectionKey("TraceOptionsPropertySheet"));
}

int CTraceOptionPropSheet::DoModal() { return uikit::RunModal(*this); }

bool CTraceOptionPropSheet::AskTimeUnits(QWidget& owner, int pageKind, int& timeUnits, int* rulerUnits)
{
    // Over the main window, not the grid: the grid's window may close during
    // the run and would delete the sheet with it.
    CTraceOptionPropSheet sheet(QStringLiteral("Trace Options"), owner.window(), 0);
    auto* page = new CTraceOptionTimeUnitsPropPg(pageKind);
    page->timeUnits = timeUnits;
    if (rulerUnits)
        page->rulerUnits = *rulerUnits;
    sheet.AddPage(page);
    const QPointer<QWidget> alive(&owner);
    if (sheet.DoModal() != 1 || !alive)
        return false;
    timeUnits = page->timeUnits;
    if (rulerUnits)
        *rulerUnits = page->rulerUnits;
    return true;
}
