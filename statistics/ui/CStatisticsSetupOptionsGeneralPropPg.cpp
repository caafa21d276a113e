/*
 * Builds the page for the sample rate, counter mode and timing frequency, and copies the values
 * between the public fields and the controls. The owner sets the fields, calls Fill, and reads
 * them back after Collect. Rate and frequency travel as positions in their lists, so the order of
 * the texts decides what a stored value means.
 */
#include "statistics/ui/CStatisticsSetupOptionsGeneralPropPg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CStatisticsSetupOptionsGeneralPropPg::CStatisticsSetupOptionsGeneralPropPg(QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("General"), parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* ratesLabel = new QLabel(QStringLiteral("&Sample Rate"), this);
    layout->addWidget(ratesLabel);
    rates_ = new QComboBox(this);
    ratesLabel->setBuddy(rates_);   // the "&" is its key, not a character shown
    rates_->setObjectName(QStringLiteral("SampleRate"));
    // Position 0 is 100ms, 9 is 1s and 20 is 30s. Fill shortens the list at its end, which keeps
    // the positions of the remaining rates.
    for (const char* text : {"100ms", "200ms", "300ms", "400ms", "500ms", "600ms", "700ms", "800ms", "900ms", "1s", "2s",
                             "3s", "4s", "5s", "6s", "7s", "8s", "9s", "10s", "20s", "30s"})
        rates_->addItem(QString::fromLatin1(text));
    layout->addWidget(rates_);
    modes_ = stats_ui::AddRadioGroup(this, layout, QStringLiteral("CounterMode"), QStringLiteral("Counter Mode"),
                                     {"&Reset", "&Accumulate"});
    timing_ = new QGroupBox(QStringLiteral("&Timing Mode Frequency"), this);
    timing_->setObjectName(QStringLiteral("TimingFrequency"));
    auto* row = new QHBoxLayout(timing_);
    frequencies_ = new QComboBox(timing_);
    frequencies_->setObjectName(QStringLiteral("TimingFrequencies"));
    for (const char* text : {"133", "116.66", "100", "87.5", "83.33", "75", "66.66", "62.5", "50", "37.5", "33.33", "25",
                             "8.33", "6.25"})
        frequencies_->addItem(QString::fromLatin1(text));
    row->addWidget(frequencies_);
    row->addWidget(new QLabel(QStringLiteral("MHz"), timing_));
    layout->addWidget(timing_);
    layout->addStretch(1);
}

void CStatisticsSetupOptionsGeneralPropPg::Fill()
{
    filled_ = true;
    timing_->setVisible(!hideTimingFrequency);
    // Each limit undercut drops the last rate: 150 is below 300 and 200, so 30s and 20s go and 10s
    // ends the list. The items are gone for good, so a second Fill would remove more.
    for (int below : {300, 200, 100})
        if (longestSamplePeriod < below && rates_->count() > 0)
            rates_->removeItem(rates_->count() - 1);
    // A position past the shortened list selects nothing, and Collect then gives -1.
    rates_->setCurrentIndex(sampleRateIndex < rates_->count() ? sampleRateIndex : -1);
    frequencies_->setCurrentIndex(timingFrequencyIndex < frequencies_->count() ? timingFrequencyIndex : -1);
    stats_ui::CheckRadio(modes_, counterMode);
}

void CStatisticsSetupOptionsGeneralPropPg::Collect()
{
    if (!filled_)
        return;
    sampleRateIndex = rates_->currentIndex();
    timingFrequencyIndex = frequencies_->currentIndex();
    counterMode = stats_ui::CheckedRadio(modes_);
}
