#pragma once
// Dates as day counts from 30 December 1899 with the time of day as the
// fraction, for years 100 to 9999 (the range the cells accept).

namespace grid {

// Returns false when a part is out of range (month 1-12, day of that month,
// 0-23 hours, 0-59 minutes and seconds, year 100-9999).
bool OleDateFromParts(int year, int month, int day, int hour, int minute, int second, double* value);
// The calendar parts of a day count; false outside the accepted years.
bool OleDateToParts(double value, int* year, int* month, int* day, int* hour, int* minute, int* second);

} // namespace grid
