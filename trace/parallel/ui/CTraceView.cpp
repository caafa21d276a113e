#include "trace/parallel/ui/CTraceView.h"

#include "trace/ui/FrameActivation.h"

#include "appbase/FrameServices.h"
#include "appbase/ui/OptionFont.h"
#include "model/CModelDefinition.h"
#include "platform/SettingsStore.h"
#include "platform/Text.h"
#include "trace/CQBTrace.h"
#include "trace/TraceFindFeedback.h"
#include "trace/TraceMessages.h"
#include "trace/parallel/TraceRowVisibility.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/parallel/ui/CTraceGrid.h"
#include "setup/analyzer/CSetup.h"
#include "uikit/ColorRef.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/MdiFrame.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>
#include <QLabel>
#include <QMdiArea>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr const char* kCustomizeTraceKey = "Software\\TRELAX\\Quorbit5\\CustomizeTracePage";
const char* const kDeltaCaptionTexts[4] = {"X-T:", "X-Y:", "X-Z:", "Y-Z:"};

QToolButton* MakeBarButton(QWidget* parent, const QString& text, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setCheckable(true);
    b->setAutoRaise(true);
    return b;
}

} // namespace

CTraceView::CTraceView(uikit::Document* document) : uikit::View(document), hadDocument_(document != nullptr)
{
    setMinimumSize(200, 120);
    bar_ = new QWidget(this);
    for (int i = 0; i < 4; ++i) {
        deltaCaptions_[i] = new QLabel(QString::fromLatin1(kDeltaCaptionTexts[i]), bar_);
        deltaCaptions_[i]->setStyleSheet(QStringLiteral("color: #0000A8"));
        deltaValues_[i] = new QLabel(bar_);
        deltaValues_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        deltaValues_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    filterIndicator_ = new QLabel(bar_);
    filterIndicator_->setObjectName(QStringLiteral("FilterIndicator"));
    filterIndicator_->setStyleSheet(QStringLiteral("color: #C00000; font-weight: bold"));
    filterIndicator_->setToolTip(QStringLiteral("Lines are filtered out of the list: Reset in Search & Filter "
                                                "Patterns and the Filter commands show them again"));
    filterIndicator_->hide();
    zoomCaption_ = new QLabel(QStringLiteral("Zoom"), bar_);
    zoomCaption_->setStyleSheet(QStringLiteral("color: #0000A8"));
    zoomBar_ = new QScrollBar(Qt::Horizontal, bar_);
    zoomBar_->setRange(2, 300);
    zoomBar_->setPageStep(10);
    viewTypeButton_ = MakeBarButton(bar_, QStringLiteral("W"), QStringLiteral("Change to Waveform View"));
    viewTypeButton_->setCheckable(false);
    gridLinesButton_ = MakeBarButton(bar_, QStringLiteral("#"), QStringLiteral("Toggle grid lines around each cell"));
    for (int k = 0; k < 3; ++k) {
        const QChar name = QChar('X' + k);
        markerButtons_[k] = MakeBarButton(bar_, QString(name),
                                          QString::fromStdString(plat::Format(
                                              "Set marker %c as the active marker (0)", char('X' + k))));
        connect(markerButtons_[k], &QToolButton::clicked, this, [this, k] { OnMarkerClicked(k); });
    }
    markerButtons_[0]->setChecked(true);
    connect(viewTypeButton_, &QToolButton::clicked, this, [this] { OnWaveformView(); });
    connect(gridLinesButton_, &QToolButton::clicked, this, [this] { OnGridLinesClicked(); });
    connect(zoomBar_, &QScrollBar::valueChanged, this, [this](int v) { OnZoomChanged(v); });

    grid_ = new CTraceGrid(this, this);
    grid_->setObjectName(QStringLiteral("TraceGrid"));
    connect(grid_, &CTraceGrid::RowsRefreshed, this, [this] { UpdateFilterIndicator(); });
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    progress_->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: #00C000; }"));
    progress_->hide();
    bar_->hide();
    grid_->hide();
    // The heading-hints option switches the bar buttons' tooltips.
    viewTypeButton_->installEventFilter(this);
    gridLinesButton_->installEventFilter(this);
    for (QToolButton* b : markerButtons_)
        b->installEventFilter(this);
    ApplyCustomizeSettings(false);
    RegisterCommands();
    RegisterSearchCommands();

    busHandler_ = plat::MessageBus::Main().AddHandler(10, [this](plat::BusMessage& m) {
        if (m.id != WM_TRACE_READY && m.id != WM_TRACE_BLOCK_CACHED && m.id != WM_TRACE_SEARCH_RESULT)
            return false;
        CTraceDoc* doc = TraceDocument();
        const CTraceMessageTag* tag = TraceMessageTagOf(m);
        if (!doc || !tag || tag->traceId != doc->GetTrace().GetTraceId())
            return false;
        if (m.id == WM_TRACE_SEARCH_RESULT) {
            // The result list of a search this view asked for.
            const CTraceSearchResults* found = TraceSearchResultsOf(m);
            if (!found || tag->receiver != static_cast<const void*>(this))
                return false;
            OnSearchResults(found->results);
            return true;
        }
        if (m.id == WM_TRACE_READY) {
            ++readyCount_;
            OnTraceReady();
        } else if (ready_) {
            // More data arrived: repaint, and in the list view fit the columns again.
            if (!grid_->IsWaveformView())
                grid_->BestFit(1, grid_->GetNumberCols() - 1, 50);
            grid_->RedrawAll();
        }
        return true;
    });
}

CTraceView::~CTraceView()
{
    plat::MessageBus::Main().RemoveHandler(busHandler_);
    EndSearchDialogs();
    EndCompare();
    // No longer a search target.
    appbase::FrameServices().SearchViewClosed(this);
}

CTraceDoc* CTraceView::TraceDocument() const
{
    return dynamic_cast<CTraceDoc*>(GetDocument());
}

void CTraceView::OnInitialUpdate()
{
    CTraceDoc* doc = TraceDocument();
    if (!doc)
        return;
    source_.SetTrace(&doc->GetTrace());
    source_.SetTraceGrid(grid_);
    grid_->SetTrace(&doc->GetTrace());
    traceui::FollowFrameActivation(uikit::MdiChildFrame::FrameOf(this), this, [this] { return frameActive_; },
                                   [this](bool active) { OnActivateView(active); });
    if (uikit::MdiChildFrame* frame = uikit::MdiChildFrame::FrameOf(this))
        connect(frame, &uikit::MdiChildFrame::closing, this, [this] { OnFrameClosing(); });
    if (doc->Views().size() > 1 && doc->GetTrace().IsValid()) {
        // A further window on a trace that is ready already.
        progressShown_ = false;
        progress_->hide();
        ready_ = true;
        LayOut();
        InitView(false);
        initialised_ = true;
        return;
    }
    LayOut();
}

void CTraceView::OnTraceReady()
{
    if (ready_)
        return;
    progress_->hide();
    progressShown_ = false;
    ready_ = true;
    LayOut();
    CTraceDoc* doc = TraceDocument();
    if (doc && doc->GetTrace().GetCacheState() != 0)
        doc->GetTrace().SetZoomFactor(static_cast<std::uint32_t>(grid_->GetZoomFactor()));
    // A short pause before the first reading of the trace.
    QTimer::singleShot(100, this, [this] {
        InitView(true);
        initialised_ = true;
        appbase::FrameServices().SearchViewActivated(this);
    });
}

void CTraceView::ShowProgress(unsigned percent)
{
    if (!progressShown_)
        return;
    if (uikit::Document* doc = GetDocument()) {
        std::string title = plat::Format("Processing Trace: %u%%", percent > 100 ? 100u : percent);
        if (saving_)
            title += kSavingSuffix;
        doc->SetTitle(title);
    }
    if (progress_->isHidden())
        progress_->show();
    progress_->setValue(static_cast<int>(percent > 100 ? 100 : percent));
    LayOut();
}

int CTraceView::GetProgressPosition() const
{
    return progress_->value();
}

void CTraceView::InitView(bool firstLoad)
{
    CTraceDoc* doc = TraceDocument();
    if (!doc)
        return;
    CQBTrace& trace = doc->GetTrace();
    setUpdatesEnabled(false);
    CTraceInfo info;
    trace.GetTraceInfo(info);
    const CModelDefinition* model = trace.GetModelDefinition();
    const int bus = model ? model->GetBusType() : 0;
    source_.SetClockRow(bus == 0 || bus == 1);
    const bool gridLines = plat::SettingsStore::User().GetDword(kCustomizeTraceKey, "GridLines", 0) != 0;
    gridLinesButton_->setChecked(gridLines);
    source_.SetGridLines(gridLines);
    grid_->ClearColumns(0);
    grid_->ClearColumns(1);
    grid_->LoadColumnsFromTrace();
    for (int slot = 2; slot <= 4; ++slot)
        grid_->SetMarker(slot, -1);
    const std::uint32_t mode = info[CTraceInfo::kSamplingMode];
    // The run information names the sampling mode of the header.
    std::uint32_t runMode = 0, runValue2 = 0, runValue3 = 0;
    const CSetup* runSetup = trace.GetRunInfo(runMode, runValue2, runValue3);
    if (runSetup && runMode != mode) {
        const CSetup copy(*runSetup);
        trace.SetRunInfo(&copy, mode, runValue2, runValue3);
    }
    // View type: 0 list, 1 waveform, 2 both; a live trace shows as its setup asks.
    const bool live = trace.GetCacheState() != 0;
    std::uint32_t viewType = 0;
    if (mode != 0)
        viewType = live ? (runSetup ? static_cast<std::uint32_t>(runSetup->GetRunShowMode()) : 0)
                        : info[CTraceInfo::kViewType];
    // A trace read from a file shows with the decode flags it was saved with.
    if (!live)
        grid_->SetDecodeFlags(info[CTraceInfo::kDecodeFlags], ~info[CTraceInfo::kDecodeFlags]);
    const bool waveform = firstLoad && (viewType == 1 || viewType == 2);
    grid_->SetViewType(waveform, &source_);
    viewTypeButton_->setVisible(mode != 0);
    traceLoaded_ = true;
    const std::int64_t lines = info[CTraceInfo::kSampleCount];
    const std::int64_t trigger = info[CTraceInfo::kTriggerPosition];
    if (trigger >= 0 && trigger < lines) {
        grid_->SetMarker(1, static_cast<std::int32_t>(trigger));
        grid_->SetMarker(0, -1);
    } else {
        grid_->SetMarker(0, static_cast<std::int32_t>(lines - 1));
        grid_->SetMarker(1, -1);
    }
    if (waveform) {
        const std::uint32_t headerZoom = info[CTraceInfo::kZoomFactor];
        const int zoom = headerZoom >= 2 && headerZoom <= 300 ? int(headerZoom) : grid_->GetColWidth(0);
        grid_->SetZoomFactor(zoom);
        grid_->SetDefColWidth(zoom);
        zoomBar_->setValue(zoom);
    }
    ShowBarForView();
    // The bookmarks and their names that the trace holds (a file's from its tail).
    LoadBookmarksFromTrace();
    if (!grid_->IsWaveformView())
        grid_->BestFit(1, grid_->GetNumberCols() - 1, 50);
    // Jump to the trigger (the end reference without one).
    const std::int64_t target = trigger >= 0 && trigger < lines ? trigger : lines - 1;
    if (target >= 0) {
        if (grid_->IsWaveformView())
            grid_->GotoCell(static_cast<int>(target), 0);
        else
            grid_->GotoCell(0, static_cast<std::int32_t>(target));
    }
    if (live)
        ReadDefaultTemplate();
    // The document's title, with the saving suffix while a save runs.
    std::string title = doc->GetTitleText(doc->GetPathName());
    if (saving_)
        title += kSavingSuffix;
    doc->SetTitle(title);
    if (saving_)
        SetTitleSuffix(true);
    setUpdatesEnabled(true);
    grid_->RedrawAll();
    // Both views: a second window on the document shows the list.
    if (firstLoad && viewType == 2) {
        auto* main = dynamic_cast<uikit::MdiFrame*>(window());
        uikit::MdiChildFrame* frame = uikit::MdiChildFrame::FrameOf(this);
        if (main && frame) {
            main->MdiArea()->setActiveSubWindow(frame);
            main->ExecuteCommand(res::ID_WINDOW_NEW);
        }
    }
}

void CTraceView::ShowBarForView()
{
    const bool wave = grid_->IsWaveformView();
    zoomCaption_->setEnabled(wave);
    zoomBar_->setEnabled(wave);
    viewTypeButton_->setText(wave ? QStringLiteral("L") : QStringLiteral("W"));
    viewTypeButton_->setToolTip(wave ? QStringLiteral("Change to Alphanumeric List View")
                                     : QStringLiteral("Change to Waveform View"));
    gridLinesButton_->setToolTip(wave ? QStringLiteral("Toggle grid on rising clock")
                                      : QStringLiteral("Toggle grid lines around each cell"));
}

void CTraceView::OnWaveformView()
{
    if (!ready_)
        return;
    setUpdatesEnabled(false);
    const std::int64_t line = grid_->CurrentLine() < 0 ? 0 : grid_->CurrentLine();
    grid_->GotoCell(0, 0);
    const bool toWave = !grid_->IsWaveformView();
    if (toWave) {
        int zoom = grid_->GetZoomFactor();
        if (zoom < 2 || zoom > 300) {
            const std::uint32_t headerZoom = source_.Info()[CTraceInfo::kZoomFactor];
            zoom = headerZoom >= 2 && headerZoom <= 300 ? int(headerZoom) : 16;
        }
        grid_->SetZoomFactor(zoom);
        grid_->SetViewType(true, &source_);
        grid_->SetDefColWidth(zoom);
        zoomBar_->setValue(zoom);
        source_.SetGridLines(gridLinesButton_->isChecked());
        grid_->GotoCell(static_cast<int>(line), 0);
    } else {
        grid_->SetViewType(false, &source_);
        grid_->BestFit(1, grid_->GetNumberCols() - 1, 50);
        source_.SetGridLines(gridLinesButton_->isChecked());
        grid_->GotoCell(0, static_cast<std::int32_t>(line));
    }
    ShowBarForView();
    UpdateFilterIndicator();
    setUpdatesEnabled(true);
    grid_->RedrawAll();
    appbase::FrameServices().SearchViewActivated(this);
}

void CTraceView::OnGridLinesClicked()
{
    const bool on = gridLinesButton_->isChecked();
    plat::SettingsStore::User().SetDword(kCustomizeTraceKey, "GridLines", on ? 1 : 0);
    source_.SetGridLines(on);
    grid_->RedrawAll();
    grid_->setFocus();
}

void CTraceView::OnMarkerClicked(int marker)
{
    if (marker == activeMarker_) {
        markerButtons_[marker]->setChecked(true);   // cannot be released by clicking it
    } else {
        SetActiveMarker(marker);
    }
    grid_->setFocus();
}

void CTraceView::OnZoomChanged(int zoom)
{
    if (!grid_->IsWaveformView())
        return;
    SetZoom(zoom);
    grid_->setFocus();
}

void CTraceView::SetActiveMarker(int marker)
{
    if (marker < 0 || marker > 2 || marker == activeMarker_)
        return;
    markerButtons_[activeMarker_]->setChecked(false);
    markerButtons_[marker]->setChecked(true);
    activeMarker_ = marker;
    grid_->SetMarkerMask(1 << marker);
}

void CTraceView::UpdateMarkerButton(int marker, std::int64_t line)
{
    if (marker < 0 || marker > 2)
        return;
    const std::int64_t lines = source_.LineCount();
    const std::int64_t trigger = source_.TriggerLine();
    const std::int64_t shown = trigger >= 0 && trigger < lines ? line - trigger : line - lines + 1;
    markerButtons_[marker]->setToolTip(QString::fromStdString(
        plat::Format("Set marker %c as the active marker (%lld)", char('X' + marker), static_cast<long long>(shown))));
}

void CTraceView::SetMarkerDelta(int index, const std::string& text)
{
    if (index < 0 || index > 3)
        return;
    deltaValues_[index]->setText(QString::fromStdString(text));
    if (index == 0)
        deltaCaptions_[0]->setText(activeMarker_ == 1   ? QStringLiteral("Y-T:")
                                   : activeMarker_ == 2 ? QStringLiteral("Z-T:")
                                                        : QStringLiteral("X-T:"));
}

QString CTraceView::GetMarkerDelta(int index) const
{
    return index >= 0 && index < 4 ? deltaValues_[index]->text() : QString();
}

QString CTraceView::GetDeltaCaption(int index) const
{
    return index >= 0 && index < 4 ? deltaCaptions_[index]->text() : QString();
}

QString CTraceView::GetMarkerButtonTip(int marker) const
{
    return marker >= 0 && marker < 3 ? markerButtons_[marker]->toolTip() : QString();
}

std::int64_t CTraceView::GetFirstVisibleLine() const
{
    return grid_->IsWaveformView() ? grid_->GetLeftCol() : grid_->GetTopRow();
}

std::int64_t CTraceView::GetLastVisibleLine() const
{
    // At least the first line, also when the window has no room for one.
    const std::int64_t last = grid_->IsWaveformView() ? grid_->GetRightCol() : grid_->GetBottomRow();
    return std::max(last, GetFirstVisibleLine());
}

void CTraceView::StoreLayout()
{
    // Until the grid has read the trace's columns (just after READY) it
    // holds none: the trace keeps its own layout.
    if (!initialised_)
        return;
    grid_->StoreSettingsInTrace();
}

void CTraceView::GetExportSettings(int& collapseMode, std::map<int, int>& groupMap) const
{
    collapseMode = grid_->GetExportSettings(groupMap);
}

void CTraceView::SetSearchParameters(int kind, int direction, std::int64_t start)
{
    searchKind_ = kind;
    searchDirection_ = direction;
    searchStart_ = start;
}

void CTraceView::OnSearchResults(const std::vector<std::uint32_t>& values)
{
    if (values.empty())
        return;
    // The last value is the match index.
    std::vector<std::uint32_t> lines(values.begin(), values.end() - 1);
    ApplySearchResults(lines, static_cast<std::int32_t>(values.back()));
}

void CTraceView::ApplySearchResults(const std::vector<std::uint32_t>& lines, std::int32_t matchIndex)
{
    if (!lines.empty())
        searchResults_ = lines;
    const std::vector<std::int32_t> results(searchResults_.begin(), searchResults_.end());
    const auto tellGrid = [&](bool hide, bool showOnly, bool mark) {
        grid_->SetSearchResults(searchDirection_, matchIndex, results, searchStart_, hide, showOnly, mark);
    };
    const auto goToFirst = [&] {
        if (!results.empty())
            GoToLine(results.front());
    };
    switch (searchKind_) {
    case 0:
        tellGrid(false, false, false);
        break;
    case 2:
        tellGrid(true, false, false);
        break;
    case 1:
        tellGrid(false, false, false);
        goToFirst();
        // A find that went on at the other end of the trace says so.
        if (!lines.empty() && tracefind::FindWrapped(searchDirection_ == 1, searchStart_, lines.front()))
            appbase::FrameServices().SetStatusText(tracefind::WrappedText(searchDirection_ == 1), true);
        break;
    case 5:
        tellGrid(false, false, false);
        goToFirst();
        break;
    case 3:
        tellGrid(false, true, false);
        goToFirst();
        break;
    case 4:
        tellGrid(false, false, true);
        goToFirst();
        break;
    case 6:
    case 7:
        goToFirst();
        break;
    default:
        break;
    }
}

void CTraceView::ApplyCustomizeSettings(bool relayout)
{
    const appbase::TraceOptions o = appbase::FrameServices().GetTraceOptions();
    // The first eight values in the page's order.
    grid_->ApplyCustomizeSettings(o.fieldSwapping != 0, o.ballisticMode, o.keyboardBallistic != 0,
                                  o.keyboardDoublingKeys, o.scrollTracking != 0, o.tooltipTraceField != 0,
                                  o.tooltipData != 0, o.tooltipBookMark != 0);
    // The page's colours in the data source's order (its last two swapped:
    // marked and differs, then marked and equal).
    static constexpr int kPageEntry[CTraceDataSource::kColourCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10};
    std::array<QColor, CTraceDataSource::kColourCount> colours;
    for (int i = 0; i < CTraceDataSource::kColourCount; ++i)
        colours[static_cast<std::size_t>(i)] = uikit::ColorFromRef(o.colors[static_cast<std::size_t>(kPageEntry[i])]);
    source_.SetColours(colours);
    barFont_ = appbase::ToQFont(o.font);
    fieldFont_ = appbase::ToQFont(o.ladderFont);
    source_.SetFont(&fieldFont_);
    source_.InvalidateLine();
    barTips_ = o.tooltipTraceField != 0;
    grid_->setFont(barFont_);
    grid_->UpdateFontMetrics();
    for (QLabel* label : deltaCaptions_)
        label->setFont(barFont_);
    for (QLabel* label : deltaValues_)
        label->setFont(barFont_);
    zoomCaption_->setFont(barFont_);
    if (relayout && ready_) {
        if (!grid_->IsWaveformView())
            grid_->BestFit(1, grid_->GetNumberCols() - 1, 50);
        LayOut();
        update(0, 0, width(), barHeight_);
        grid_->RedrawAll();
    }
}

bool CTraceView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && !barTips_)
        return true;
    return uikit::View::eventFilter(watched, event);
}

