/*
 * Converts between calendar parts and a day count whose fraction is the time of day. Both
 * directions go through a whole-day number counted from 1 March of year 0, shifted by kEpoch so
 * that 30 December 1899 is day 0. The public functions check their ranges first, because the two
 * helpers do no checking of their own.
 */
#include "grid/COleDate.h"

#include <cmath>
#include <cstdint>

namespace grid {

namespace {

// Days from 1 March of year 0 in the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // January and February count as the end of the previous year, which puts the leap day last in
    // the year.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year from 1 March: 30 December gives (153 * 9 + 2) / 5 + 29 = 304.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe);
}

void CivilFromDays(std::int64_t z, int* year, int* month, int* day)
{
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing: day 1460, the 29 February ending the fourth year,
    // gives 1459 / 365 = 3 and not 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    *year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
    *month = static_cast<int>(m);
    *day = static_cast<int>(d);
}

const std::int64_t kEpoch = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

} // namespace

bool OleDateFromParts(int year, int month, int day, int hour, int minute, int second, double* value)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    // The month must be checked before it is used as an index here.
    const int last = kDays[month - 1] + (month == 2 && IsLeap(year));
    if (day > last || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    const double days = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpoch);
    const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    // Before the epoch the fraction still counts forward from midnight.
    *value = days >= 0 ? days + time : days - time;
    return true;
}

bool OleDateToParts(double value, int* year, int* month, int* day, int* hour, int* minute, int* second)
{
    if (!std::isfinite(value) || value < -657434.0 || value > 2958466.0)
        return false;
    // Undoes the mirrored fraction: -1.25 is day -1, 29 December 1899, at 06:00.
    const double whole = std::trunc(value);
    double fraction = std::fabs(value - whole);
    std::int64_t seconds = static_cast<std::int64_t>(std::llround(fraction * 86400.0));
    std::int64_t days = static_cast<std::int64_t>(whole);
    if (seconds >= 86400) {
        seconds -= 86400;
        days += value >= 0 ? 1 : -1;
    }
    CivilFromDays(days + kEpoch, year, month, day);
    *hour = static_cast<int>(seconds / 3600);
    *minute = static_cast<int>(seconds / 60 % 60);
    *second = static_cast<int>(seconds % 60);
    return true;
}

} // namespace grid
