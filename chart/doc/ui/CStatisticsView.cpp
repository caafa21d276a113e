/*
 * Shows one chart of a statistics document and keeps its display settings in a view record. Before
 * the control paints, it calls Refill, which fills the chart from the document's samples and the
 * record and then applies the colours and the font. Commands therefore change the record and ask
 * for a repaint; they do not draw themselves. The settings live in the profile under a section
 * chosen by the chart definition, so they have to be saved before the record is bound to another
 * chart.
 */
#include "chart/doc/ui/CStatisticsView.h"

#include "appbase/FrameServices.h"
#include "comm/HwInfo.h"
#include "chart/cf_ChartView.h"
#include "chart/cf_ChartData.h"
#include "chart/cf_DrawAttr.h"
#include "chart/cf_ChartEngine.h"
#include "chart/cf_TextStyle.h"
#include "appbase/OptionSettings.h"
#include "chart/doc/ChartProfile.h"
#include "chart/doc/StatisticsChartFill.h"
#include "chart/doc/ui/CStatisticsChartViewDlg.h"
#include "chart/doc/ui/CStatisticsDoc.h"
#include "chart/doc/ui/ChartPlayHost.h"
#include "chart/doc/ChartOptionRules.h"
#include "chart/doc/ui/CChartOptionsAxisGridPropPg.h"
#include "chart/doc/ui/CChartOptionsMaximumScalePropPg.h"
#include "chart/doc/ui/CChartOptionsMiscPropPg.h"
#include "chart/doc/ui/CStatisticsOptionChartTypePropPg.h"
#include "chart/doc/ui/CStatisticsOptionGeometryPropPg.h"
#include "chart/doc/ui/CStatisticsOptionsPropSheet.h"
#include "chart/ui/CStatisticsChartCtrl.h"
#include "chart/ui/bf_QtDisplay.h"
#include "platform/Text.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "uikit/CommandMenu.h"
#include "uikit/DocTemplate.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/ModalDialog.h"

#include <QContextMenuEvent>
#include <QFontInfo>
#include <QImage>
#include <QMenu>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// One hook serves all views. It is a function-local static, so it exists from the first call on,
// and the returned reference lets SetMenuHook assign to it.
CStatisticsView::MenuHook& ViewMenuHook()
{
    static CStatisticsView::MenuHook hook;
    return hook;
}

// The lambdas capture nothing and ask for the frame services at each call, so the returned object
// may outlive this function.
chartdoc::ChartProfileIO FrameProfile()
{
    chartdoc::ChartProfileIO io;
    io.getInt = [](const std::string& s, const std::string& k, std::uint32_t f) {
        return appbase::FrameServices().GetProfileInt(s, k, f);
    };
    io.putInt = [](const std::string& s, const std::string& k, std::uint32_t v) {
        appbase::FrameServices().WriteProfileInt(s, k, v);
    };
    io.getString = [](const std::string& s, const std::string& k, const std::string& f) {
        return appbase::FrameServices().GetProfileString(s, k, f);
    };
    io.putString = [](const std::string& s, const std::string& k, const std::string& v) {
        appbase::FrameServices().WriteProfileString(s, k, v);
    };
    return io;
}

} // namespace

// Passing an empty hook brings back the normal run of the popup menu.
void CStatisticsView::SetMenuHook(MenuHook hook) { ViewMenuHook() = std::move(hook); }

CStatisticsView::CStatisticsView(uikit::Document* document)
    : uikit::View(document), ctrl_(new CStatisticsChartCtrl(this))
{
    // As the chart window is created: a column chart in 3-D holding 0.
    ctrl_->setProperty("controlId", 2127);
    // The chart has to exist before AddValue, which does nothing without one, and before GetChart,
    // which dereferences the pointer unchecked.
    ctrl_->CreateChartView(3, 2, 1);
    ctrl_->AddValue(1, 0);
    ctrl_->SetPrepareHook([this] { Refill(); });
    // With this policy Qt leaves the context menu to the parent widget, so a right click on the
    // control reaches this view's contextMenuEvent.
    ctrl_->setContextMenuPolicy(Qt::NoContextMenu);
    // The control covers the whole view, so the view learns of the pointer entering and leaving
    // through this filter.
    ctrl_->installEventFilter(this);
    // The angles the mouse turned the chart to are the view's own from now
    // on: the next paint, the profile and the chart file keep them.
    connect(ctrl_, &CStatisticsChartCtrl::viewAnglesTurned, this, [this] {
        record_.dViewXAngle = GetChart().GetViewAngleX();
        record_.dViewYAngle = GetChart().GetViewAngleY();
    });
    OnCommand(kCmdStatisticsChart, [this] { OnStatisticsChart(); });
    OnCommand(kCmdCustomize, [] { appbase::FrameServices().ShowCustomizePage(3); });
    OnCommand(kCmdChartPlay, [this] { OnChartPlayControl(); });
    OnCommand(kCmdOptions, [this] { OnOptions(); });
    OnCommand(res::ID_FILE_PRINT, [this] { OnFilePrint(); });
}

