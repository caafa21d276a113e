/*
 * Builds and reads radio groups whose button ids are positions in the text list, so an option
 * value shown with CheckRadio can be read back with CheckedRadio.
 */
#include "statistics/ui/StatisticsOptionControls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace stats_ui {

RadioGroup AddRadioGroup(QWidget* page, QLayout* layout, const QString& name, const QString& title,
                         std::initializer_list<const char*> texts)
{
    RadioGroup g;
    g.box = new QGroupBox(title, page);
    g.box->setObjectName(name);
    auto* column = new QVBoxLayout(g.box);
    // The button group is a child of the box and is deleted with it; copies of RadioGroup only
    // share these pointers.
    g.buttons = new QButtonGroup(g.box);
    int id = 0;
    for (const char* text : texts) {
        auto* button = new QRadioButton(QString::fromUtf8(text), g.box);
        button->setObjectName(QStringLiteral("%1%2").arg(name).arg(id));
        g.buttons->addButton(button, id++);
        column->addWidget(button);
    }
    layout->addWidget(g.box);
    return g;
}

void CheckRadio(const RadioGroup& group, int index)
{
    if (QAbstractButton* b = group.buttons->button(index)) {
        b->setChecked(true);
        return;
    }
    // Qt keeps one button checked in an exclusive group, so exclusivity is lifted while all are
    // cleared; CheckedRadio then gives -1.
    group.buttons->setExclusive(false);
    for (QAbstractButton* b : group.buttons->buttons())
        b->setChecked(false);
    group.buttons->setExclusive(true);
}

int CheckedRadio(const RadioGroup& group) { return group.buttons->checkedId(); }

QLabel* FieldLabel(QWidget* parent, const char* text, QWidget* field)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setBuddy(field);
    return label;
}

} // namespace stats_ui
