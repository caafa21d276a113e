#include "trace/parallel/ui/CAddrMnemonicsGrid.h"

CAddrMnemonicsGrid::CAddrMnemonicsGrid(CAdrMnemonicsDlg* dialog, QWidget* parent)
    : uikit::GridDragCtrl(parent), dialog_(dialog)
{
}

CAddrMnemonicsGrid::~CAddrMnemonicsGrid() = default;
