/*
 * Edits low and high limits in seven rows, three for voltages and a Celsius and Fahrenheit pair
 * for each of two temperatures. The mode picks whether Load and Save work on the scale or the
 * alarm limits. Leaving an edit runs OnKillFocusLimit, which has the model correct the row, writes
 * the result back through Show and reports any message. Save reads the edits as they stand and
 * stores just the Celsius side of the temperatures.
 */
#include "panes/meters/ui/CTempVoltAlarmsPropPg.h"

#include "uikit/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using meters::Limits;
using meters::TemperatureLimits;

namespace {

struct RowInfo {
    const char* label;
    const char* labelId;
    const char* lowId;
    const char* highId;
};

// The order is the row number used throughout the page, with each Fahrenheit row directly after
// its Celsius row. The ids become the widgets' object names.
constexpr RowInfo kRowInfo[7] = {
    {"&3.3V Power", "1569", "1555", "1557"},
    {"&5V Power", "1570", "1559", "1561"},
    {"&12V Power", "1571", "1562", "1563"},
    {"&Board Temperature    C", "1572", "1564", "1565"},
    {"F", "1579", "1568", "1577"},
    {"&External Temperature C", "1573", "1566", "1567"},
    {"F", "1581", "1583", "1585"},
};

// Up to ten significant digits without trailing zeros, so 5.0 shows as "5". The decimal point does
// not depend on the system's locale, which matches how Value reads it.
QString Text(double v) { return QString::number(v, 'g', 10); }

} // namespace

CTempVoltAlarmsPropPg::CTempVoltAlarmsPropPg(Mode mode, bool no5Volt, QWidget* parent)
    : uikit::PropertyPage(mode == kScales ? "Min/Max Scale Values" : "Alarms", parent), mode_(mode),
      no5Volt_(no5Volt) {
    auto* grid = new QGridLayout(this);
    enable_ = new QCheckBox("Enable &Alarms", this);
    enable_->setObjectName("1705");
    enable_->setChecked(true);
    grid->addWidget(enable_, 0, 0, 1, 3);
    headings_[0] = new QLabel(mode == kScales ? "Min Value" : "Less Than", this);
    headings_[0]->setObjectName("1574");
    headings_[1] = new QLabel(mode == kScales ? "Max Value" : "Greater Than", this);
    headings_[1]->setObjectName("1575");
    grid->addWidget(headings_[0], 1, 1);
    grid->addWidget(headings_[1], 1, 2);
    for (int row = 0; row < kRows; ++row) {
        labels_[row] = new QLabel(kRowInfo[row].label, this);
        labels_[row]->setObjectName(kRowInfo[row].labelId);
        low_[row] = new QLineEdit(this);
        low_[row]->setObjectName(kRowInfo[row].lowId);
        high_[row] = new QLineEdit(this);
        high_[row]->setObjectName(kRowInfo[row].highId);
        for (QLineEdit* edit : {low_[row], high_[row]}) {
            auto* validator = new QDoubleValidator(edit);
            // Validation has to use the same locale as Value, or an accepted decimal comma would
            // fail to parse.
            validator->setLocale(QLocale::c());
            edit->setValidator(validator);
        }
        // The letter marked with & in the label moves the focus to the row's low edit.
        labels_[row]->setBuddy(low_[row]);
        grid->addWidget(labels_[row], row + 2, 0, Qt::AlignRight);
        grid->addWidget(low_[row], row + 2, 1);
        grid->addWidget(high_[row], row + 2, 2);
        // row is captured by value because the handler runs long after the loop has ended.
        connect(low_[row], &QLineEdit::editingFinished, this, [this, row] { OnKillFocusLimit(row, false); });
        connect(high_[row], &QLineEdit::editingFinished, this, [this, row] { OnKillFocusLimit(row, true); });
    }
    reset_ = new QPushButton("&Reset to Default", this);
    reset_->setObjectName("1764");
    grid->addWidget(reset_, kRows + 2, 2);
    grid->setRowStretch(kRows + 3, 1);
    connect(reset_, &QPushButton::clicked, this, [this] { OnResetToDefault(); });
    // clicked comes from the user's action and not from setChecked, so Load has to call
    // OnEnableAlarms itself.
    connect(enable_, &QCheckBox::clicked, this, [this] { OnEnableAlarms(); });
    if (mode_ == kScales) {
        enable_->hide();
        // Load does not run OnEnableAlarms in scale mode, so the 5 V row is switched off here; in
        // alarm mode that method keeps it off.
        if (no5Volt_)
            for (QWidget* w : {static_cast<QWidget*>(labels_[1]), static_cast<QWidget*>(low_[1]), static_cast<QWidget*>(high_[1])})
                w->setEnabled(false);
    }
}

double CTempVoltAlarmsPropPg::Value(const QLineEdit* edit) const { return QLocale::c().toDouble(edit->text()); }

