#pragma once
// The status bar with its indicator panes. Pane 0 is the message pane and
// stretches and always exists; every pane can show a text, a bitmap or a progress bar.

#include "resources/ResourceIds.h"

#include <QStatusBar>

#include <vector>

class QFrame;
class QLabel;
class QProgressBar;

namespace uikit {

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent);

    // Adds the next pane; sizeText (when given) sizes it to fit that text plus extra pixels.
    int AddPane(res::Id id, const QString& tooltip, bool border = true, const QString& sizeText = {}, int extra = 0);
    int PaneCount() const { return static_cast<int>(panes_.size()); }
    int CommandToIndex(res::Id id) const;
    res::Id PaneId(int index) const;

    void SetPaneText(int index, const QString& text);
    QString PaneText(int index) const;
    void SetPaneTextColor(int index, const QColor& colour);
    void SetPaneTooltip(int index, const QString& tooltip);
    QString PaneTooltip(int index) const;
    // Width in pixels; 0 hides the pane. Fit: wide enough for the present text.
    void SetPaneWidth(int index, int width);
    void FitPaneToText(int index);
    int PaneWidth(int index) const;
    bool IsPaneVisible(int index) const;

    QProgressBar* CreateProgress(int index);
    void RemoveProgress(int index);
    QProgressBar* Progress(int index) const;

    void SetPaneBitmap(int index, const QPixmap& pixmap);   // a null pixmap removes it
    bool HasPaneBitmap(int index) const;

    void SetMessageText(const QString& text) { SetPaneText(0, text); }
    QString MessageText() const { return PaneText(0); }
    // The pane under a point of the bar, -1 for none.
    int PaneAt(const QPoint& pos) const;

signals:
    // A double click on a pane (its identifier).
    void paneDoubleClicked(res::Id id);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Pane {
        res::Id id;
        QFrame* box;
        QLabel* image;
        QLabel* text;
        QProgressBar* progress;
    };
    const Pane* At(int index) const;
    std::vector<Pane> panes_;
};

} // namespace uikit
