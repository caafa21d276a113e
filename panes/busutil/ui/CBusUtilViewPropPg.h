#pragma once
// The "Views" page of the bus utilization options: meters or text, which
// meters, and whether the text lists every share.

#include "uikit/PropertyPage.h"

class QCheckBox;
class QRadioButton;

class CBusUtilViewPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CBusUtilViewPropPg(QWidget* parent = nullptr);

    // The page's values: the controls show them after LoadControls and
    // hold the user's choice after SaveControls.
    int m_bAll = 0;
    int m_bEfficiency = 0;
    int m_nViewType = -1;
    int m_bUtilization = 0;

    void LoadControls();
    void SaveControls();

    QRadioButton* MetersRadio() const { return meters_; }
    QRadioButton* TextRadio() const { return text_; }
    QCheckBox* UtilizationCheck() const { return utilization_; }
    QCheckBox* EfficiencyCheck() const { return efficiency_; }
    QCheckBox* ShowAllCheck() const { return all_; }

private:
    void EnableForView();

    QRadioButton* meters_;
    QRadioButton* text_;
    QCheckBox* utilization_;
    QCheckBox* efficiency_;
    QCheckBox* all_;
};
