#pragma once
// The "Packets" page of the search sheet: the packet-type check-box grid of
// the bound link trace, the search direction, wrap-around and stream
// direction, and the search by packet type. The page never talks to the
// instrument: a search leaves as a selection block for the trace's own
// search (searchRequested); the host owns the trace, the setup and the sheet.

#include "search/SearchPacketRules.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class CSearchPacketTypeGrid;
class CSearchSetup;
class QButtonGroup;
class QCheckBox;
class QPushButton;

class CSearchPacketTypePage : public QWidget {
    Q_OBJECT
public:
    // What the bound serial trace view gives the page.
    struct Trace {
        searchpacket::PacketTypeTable table;   // the bus model's packet-type table
        std::vector<std::uint32_t> counts;     // the trace information's type counts
        std::string busName;
    };

    CSearchPacketTypePage(CSearchSetup* setup, const Trace* trace, bool packetSupported, QWidget* parent = nullptr);

    // Binds a trace (or none) and its setup (or none) and fills the grid;
    // a change of trace commits the page's values into the old setup first.
    void SetTrace(const Trace* trace, CSearchSetup* setup);
    const std::string& GetTitle() const { return title_; }
    CSearchPacketTypeGrid* Grid() const { return grid_; }

    // Kinds 1 find, 2 hide, 3 show, 4 mark all; start is the packet index
    // the caller computed. Nothing without a trace and a setup.
    void Search(int kind, std::uint32_t start);
    // Stores the selection words and the dialog values into the setup.
    void OnKillActive();
    void SetDirection(int direction);
    bool IsUpSelected() const;
    bool GetWrap() const;
    void SetWrap(bool wrap);

signals:
    void titleChanged(const QString& title);
    void searchRequested(int kind, const std::vector<std::uint8_t>& block);

private:
    void Commit();
    void EnableControls(bool on);

    CSearchSetup* setup_ = nullptr;
    Trace trace_;
    bool bound_ = false;
    bool packetSupported_ = true;
    searchpacket::PacketTypeCounts counts_;
    std::string title_;
    CSearchPacketTypeGrid* grid_ = nullptr;
    QButtonGroup* direction_ = nullptr;
    QButtonGroup* stream_ = nullptr;
    QCheckBox* wrap_ = nullptr;
    std::vector<QPushButton*> buttons_;
};
