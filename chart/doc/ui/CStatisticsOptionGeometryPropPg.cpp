/*
 * Edits a chart's proportions, view angles and perspective, keeping sliders, text boxes, public
 * values and the chart in step. OnSetActive loads the controls; after that a slider movement runs
 * a handler that stores the value, refreshes the boxes through ShowValues and passes it to the
 * chart. Typed angles and perspective choices go through the sliders too, so they take the same
 * path. The loading_ flag silences the slider handlers while the controls are being filled.
 * Without a chart the page still works on its own values.
 */
#include "chart/doc/ui/CStatisticsOptionGeometryPropPg.h"

#include "chart/cf_ChartView.h"
#include "chart/doc/ChartOptionRules.h"
#include "chart/ui/CChartCtrl.h"
#include "platform/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolTip>

CStatisticsOptionGeometryPropPg::CStatisticsOptionGeometryPropPg(CChartCtrl* chart, QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Geometry"), parent), chart_(chart)
{
    setObjectName(QStringLiteral("CStatisticsOptionGeometryPropPg"));
    auto* grid = new QGridLayout(this);
    struct Row { const char* label; int low, high, tick; };
    const Row rows[5] = {{"Height/Width %:", 1, 200, 10}, {"Depth/Width %:", 1, 200, 10},
                         {"X Angle:", 0, 90, 5}, {"Y Angle:", -90, 0, 5}, {"Perspective:", 0, 100, 5}};
    for (int i = 0; i < 5; ++i) {
        sliders_[i] = new QSlider(Qt::Horizontal, this);
        sliders_[i]->setRange(rows[i].low, rows[i].high);
        sliders_[i]->setTickInterval(rows[i].tick);
        sliders_[i]->setTickPosition(QSlider::TicksBelow);
        edits_[i] = new QLineEdit(this);
        // Only the two angle boxes, 2 and 3, can be typed into; the others just display their
        // slider's value.
        edits_[i]->setReadOnly(i != 2 && i != 3);
        edits_[i]->setMaximumWidth(70);
        grid->addWidget(new QLabel(QString::fromLatin1(rows[i].label), this), i, 0);
        grid->addWidget(sliders_[i], i, 1);
        grid->addWidget(edits_[i], i, 2);
    }
    combo_ = new QComboBox(this);
    for (const char* choice : chartdoc::kPerspectiveChoices)
        combo_->addItem(QString::fromLatin1(choice));
    grid->addWidget(combo_, 4, 3);
    match_ = new QCheckBox(QStringLiteral("&Match Proportions to Window"), this);
    grid->addWidget(match_, 5, 0, 1, 4);
    grid->setRowStretch(6, 1);
    edits_[4]->setText(QStringLiteral("0.00"));
    // The signals are connected after the ranges are set, because setRange can move a slider: a
    // range starting at 1 lifts the initial 0 to 1, which would otherwise overwrite the default
    // proportions.
    connect(sliders_[0], &QSlider::valueChanged, this, [this] { OnProportions(); });
    connect(sliders_[1], &QSlider::valueChanged, this, [this] { OnProportions(); });
    connect(sliders_[2], &QSlider::valueChanged, this, [this] { OnAngles(); });
    connect(sliders_[3], &QSlider::valueChanged, this, [this] { OnAngles(); });
    connect(sliders_[4], &QSlider::valueChanged, this, [this](int p) { OnPerspective(p); });
    // The angle boxes take typed degrees: the slider moves to them and the
    // chart turns; anything else is refused with the range.
    for (int i : {2, 3}) {
        edits_[i]->setMaxLength(4);
        connect(edits_[i], &QLineEdit::editingFinished, this, [this, i] { OnAngleTyped(i); });
    }
    // activated is sent only for a choice by the user, so the setCurrentIndex calls in this class
    // do not come back here.
    connect(combo_, &QComboBox::activated, this, [this](int choice) { OnPerspectiveChoice(choice); });
    connect(match_, &QCheckBox::clicked, this, [this](bool on) {
        matchProportions = on;
        if (chart_) {
            chart_->SetMatchProportions(on ? 1 : 0);
            chart_->update();
        }
    });
}

void CStatisticsOptionGeometryPropPg::OnSetActive()
{
    // Perspective and the match setting are not read from the chart; they show what the public
    // members hold. Without a chart view the proportions and angles also keep their member values.
    if (chart_ && chart_->GetChartView()) {
        heightWidth = chart_->GetChartView()->GetHeightRatio();
        depthWidth = chart_->GetChartView()->GetDepthRatio();
        angleX = chart_->GetChartView()->GetViewAngleX();
        angleY = chart_->GetChartView()->GetViewAngleY();
    }
    // setValue calls the handlers at once. Without the flag, setting slider 0 would run
    // OnProportions, which would replace depthWidth with the old position of slider 1 before the
    // next line could use it.
    loading_ = true;
    sliders_[0]->setValue(chartdoc::ProportionToSlider(heightWidth));
    sliders_[1]->setValue(chartdoc::ProportionToSlider(depthWidth));
    // The cast drops the fraction, so 20.7 puts the slider at 20 while angleX itself stays 20.7.
    sliders_[2]->setValue(static_cast<int>(angleX));
    sliders_[3]->setValue(static_cast<int>(angleY));
    sliders_[4]->setValue(perspective);
    combo_->setCurrentIndex(chartdoc::PerspectiveChoiceOf(perspective));
    match_->setChecked(matchProportions);
    loading_ = false;
    ShowValues();
}

void CStatisticsOptionGeometryPropPg::ShowValues()
{
    edits_[0]->setText(QString::fromStdString(plat::Format("%g", heightWidth)));
    edits_[1]->setText(QString::fromStdString(plat::Format("%g", depthWidth)));
    edits_[2]->setText(QString::fromStdString(plat::Format("%2d", static_cast<int>(angleX))));
    edits_[3]->setText(QString::fromStdString(plat::Format("%2d", static_cast<int>(angleY))));
    edits_[4]->setText(QString::fromStdString(chartdoc::PerspectiveText(perspective)));
}

void CStatisticsOptionGeometryPropPg::OnProportions()
{
    if (loading_)
        return;
    heightWidth = chartdoc::SliderToProportion(sliders_[0]->value());
    depthWidth = chartdoc::SliderToProportion(sliders_[1]->value());
    ShowValues();
    if (chart_) {
        chart_->SetProportions(heightWidth, depthWidth);
        chart_->update();
    }
}

void CStatisticsOptionGeometryPropPg::OnAngles()
{
    if (loading_)
        return;
    // Both angles are taken from the sliders whichever one moved, so a fraction read from the
    // chart is lost in both at the first movement.
    angleX = sliders_[2]->value();
    angleY = sliders_[3]->value();
    ShowValues();
    if (chart_) {
        chart_->SetViewAngles(angleX, angleY);
        chart_->update();
    }
}

void CStatisticsOptionGeometryPropPg::OnAngleTyped(int edit)
{
    bool ok = false;
    // The trim removes the blank that ShowValues puts before a one-digit angle. Empty or
    // non-numeric text leaves ok false and is refused below.
    const int degrees = edits_[edit]->text().trimmed().toInt(&ok);
    // The limits are those of the slider: for the X angle 45 is taken and 95 refused, for the Y
    // angle -30 is taken and 30 refused.
    if (!ok || degrees < sliders_[edit]->minimum() || degrees > sliders_[edit]->maximum()) {
        // Not an angle of the range: the box shows the angle again and says why.
        const QString why = QStringLiteral("The angle is a whole number of degrees from %1 to %2.")
                                .arg(sliders_[edit]->minimum())
                                .arg(sliders_[edit]->maximum());
        QToolTip::showText(edits_[edit]->mapToGlobal(QPoint(0, edits_[edit]->height())), why, edits_[edit]);
        refused_ = why.toStdString();
        ShowValues();
        return;
    }
    refused_.clear();
    // A slider set to the value it already has sends no signal, so the box is rewritten here; a
    // typed "020" becomes "20" again.
    if (degrees == sliders_[edit]->value())
        ShowValues();
    else
        sliders_[edit]->setValue(degrees);   // turns the chart and shows the values
}

void CStatisticsOptionGeometryPropPg::OnPerspective(int position)
{
    if (loading_)
        return;
    perspective = position;
    combo_->setCurrentIndex(chartdoc::PerspectiveChoiceOf(position));
    ShowValues();
    if (chart_) {
        // The slider counts in hundredths, so position 35 reaches the chart as 0.35; dividing by
        // 100.0 keeps the fraction.
        chart_->SetPerspective(position / 100.0);
        chart_->update();
    }
}

void CStatisticsOptionGeometryPropPg::OnPerspectiveChoice(int choice)
{
    const int position = chartdoc::PerspectivePositionOf(choice);
    if (position < 0) {
        // " " names no position: the slider keeps its own.
        const QSignalBlocker block(combo_);
        combo_->setCurrentIndex(chartdoc::PerspectiveChoiceOf(perspective));
        return;
    }
    sliders_[4]->setValue(position);
    // If the slider moved, its signal has already done this and the call repeats the same values.
    // If it already stood at the position there was no signal, and this call alone updates the
    // combo box, the text and the chart.
    OnPerspective(position);
}
