/*
 * Supplies the shared log options dialog with a translated title and a fixed name string.
 */
#include "panes/logs/ui/CStatusLogOptionsDlg.h"

CStatusLogOptionsDlg::CStatusLogOptionsDlg(QWidget* parent)
    : CLogOptionsDlg(tr("Status Log Options"), "StatusLogOptionsDialog", parent)
{
}
