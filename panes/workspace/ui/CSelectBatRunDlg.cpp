/*
 * Passes the protocol checker folder with markAlways true, so OK marks the selected item whatever
 * its picture.
 */
#include "panes/workspace/ui/CSelectBatRunDlg.h"

#include "panes/workspace/WorkspaceFolders.h"

namespace workspace {

CSelectBatRunDlg::CSelectBatRunDlg(CWorkSpace& workSpace, QWidget* parent)
    : CSelectTraceRunDlg(workSpace, kProtocolChecker, QStringLiteral("Protocol Checker"), true, parent)
{
}

} // namespace workspace
