#pragma once
// The view of a serial trace: for now a line that tells the state of the
// trace (loading, ready, packets, link width); the packet, data and lane
// grids come with the serial trace window. It takes the view messages of
// its own trace from the bus.

#include "platform/MessageBus.h"
#include "uikit/View.h"

class CSerialTraceDoc;
class QLabel;

class CSerialTraceView : public uikit::View {
    Q_OBJECT
public:
    explicit CSerialTraceView(uikit::Document* document);
    ~CSerialTraceView() override;

    void OnInitialUpdate() override;
    // The state line as shown.
    QString GetStateText() const;
    int GetReadyCount() const { return readyCount_; }

private:
    CSerialTraceDoc* SerialDocument() const;
    void ShowState();

    QLabel* state_ = nullptr;
    int readyCount_ = 0;
    plat::MessageBus::HandlerId busHandler_ = 0;
};
