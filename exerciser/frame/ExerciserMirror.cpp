/*
 * Hands out the registered mirror, or one shared basic mirror while the pointer is null.
 */
#include "exerciser/frame/ExerciserMirror.h"

namespace exer {

namespace {
IExerciserMirror* g_mirror = nullptr;
}

IExerciserMirror& ExerciserMirror() {
    static CBasicExerciserMirror basic;
    return g_mirror ? *g_mirror : basic;
}

void SetExerciserMirror(IExerciserMirror* mirror) { g_mirror = mirror; }

} // namespace exer
