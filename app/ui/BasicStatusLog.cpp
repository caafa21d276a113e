#include "app/ui/BasicStatusLog.h"

#include <QDateTime>
#include <QTextBlock>

CBasicStatusLog::CBasicStatusLog(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setMaximumBlockCount(kMaxLines);
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

void CBasicStatusLog::AddMessage(int kind, const std::string& text) {
    QTextCharFormat format;
    if (kind == 1) format.setForeground(QColor(0, 0, 255));
    else if (kind == 2) format.setForeground(QColor(255, 0, 0));
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (!document()->isEmpty()) cursor.insertBlock();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    cursor.insertText(stamp + QStringLiteral("  ") + QString::fromStdString(text), format);
    ensureCursorVisible();
}

void CBasicStatusLog::SetCurrentStatus(int /*line*/, int /*kind*/, const std::string& /*text*/) {
    // The Current Status page belongs to the full status log pane.
}