void CTraceView::OnActivateView(bool activate)
{
    frameActive_ = activate;
    if (!activate) {
        appbase::FrameServices().SearchViewClosed(this);
        return;
    }
    grid_->setFocus();
    appbase::FrameServices().SearchViewActivated(this);
    if (saving_)
        SetTitleSuffix(true);
}

std::string CTraceView::CurrentTitle() const
{
    QWidget* frame = window();
    return frame ? frame->windowTitle().toStdString() : std::string();
}

void CTraceView::SetTitleSuffix(bool on)
{
    QWidget* frame = parentWidget() ? parentWidget() : window();
    if (!frame)
        return;
    QString title = frame->windowTitle();
    const QString suffix = QString::fromLatin1(kSavingSuffix);
    if (on) {
        if (!title.contains(suffix.trimmed()))
            frame->setWindowTitle(title + suffix);
    } else {
        const int at = title.indexOf(suffix.trimmed());
        if (at >= 0)
            frame->setWindowTitle(title.left(at).trimmed());
    }
}

void CTraceView::SetSaving(bool saving)
{
    if (saving == saving_)
        return;
    saving_ = saving;
    if (saving) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        grid_->SetInputDisabled(true);
        setEnabled(false);
        SetTitleSuffix(true);
        QApplication::alert(window(), 0);
    } else {
        setEnabled(true);
        grid_->SetInputDisabled(false);
        SetTitleSuffix(false);
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    update();
}

