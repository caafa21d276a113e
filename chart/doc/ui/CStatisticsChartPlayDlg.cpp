/*
 * Controls the replay of a statistics document through a slider, step buttons and a play button.
 * Moves by the user go to the document with SetPlayPosition; moves made by the program only update
 * position_ and the slider, with the slider's signals blocked so that they do not come back as
 * user moves. The play button hands over to IChartPlayHost, which does the actual running. No
 * separate playing flag exists: while a document is set, a disabled slider means that play is on.
 */
#include "chart/doc/ui/CStatisticsChartPlayDlg.h"

#include "chart/doc/ChartPlayRules.h"
#include "chart/doc/ui/CStatisticsDoc.h"
#include "chart/doc/ui/ChartPlayHost.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "uikit/PushPinButton.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

CStatisticsChartPlayDlg::CStatisticsChartPlayDlg(QWidget* parent) : CResizableDialog("StatisticsChartPlayDlg", parent)
{
    setObjectName(QStringLiteral("CStatisticsChartPlayDlg"));
    // The dialog deletes itself when closed, so it must be created with new, and pointers to it
    // end with close().
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    pin_ = new uikit::PushPinButton(this);   // pinned at start
    pin_->setObjectName(QStringLiteral("PushPin"));
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setTickPosition(QSlider::TicksBelow);
    top->addWidget(pin_);
    top->addWidget(slider_, 1);
    layout->addLayout(top);
    auto* row = new QHBoxLayout;
    // texts is indexed by the Button value, while order is the sequence from left to right. A new
    // button needs an entry in both.
    const char* texts[kButtons] = {">", "<..", "|<", "..>", "<<", ">>", ">|"};
    const Button order[] = {kFirst, kBackPage, kBack, kPlay, kForward, kForwardPage, kLast};
    for (int i = 0; i < kButtons; ++i)
        buttons_[static_cast<std::size_t>(i)] = new QPushButton(QString::fromLatin1(texts[i]), this);
    for (Button b : order) {
        // Otherwise Enter pressed elsewhere in the dialog could trigger one of these buttons.
        buttons_[b]->setAutoDefault(false);
        buttons_[b]->setMinimumWidth(36);
        row->addWidget(buttons_[b]);
    }
    layout->addLayout(row);
    timeGroup_ = new QGroupBox(QStringLiteral("&Time"), this);
    auto* time = new QGridLayout(timeGroup_);
    stepLabel_ = new QLabel(QStringLiteral("Step:"), timeGroup_);
    step_ = new QSpinBox(timeGroup_);
    step_->setRange(1, 20);
    step_->setValue(1);
    intervalLabel_ = new QLabel(QStringLiteral("Interval:"), timeGroup_);
    interval_ = new QComboBox(timeGroup_);
    // Items are added in index order because OnPlay passes the combo's current index straight to
    // PlayIntervalMs.
    for (int i = 0; i < chartdoc::kPlayIntervalCount; ++i)
        interval_->addItem(QString::fromStdString(chartdoc::PlayIntervalText(i)));
    interval_->setCurrentIndex(0);
    time->addWidget(stepLabel_, 0, 0);
    time->addWidget(step_, 0, 1);
    time->addWidget(intervalLabel_, 0, 2);
    time->addWidget(interval_, 0, 3);
    layout->addWidget(timeGroup_);
    SetWidenOnly(true);

    connect(buttons_[kPlay], &QPushButton::clicked, this, [this] { OnPlay(); });
    for (Button b : {kBack, kFirst, kForward, kBackPage, kForwardPage, kLast})
        connect(buttons_[b], &QPushButton::clicked, this, [this, b] { OnStep(b); });
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // Ignores changes without a document, during play, and to the position already held.
        if (!doc_ || !slider_->isEnabled() || static_cast<std::uint32_t>(value) == position_)
            return;
        // Stored before the document is told, so a repeat of the same value during that call is
        // dropped by the test above.
        position_ = static_cast<std::uint32_t>(value);
        doc_->SetPlayPosition(position_);
    });
    const std::pair<QWidget*, const char*> tips[] = {
        {buttons_[kPlay], "Play or pause the replay"},       {buttons_[kFirst], "Go to the first sample"},
        {buttons_[kLast], "Go to the last sample"},          {buttons_[kBack], "Step back by the step interval"},
        {buttons_[kForward], "Step on by the step interval"}, {buttons_[kBackPage], "Step back by the visible samples"},
        {buttons_[kForwardPage], "Step on by the visible samples"}, {slider_, "The sample shown last"},
        {pin_, "Keep the dialog open after play"},
    };
    for (const auto& [control, text] : tips)
        AddToolTip(control, QString::fromLatin1(text));
    // Must stay last: it touches the controls created above, and puts the dialog in its state
    // without a document.
    UpdateControls(nullptr);
}

CStatisticsChartPlayDlg::~CStatisticsChartPlayDlg()
{
    // The host is told only if it still refers to this dialog, so the end of an old one does not
    // unregister its successor.
    if (IChartPlayHost* host = IChartPlayHost::Get())
        if (host->GetChartPlayDialog() == this)
            host->OnChartPlayDialogClosed();
}

