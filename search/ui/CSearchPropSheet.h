#pragma once
// The modeless "Search and Filter Patterns" sheet: the field-pattern page
// (and room for the packet pages), titled by its active page. Deleted when
// closed; Closed tells the owner.

#include "search/ui/CSearchPropPg.h"

class CSearchPacketPropPg;
#include "uikit/PropertySheet.h"

class CSearchPropSheet : public uikit::PropertySheet {
    Q_OBJECT
public:
    CSearchPropSheet(CSearchSheetHost host, QWidget* parent = nullptr);

    CSearchPropPg* FieldPage() const { return fieldPage_; }
    CSearchPacketPropPg* PacketPage() const { return packetPage_; }
    // The bound view changed (Bind) or closed (Unbind).
    void Rebind(CSearchSheetHost host);
    void Unbind();
    // Reads a pattern file into the frame's setups; the pages rebind.
    bool LoadPatternFile(const std::string& path);
    // While the sheet is the active window and the focus is in the field
    // page's packet editor, the overwrite indicator follows that editor:
    // true with *on set; otherwise false (the frame asks its views).
    bool OverwriteIndicator(bool* on) const;

signals:
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The page being entered takes the left page's direction and wrap; the
    // title becomes the entered page's.
    void SyncToFieldPage();
    void SyncToPacketPage();

    CSearchPropPg* fieldPage_;
    CSearchPacketPropPg* packetPage_;
    bool packetActive_ = false;
};