void CTempVoltAlarmsPropPg::Show(int row, double low, double high) {
    // The edits stay silent while the program fills them; the blockers restore their signals on
    // return.
    const QSignalBlocker lowBlock(low_[row]), highBlock(high_[row]);
    low_[row]->setText(Text(low));
    high_[row]->setText(Text(high));
}

void CTempVoltAlarmsPropPg::Load(const meters::TempVoltSettings& s) {
    const Limits* limits = mode_ == kScales ? s.scale : s.alarm;
    for (int m = 0; m < 3; ++m) Show(m, limits[m].low, limits[m].high);
    for (int t = 0; t < 2; ++t) {
        const Limits& l = limits[meters::kBoard + t];
        // Temperature 0 goes to rows 3 and 4, temperature 1 to rows 5 and 6. The fraction is
        // dropped before converting, so 25.7 is converted as 25.
        Show(3 + 2 * t, l.low, l.high);
        Show(4 + 2 * t, meters::CelsiusToFahrenheit(static_cast<int>(l.low)),
             meters::CelsiusToFahrenheit(static_cast<int>(l.high)));
    }
    if (mode_ == kAlarms) {
        enable_->setChecked(s.alarmEnabled);
        OnEnableAlarms();
    }
    // The loaded temperatures pass through the same check as typed ones, entered from the Celsius
    // side. Limits it objects to are therefore reported while loading.
    for (int row : {3, 5}) {
        OnKillFocusLimit(row, false);
        OnKillFocusLimit(row, true);
    }
}

void CTempVoltAlarmsPropPg::Save(meters::TempVoltSettings& s) const {
    Limits* limits = mode_ == kScales ? s.scale : s.alarm;
    for (int m = 0; m < 3; ++m) limits[m] = {Value(low_[m]), Value(high_[m])};
    // Fahrenheit rows are not stored, because Load derives them again from Celsius.
    limits[meters::kBoard] = {Value(low_[3]), Value(high_[3])};
    limits[meters::kExternal] = {Value(low_[5]), Value(high_[5])};
    if (mode_ == kAlarms) s.alarmEnabled = enable_->isChecked();
}

void CTempVoltAlarmsPropPg::OnEnableAlarms() {
    const bool on = enable_->isChecked();
    for (int row = 0; row < kRows; ++row) {
        // The 5 V row stays off without that supply, even when alarms are enabled.
        const bool rowOn = on && !(row == 1 && no5Volt_);
        labels_[row]->setEnabled(rowOn);
        low_[row]->setEnabled(rowOn);
        high_[row]->setEnabled(rowOn);
    }
    headings_[0]->setEnabled(on);
    headings_[1]->setEnabled(on);
    reset_->setEnabled(on);
}

void CTempVoltAlarmsPropPg::OnKillFocusLimit(int row, bool high) {
    std::string message;
    QLineEdit* focus = high ? high_[row] : low_[row];
    if (row < 3) {
        Limits l{Value(low_[row]), Value(high_[row])};
        message = meters::CorrectVoltageLimits(l, high);
        // Voltage edits are rewritten only after a correction, so otherwise the user's own
        // spelling of the number remains.
        if (!message.empty()) Show(row, l.low, l.high);
    } else {
        const int c = row < 5 ? 3 : 5;   // the row's Celsius pair; the Fahrenheit pair follows it
        TemperatureLimits t{Value(low_[c]), Value(high_[c]), Value(low_[c + 1]), Value(high_[c + 1])};
        // The second argument tells whether the Fahrenheit row was edited. Both rows are rewritten
        // even without a message, so that the two units keep in step.
        message = meters::CorrectTemperatureLimits(t, row == c + 1, high);
        Show(c, t.cLow, t.cHigh);
        Show(c + 1, t.fLow, t.fHigh);
        // After a complaint the focus goes to the Celsius edit, also when the Fahrenheit one was
        // changed.
        focus = high ? high_[c] : low_[c];
    }
    if (message.empty()) return;
    QApplication::beep();
    uikit::MessageBox(message, {}, uikit::MB_OK, this);
    focus->setFocus();
    // With the text selected, typing replaces the corrected value at once.
    focus->selectAll();
}

void CTempVoltAlarmsPropPg::OnResetToDefault() {
    // Voltage defaults depend on the mode; the temperatures use 0 to 100 C, or 32 to 212 F, in
    // both. Just the edits change here, and the settings follow with Save.
    for (int m = 0; m < 3; ++m) {
        const Limits l = mode_ == kScales ? meters::TempVoltSettings::DefaultScale(m) : meters::TempVoltSettings::DefaultAlarm(m);
        Show(m, l.low, l.high);
    }
    Show(3, 0, 100);
    Show(4, 32, 212);
    Show(5, 0, 100);
    Show(6, 32, 212);
}
