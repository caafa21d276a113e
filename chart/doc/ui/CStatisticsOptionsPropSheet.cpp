/*
 * Builds the options sheet from its five pages and moves values between the pages and their
 * controls. The caller sets the pages' values, calls Initialize, runs the sheet and reads the
 * values back after OK.
 */
#include "chart/doc/ui/CStatisticsOptionsPropSheet.h"

#include "appbase/FrameServices.h"
#include "chart/doc/ui/CChartOptionsAxisGridPropPg.h"
#include "chart/doc/ui/CChartOptionsMaximumScalePropPg.h"
#include "chart/doc/ui/CChartOptionsMiscPropPg.h"
#include "chart/doc/ui/CStatisticsOptionChartTypePropPg.h"
#include "chart/doc/ui/CStatisticsOptionGeometryPropPg.h"

CStatisticsOptionsPropSheet::CStatisticsOptionsPropSheet(CChartCtrl* chart, QWidget* parent)
    : uikit::PropertySheet(QStringLiteral("Statistics Options"), parent),
      type_(new CStatisticsOptionChartTypePropPg(this)), geometry_(new CStatisticsOptionGeometryPropPg(chart, this)),
      scale_(new CChartOptionsMaximumScalePropPg(this)), axis_(new CChartOptionsAxisGridPropPg(this)),
      misc_(new CChartOptionsMiscPropPg(this))
{
    setObjectName(QStringLiteral("CStatisticsOptionsPropSheet"));
    AddPage(type_);
    AddPage(geometry_);
    AddPage(scale_);
    AddPage(axis_);
    AddPage(misc_);
    // Without a profile store no state key is set.
    if (plat::SettingsStore* store = appbase::FrameServices().GetProfileStore())
        SetStateKey(*store, appbase::FrameServices().GetProfileSectionKey("StatisticsOptionsPropSheet"));
}

CStatisticsOptionsPropSheet::~CStatisticsOptionsPropSheet() = default;

void CStatisticsOptionsPropSheet::Initialize()
{
    type_->Initialize();
    scale_->Initialize();
    axis_->Initialize();
    misc_->Initialize();
}

bool CStatisticsOptionsPropSheet::ReadPages()
{
    type_->ReadControls();
    scale_->ReadControls();
    axis_->ReadControls();
    // Only this page's result decides; the three pages above have read their controls by then,
    // even when this one refuses.
    return misc_->ReadControls();
}

void CStatisticsOptionsPropSheet::accept()
{
    // A refusal returns before the base accept, so the sheet is not closed with OK.
    if (!ReadPages())
        return;
    uikit::PropertySheet::accept();
}
