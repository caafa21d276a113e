/*
 * Builds the page with the unit choice and four hexadecimal requester ID fields, and copies them
 * between the public fields and the controls. Collect also checks the IDs in requester-ID mode,
 * and its result decides in OnKillActive whether the page may be left. The owner sets the values
 * and the mode before Fill.
 */
#include "statistics/ui/CStatisticsSetupOptionsPCIXTransferRatePropPg.h"

#include "grid/ui/CHexEdit.h"
#include "uikit/MessageBox.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

CStatisticsSetupOptionsPCIXTransferRatePropPg::CStatisticsSetupOptionsPCIXTransferRatePropPg(QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Bus Transfer Rate"), parent)
{
    auto* layout = new QVBoxLayout(this);
    units_ = stats_ui::AddRadioGroup(this, layout, QStringLiteral("Units"), QStringLiteral("Units to Count"),
                                     {"M&Bytes/s", "M&Transfers/s"});
    auto* ids = new QGroupBox(QStringLiteral("Requester IDs to use for the Requester ID Counters"), this);
    auto* form = new QFormLayout(ids);
    for (std::size_t n = 0; n < edits_.size(); ++n) {
        edits_[n] = new grid::CHexEdit(ids);
        edits_[n]->setObjectName(QStringLiteral("RequesterId%1").arg(n));
        edits_[n]->setMaxLength(4);
        auto* label = new QLabel(QStringLiteral("Requster ID Counter &%1:").arg(n), ids);
        label->setBuddy(edits_[n]);
        form->addRow(label, edits_[n]);
    }
    layout->addWidget(ids);
    layout->addStretch(1);
}

void CStatisticsSetupOptionsPCIXTransferRatePropPg::Fill()
{
    filled_ = true;
    units_.box->setVisible(!requesterIdMode);
    // The IDs are shown in upper-case hexadecimal without leading zeros: 255 appears as FF.
    for (std::size_t n = 0; n < edits_.size(); ++n)
        edits_[n]->setText(QString::number(requesterIds[n], 16).toUpper());
    stats_ui::CheckRadio(units_, unitsChoice);
}

bool CStatisticsSetupOptionsPCIXTransferRatePropPg::Collect()
{
    if (!filled_)
        return true;
    unitsChoice = stats_ui::CheckedRadio(units_);
    // Starts from the stored IDs, so a field that is empty or does not parse keeps its old value.
    // The copy replaces requesterIds only after the check below.
    std::array<std::uint32_t, 4> ids = requesterIds;
    for (std::size_t n = 0; n < edits_.size(); ++n) {
        bool ok = false;
        const std::uint32_t v = edits_[n]->text().toUInt(&ok, 16);
        if (ok)
            ids[n] = v;
    }
    // Compares each pair once: 0, 1, 1, 3 fails at the second and third ID. On failure
    // requesterIds is untouched, though unitsChoice has already been taken.
    if (requesterIdMode)
        for (std::size_t a = 0; a < ids.size(); ++a)
            for (std::size_t b = a + 1; b < ids.size(); ++b)
                if (ids[a] == ids[b]) {
                    uikit::MessageBox("All transfer rate ReqIDs must be different!\nPlease correct and try again.",
                                      "Requester IDs", uikit::MB_ICONERROR, window());
                    return false;
                }
    requesterIds = ids;
    return true;
}

bool CStatisticsSetupOptionsPCIXTransferRatePropPg::OnKillActive() { return Collect(); }
