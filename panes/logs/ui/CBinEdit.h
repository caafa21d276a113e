#pragma once
// A field for "0" and "1" only; any other character is removed with the beep.

#include "panes/logs/ui/CPatternFilterEdit.h"

class CBinEdit : public CPatternFilterEdit {
    Q_OBJECT
public:
    explicit CBinEdit(QWidget* parent = nullptr);
};
