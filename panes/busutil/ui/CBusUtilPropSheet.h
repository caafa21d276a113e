#pragma once
// "Bus Utilization Meter Options": the sheet of the "Views" page, without
// Help and Apply; with a state key it keeps its size and page.

#include "panes/busutil/ui/CBusUtilViewPropPg.h"
#include "uikit/PropertySheet.h"

class CBusUtilPropSheet : public uikit::PropertySheet {
    Q_OBJECT
public:
    explicit CBusUtilPropSheet(QWidget* parent = nullptr);

    CBusUtilViewPropPg& ViewPage() const { return *page_; }

private:
    CBusUtilViewPropPg* page_;   // a child of the sheet
};
