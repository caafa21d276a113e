/*
 * Edits the legend mode and the number of visible samples. Initialize copies the two fields to the
 * controls and ReadControls copies them back, refusing a count out of range. The edit holds the
 * number that counts; the spin box only writes into it and is never read. ReadControls also runs
 * through OnKillActive, so its false result applies to leaving the page too.
 */
#include "chart/doc/ui/CChartOptionsMiscPropPg.h"

#include "chart/doc/ChartOptionRules.h"
#include "uikit/MessageBox.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstdlib>

CChartOptionsMiscPropPg::CChartOptionsMiscPropPg(QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Miscellaneous"), parent)
{
    setObjectName(QStringLiteral("CChartOptionsMiscPropPg"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Legend"), this);
    auto* inner = new QVBoxLayout(group);
    const char* texts[4] = {"&None", "&Right", "Right with &Low, Average and High Values", "&Data Group (3D only)"};
    // The button's position is the legend value, as the chart code reads it from the record.
    for (int i = 0; i < 4; ++i) {
        legends_[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromLatin1(texts[i]), group);
        inner->addWidget(legends_[static_cast<std::size_t>(i)]);
    }
    layout->addWidget(group);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Visible Samples:"), this));
    edit_ = new QLineEdit(this);
    edit_->setMaximumWidth(60);
    spin_ = new QSpinBox(this);
    spin_->setRange(1, 20);
    spin_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    row->addWidget(edit_);
    row->addWidget(spin_);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    // The spin steps the edit's number; typing in the edit is checked when
    // the page is left.
    connect(spin_, &QSpinBox::valueChanged, this, [this](int v) { edit_->setText(QString::number(v)); });
}

void CChartOptionsMiscPropPg::Initialize()
{
    if (legend >= 0 && legend < 4)
        legends_[static_cast<std::size_t>(legend)]->setChecked(true);
    edit_->setText(QString::number(visibleSamples));
    // Setting the spin box would otherwise write back into the edit. A count of 25 would be
    // clamped to 20 by the spin box and then replace the 25 in the edit.
    const QSignalBlocker block(spin_);
    spin_->setValue(static_cast<int>(visibleSamples));
}

bool CChartOptionsMiscPropPg::ReadControls()
{
    bool ok = false;
    const long value = edit_->text().trimmed().toLong(&ok);
    // Empty text or text such as "5x" fails the conversion and gets the same message as a number
    // out of range. Neither field has been changed yet, so a refused page keeps its old values.
    if (!ok || !chartdoc::VisibleSamplesValid(value)) {
        uikit::MessageBox("Please enter an integer between 1 and 20.", {}, uikit::MB_OK | uikit::MB_ICONWARNING, this);
        edit_->setFocus();
        edit_->selectAll();
        return false;
    }
    visibleSamples = static_cast<unsigned>(value);
    legend = -1;
    for (int i = 0; i < 4; ++i)
        if (legends_[static_cast<std::size_t>(i)]->isChecked())
            legend = i;
    return true;
}
