#pragma once
// The analyzer setup document: one .stp file with its setup and the
// accessors the editors use. A new document is made for the bus of the
// connected board; files are read into copies and taken only whole; the
// download image is exported as a one-line .ast file; the analyzer's run
// status arrives here while the document is the analyzer consumer.

#include "comm/DeviceMessageConsumer.h"
#include "setup/analyzer/CEventPatternInterface.h"
#include "setup/analyzer/CSequencerDiagramInterface.h"
#include "setup/analyzer/CSequencerTextEditInterface.h"
#include "setup/analyzer/CSetup.h"
#include "setup/analyzer/CSetupInterface.h"
#include "setup/analyzer/CSetupViewState.h"
#include "uikit/Document.h"

#include <string>

class CSetupView;

class CSetupDoc : public uikit::Document, public IDeviceMessageConsumer {
public:
    static constexpr int kConsumerSlot = 4;   // replies 201 to 300
    static constexpr std::uint16_t kRunStatusCommand = 202;

    CSetupDoc();
    ~CSetupDoc() override;

    // For the bus of the board record; false for a board of no known bus.
    bool OnNewDocument() override;
    // A new document holding a copy of setup (of any bus, whatever board is
    // connected); false for a setup without a bus.
    bool NewFromSetup(const CSetup& setup);
    // false, after the file's message, for a file that cannot be taken.
    bool OnOpenDocument(const std::string& path) override;
    void Serialize(plat::Archive& ar) override;
    // The setup template file; false after its message when it is refused.
    bool SerializeTemplate(plat::Archive& ar);
    // Save As and Save Copy As ask with the setup and the .ast filters; the
    // .ast filter writes only the export and keeps path and modified flag.
    bool DoSave(const std::string& path, bool replace = true) override;
    // Writes the .ast line of the view's image; false, with a message and no
    // file, when there is no image.
    bool ExportApiFile(const std::string& path);
    // Takes a copy of the setup and shows it at that position.
    void SetSetup(const CSetup& setup, int tab, int sequencer, int eventRow);
    // The run status (202 with at least 4 bytes); anything else is not taken.
    bool OnDeviceMessage(CMessage* message) override;

    CSetup& GetSetup() { return setup_; }
    CEventPatternInterface* GetEventPatternInterface() { return &events_; }
    CSequencerDiagramInterface* GetSequencerDiagramInterface() { return &diagram_; }
    CSequencerTextEditInterface* GetSequencerTextEditInterface() { return &text_; }
    CSetupInterface* GetSetupInterface() { return &setupInterface_; }
    CSetupView* GetSetupView() const;
    // The layout read with the file (or the defaults); the view starts from it.
    const CSetupViewState& GetLoadedViewState() const { return viewState_; }
    // Whether that layout came from a file.
    bool HasLoadedViewState() const { return viewStateLoaded_; }

    // The file dialog's filters, in this order: setup files, .ast export, all files.
    static constexpr int kSetupFilter = 1;
    static constexpr int kApiFilter = 2;

private:
    CSetup setup_;
    CEventPatternInterface events_{&setup_};
    CSequencerDiagramInterface diagram_{&setup_};
    CSequencerTextEditInterface text_{&setup_};
    CSetupInterface setupInterface_{&setup_};
    CSetupViewState viewState_;
    bool viewStateLoaded_ = false;
};
