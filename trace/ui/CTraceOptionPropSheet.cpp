#include "trace/ui/CTraceOptionPropSheet.h"

#include "appbase/FrameServices.h"
#include "uikit/ModalDialog.h"

CTraceOptionPropSheet::CTraceOptionPropSheet(const QString& caption, QWidget* parent, int firstPage)
    : uikit::PropertySheet(caption, parent, firstPage)
{
    appbase::IFrameServices& services = appbase::FrameServices();
    if (plat::SettingsStore* store = services.GetProfileStore())
        SetStateKey(*store, services.GetProfileSectionKey("TraceOptionsPropertySheet"));
}

int CTraceOptionPropSheet::DoModal() { return uikit::RunModal(*this); }
