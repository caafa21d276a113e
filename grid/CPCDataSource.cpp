/*
 * Answers a row's line height with the one the bound control stores, or -1 while no control is
 * bound.
 */
#include "grid/CPCDataSource.h"

#include "grid/CPCControl.h"

namespace grid {

int CPCDataSource::GetLineHeight(std::int32_t row) { return control_ ? control_->GetStoredLineHeight(row) : -1; }

} // namespace grid
