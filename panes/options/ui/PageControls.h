#pragma once
// Controls the option pages share: a captioned group, a font button with its
// sample, a check box bound to a flag, and a count edit checked against its
// range with the framework's message.

#include "panes/options/MiscOptionsStore.h"

#include <QString>

#include <optional>

class CFontPickerButton;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace optionsui {

// A group box under the caption, its contents laid out in a column.
QGroupBox* AddGroup(QWidget* page, QVBoxLayout* layout, const QString& caption, QVBoxLayout** inner);
// A font button and its sample label in a row of the grid (the sample stretches).
CFontPickerButton* AddFontRow(QWidget* parent, QGridLayout* grid, int row, const QString& caption, bool fixedPitch,
                              bool unlimitedSize = false);
// Adds a check box to a column.
QCheckBox* AddCheck(QWidget* parent, QVBoxLayout* layout, const QString& text);
// Reads a count edit; outside the range it shows "Enter an integer between
// %1 and %2.", gives the edit the focus and answers none.
std::optional<int> ReadCountEdit(QLineEdit* edit, options::IntegerRange range);

} // namespace optionsui
