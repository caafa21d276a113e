#pragma once
// The seven faces of the grid-and-tick series; each fixes its axis id and
// default label mode (the face geometry lives with AddTick).

#include "chart/cf_3DGridTickSeries.h"

#define CF_GTS_FACE(name, id, mode)                                                \
    class name : public cf_3DGridTickSeries {                                      \
    public:                                                                         \
        explicit name(cf_ChartEngine* engine) : cf_3DGridTickSeries(engine, id, mode) {} \
    };

CF_GTS_FACE(cf_3DGTS_AutoMarkBackFaceX, 1, 5)
CF_GTS_FACE(cf_3DGTS_AutoMarkBottomFaceX, 2, 5)
CF_GTS_FACE(cf_3DGTS_AutoMarkBackFaceY, 3, 6)
CF_GTS_FACE(cf_3DGTS_AutoMarkLeftFaceY, 4, 6)
CF_GTS_FACE(cf_3DGTS_AutoMarkBottomFaceZ, 5, 4)
CF_GTS_FACE(cf_3DGTS_AutoMarkLeftFaceZ, 6, 4)
CF_GTS_FACE(cf_3DGTS_AutoMarkPolarFloor, 7, 4)

#undef CF_GTS_FACE
