#pragma once
// The view of an analyzer trace: for now a line that tells the state of the
// trace (loading, ready, samples); the bus-cycle grid comes with the trace
// window. It takes the view messages of its own trace from the bus.

#include "platform/MessageBus.h"
#include "uikit/View.h"

class CTraceDoc;
class QLabel;

class CTraceView : public uikit::View {
    Q_OBJECT
public:
    explicit CTraceView(uikit::Document* document);
    ~CTraceView() override;

    void OnInitialUpdate() override;
    // The state line as shown.
    QString GetStateText() const;
    int GetReadyCount() const { return readyCount_; }

private:
    CTraceDoc* TraceDocument() const;
    void ShowState();

    QLabel* state_ = nullptr;
    int readyCount_ = 0;
    plat::MessageBus::HandlerId busHandler_ = 0;
};
