#pragma once
// A numeric edit with a range, kept in step with a linked slider. Typed
// characters outside the allowed classes are dropped silently; a value
// outside the range is corrected to the nearest bound when the edit loses
// the focus.

#include "grid/CSmartValue.h"

#include <QLineEdit>
#include <QPointer>

class QDialog;

namespace grid {

class CLinkSlider;

class CSmartEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CSmartEdit(QWidget* parent = nullptr);

    // The slider named objectName in the dialog (or any widget); false when
    // there is none.
    bool AttachSlider(QWidget* dialog, const QString& objectName);
    void AttachSlider(CLinkSlider* slider);
    void SetRange(int minimum, int maximum, int ticks);
    void SetSliderRange(int minimum, int maximum, int ticks, int sliderMaximum);
    bool SetValue(int value);
    void SliderMoved(int position);
    const CSmartValue& Value() const { return value_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Commit();
    void ApplySliderRange();
    CSmartValue value_;
    QPointer<CLinkSlider> slider_;
};

} // namespace grid
