/*
 * Passes the 0/1 filter function to the shared filtering edit base.
 */
#include "panes/logs/ui/CBinEdit.h"

CBinEdit::CBinEdit(QWidget* parent) : CPatternFilterEdit(&logs::FilterBinText, parent) {}
