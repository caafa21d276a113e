/*
 * Holds the settings and the markers of one axis and takes part in the same layout, projection,
 * mapping and drawing calls as other scene objects. The ticks and the title belong to the series
 * through unique_ptr, while the getters hand out raw pointers that callers must not delete.
 * Intervals, step, divisions and end tick flags are kept as plain members that the setters change,
 * so they describe the axis apart from the markers held at that moment. Drawing in 2D and in 3D
 * goes through the same Draw.
 */
#pragma once
// One axis of a chart on one face of the box: ticks (text markers whose
// three points are the base on the axis edge, the far end of the grid line
// and the label point), their labels, grid lines and the axis title.

#include "chart/cf_3DTextMarker.h"
#include "chart/cf_CompositeState.h"

#include <memory>
#include <vector>

// Forward declarations are enough because this header uses the two classes through pointers and
// references alone.
class cf_ChartData;
class cf_ChartEngine;

class cf_3DGridTickSeries : public cf_Virt3DObj {
public:
    explicit cf_3DGridTickSeries(cf_ChartEngine* engine, int axisId = 0, int labelMode = 0);
    ~cf_3DGridTickSeries() override;

    void Enable() { enabled_ = 1; }
    void Disable() { enabled_ = 0; }
    bool IsEnabled() const { return enabled_ != 0; }
    int SetLabelMode(int mode) { labelMode_ = mode; return 1; }
    int GetLabelMode() const { return labelMode_; }
    int GetAxisId() const { return axisId_; }
    int SetGridInterval(int n);
    int SetLabelInterval(int n);
    // A negative interval is stored as 0: -3 becomes 0, while 4 stays 4.
    void SetMajorInterval(int n) { majorInterval_ = n < 0 ? 0 : n; }
    void SetTickMarksHidden(int flag);
    void SetReversed(int flag) { reversed_ = flag; }
    void SetStep(double step) { step_ = step; }
    double GetStep() const { return step_; }
    int GetDivisions() const { return divisions_; }
    // Stores the count and nothing else, without needing chart data, unlike SetDivisions.
    void SetDivisionCount(int n) { divisions_ = n; }
    void SetDivisions(cf_ChartData& data, int n);
    // The arguments run maximum end first, then minimum end, each as a tick flag followed by its
    // label flag. All four are ints, so the compiler won't notice a swapped pair.
    void SetEndTicks(int atMax, int labelMax, int atMin, int labelMin)
    {
        endTickMax_ = atMax; labelMax_ = labelMax; endTickMin_ = atMin; labelMin_ = labelMin;
    }
    void SetTextBackground(bf_Color color);
    void SetTitlePosition(double x, double y, double z);
    void BuildLabels(cf_ChartData& data);
    cf_3DTextMarker* AddTick(double value, int minor);
    cf_3DTextMarker* AddNumberTick(double value, double labelValue, int minor);

    int GetCount() const { return static_cast<int>(ticks_.size()); }
    // Counts from 1 while TickValues() is a plain vector counting from 0, so GetTick(1) goes with
    // TickValues()[0].
    cf_3DTextMarker* GetTick(int index) const;   // from 1
    cf_3DTextMarker* GetTitleMarker() const { return title_.get(); }
    cf_3DTextMarker* GetMaxEndTick() const { return maxTick_; }
    cf_3DTextMarker* GetMinEndTick() const { return minTick_; }
    // The data value each tick was made for, in tick order.
    const std::vector<double>& TickValues() const { return values_; }

    void Layout(const cf_ViewGeometry& geometry) override;
    void Project(const cf_ViewGeometry& geometry) override;
    void Map(const cf_ViewGeometry& geometry) override;
    void Scale(double sx, double sy, double sz) override;
    void Translate(double dx, double dy, double dz) override;
    void Draw2D(bf_Display& display) override { Draw(display); }
    void Draw3D(bf_Display& display) override { Draw(display); }
    CF_COMPOSITE_RANGES(state_)

private:
    struct Counters { int grid, label, major; };
    void Draw(bf_Display& display);
    void TakeEngineExtents();
    void BuildFromList(cf_ChartData& data);
    void BuildRange(cf_ChartData& data);
    // The counter comes in by reference, so the running count lives with the caller and the method
    // can stay const.
    bool Reaches(int& counter, int interval) const;
    bool Run(double a, double b, double s, bool continuing, bool up);
    void ZeroTick();
    void Finish(cf_3DTextMarker* tick, bool label, bool grid);

    cf_ChartEngine* engine_;
    int axisId_;
    int labelMode_;
    double dataMax_[3] = {0, 0, 0}, dataMin_[3] = {0, 0, 0};
    double boxMax_[3] = {0, 0, 0}, boxMin_[3] = {0, 0, 0};
    double dataDim_[3] = {0, 0, 0};
    double boxDim_[3] = {0, 0, 0};
    cf_CompositeState state_;
    // Each marker has its own allocation, so its address survives growth of the vector.
    std::vector<std::unique_ptr<cf_3DTextMarker>> ticks_;
    std::vector<double> values_;
    std::unique_ptr<cf_3DTextMarker> title_;
    int enabled_ = 1;
    double tickFraction_ = 0.03;
    int recomputeStep_ = 1;
    int divisions_ = 10;
    double step_ = 1.0;
    int gridInterval_ = 0, labelInterval_ = 1, majorInterval_ = 1;
    int currentMinor_ = 0;
    int endTickMax_ = 1, labelMax_ = 1, endTickMin_ = 1, labelMin_ = 1;
    int tickMarksHidden_ = 0, reversed_ = 0;
    // Non-owning pointers, null to begin with; they must not outlive the marker they point to.
    cf_3DTextMarker* maxTick_ = nullptr;
    cf_3DTextMarker* minTick_ = nullptr;
    Counters counters_{0, 0, 0};
};
