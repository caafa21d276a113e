#include "trace/serial/ui/CSerialTraceView.h"

#include "trace/TraceMessages.h"
#include "trace/serial/ui/CSerialTraceDoc.h"

#include <QLabel>
#include <QVBoxLayout>

CSerialTraceView::CSerialTraceView(uikit::Document* document) : uikit::View(document)
{
    setMinimumSize(200, 120);
    auto* layout = new QVBoxLayout(this);
    state_ = new QLabel(this);
    state_->setAlignment(Qt::AlignCenter);
    layout->addWidget(state_);
    busHandler_ = plat::MessageBus::Main().AddHandler(10, [this](plat::BusMessage& m) {
        if (m.id != WM_TRACE_READY && m.id != WM_TRACE_BLOCK_CACHED && m.id != WM_TRACE_LOADED)
            return false;
        CSerialTraceDoc* doc = SerialDocument();
        const CTraceMessageTag* tag = TraceMessageTagOf(m);
        if (!doc || !tag || tag->traceId != doc->GetTrace().GetTraceId() || doc->GetSerialTraceView() != this)
            return false;
        if (m.id == WM_TRACE_READY)
            ++readyCount_;
        ShowState();
        // WM_TRACE_LOADED is the main window's too.
        return m.id != WM_TRACE_LOADED;
    });
    ShowState();
}

CSerialTraceView::~CSerialTraceView()
{
    plat::MessageBus::Main().RemoveHandler(busHandler_);
}

CSerialTraceDoc* CSerialTraceView::SerialDocument() const
{
    return dynamic_cast<CSerialTraceDoc*>(GetDocument());
}

void CSerialTraceView::OnInitialUpdate()
{
    ShowState();
}

QString CSerialTraceView::GetStateText() const
{
    return state_->text();
}

void CSerialTraceView::ShowState()
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc) {
        state_->clear();
        return;
    }
    CSerialTrace& trace = doc->GetTrace();
    if (readyCount_ == 0 && !trace.IsComplete()) {
        state_->setText(tr("Loading trace..."));
        return;
    }
    const SerialTraceInfo_T info = trace.GetTraceInfo();
    state_->setText(tr("%1 packets on %2 lanes, trigger at %3")
                        .arg(info.packetCount)
                        .arg(info.linkWidth)
                        .arg(info.triggerIndex));
}
