#pragma once
// The packet editor of a statistics sub-setup on PCI Express: the analyzer's
// packet event editor over the statistics setup's events. What differs:
// there is no "Anything" row, the counter pages are rebuilt after every
// change of the events, an event used by a counter expression of another
// page than the first is not deleted, moving to another row changes
// nothing, and the insert and rename dialogs reserve the counter
// expressions' words.

#include "setup/ui/CEventPacketCtrl.h"

class CStatisticsEventView;

class CStatisticsPacketCtrl : public CEventPacketCtrl {
    Q_OBJECT
public:
    CStatisticsPacketCtrl(CStatisticsEventView* page, QWidget* parent = nullptr);

protected:
    const CModelDefinition* Model() const override;
    int SamplingMode() const override { return 0; }
    bool HasAnythingRow() const override { return false; }
    void OnEventsChanged() override;
    void OnCurrentEventChanged(std::int32_t) override {}
    std::string EventInUseMessage(const std::string& name) const override;
    setupui::EventNameRules NameRules() const override { return {false, false, "since"}; }

private:
    CStatisticsEventView* page_;
};