// Attaches the dialog to a document, or detaches it with null. It also puts the controls back into
// the state of a stopped replay.
void CStatisticsChartPlayDlg::UpdateControls(CStatisticsDoc* doc)
{
    doc_ = doc;
    const bool on = doc_ != nullptr;
    slider_->setEnabled(on);
    for (QPushButton* b : buttons_)
        b->setEnabled(on);
    // The time settings stay usable without a document; they may have been disabled by SetPlaying.
    for (QWidget* w : std::initializer_list<QWidget*>{step_, interval_, timeGroup_, stepLabel_, intervalLabel_})
        w->setEnabled(true);
    buttons_[kPlay]->setText(QStringLiteral(">"));
    if (!doc_) {
        setWindowTitle(QString::fromStdString(chartdoc::PlayCaption(nullptr, 0)));
        return;
    }
    const auto samples = static_cast<std::uint32_t>(doc_->Samples().GetSampleCount());
    // setRange can clamp the old slider value and signal the change. With doc_ already set, that
    // would move the new document to the previous one's position.
    const QSignalBlocker block(slider_);
    // 10 samples give a range of 0 to 9; no samples give 0 to 0 rather than a wrapped maximum.
    slider_->setRange(0, samples > 0 ? static_cast<int>(samples - 1) : 0);
    slider_->setTickInterval(static_cast<int>(chartdoc::PlayTickFrequency(samples)));
    TakePositionFromDocument();
    const std::string title = doc_->GetTitle();
    setWindowTitle(QString::fromStdString(chartdoc::PlayCaption(&title, samples)));
}

void CStatisticsChartPlayDlg::TakePositionFromDocument()
{
    position_ = doc_ ? doc_->Samples().GetPlayPosition() : 0;
    // The position comes from the document, so signalling it back would be pointless. The blocker
    // restores the earlier state, which lets it nest inside the one in UpdateControls.
    const QSignalBlocker block(slider_);
    slider_->setValue(static_cast<int>(position_));
}

// Follows a position set elsewhere and leaves the document alone, unlike a drag of the slider.
void CStatisticsChartPlayDlg::SetSliderPosition(std::uint32_t position)
{
    if (!doc_)
        return;
    position_ = position;
    const QSignalBlocker block(slider_);
    slider_->setValue(static_cast<int>(position_));
}

void CStatisticsChartPlayDlg::OnStep(Button b)
{
    if (!doc_)
        return;
    static const std::pair<Button, chartdoc::PlayStep> steps[] = {
        {kFirst, chartdoc::PlayStep::First},     {kBackPage, chartdoc::PlayStep::BackPage},
        {kBack, chartdoc::PlayStep::Back},       {kForward, chartdoc::PlayStep::Forward},
        {kForwardPage, chartdoc::PlayStep::ForwardPage}, {kLast, chartdoc::PlayStep::Last},
    };
    // A page is as wide as the visible samples of chart 0, or 5 when there is no such chart.
    const CStatisticsChartDefinition* first = doc_->Samples().GetChartDefinition(0);
    const std::uint32_t visible = first ? first->GetVisibleSamples() : 5;
    const auto samples = static_cast<std::uint32_t>(doc_->Samples().GetSampleCount());
    for (const auto& [button, step] : steps)
        if (button == b) {
            // The step starts from the document's position, not the slider's, and the result is
            // read back from the document afterwards, so the slider shows what it really took.
            doc_->SetPlayPosition(chartdoc::PlayStepTarget(step, doc_->Samples().GetPlayPosition(), samples,
                                                           static_cast<std::uint32_t>(step_->value()), visible));
            TakePositionFromDocument();
        }
}

// Leaves the play button enabled, since it is also the way to pause. The slider state set here is
// what OnPlay and the slider handler test.
void CStatisticsChartPlayDlg::SetPlaying(bool playing)
{
    slider_->setEnabled(!playing);
    for (Button b : {kBack, kFirst, kForward, kBackPage, kForwardPage, kLast})
        buttons_[b]->setEnabled(!playing);
    for (QWidget* w : std::initializer_list<QWidget*>{step_, interval_, timeGroup_, stepLabel_, intervalLabel_})
        w->setEnabled(!playing);
    buttons_[kPlay]->setText(playing ? QStringLiteral("||") : QStringLiteral(">"));
}

void CStatisticsChartPlayDlg::OnPlay()
{
    if (!doc_)
        return;
    // An enabled slider means stopped, so this flips the state: the first click disables the
    // controls and shows "||", the next one brings them back.
    SetPlaying(slider_->isEnabled());
    // Disabling the slider does not change its value, so the host still gets the position shown.
    if (IChartPlayHost* host = IChartPlayHost::Get())
        host->ToggleChartPlay(static_cast<std::uint32_t>(slider_->value()),
                              chartdoc::PlayIntervalMs(interval_->currentIndex()));
    // Closing also deletes the dialog, so keep this as the last step.
    if (!pin_->isChecked())
        close();
}
