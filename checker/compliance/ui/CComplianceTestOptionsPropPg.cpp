/*
 * Formats test results and sends them to two places: the page's own history and the main frame's
 * status log. AddResult feeds both, except that a closing line skips the history. Copying is
 * reachable by shortcut and by context menu, and both need a selection.
 */
#include "checker/compliance/ui/CComplianceTestOptionsPropPg.h"

#include "appbase/FrameServices.h"
#include "checker/compliance/ComplianceCatalogue.h"
#include "grid/ui/CHistoryCtrl.h"
#include "setup/ui/CResizableDialog.h"

#include <QAction>
#include <QGroupBox>
#include <QKeySequence>
#include <QMenu>
#include <QVBoxLayout>

namespace compliance {

CComplianceTestOptionsPropPg::CComplianceTestOptionsPropPg(QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Transcript"), parent)
{
    auto* layout = new QVBoxLayout(this);
    group_ = new QGroupBox(QStringLiteral("Test Result"), this);
    layout->addWidget(group_);
    auto* inner = new QVBoxLayout(group_);
    inner->setContentsMargins(5, 5, 5, 5);
    history_ = new grid::CHistoryCtrl(group_, 1024);
    history_->setObjectName(QStringLiteral("TestResult"));
    history_->setFrameShape(QFrame::StyledPanel);
    inner->addWidget(history_);
    CResizableDialog::AddToolTip(history_, QStringLiteral("Log window"));
    connect(history_, &grid::CHistoryCtrl::contextMenuWanted, this, &CComplianceTestOptionsPropPg::ShowMenu);
    auto* copy = new QAction(QStringLiteral("&Copy"), this);
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut must work while the focus is in the history control, which is a child of this
    // page. It takes effect through the addAction call below.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, [this] {
        // The action itself stays enabled without a selection, so the check is made here.
        if (history_->HasSelection())
            history_->CopySelection();
    });
    addAction(copy);
}

void CComplianceTestOptionsPropPg::AddResult(int kind, const std::string& comment, const std::string& name,
                                             bool closing)
{
    const ResultLine line = FormatResultLine(kind, comment, name);
    if (!closing) {
        // The colour is packed as 0xRRGGBB: 0xFF8000 splits into red 255, green 128 and blue 0.
        const QColor colour(static_cast<int>((line.colour >> 16) & 0xFF), static_cast<int>((line.colour >> 8) & 0xFF),
                            static_cast<int>(line.colour & 0xFF));
        history_->AddLine(QString::fromStdString(line.text), colour, palette().color(QPalette::Base));
    }
    // Reached for closing lines too. Errors are logged with level 2, everything else with 0.
    appbase::FrameServices().AddStatusLog(line.error ? 2 : 0, line.text);
}

// Empties the history only; lines already sent to the status log stay there.
void CComplianceTestOptionsPropPg::ClearReport() { history_->ClearHistory(); }

void CComplianceTestOptionsPropPg::ShowMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("&Copy"));
    copy->setEnabled(history_->HasSelection());
    QAction* clear = menu.addAction(QStringLiteral("C&lear Report Buffer"));
    // Blocks until the menu closes and returns null when it is dismissed, in which case neither
    // branch below runs.
    QAction* chosen = menu.exec(globalPos);
    if (chosen == copy)
        history_->CopySelection();
    else if (chosen == clear)
        ClearReport();
}

} // namespace compliance
