#pragma once
// The base of the Exerciser Options pages: each shows some of the option
// values and takes them back; a number out of its range keeps the page
// open with the standard message.

#include "exerciser/frame/ExerciserOptionGroups.h"
#include "uikit/PropertyPage.h"

#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;

class CExerciserOptionsPage : public uikit::PropertyPage {
    Q_OBJECT
public:
    using uikit::PropertyPage::PropertyPage;
    virtual void Load(const exer::ExerciserOptionValues& values) = 0;
    virtual void Store(exer::ExerciserOptionValues& values) const = 0;
    bool OnKillActive() override;

protected:
    struct Ranged {
        QLineEdit* edit;
        std::uint32_t min, max;
    };
    // Each number field with its range; checked when the page is left.
    virtual std::vector<Ranged> RangedFields() const { return {}; }

    static QLineEdit* NumberEdit(QWidget* parent, const char* name);
    static QCheckBox* Check(const QString& text, QWidget* parent, const char* name);
    static QComboBox* Combo(const QStringList& items, QWidget* parent, const char* name);
    static std::uint32_t Number(const QLineEdit* edit);
    static void SetNumber(QLineEdit* edit, std::uint32_t value);
};
