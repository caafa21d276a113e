#pragma once
// The scrolling output log: coloured fixed-pitch text lines up to a limit,
// added at the bottom from any thread, with a text selection by mouse or
// Shift+arrows and its copy. Adding takes the lines' lock; the repaint that
// follows is queued to the GUI thread (many adds, one repaint). Lines added
// with the log flag also go to the control's log file while logging is on
// (SetLogFile; see CHistoryLog for how the file is kept); lines waiting in
// the file's buffer are written a second after the first of them at most.

#include "grid/CHistoryLines.h"
#include "grid/CHistoryLog.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QTimer>

#include <atomic>
#include <string>
#include <vector>

namespace grid {

class CHistoryCtrl : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CHistoryCtrl(QWidget* parent = nullptr, int maxLines = 1000);
    ~CHistoryCtrl() override;

    // Any thread.
    bool AddLine(const QString& text, bool log = false);
    bool AddLine(const QString& text, const QColor& textColor, const QColor& backColor, bool log = false);
    bool AddTimeStampedLine(const QString& text, bool log = false);
    bool AddTimeStampedLine(const QString& text, const QColor& textColor, const QColor& backColor, bool log = false);
    bool AddLineLocked(const QStringList& lines, bool log = false);
    // Text added to the end of the last line (and to the log file's line).
    bool AppendToLine(const QString& text, bool log = false);
    // The log file's form (CHistoryLog::Form); stamped unless told.
    void SetLogForm(CHistoryLog::Form form) { log_.SetForm(form); }
    void SetTextColor(const QColor& text, const QColor& back);
    // Logging on to the file at path (appended; moved aside past maxBytes);
    // an empty path turns it off. False when the file cannot be opened
    // safely (logging stays off).
    bool SetLogFile(const QString& path, qint64 maxBytes = CHistoryLog::kDefaultMaxBytes);
    bool IsLogging() const { return log_.IsOpen(); }
    void ClearHistory();
    void SetMaxLines(int n);
    int GetMaxLines() const { return lines_.GetMaxLines(); }
    int GetCount() const { return lines_.GetCount(); }

    // GUI thread.
    bool HasSelection() const { return lines_.HasSelection(); }
    void GetSelection(int& startLine, int& endLine, int& startChar, int& endChar) const;
    QString GetSelectedText() const;
    // Puts the selected text on the clipboard; false when it could not.
    bool CopySelection();
    int LineHeight() const { return lineHeight_; }
    int CharWidth() const { return charWidth_; }
    // Where character `character` of a line starts, in content pixels from
    // the line's left edge (its indent included); past the end of the text
    // each further position is one character width on.
    int CharX(int line, int character) const;
    // The character position a content x of a line falls on (the nearer
    // edge of the character under it).
    int CharAt(int line, int x) const;
    CHistoryLines& Lines() { return lines_; }
    const CHistoryLines& Lines() const { return lines_; }

signals:
    // Right click: the owner's context menu (global position).
    void contextMenuWanted(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnLinesChanged(unsigned change);   // any thread, under the lines' lock
    void ApplyChanges();                    // GUI thread
    void UpdateScrollRange();
    void UpdateMetrics();
    QPoint ContentPos(const QPoint& viewportPos) const;
    static std::uint32_t Rgb(const QColor& c);
    static QColor FromRgb(std::uint32_t rgb);

    void Log(const QString& text, bool log);
    void ArmLogFlush();   // any thread

    CHistoryLines lines_;
    CHistoryLog log_;
    std::atomic<unsigned> pending_{0};
    std::atomic<bool> queued_{false};
    QTimer logFlush_;
    std::atomic<bool> logFlushArmed_{false};
    int lineHeight_ = 1;
    int charWidth_ = 1;
    int baseline_ = 1;
    bool dragging_ = false;
};

} // namespace grid
