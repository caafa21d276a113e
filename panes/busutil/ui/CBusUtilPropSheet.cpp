/*
 * Builds the options sheet around one page that the sheet owns as its parent.
 */
#include "panes/busutil/ui/CBusUtilPropSheet.h"

CBusUtilPropSheet::CBusUtilPropSheet(QWidget* parent)
    : uikit::PropertySheet("Bus Utilization Meter Options", parent), page_(new CBusUtilViewPropPg(this)) {
    AddPage(page_);
}
