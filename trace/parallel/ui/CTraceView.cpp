#include "trace/parallel/ui/CTraceView.h"

#include "trace/TraceMessages.h"
#include "trace/parallel/ui/CTraceDoc.h"

#include <QLabel>
#include <QVBoxLayout>

CTraceView::CTraceView(uikit::Document* document) : uikit::View(document)
{
    setMinimumSize(200, 120);
    auto* layout = new QVBoxLayout(this);
    state_ = new QLabel(this);
    state_->setAlignment(Qt::AlignCenter);
    layout->addWidget(state_);
    busHandler_ = plat::MessageBus::Main().AddHandler(10, [this](plat::BusMessage& m) {
        if (m.id != WM_TRACE_READY && m.id != WM_TRACE_BLOCK_CACHED)
            return false;
        CTraceDoc* doc = TraceDocument();
        const CTraceMessageTag* tag = TraceMessageTagOf(m);
        if (!doc || !tag || tag->traceId != doc->GetTrace().GetTraceId())
            return false;
        if (m.id == WM_TRACE_READY)
            ++readyCount_;
        ShowState();
        return true;
    });
    ShowState();
}

CTraceView::~CTraceView()
{
    plat::MessageBus::Main().RemoveHandler(busHandler_);
}

CTraceDoc* CTraceView::TraceDocument() const
{
    return dynamic_cast<CTraceDoc*>(GetDocument());
}

void CTraceView::OnInitialUpdate()
{
    ShowState();
}

QString CTraceView::GetStateText() const
{
    return state_->text();
}

void CTraceView::ShowState()
{
    CTraceDoc* doc = TraceDocument();
    if (!doc) {
        state_->clear();
        return;
    }
    CQBTrace& trace = doc->GetTrace();
    CTraceInfo info;
    trace.GetTraceInfo(info);
    if (readyCount_ == 0 && !trace.IsComplete()) {
        state_->setText(tr("Loading trace..."));
        return;
    }
    state_->setText(tr("%1 samples, trigger at %2")
                        .arg(info[CTraceInfo::kSampleCount])
                        .arg(info[CTraceInfo::kTriggerPosition]));
}
