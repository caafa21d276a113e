#pragma once
// The "Views" page of the temperature and voltage options: meters or text,
// and which of the five meters are shown.

#include "panes/meters/TempVoltModel.h"
#include "uikit/PropertyPage.h"

class QCheckBox;
class QRadioButton;

class CTempVoltViewsPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    // no5Volt: a board without a 5 V sensor is connected.
    CTempVoltViewsPropPg(bool no5Volt, QWidget* parent = nullptr);

    void Load(const meters::TempVoltSettings& s);
    void Save(meters::TempVoltSettings& s) const;

    QRadioButton* MetersRadio() const { return meters_; }
    QRadioButton* TextRadio() const { return text_; }
    QCheckBox* ShownCheck(int meter) const { return shown_[meter]; }

private:
    void OnMeters();
    void OnText();

    bool no5Volt_;
    QRadioButton* meters_;
    QRadioButton* text_;
    QCheckBox* shown_[meters::kMeterCount] = {};
};
