#pragma once
// The statistics setup document: one .ssp file with its statistics setup
// and the two forwarding objects its window reaches the setup through. A
// new document is made for the bus of the connected board; files are read
// into copies and taken only whole; while it is the statistics consumer
// (slot 5) the run state replies 601 arrive here.

#include "appbase/ui/QuorbitDocument.h"
#include "statistics/model/CStatisticsEventPatternInterface.h"
#include "statistics/model/CStatisticsSetup.h"
#include "statistics/model/CStatisticsSetupInterface.h"
#include "statistics/model/CStatisticsViewState.h"

#include <cstdint>
#include <string>

class CStatisticsSetupView;

class CStatisticsSetupDoc : public CQuorbitDocument {
public:
    static constexpr int kConsumerSlot = 5;   // replies 601 to 700
    static constexpr std::uint16_t kRunStatusCommand = 601;

    CStatisticsSetupDoc();
    ~CStatisticsSetupDoc() override;

    // For the bus of the board record; false for a board of no known bus.
    bool OnNewDocument() override;
    // false, after the file's message, for a file that cannot be taken.
    bool OnOpenDocument(const std::string& path) override;
    void Serialize(plat::Archive& ar) override;
    // The statistics template file; false after its message when refused.
    bool SerializeTemplate(plat::Archive& ar);
    // The run state (601 with at least 4 bytes); anything else is not taken.
    bool OnDeviceMessage(CMessage* message) override;

    CStatisticsSetup& GetSetup() { return setup_; }
    CStatisticsEventPatternInterface* GetEventPatternInterface() { return &events_; }
    CStatisticsSetupInterface* GetSetupInterface() { return &setupInterface_; }
    CStatisticsSetupView* GetSetupView() const;
    // The window layout read with the file (or the defaults).
    const CStatisticsViewState& GetLoadedViewState() const { return viewState_; }

private:
    CStatisticsSetup setup_;
    CStatisticsEventPatternInterface events_{&setup_};
    CStatisticsSetupInterface setupInterface_{&setup_};
    CStatisticsViewState viewState_;
};
