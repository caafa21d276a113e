#pragma once
// The controls the statistics option pages and dialogs share: a titled
// group of radio buttons whose checked button is an index (-1 for none),
// and the label of a field.

#include <QString>

#include <initializer_list>

class QButtonGroup;
class QLabel;
class QGroupBox;
class QLayout;
class QWidget;

namespace stats_ui {

struct RadioGroup {
    QGroupBox* box = nullptr;
    QButtonGroup* buttons = nullptr;
};

// A group with one radio button per text, ids 0, 1, ..., added to layout.
RadioGroup AddRadioGroup(QWidget* page, QLayout* layout, const QString& name, const QString& title,
                         std::initializer_list<const char*> texts);
// Checks button index (none for -1 or past the end).
void CheckRadio(const RadioGroup& group, int index);
// The index of the checked button, -1 for none.
int CheckedRadio(const RadioGroup& group);
// A label naming field: its "&" marks the field's key (shown underlined,
// never as a character).
QLabel* FieldLabel(QWidget* parent, const char* text, QWidget* field);

} // namespace stats_ui
