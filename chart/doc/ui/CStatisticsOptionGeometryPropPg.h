#pragma once
// "Geometry": the chart's proportions, view angles and perspective on
// sliders, and "Match Proportions to Window"; every change shows on the
// window's chart at once. The two angle boxes also take typed degrees.
#include "uikit/PropertyPage.h"

#include <string>

class CChartCtrl;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;

class CStatisticsOptionGeometryPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CStatisticsOptionGeometryPropPg(CChartCtrl* chart, QWidget* parent = nullptr);

    // In and out.
    bool matchProportions = true;
    double heightWidth = 100, depthWidth = 50, angleX = 20, angleY = -30;
    int perspective = 0;

    // Reads proportions and angles from the chart and shows them.
    void OnSetActive() override;
    QSlider* HeightSlider() const { return sliders_[0]; }
    QSlider* DepthSlider() const { return sliders_[1]; }
    QSlider* XAngleSlider() const { return sliders_[2]; }
    QSlider* YAngleSlider() const { return sliders_[3]; }
    QSlider* PerspectiveSlider() const { return sliders_[4]; }
    QLineEdit* Edit(int n) const { return edits_[n]; }
    QComboBox* PerspectiveCombo() const { return combo_; }
    QCheckBox* MatchBox() const { return match_; }
    // Why the last angle typed was not taken (empty once one is).
    const std::string& RefusedAngle() const { return refused_; }

private:
    void OnProportions();
    void OnAngles();
    // The angle typed into edit 2 (X) or 3 (Y).
    void OnAngleTyped(int edit);
    void OnPerspective(int position);
    void OnPerspectiveChoice(int choice);
    void ShowValues();

    CChartCtrl* chart_;
    QSlider* sliders_[5]{};
    QLineEdit* edits_[5]{};
    QComboBox* combo_;
    QCheckBox* match_;
    bool loading_ = false;
    std::string refused_;
};