CStatisticsView::~CStatisticsView()
{
    // A negative index means that no chart was ever bound, and then there are no settings to keep.
    if (record_.chartIndex >= 0)
        SaveChartSettings();
}

CStatisticsDoc* CStatisticsView::GetStatisticsDoc() const
{
    // Gives null for a missing document and for one of another type, which is why the callers test
    // the result.
    return dynamic_cast<CStatisticsDoc*>(GetDocument());
}

cf_ChartView& CStatisticsView::GetChart() { return *ctrl_->GetChartView(); }

void CStatisticsView::OnInitialUpdate()
{
    CStatisticsDoc* doc = GetStatisticsDoc();
    if (!doc)
        return;
    // A view opened by a file load takes the record read for its place.
    const auto& views = doc->Views();
    const auto& loaded = doc->GetLoadedViewRecords();
    // Views and records are matched by position: the second view takes loaded[1]. A view beyond
    // the last record keeps the record it has.
    for (std::size_t k = 0; k < views.size() && k < loaded.size(); ++k) {
        if (views[k] == this)
            record_ = loaded[k];
    }
    // The first window of a loaded file opens one more per further record.
    if (views.size() == 1 && doc->GetDocTemplate()) {
        // The count is taken once, when the loop starts. The test for a single view keeps the
        // windows opened here from opening further ones in their turn.
        for (std::size_t n = doc->TakeWindowsToOpen(); n > 0; --n) {
            uikit::MdiChildFrame* frame = doc->GetDocTemplate()->CreateNewFrame(doc);
            if (!frame)
                break;
            frame->InitialUpdateFrame();
        }
    }
}

void CStatisticsView::OnUpdate()
{
    if (uikit::MdiChildFrame* frame = uikit::MdiChildFrame::FrameOf(this))
        frame->UpdateTitle();
    ctrl_->update();
}

std::string CStatisticsView::GetChartTitle() const
{
    const CStatisticsDoc* doc = GetStatisticsDoc();
    // No document or no definition at the index gives an empty title, which FrameTitle takes as
    // "no chart".
    const CStatisticsChartDefinition* chart = doc ? doc->Samples().GetChartDefinition(record_.chartIndex) : nullptr;
    if (!chart)
        return {};
    return chartdoc::ChartTitle(&chart->GetName());
}

bool CStatisticsView::ShowsRecordedCounters() const
{
    // The PCI Express simulator sends the counters of a recorded chart file
    // over and over, whatever the setup counts. Without a connection the
    // frame's record is no simulator's.
    const CStatisticsDoc* doc = GetStatisticsDoc();
    if (!doc || !doc->IsLive())
        return false;
    const HwInfo_T hw = appbase::FrameServices().GetHwInfo();
    // Both conditions are needed: the simulator capability must be set and the product must not be
    // of the PXA25x generation.
    return (hw.capabilityFlags & kHwCapSimulator) != 0 && !IsPxa25xGeneration(hw.productType);
}

