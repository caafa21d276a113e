/*
 * Holds the button layouts of the toolbars as compile-time arrays and finds one by toolbar
 * identifier. Each array lists command identifiers in button order, S standing for a separator,
 * and kToolbars pairs each array with its toolbar's identifier. Both functions return a pointer or
 * span into this static data, so callers own nothing and the results stay valid for the whole run.
 */
#include "resources/ToolbarResources.h"

namespace res {

namespace toolbars {

constexpr Id S = kSeparator;
constexpr Id kFileEdit[] = {34001, 57601, 57603, 34006, S, 57635, 57634, 57637, 34009, 57632, S, 57607, S, 57666, 57669};
constexpr Id kSerialTrace[] = {34248, 34249, 34250, 34218, 34219, S, 34318, 34319, 34320, S, 34195};
constexpr Id kExercise[] = {34058, 34190, 34059, 34060, 34061, 34062, 34333};
constexpr Id kScript[] = {34181, S, 34063, 34069, S, 34064, 34065, S, 34066, 34067, 34068};
constexpr Id kTools[] = {34071, 34072, 34073, 34074, 34079, S, 34077, 34201};
constexpr Id kView[] = {34013, 59393, 34014, 34015, 34018, 34285, 34016, 34017, 34161, 34330, S, 34019};
constexpr Id kWindow[] = {34098, 34100, 34099, 34101, 57653, 34097, 35000};
constexpr Id kRun[] = {34045, 34046, 34047, 34048, 34049};
constexpr Id kHalt[] = {34050, 34051, 34052, 34053, 34054};
constexpr Id kShow[] = {34055, 34056, 34057, 34156};
constexpr Id kJump[] = {34028, 34029, 34030, 34031, 34032, 34033, 34034};
constexpr Id kSearch[] = {34035, S, 34037, 34038, S, 34039, 34040, S, 34041, 34042, S, 34043, 34044};
constexpr Id kBookmarks[] = {34128, 34129, 34130, S, 34131, 34132};
constexpr Id kZoom[] = {34020, 34021};

// Each span takes its length from its array, so adding a button means editing the array alone,
// while a new toolbar needs a row here too.
const ToolbarResource kToolbars[] = {
    {IDR_TB_FILE_EDIT, kFileEdit},   {IDR_TB_SERIAL_TRACE, kSerialTrace}, {IDR_TB_EXERCISE, kExercise},
    {IDR_TB_SCRIPT, kScript},        {IDR_TB_TOOLS, kTools},              {IDR_TB_VIEW, kView},
    {IDR_TB_WINDOW, kWindow},        {IDR_TB_RUN, kRun},                  {IDR_TB_HALT, kHalt},
    {IDR_TB_SHOW, kShow},            {IDR_TB_JUMP, kJump},                {IDR_TB_SEARCH, kSearch},
    {IDR_TB_BOOKMARKS, kBookmarks},  {IDR_TB_ZOOM, kZoom},
};

} // namespace toolbars
using namespace toolbars;

const ToolbarResource* FindToolbarResource(Id id) {
    // The scan stops at the first match, so identifiers in the table must be unique.
    for (const ToolbarResource& t : kToolbars)
        if (t.id == id) return &t;
    return nullptr;
}

std::span<const ToolbarResource> ToolbarResources() { return kToolbars; }

} // namespace res
