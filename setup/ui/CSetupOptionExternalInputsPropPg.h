#pragma once
// "External Inputs": one row per input with its label, its latch box (when
// the bus latches inputs) and its name, edited in place. With GNT# latching
// a checked box renames its row "GNT" n "#", a cleared one "EXT" n.

#include "uikit/PropertyPage.h"

#include <cstdint>
#include <string>
#include <vector>

class QTableWidget;
class QTableWidgetItem;

class CSetupOptionExternalInputsPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CSetupOptionExternalInputsPropPg(QWidget* parent = nullptr);

    // In and out.
    int inputCount = 16;
    std::uint32_t latchMask = 0xFFFFFFFFu;   // 0xFFFFFFFF: no latching
    int latchKind = 0;                       // 0 GNT# latching, 1 latch on change
    std::vector<std::string> names;          // the setup's names in; the rows' names out (empty: none)

    bool HasLatching() const { return latchMask != 0xFFFFFFFFu; }
    void Fill();
    void Collect();
    QTableWidget* List() const { return list_; }
    int NameColumn() const { return HasLatching() ? 2 : 1; }

private:
    void OnItemChanged(QTableWidgetItem* item);

    bool filled_ = false;
    bool filling_ = false;
    QTableWidget* list_;
};
