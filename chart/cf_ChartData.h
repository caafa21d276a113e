#pragma once
// Everything a chart shows apart from its scene: data sets, the "Groups",
// "Domain" and "Range" label lists, captions, axis titles and label styles,
// legend entries, annotations, the palette and the user's range limits. It
// computes the extents the engines scale by and drives the current engine.

#include "chart/cf_DataSet.h"

#include <array>
#include <memory>
#include <vector>

class cf_ChartEngine;
class cf_ChartView;

class cf_ChartData {
public:
    cf_ChartData(cf_ChartView* owner = nullptr, int kind = 1);
    ~cf_ChartData();

    void SetListener(cf_ChartEngine* engine) { listener_ = engine; }
    cf_ChartEngine* GetListener() const { return listener_; }
    cf_ChartView* GetOwner() const { return owner_; }

    int GetDataKind() const { return kind_; }
    void SetDataKind(int kind, int notify);

    cf_DataSet* GetDataSet(int n);
    // Set n if it exists (null otherwise); the current set is left alone.
    cf_DataSet* FindDataSet(int n) const { return SetAt(n); }
    int GetDataSetCount() const { return static_cast<int>(sets_.size()); }
    int GetLastSet() const { return lastSet_; }
    int GetFirstSet() const { return firstSet_; }
    int GetCurrentSet() const { return currentSet_; }
    void AddValue(double y, const char* domainLabel = nullptr, const char* valueLabel = nullptr);
    void ClearData();
    void SetMarkerOptions(int a, int b, int apply);
    bool IsDirty() const { return dirty_ != 0; }

    cf_DataSet* GetGroups() { return groups_.get(); }
    cf_DataSet* GetDomain() { return domain_.get(); }
    cf_DataSet* GetRange() { return range_.get(); }
    void AddDomainLabel(double x, const char* text);
    void AddRangeLabel(double y, const char* text);
    void AddGroupLabel(double z, const char* text);

    bf_Color GetPaletteColor(int n) const;
    void SetPaletteColor(int n, bf_Color color, int apply);
    void SetPalette(const std::array<bf_Color, 16>& colors, int apply);
    int GetLineStyle(int n) const;

    cf_DataSet* GetCaption(int n);
    cf_DataSet* GetAxisTitle(int place);
    void SetAxisTitle(const char* text, int place, double x, double y, double z);
    cf_DataSet* GetAxisLabelStyle(int series);
    cf_DataSet* GetLegendEntry(int n);
    int GetLegendCount() const { return static_cast<int>(legend_.size()); }
    cf_DataSet* GetAnnotation(int n);
    int GetAnnotationCount() const { return static_cast<int>(annotations_.size()); }
    void AddAnnotation(const char* text, double x, double y, double z);
    void ClearAnnotations();
    // The caption or axis title if it was made already (null otherwise).
    cf_DataSet* FindCaption(int n) const { return captions_[n == 2 ? 1 : 0].get(); }
    cf_DataSet* FindAxisTitle(int place) const;

    void SetDomainMax(double v) { userDomainMax_ = v; hasUserDomainMax_ = 1; }
    void SetDomainMin(double v) { userDomainMin_ = v; hasUserDomainMin_ = 1; }
    void SetValueMax(double v) { userValueMax_ = v; hasUserValueMax_ = 1; }
    void SetValueMin(double v) { userValueMin_ = v; hasUserValueMin_ = 1; }
    void SetZeroBaseRatio(double r) { zeroBaseRatio_ = r; }

    double GetDomainMax();
    double GetDomainMin();
    double GetValueMax();
    double GetValueMin();
    double GetStackMax();
    double GetStackMin();
    double GetZMax();
    double GetZMin();
    double GetMinSpacing();

    void Notify(int build, int rescale, int project, int map, int layout);
    // Builds the listener's scene again and rescales it, leaving its
    // projection, mapping and layout to the engine's next draw.
    void Rebuild();

private:
    cf_DataSet* SetAt(int n) const;   // existing set n or null
    // Folds a statistic over the sets first..last that have points; false
    // (result unchanged) when none has.
    template <typename Value, typename Pick>
    bool Fold(int first, int last, Value value, Pick pick, double& result) const;
    void RestoreLabelLists();

    cf_ChartView* owner_;
    cf_ChartEngine* listener_ = nullptr;
    int kind_;
    std::array<bf_Color, 16> palette_{};
    std::array<int, 3> lineStyles_{0, 1, 2};
    int lineWidth_ = 1;
    int markerA_ = 0, markerB_ = 0;
    double userDomainMax_ = 0; int hasUserDomainMax_ = 0;
    double userDomainMin_ = 0; int hasUserDomainMin_ = 0;
    double zeroBaseRatio_ = 1.0;
    double userValueMax_ = 0; int hasUserValueMax_ = 0;
    double userValueMin_ = 0; int hasUserValueMin_ = 0;
    int lastSet_ = 0, firstSet_ = 0, currentSet_ = 0;
    int dirty_ = 0;
    std::vector<std::unique_ptr<cf_DataSet>> sets_;
    std::unique_ptr<cf_DataSet> groups_, domain_, range_;
    std::array<std::unique_ptr<cf_DataSet>, 2> captions_;
    std::array<std::unique_ptr<cf_DataSet>, 7> axisTitles_;
    std::array<std::unique_ptr<cf_DataSet>, 7> axisLabelStyles_;
    std::vector<std::unique_ptr<cf_DataSet>> legend_;
    std::vector<std::unique_ptr<cf_DataSet>> annotations_;
};
