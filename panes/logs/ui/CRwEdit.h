#pragma once
// A field for "R" and "W" only ("r" and "w" are upper-cased without a beep);
// any other character is removed with the beep.

#include "panes/logs/ui/CPatternFilterEdit.h"

class CRwEdit : public CPatternFilterEdit {
    Q_OBJECT
public:
    explicit CRwEdit(QWidget* parent = nullptr);
};