std::string CStatisticsView::FrameTitle() const
{
    const CStatisticsDoc* doc = GetStatisticsDoc();
    if (!doc)
        return {};
    const std::string title = GetChartTitle();
    if (!title.empty()) {
        // Asking for the title has this side effect. The host takes a document it may change,
        // hence the const_cast in a const method.
        if (IChartPlayHost* host = IChartPlayHost::Get())
            host->SetChartPlayDocument(const_cast<CStatisticsDoc*>(doc));
        return doc->GetTitle() + title + (ShowsRecordedCounters() ? kRecordedNote : "");
    }
    // Without a chart: the window's number when the document has more.
    const auto& views = doc->Views();
    // Numbers start at 1 and appear only with two or more views: the second window of a document
    // titled "Stat" becomes "Stat:2", while a single window stays "Stat".
    if (views.size() > 1)
        for (std::size_t k = 0; k < views.size(); ++k)
            if (views[k] == this)
                return plat::Format("%s:%zu", doc->GetTitle().c_str(), k + 1);
    return doc->GetTitle();
}

// The section follows the chart index now in the record, so loading and saving both depend on that
// index being right when they call this.
std::string CStatisticsView::ProfileSection() const
{
    const CStatisticsDoc* doc = GetStatisticsDoc();
    const CStatisticsChartDefinition* chart = doc ? doc->Samples().GetChartDefinition(record_.chartIndex) : nullptr;
    return chartdoc::ChartProfileSection(chart ? &chart->GetName() : nullptr);
}

void CStatisticsView::LoadChartSettings(int chartIndex)
{
    // The index is stored first because ProfileSection and the title are worked out from it.
    record_.chartIndex = chartIndex;
    CStatisticsDoc* doc = GetStatisticsDoc();
    CStatisticsChartDefinition* chart = doc ? doc->Samples().GetChartDefinition(chartIndex) : nullptr;
    // The definition's present count goes in as the starting value and comes back as the profile
    // leaves it. The 5 is only a filler: without a chart neither the profile call nor a definition
    // receives it.
    std::uint32_t visible = chart ? chart->GetVisibleSamples() : 5;
    chartdoc::LoadChartProfile(FrameProfile(), ProfileSection(), record_, chart ? &visible : nullptr);
    if (chart)
        chart->SetVisibleSamples(visible);
    OnUpdate();
}

// Writes the record under the section of the chart it is bound to, together with the visible
// sample count, which is kept in the definition. Call it before changing the index, or one chart's
// settings land in another's section.
void CStatisticsView::SaveChartSettings() const
{
    const CStatisticsDoc* doc = GetStatisticsDoc();
    const CStatisticsChartDefinition* chart = doc ? doc->Samples().GetChartDefinition(record_.chartIndex) : nullptr;
    const std::uint32_t visible = chart ? chart->GetVisibleSamples() : 0;
    chartdoc::SaveChartProfile(FrameProfile(), ProfileSection(), record_, chart ? &visible : nullptr);
}

void CStatisticsView::Refill()
{
    const CStatisticsDoc* doc = GetStatisticsDoc();
    // Without a document the fill is skipped and the overlay stays empty, so the calls below also
    // take away the old title and legend.
    chartdoc::ChartOverlay overlay;
    // A view without a chart, or a document without samples, draws nothing.
    const bool drawn = doc && chartdoc::FillStatisticsChart(GetChart(), doc->Samples(), record_, &overlay);
    ctrl_->SetChartShown(drawn);
    ctrl_->SetTitle(overlay.title);
    // Legend lines are appended, so without this each paint would add them again.
    ctrl_->ClearLegend();
    for (const std::string& line : overlay.legend)
        ctrl_->AddLegendLine(line);
    for (const std::string& line : overlay.details)
        ctrl_->AddLegendDetail(line);
    // This runs as part of a paint. Passing true would call update() from here and so request the
    // next paint over and over.
    if (drawn)
        ApplyChartColors(false);
}

void CStatisticsView::ApplyChartColors(bool repaint)
{
    const appbase::ChartOptions options = appbase::FrameServices().GetChartOptions();
    cf_ChartView& chart = GetChart();
    std::array<bf_Color, 16> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = options.colors[i];
    chart.GetData().SetPalette(palette, 0);
    const int sets = chart.GetData().GetDataSetCount();
    // Data sets count from 1 and the sixteen fill colours repeat: set 1 takes colour 0, set 16
    // takes colour 15, and set 17 takes (17 - 1) % 16 = 0 again.
    for (int i = 1; i <= sets; ++i)
        if (cf_DrawAttr* attr = chart.GetDataSetAttributes(i))
            attr->SetFillColor(options.colors[static_cast<std::size_t>((i - 1) % 16)]);
    if (cf_ChartEngine* engine = chart.GetEngine()) {
        engine->SetLeftWallColor(options.colors[16]);
        engine->SetFloorColor(options.colors[17]);
        engine->SetBackWallColor(options.colors[18]);
    }
    // Axis labels are numbered 1 to 6; a number without attributes is skipped.
    for (int n = 1; n <= 6; ++n)
        if (cf_DrawAttr* attr = chart.GetAxisLabelAttributes(n))
            attr->SetLineColor(options.colors[19]);
    ApplyChartFont(options.font);
    if (repaint)
        ctrl_->update();
}

