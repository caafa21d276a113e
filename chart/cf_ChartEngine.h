#pragma once
class cf_ChartData;
class cf_ChartEngine {
public:
    virtual ~cf_ChartEngine() = default;
    virtual void BuildScene(cf_ChartData&) {}
    virtual void RescaleScene() {}
    virtual void ProjectScene() {}
    virtual int MapScene() { return 0; }
    virtual void LayoutScene() {}
};
