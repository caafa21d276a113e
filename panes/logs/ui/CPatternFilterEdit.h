#pragma once
// An edit whose text is filtered after every change, typed or pasted: the
// filter says what stays, where the selection goes and whether a refused
// character beeps (the program's refused-character beep).

#include "panes/logs/PatternEdits.h"

#include <QLineEdit>

class CPatternFilterEdit : public QLineEdit {
    Q_OBJECT
public:
    using FilterFunction = logs::EditFilterResult (*)(const std::string& text, int selStart, int selEnd);
    CPatternFilterEdit(FilterFunction filter, QWidget* parent);

private:
    void OnTextChanged();
    FilterFunction filter_;
    bool filtering_ = false;
};