QImage CStatisticsView::RenderChart(const QSize& size) { return ctrl_->Render(size); }

void CStatisticsView::ApplyChartFont(const appbase::FontInfo& font)
{
    bf_FontDesc desc;
    // Equality with this font is how the options say that no font was chosen.
    if (font == appbase::TimesFont()) {
        // The page's default font: the window's font, at its own size (sized
        // from the window, the texts came out a few pixels high on a chart
        // of usual size).
        const QFontInfo info(this->font());
        desc.faceName = "SystemVariable";
        desc.height = -std::max(info.pixelSize(), kMinChartTextPixels);   // the character height
        desc.weight = 400;
        desc.pitchAndFamily = BF_VARIABLE_PITCH;
    } else {
        // The chosen font: its points at the screen's resolution.
        const int points = font.pointSize > 0 ? font.pointSize : 10;
        // At 96 dots per inch, 10 points give 10 * 96 / 72 = 13.33, rounded to 13, and the height
        // becomes -13. With 6 points the result is 8, which the minimum raises to 11. A size of
        // zero or below counts as 10 points.
        const int pixels = static_cast<int>(std::lround(points * logicalDpiY() / 72.0));
        // A Windows font face name holds at most 31 characters besides its terminator, so a longer
        // name is cut.
        desc.faceName = font.face.substr(0, 31);
        desc.height = -std::max(pixels, kMinChartTextPixels);
        desc.weight = font.weight;
        desc.italic = font.italic ? 1 : 0;
        desc.pitchAndFamily = font.fixedPitch ? (int{BF_FIXED_PITCH} | int{BF_FF_MODERN}) : (int{BF_VARIABLE_PITCH} | int{BF_FF_ROMAN});
    }
    // Kept so that GetChartFont can give the same font to texts that are not styled here.
    chartFont_ = desc;
    cf_ChartView& chart = GetChart();
    // Thirteen styles in all: the caption, then a label style and a title style for each of the
    // six axis numbers. The chart may return null for some, and those are passed over.
    std::vector<cf_TextStyle*> styles{chart.GetCaptionStyle(1)};
    for (int n = 1; n <= 6; ++n) {
        styles.push_back(chart.GetAxisLabelTextStyle(n));
        styles.push_back(chart.GetAxisTitleStyle(n));
    }
    for (cf_TextStyle* style : styles) {
        if (!style)
            continue;
        style->SetFontDescription(desc);
        style->SetScalingMode(0);
    }
}

bool CStatisticsView::eventFilter(QObject* watched, QEvent* event)
{
    // Over a 3-D chart the status bar says how to turn it.
    if (watched == ctrl_ && event->type() == QEvent::Enter && record_.eDisplayMode == 2 && record_.chartIndex >= 0) {
        appbase::FrameServices().SetStatusText(kTurnHint, false);
        // Remembers that the text in the status bar is this view's. Leave tests this flag and not
        // the display mode, so the hint also goes away when the chart was switched to 2-D under
        // the pointer, and a text set by others is not overwritten when no hint was shown.
        hintShown_ = true;
    } else if (watched == ctrl_ && event->type() == QEvent::Leave && hintShown_) {
        appbase::FrameServices().SetStatusText("Ready", false);
        hintShown_ = false;
    }
    // The filter only watches; the base class decides whether the event goes on to the control.
    return uikit::View::eventFilter(watched, event);
}

void CStatisticsView::resizeEvent(QResizeEvent* event)
{
    uikit::View::resizeEvent(event);
    // The control is in no layout, so it is fitted to the view by hand at each resize.
    ctrl_->setGeometry(rect());
}

