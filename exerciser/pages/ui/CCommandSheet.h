#pragma once
// The sheets a push-pin frame hosts: the master sheet of the PCI, PCI-X and
// host exerciser, the local memory sheet and the VME interrupt sheet. A
// sheet owns its pages, routes the frame's buttons to the active page and
// tells the page of a running command its prompts. Sheets are modeless and
// show no OK or Cancel button; the frame around them carries the title.

#include "exerciser/pages/MasterPageTables.h"
#include "exerciser/pages/PushPinStatus.h"
#include "exerciser/pages/ui/CCommandPage.h"
#include "uikit/PropertySheet.h"

#include <functional>
#include <memory>
#include <vector>

namespace exer::pages {

class MasterPage;
class LocalPage;

class CCommandSheet : public uikit::PropertySheet {
    Q_OBJECT
public:
    CCommandSheet(SheetKind kind, QWidget* parent = nullptr);
    ~CCommandSheet() override;

    SheetKind Kind() const { return kind_; }
    int Count() const { return static_cast<int>(pages_.size()); }
    CCommandPage* CommandPage(int index) const;
    CCommandPage* ActiveCommandPage() const { return CommandPage(GetActiveIndex()); }
    // The descriptor kind of each page (master sheets).
    const std::vector<std::uint32_t>& PageKinds() const { return kinds_; }

    void SetSink(IPageSink* sink);
    // A button of the frame (2122-2126), for the active page.
    void SendCommand(int command);
    void SetTabsEnabled(bool enabled);
    bool TabsEnabled() const;
    // The running command's page learns its prompts.
    void Tell(int index, const PushPinUpdate& update);

    // PCI master sheet: channel 1 or 2 on the DMA page (nothing in host mode).
    void SelectDmaChannel(int channel);
    // Local sheet.
    void SetBoardMemory(bool small);
    void SetMemorySize(std::uint32_t bytes);

protected:
    void AddCommandPage(CCommandPage* page, std::uint32_t kind);

private:
    SheetKind kind_;
    std::vector<CCommandPage*> pages_;   // children of the tab control
    std::vector<std::uint32_t> kinds_;
    bool host_ = false;

    friend std::unique_ptr<CCommandSheet> MakeMasterSheet(const MasterSheetMode&, std::function<struct MasterBus()>,
                                                          const std::string&, QWidget*);
    friend std::unique_ptr<CCommandSheet> MakeLocalSheet(bool, const std::string&, QWidget*);
    friend std::unique_ptr<CCommandSheet> MakeVmeMasterSheet(const std::string&, QWidget*);
    friend std::unique_ptr<CCommandSheet> MakeInterruptVmeSheet(QWidget*);
};

// The master sheet for the exerciser of the moment (13 pages, 10 in host mode).
std::unique_ptr<CCommandSheet> MakeMasterSheet(const MasterSheetMode& mode, std::function<MasterBus()> bus,
                                               const std::string& documentsFolder, QWidget* parent = nullptr);
// The eleven VME master pages.
std::unique_ptr<CCommandSheet> MakeVmeMasterSheet(const std::string& documentsFolder, QWidget* parent = nullptr);
// The six local memory pages.
std::unique_ptr<CCommandSheet> MakeLocalSheet(bool smallMemory, const std::string& documentsFolder,
                                              QWidget* parent = nullptr);
// The VME interrupt pages "Request" and "Acknowledge".
std::unique_ptr<CCommandSheet> MakeInterruptVmeSheet(QWidget* parent = nullptr);

} // namespace exer::pages