QString CTraceView::GetStateText() const
{
    CTraceDoc* doc = TraceDocument();
    if (!doc)
        return {};
    CQBTrace& trace = doc->GetTrace();
    CTraceInfo info;
    trace.GetTraceInfo(info);
    if (readyCount_ == 0 && !trace.IsComplete())
        return tr("Loading trace...");
    return tr("%1 samples, trigger at %2").arg(info[CTraceInfo::kSampleCount]).arg(info[CTraceInfo::kTriggerPosition]);
}

void CTraceView::LayOut()
{
    const int w = width(), h = height();
    if (!ready_ && progressShown_) {
        bar_->hide();
        grid_->hide();
        const int y = std::max(0, (h - 20) / 2);
        progress_->setGeometry(20, y, std::max(0, w - 40), 20);
        return;
    }
    const QFontMetrics m(barFont_);
    const int w1 = m.horizontalAdvance(QStringLiteral("X-T:"));
    const int w2 = m.horizontalAdvance(QStringLiteral("-1234567 clks"));
    barHeight_ = std::max(m.height() + 8, 24);
    int x = 4;
    zoomCaption_->setGeometry(x, 2, w1 + 4, barHeight_ - 4);
    zoomBar_->setGeometry(x + w1 + 4, 2, w2 + 4, barHeight_ - 4);
    x += w1 + w2 + 12;
    viewTypeButton_->setGeometry(x, 1, 26, barHeight_ - 2);
    x += 30;
    gridLinesButton_->setGeometry(x, 1, 26, barHeight_ - 2);
    x += 30;
    for (QToolButton* b : markerButtons_) {
        b->setGeometry(x, 1, 26, barHeight_ - 2);
        x += 26;
    }
    x += 4;
    for (int i = 0; i < 4; ++i) {
        deltaCaptions_[i]->setGeometry(x, 2, w1 + 4, barHeight_ - 4);
        deltaValues_[i]->setGeometry(x + w1 + 4, 2, w2 + 4, barHeight_ - 4);
        x += w1 + w2 + 12;
    }
    const QString filter = filterIndicator_->text();
    filterIndicator_->setFont(barFont_);
    filterIndicator_->setGeometry(x, 2, m.horizontalAdvance(filter) + 8, barHeight_ - 4);
    filterIndicator_->setVisible(!filter.isEmpty());
    bar_->setGeometry(0, 0, w, barHeight_);
    bar_->show();
    grid_->setGeometry(0, barHeight_, w, std::max(0, h - barHeight_));
    grid_->show();
}