bool CStatisticsView::OnStatisticsChart()
{
    CStatisticsDoc* doc = GetStatisticsDoc();
    if (!doc)
        return false;
    CStatisticsChartViewDlg dialog(window());
    // The index runs until GetChartDefinition returns null, so the position of a name in the
    // dialog is the chart index that comes back in chosen.
    for (int k = 0; const CStatisticsChartDefinition* chart = doc->Samples().GetChartDefinition(k); ++k)
        dialog.AddChartName(chart->GetName());
    dialog.chosen = record_.chartIndex;
    // Cancel, no selection and the chart already shown all end here with nothing saved or
    // reloaded.
    if (uikit::RunModal(dialog) != QDialog::Accepted || dialog.chosen < 0 || dialog.chosen == record_.chartIndex)
        return false;
    // Saved while the record still holds the old chart's index and settings, because
    // LoadChartSettings overwrites both.
    SaveChartSettings();
    const CStatisticsChartDefinition* next = doc->Samples().GetChartDefinition(dialog.chosen);
    // Read from the old record for the same reason: after the load the type may be another one.
    // Types 5 and 9 are the pie types.
    const bool showingPie = record_.eChartType == 5 || record_.eChartType == 9;
    doc->SetPlayPosition(0);
    LoadChartSettings(dialog.chosen);
    // A pie shown for a chart that is no pie chart becomes a column chart.
    if (showingPie && next && !chartdoc::IsPieChart(*next))
        record_.eChartType = 3;
    OnUpdate();
    return true;
}

// The change goes into the record only. It reaches the profile with the next save, at the latest
// when the view is destroyed with a chart bound.
void CStatisticsView::SetChartTypeAndMode(int type, int mode)
{
    record_.eChartType = type;
    record_.eDisplayMode = mode;
    OnUpdate();
}

bool CStatisticsView::OnOptions()
{
    CStatisticsDoc* doc = GetStatisticsDoc();
    CStatisticsChartDefinition* chart = doc ? doc->Samples().GetChartDefinition(record_.chartIndex) : nullptr;
    if (!chart)
        return false;
    // The sheet gets the control itself for its geometry page. The record is not touched until OK,
    // so a cancelled sheet only needs a repaint to show the stored settings.
    CStatisticsOptionsPropSheet sheet(ctrl_, window());
    CStatisticsOptionChartTypePropPg& type = sheet.TypePage();
    // Any mode other than 1 counts as 3-D here, and after OK a 3-D choice is written back as 2.
    type.threeD = record_.eDisplayMode != 1;
    type.typeIndex = chartdoc::TypeIndexOfChartType(record_.eChartType);
    type.piesAllowed = chartdoc::IsPieChart(*chart);
    CStatisticsOptionGeometryPropPg& geometry = sheet.GeometryPage();
    geometry.matchProportions = record_.bMatchProportions != 0;
    geometry.perspective = record_.iPerspectivePos;
    geometry.heightWidth = record_.dPropHWRatio;
    geometry.depthWidth = record_.dPropDWRatio;
    geometry.angleX = record_.dViewXAngle;
    geometry.angleY = record_.dViewYAngle;
    sheet.ScalePage().index = record_.eMaxScaleIdx;
    sheet.ScalePage().SetTexts(chartdoc::MaxScaleTexts(chart->GetMaxValue(), chart->GetUnit()));
    // The order of these pointers gives each flag its place on the axis page. The list used after
    // OK must keep the same order, or the settings change places.
    const std::int32_t* flags[7] = {&record_.bXback, &record_.bXbottom, &record_.bXgrid, &record_.bYback,
                                    &record_.bYfront, &record_.bYgrid, &record_.bZgrid};
    for (std::size_t i = 0; i < 7; ++i)
        sheet.AxisPage().flags[i] = *flags[i] != 0;
    sheet.MiscPage().legend = record_.eChartLegend;
    sheet.MiscPage().visibleSamples = chart->GetVisibleSamples();
    // Has to follow the assignments above, because it fills the controls from the pages' values.
    sheet.Initialize();
    if (uikit::RunModal(sheet) != QDialog::Accepted) {
        OnUpdate();   // the chart shows the stored settings again
        return false;
    }
    record_.eDisplayMode = type.threeD ? 2 : 1;
    // A negative index means that the page has no selection, and the stored type stays. The scale
    // and legend indexes below are treated alike.
    if (type.typeIndex >= 0)
        record_.eChartType = chartdoc::ChartTypeOfIndex(type.typeIndex);
    record_.bMatchProportions = geometry.matchProportions ? 1 : 0;
    record_.iPerspectivePos = geometry.perspective;
    record_.dPropHWRatio = geometry.heightWidth;
    record_.dPropDWRatio = geometry.depthWidth;
    record_.dViewXAngle = geometry.angleX;
    record_.dViewYAngle = geometry.angleY;
    std::int32_t* out[7] = {&record_.bXback, &record_.bXbottom, &record_.bXgrid, &record_.bYback,
                            &record_.bYfront, &record_.bYgrid, &record_.bZgrid};
    for (std::size_t i = 0; i < 7; ++i)
        *out[i] = sheet.AxisPage().flags[i] ? 1 : 0;
    if (sheet.ScalePage().index >= 0)
        record_.eMaxScaleIdx = sheet.ScalePage().index;
    if (sheet.MiscPage().legend >= 0)
        record_.eChartLegend = sheet.MiscPage().legend;
    // The count belongs to the chart definition and not to the view record, so another view
    // showing this definition uses the new count as well.
    chart->SetVisibleSamples(sheet.MiscPage().visibleSamples);
    // Comes after the count is set, since the save reads it back from the definition.
    SaveChartSettings();
    OnUpdate();
    return true;
}

