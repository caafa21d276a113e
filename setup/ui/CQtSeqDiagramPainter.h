#pragma once
// The state diagram's painter on a QPainter: red outlines, curves and
// arrows; the cardinal spline drawn as Bezier segments of tension 0.5; the
// arrow cap a filled triangle; the state fills 8 by 8 pattern brushes.
// Works in diagram units: the caller sets the painter's zoom transform.

#include "setup/sequencer/SeqDiagramPainter.h"

#include <QColor>

class QPainter;

class CQtSeqDiagramPainter : public ISeqDiagramPainter {
public:
    explicit CQtSeqDiagramPainter(QPainter& painter, QColor highlight = QColor(0, 120, 215));

    void Circle(SeqPoint centre, int radius, Fill fill) override;
    void Polygon(const std::vector<SeqPoint>& vertices, Fill fill) override;
    void FillRect(const SeqRect& rect, Fill fill) override;
    void Text(const std::string& text, const SeqRect& box, std::uint32_t format, Ink ink) override;
    SeqSize MeasureText(const std::string& text, std::uint32_t format) override;
    void CardinalSpline(const std::vector<SeqPoint>& points, double penWidth) override;
    void ArrowLine(SeqPoint from, SeqPoint to, double penWidth) override;

    static constexpr double kTension = 0.5;

private:
    void SetFill(Fill fill);

    QPainter& painter_;
    QColor highlight_;
};