void CTraceView::UpdateFilterIndicator()
{
    // The waveform view shows every line.
    const std::string text =
        grid_->IsWaveformView() ? std::string() : TraceFilterIndicator(grid_->Filters(), grid_->Search());
    if (filterIndicator_->text().toStdString() == text)
        return;
    filterIndicator_->setText(QString::fromStdString(text));
    LayOut();
}

void CTraceView::resizeEvent(QResizeEvent* event)
{
    uikit::View::resizeEvent(event);
    LayOut();
}

void CTraceView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    if (progressShown_) {
        p.fillRect(rect(), pal.color(QPalette::Button));
        return;
    }
    const QRect strip(0, 0, width(), barHeight_);
    p.fillRect(strip, pal.color(QPalette::Button));
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(strip.topLeft(), strip.topRight());
    p.drawLine(strip.topLeft(), strip.bottomLeft());
    p.setPen(pal.color(QPalette::Shadow));
    p.drawLine(strip.bottomLeft(), strip.bottomRight());
    p.drawLine(strip.topRight(), strip.bottomRight());
}

void CTraceView::RegisterCommands()
{
    const auto whenReady = [this](uikit::CmdUI& ui) { ui.Enable(ready_, "the trace is not ready"); };
    // The waveform view fits too: Best Fit its name and value columns, Fit
    // to Window the whole trace into the window.
    OnCommand(res::ID_TRACE_BEST_FIT, [this] {
        if (grid_->IsWaveformView())
            FitWaveformHeadings();
        else if (grid_->GetNumberCols() > 1)
            grid_->BestFit(1, grid_->GetNumberCols() - 1, 50);
    });
    CommandTarget::OnUpdate(res::ID_TRACE_BEST_FIT, whenReady);
    OnCommand(res::ID_TRACE_FIT_TO_WINDOW, [this] {
        if (grid_->IsWaveformView())
            FitTraceToWindow();
        else if (grid_->GetNumberCols() > 1)
            grid_->FitToWindow(1, grid_->GetNumberCols() - 1);
    });
    CommandTarget::OnUpdate(res::ID_TRACE_FIT_TO_WINDOW, whenReady);
    OnCommand(res::ID_TRACE_WAVEFORM_VIEW, [this] { OnWaveformView(); });
    CommandTarget::OnUpdate(res::ID_TRACE_WAVEFORM_VIEW, [this](uikit::CmdUI& ui) {
        ui.SetCheck(grid_->IsWaveformView());
        ui.Enable(ready_ && source_.Info()[CTraceInfo::kSamplingMode] != 0,
                  ready_ ? "the trace has no waveforms" : "the trace is not ready");
    });
    // The document shows the trace information once the trace is ready.
    CommandTarget::OnUpdate(res::ID_TRACE_INFO, whenReady);
    // Always enabled.
    OnCommand(res::ID_TRACE_CUSTOMIZE, [] { appbase::FrameServices().ShowCustomizePage(1); });
    OnCommand(res::ID_TOOLS_OPTIONS, [this] { grid_->OnTraceOptions(); });
    OnCommand(res::ID_TRACE_OPTIONS, [this] { grid_->OnTraceOptions(); });
    OnCommand(res::ID_TRACE_EXPAND_CURRENT, [this] { grid_->ExpandCurrentGroup(); });
    OnCommand(res::ID_TRACE_COLLAPSE_CURRENT, [this] { grid_->CollapseCurrentGroup(); });
    RegisterNavigationCommands();

    // The trace window's keys for the commands above (the others are menu shortcuts).
    const std::pair<QKeySequence, res::Id> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Right), res::ID_TRACE_EXPAND_CURRENT},
        {QKeySequence(Qt::CTRL | Qt::Key_Left), res::ID_TRACE_COLLAPSE_CURRENT},
        {QKeySequence(Qt::Key_Insert), res::ID_EDIT_INSERT},
    };
    for (const auto& [key, id] : keys) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, id = id] {
            if (auto* frame = dynamic_cast<uikit::MdiFrame*>(window()))
                frame->ExecuteCommand(id);
        });
    }
}

