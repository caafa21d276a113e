#pragma once
// The proposed save name lives with the document base.
#include "appbase/DocumentFileName.h"
