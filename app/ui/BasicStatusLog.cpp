#include "app/ui/BasicStatusLog.h"

#include <QMenu>

namespace {
const QColor kStatusLogBlue(0, 0, 255);
const QColor kStatusLogRed(255, 0, 0);
}

CBasicStatusLog::CBasicStatusLog(QWidget* parent) : grid::CHistoryCtrl(parent, kMaxLines)
{
    // "dd.MM.yyyy HH:mm:ss", then two blanks before the text.
    Lines().SetTimeStampFormat("%d.%m.%Y %H:%M:%S ");
    connect(this, &grid::CHistoryCtrl::contextMenuWanted, this, &CBasicStatusLog::ShowContextMenu);
}

void CBasicStatusLog::AddMessage(int kind, const std::string& text) {
    const QColor colour = kind == 1 ? kStatusLogBlue : kind == 2 ? kStatusLogRed : palette().color(QPalette::Text);
    const QColor back = palette().color(QPalette::Base);
    // A text of several lines: the first one carries the time stamp.
    const QStringList parts = QString::fromStdString(text).split(QLatin1Char('\n'));
    AddTimeStampedLine(parts.front(), colour, back);
    for (qsizetype i = 1; i < parts.size(); ++i) AddLine(parts[i], colour, back);
}

void CBasicStatusLog::SetCurrentStatus(int /*line*/, int /*kind*/, const std::string& /*text*/) {
    // The Current Status page belongs to the full status log pane.
}

QString CBasicStatusLog::toPlainText() const {
    QStringList out;
    const int count = GetCount();
    for (const grid::HistoryEntry& e : Lines().Lines(0, count)) out.push_back(QString::fromStdString(e.text));
    return out.join(QLatin1Char('\n'));
}

QString CBasicStatusLog::LastLine(int* kind) const {
    const int count = GetCount();
    const std::vector<grid::HistoryEntry> last = Lines().Lines(count - 1, 1);
    if (last.empty()) {
        if (kind) *kind = 0;
        return {};
    }
    if (kind) {
        const QColor c(last[0].textColor & 0xFF, (last[0].textColor >> 8) & 0xFF, (last[0].textColor >> 16) & 0xFF);
        *kind = c == kStatusLogBlue ? 1 : c == kStatusLogRed ? 2 : 0;
    }
    return QString::fromStdString(last[0].text);
}

void CBasicStatusLog::ShowContextMenu(const QPoint& globalPos) {
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("&Copy\tCtrl+C"));
    copy->setEnabled(HasSelection());
    connect(copy, &QAction::triggered, this, [this] { CopySelection(); });
    menu.exec(globalPos);
}