bool CTraceView::OnCmdMsg(res::Id id)
{
    // A window whose document closed while a question's loop ran waits to
    // be deleted: neither it nor its grid reads the gone trace.
    if (hadDocument_ && !GetDocument())
        return false;
    if (uikit::View::OnCmdMsg(id))
        return true;
    return ready_ && grid_->OnCmdMsg(id);
}

bool CTraceView::OnUpdateCmdUI(uikit::CmdUI& ui)
{
    if (hadDocument_ && !GetDocument())
        return false;   // (see OnCmdMsg)
    if (uikit::View::OnUpdateCmdUI(ui))
        return true;
    if (HasCommandHandler(ui.id)) {
        ui.Enable(true);   // the view's commands without a rule are always enabled
        return true;
    }
    const bool gridRule = grid_->OnUpdateCmdUI(ui);
    if (!gridRule && !grid_->HasCommandHandler(ui.id))
        return false;
    if (!ready_)
        ui.Enable(false, "the trace is not ready");
    else if (!gridRule)
        ui.Enable(true);
    return true;
}

void CTraceView::ShowContextMenu(const QPoint& globalPos)
{
    if (!ready_)
        return;
    auto* frame = dynamic_cast<uikit::MdiFrame*>(window());
    const auto popups = res::ContextMenu(res::IDR_TRACE_CONTEXT_MENU);
    if (!frame || popups.empty())
        return;
    frame->CreateContextMenu(popups[0].children, this, contextMenu_)->popup(globalPos);
}

void CTraceView::contextMenuEvent(QContextMenuEvent* event)
{
    ShowContextMenu(event->globalPos());
    event->accept();
}
