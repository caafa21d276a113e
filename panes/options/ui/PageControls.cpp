/*
 * Builds the group boxes, font rows and check boxes of an options page and checks its count edits.
 * The builders create each control under the given parent, place it in the caller's layout and
 * return a plain pointer, so Qt's parent ownership deletes it and the caller need not.
 */
#include "panes/options/ui/PageControls.h"

#include "panes/options/ui/CFontPickerButton.h"
#include "uikit/MessageBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace optionsui {

// Constructing the inner layout on the box also installs it there. inner is written without a
// check, so it must point to a variable.
QGroupBox* AddGroup(QWidget* page, QVBoxLayout* layout, const QString& caption, QVBoxLayout** inner)
{
    auto* box = new QGroupBox(caption, page);
    *inner = new QVBoxLayout(box);
    layout->addWidget(box);
    return box;
}

CFontPickerButton* AddFontRow(QWidget* parent, QGridLayout* grid, int row, const QString& caption, bool fixedPitch,
                              bool unlimitedSize)
{
    auto* button = new CFontPickerButton(caption, parent);
    auto* sample = new QLabel(parent);
    sample->setFrameShape(QFrame::StyledPanel);
    sample->setMinimumHeight(28);
    sample->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    button->SetBuddy(sample);
    button->SetFixedPitchOnly(fixedPitch);
    button->SetUnlimitedSize(unlimitedSize);
    grid->addWidget(button, row, 0);
    grid->addWidget(sample, row, 1);
    grid->setColumnStretch(1, 1);
    return button;
}

QCheckBox* AddCheck(QWidget* parent, QVBoxLayout* layout, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    layout->addWidget(box);
    return box;
}

std::optional<int> ReadCountEdit(QLineEdit* edit, options::IntegerRange range)
{
    const std::optional<int> value = options::ReadIntegerInRange(edit->text().toStdString(), range);
    if (!value) {
        uikit::MessageBox(options::RangeMessage(range), {}, uikit::MB_ICONWARNING | uikit::MB_OK, edit->window());
        // The rejected text stays in the edit; with all of it selected, the next keystroke
        // replaces it.
        edit->setFocus();
        edit->selectAll();
    }
    return value;
}

} // namespace optionsui
