/*
 * Passes logs::FilterRwText to CPatternFilterEdit, which applies it after every change.
 */
#include "panes/logs/ui/CRwEdit.h"

CRwEdit::CRwEdit(QWidget* parent) : CPatternFilterEdit(&logs::FilterRwText, parent) {}
