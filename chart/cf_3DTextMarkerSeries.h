#pragma once
// A list of text markers placed at percentages of the chart box; base of
// the title, legend and annotation managers.

#include "chart/cf_3DTextMarker.h"
#include "chart/cf_CompositeState.h"

#include <memory>
#include <vector>

class cf_ChartData;
class cf_ChartEngine;
class cf_DataSet;

class cf_3DTextMarkerSeries : public cf_Virt3DObj {
public:
    explicit cf_3DTextMarkerSeries(cf_ChartEngine* engine);
    ~cf_3DTextMarkerSeries() override;

    cf_3DTextMarker* AddMarker(double x, double y, double z);
    // Fills the list from the chart data: legend entries, then annotations.
    virtual void Build(cf_ChartData& data);
    void SetTextBackground(bf_Color color);
    virtual void Clear();
    int GetCount() const { return static_cast<int>(markers_.size()); }
    cf_3DTextMarker* GetMarker(int index) const;   // from 1
    cf_3DTextMarker* GetLastMarker() const { return last_; }
    void SetShown(int flag) { shown_ = flag; }
    int IsShown() const { return shown_; }

    void Layout(const cf_ViewGeometry& geometry) override;
    void Project(const cf_ViewGeometry& geometry) override;
    void Map(const cf_ViewGeometry& geometry) override;
    void Scale(double sx, double sy, double sz) override;
    void Translate(double dx, double dy, double dz) override;
    void Draw2D(bf_Display& display) override;
    void Draw3D(bf_Display& display) override;
    CF_COMPOSITE_RANGES(state_)

protected:
    // A marker at the item's first point sharing its text, attributes and style.
    cf_3DTextMarker* AddItemMarker(cf_DataSet& item);

    std::vector<std::unique_ptr<cf_3DTextMarker>> markers_;
    cf_ChartEngine* engine_;
    cf_3DTextMarker* last_ = nullptr;
    int shown_ = 1;
    cf_CompositeState state_;
};

class cf_LegendMarkerMgr : public cf_3DTextMarkerSeries {
public:
    using cf_3DTextMarkerSeries::cf_3DTextMarkerSeries;
    void Build(cf_ChartData& data) override;
};

class cf_AnnotationMarkerMgr : public cf_3DTextMarkerSeries {
public:
    using cf_3DTextMarkerSeries::cf_3DTextMarkerSeries;
    void Build(cf_ChartData& data) override;
};

class cf_TitleMarkerMgr : public cf_3DTextMarkerSeries {
public:
    using cf_3DTextMarkerSeries::cf_3DTextMarkerSeries;
    void Build(cf_ChartData& data) override;
    void Clear() override;
    // 0, 1: chart titles; 2 to 8: the axis titles of the tick series in
    // the order bottom face X, back face X, left face Y, back face Y, left
    // face Z, bottom face Z, polar floor.
    cf_3DTextMarker* GetTitle(int index) const { return index >= 0 && index < 9 ? titles_[index] : nullptr; }

private:
    cf_3DTextMarker* titles_[9] = {};
};
