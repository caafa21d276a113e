#pragma once
// Radio groups of the hardware options pages: built in template order (the
// button id is its index), set to an index (-1 or an index without a
// button clears them) and read back (the member stays when none is chosen).

#include <QButtonGroup>
#include <QGroupBox>
#include <QLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace commui {

inline QButtonGroup* AddRadioGroup(QWidget* page, QLayout* layout, const QString& title, const QString& name,
                                   std::initializer_list<const char*> texts) {
    auto* box = new QGroupBox(title, page);
    box->setObjectName(name + QStringLiteral("Group"));
    auto* column = new QVBoxLayout(box);
    auto* group = new QButtonGroup(page);
    group->setObjectName(name);
    int n = 0;
    for (const char* text : texts) {
        auto* b = new QRadioButton(QString::fromUtf8(text), box);
        b->setObjectName(name + QString::number(n));
        group->addButton(b, n++);
        column->addWidget(b);
    }
    layout->addWidget(box);
    return group;
}

inline void SetRadioIndex(QButtonGroup* group, int index) {
    if (QAbstractButton* b = group->button(index)) {
        b->setChecked(true);
    } else if (QAbstractButton* checked = group->checkedButton()) {
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(true);
    }
}

inline int RadioIndex(const QButtonGroup* group, int unchanged) {
    const int id = group->checkedId();
    return id >= 0 ? id : unchanged;
}

}  // namespace commui
