#pragma once
// The "Current Status" page of the status log bar: a lamp and a text row
// for each instrument function and, with the exerciser, its target windows,
// the interrupt and DMA lamps and the PC memory window. Everything is drawn
// into a cached pixmap, redrawn only after a change or a resize; the page
// scrolls when it is smaller than its rows.

#include "panes/logs/CurrentStatus.h"

#include <QAbstractScrollArea>
#include <QPixmap>

#include <string>
#include <vector>

class CStatusLogCurrent : public QAbstractScrollArea {
    Q_OBJECT
public:
    CStatusLogCurrent(logs::CCurrentStatus::BoardSource board, logs::CCurrentStatus::ExerciserSource exerciser,
                      QWidget* parent = nullptr);

    void SetTimeFormat(const std::string& format) { model_.SetTimeFormat(format); }
    void SetStatusLine(int index, int state, const std::string& text);
    void SetLine(int index, int state, const std::string& text);
    void SetModuleBitmap(int index, unsigned bitmapId);
    void SetDmaState(int channel, int state);
    void SetInterruptLines(const std::array<std::uint32_t, 4>& lines);
    void SetInterruptLevels(const std::array<std::uint32_t, 7>& levels);
    void SetPcMemoryTarget(const WdSystemMemory_T& memory);
    void SetTargetBars(const logs::TargetBarList& list);
    void SetTargetWindows(const logs::TargetWindows& windows);
    void SetMemorySlave(const logs::MemorySlave& slave);

    const logs::CCurrentStatus& Model() const { return model_; }

    // What the last paint drew, row by row: the texts in order and the lamps.
    struct PaintedRow {
        std::string text;
        std::vector<unsigned> lamps;
        std::vector<std::string> labels;
    };
    const std::vector<PaintedRow>& PaintedRows() const { return painted_; }
    int CharWidth() const { return charWidth_; }
    int CharHeight() const { return charHeight_; }

signals:
    void contextMenuWanted(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void RecalcLayout();
    void Changed(bool layout);
    void Render();
    QColor LineColor(std::uint32_t color) const;

    logs::CCurrentStatus model_;
    QPixmap cache_;
    bool dirty_ = true;
    int charWidth_ = 8;
    int charHeight_ = 14;
    QSize extent_;
    std::vector<PaintedRow> painted_;
    std::int32_t paintedBus_ = -1;
    std::uint32_t paintedCaps_ = 0;
    bool paintedExerciser_ = false;
};
