/*
 * Passes the IPMI title and dialog name to the shared base.
 */
#include "panes/logs/ui/CIpmiLogOptionsDlg.h"

CIpmiLogOptionsDlg::CIpmiLogOptionsDlg(QWidget* parent)
    : CLogOptionsDlg(tr("IPMI Log Options"), "IpmiLogOptionsDialog", parent)
{
}
