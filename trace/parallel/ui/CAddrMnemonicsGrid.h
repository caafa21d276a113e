#pragma once
// The table of the address mnemonics dialog: one row per mnemonic with its
// name, space (a drop-down list of the bus mode's spaces), low and high
// address (hexadecimal). Edits go back to the dialog's list row by row;
// cells and rows can be copied, cut, pasted and dragged in the private
// clipboard formats, rows also onto the (hidden) row heading.

#include "uikit/GridDragCtrl.h"

#include <cstdint>
#include <string>

class CAdrMnemonicsDlg;
class CAddrMnemonicsRowDropTarget;
namespace grid { class CGridHexEdit; }
namespace uikit {
class CUGHexType;
class GridDropListType;
}

class CAddrMnemonicsGrid : public uikit::GridDragCtrl {
    Q_OBJECT
public:
    static constexpr int kEditId = 127;
    static constexpr unsigned kCmdCopy = 57634;
    static constexpr unsigned kCmdCut = 57635;
    static constexpr unsigned kCmdPaste = 57637;

    CAddrMnemonicsGrid(CAdrMnemonicsDlg* dialog, QWidget* parent = nullptr);
    ~CAddrMnemonicsGrid() override;

    CAdrMnemonicsDlg* Dialog() const { return dialog_; }
    int HexTypeIndex() const { return hexIndex_; }
    uikit::CUGHexType* HexType() const { return hex_; }
    grid::CGridHexEdit* HexEdit() const { return hexEdit_; }
    CAddrMnemonicsRowDropTarget* RowDropTarget() const { return rowTarget_; }

private:
    CAdrMnemonicsDlg* dialog_;
    uikit::CUGHexType* hex_ = nullptr;
    int hexIndex_ = -1;
    grid::CGridHexEdit* hexEdit_ = nullptr;
    CAddrMnemonicsRowDropTarget* rowTarget_ = nullptr;
};