void CStatisticsView::OnChartPlayControl()
{
    IChartPlayHost* host = IChartPlayHost::Get();
    if (!host)
        return;
    // The dialog is created first so that there is one to receive the document in the next call.
    host->ShowChartPlayDialog();
    host->SetChartPlayDocument(GetStatisticsDoc());
}

void CStatisticsView::ShowPopupMenu(const QPoint& point)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupStatisticsChart"));
    // A chosen item goes through OnCmdMsg by its id, so the handlers registered in the constructor
    // serve the popup as well.
    const auto run = [this](unsigned id) { OnCmdMsg(res::Id(id)); };
    uikit::AddCommandMenuItems(menu,
                               {
                                   {kCmdStatisticsChart, "Statistics &Chart..."},
                                   {kCmdChartPlay, "Chart &Play Control..."},
                                   {0, nullptr},
                                   {kCmdOptions, "&Options..."},
                                   {kCmdCustomize, "C&ustomize..."},
                               },
                               run);
    // The hook receives the filled menu, which is a local of this function, so it must not keep a
    // reference to it.
    if (ViewMenuHook()) {
        ViewMenuHook()(menu);
        return;
    }
    // The point is in the view's coordinates, while exec expects a position on the screen.
    menu.exec(mapToGlobal(point));
}

void CStatisticsView::contextMenuEvent(QContextMenuEvent* event) { ShowPopupMenu(event->pos()); }

int CStatisticsView::Print(QPagedPaintDevice& device)
{
    const CStatisticsDoc* doc = GetStatisticsDoc();
    if (!doc)
        return 0;
    // A device that reports no resolution is treated as one of 300 dots per inch.
    const int dpi = device.logicalDpiX() > 0 ? device.logicalDpiX() : 300;
    ctrl_->PreparePrinting(dpi);
    QPainter painter(&device);
    const QRect page(0, 0, device.width(), device.height());
    const std::string heading = doc->GetPathName().empty() ? doc->GetTitle() : doc->GetPathName();
    painter.drawText(page, Qt::AlignHCenter | Qt::AlignTop, QString::fromStdString(heading));
    // Half an inch free on each side.
    const int inset = dpi / 2;
    // Render calls the prepare hook, but printing does not go through Render, so the chart is
    // brought up to date here. At 600 dots per inch the inset is 300, and a page of 4800 by 6400
    // leaves 4200 by 5800 for the chart.
    Refill();
    ctrl_->PrintChart(painter, page.adjusted(inset, inset, -inset, -inset), dpi);
    // Ends the painting while the device is still in use here, so the page is complete when the
    // caller gets the count of 1.
    painter.end();
    return 1;
}

void CStatisticsView::OnFilePrint()
{
    // The dialog writes the user's choices into this printer, which Print then draws on, so it has
    // to outlive both.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, window());
    if (uikit::RunModal(dialog) == QDialog::Accepted)
        Print(printer);
}
