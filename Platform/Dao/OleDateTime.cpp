/*
 * Converts between OLE date values (days in a double), calendar fields and text. Calendar dates
 * pass through a day count from 1970 and times through whole seconds since date value 0, so a
 * value is rounded to the second before it is taken apart. SetDateTime checks the fields and
 * builds the value; Split undoes this for the getters, Format and ToDbText. The status travels
 * beside the value, and those readers test it before they call Split.
 */
#include "OleDateTime.h"

#include <locale.h>
#include <time.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Made at the first use and kept for the life of the process.
locale_t CLocale() {
    // A failed newlocale is kept as well, as 0; Format tests for that on each call.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

constexpr int64_t kSecondsPerDay = 86400;
// Days from 1970-01-01 back to the day of date value 0, 1899-12-30.
constexpr int64_t kEpochOffset = 25569;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's method).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    // Division truncates towards zero; taking off 399 first makes it round down, so yoe stays
    // within 0 to 399 for negative years too.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the same eras of 400 years, or 146097 days, starting in
// March.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted with the year before, so they get one year back here.
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, as it indexes the table unchecked.
int DaysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Seconds since date value 0. A negative date value counts whole days back,
// its fraction is still the time after midnight (so -1.25 is 29 December,
// 06:00), as the OLE date type defines it.
int64_t ToSeconds(double value) {
    double days = std::trunc(value);
    // The sign is dropped because the fraction runs forward from midnight on either side of 0:
    // -1.25 gives -86400 + 21600 = -64800. Rounding makes up for times that have no exact binary
    // form, and may carry into the next day: 0.999999999 becomes 86400 seconds.
    double fraction = std::fabs(value - days);
    return static_cast<int64_t>(days) * kSecondsPerDay +
           static_cast<int64_t>(std::llround(fraction * kSecondsPerDay));
}

// The inverse of ToSeconds. The days are rounded down, so inDay is never negative: -64800 gives
// day -1 and 21600 seconds. The fraction is then subtracted, for -1.25; adding it would give
// -0.75, which reads as 30 December, 18:00.
double FromSeconds(int64_t seconds) {
    int64_t days = seconds >= 0 ? seconds / kSecondsPerDay
                                : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
    int64_t inDay = seconds - days * kSecondsPerDay;
    double fraction = static_cast<double>(inDay) / kSecondsPerDay;
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

}  // namespace

// A value out of range is still stored, and GetDateValue returns it; only the status tells.
// isfinite is needed because NaN makes both comparisons false and would pass for a date.
COleDateTime::COleDateTime(double dateValue) : value_(dateValue) {
    // The years 100 to 9999.
    if (!std::isfinite(dateValue) || dateValue < -657434.0 || dateValue >= 2958466.0) {
        status_ = invalid;
    }
}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) {
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime::COleDateTime(time_t time) {
    struct tm local;
    if (localtime_r(&time, &local) == nullptr) {
        status_ = invalid;
        return;
    }
    // struct tm counts years from 1900 and months from 0. SetDateTime checks the result again, so
    // a local year outside its range also ends as invalid.
    SetDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                local.tm_min, local.tm_sec);
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    // The month is tested before DaysInMonth is called, which relies on it. A refused call also
    // drops the date held before: the value goes back to 0.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59) {
        value_ = 0.0;
        status_ = invalid;
        return 1;
    }
    int64_t days = DaysFromCivil(year, month, day) + kEpochOffset;
    // For 2024-02-29 18:00 this is 45351 * 86400 + 64800 seconds, stored as 45351.75.
    value_ = FromSeconds(days * kSecondsPerDay + hour * 3600 + minute * 60 + second);
    status_ = valid;
    return 0;
}

// Does not look at the status; callers must have done so. As in FromSeconds, the days are rounded
// down so that the time of day is not negative before 1899-12-30.
COleDateTime::Parts COleDateTime::Split() const {
    int64_t seconds = ToSeconds(value_);
    int64_t days = seconds >= 0 ? seconds / kSecondsPerDay
                                : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
    int64_t inDay = seconds - days * kSecondsPerDay;
    Parts p{};
    CivilFromDays(days - kEpochOffset, p.year, p.month, p.day);
    p.hour = static_cast<int>(inDay / 3600);
    p.minute = static_cast<int>(inDay / 60 % 60);
    p.second = static_cast<int>(inDay % 60);
    // 1899-12-30 was a Saturday.
    p.weekday = static_cast<int>(((days % 7) + 7 + 6) % 7);
    p.yearDay = static_cast<int>(DaysFromCivil(p.year, p.month, p.day) -
                                 DaysFromCivil(p.year, 1, 1));
    return p;
}

// The getters split the value anew at each call. -1 cannot be mistaken for a field of a valid
// date.
int COleDateTime::GetYear() const { return status_ == valid ? Split().year : -1; }
int COleDateTime::GetMonth() const { return status_ == valid ? Split().month : -1; }
int COleDateTime::GetDay() const { return status_ == valid ? Split().day : -1; }
int COleDateTime::GetHour() const { return status_ == valid ? Split().hour : -1; }
int COleDateTime::GetMinute() const { return status_ == valid ? Split().minute : -1; }
int COleDateTime::GetSecond() const { return status_ == valid ? Split().second : -1; }

std::string COleDateTime::Format(const char* format) const {
    if (status_ != valid || format == nullptr || format[0] == '\0') {
        return {};
    }
    Parts p = Split();
    struct tm t{};
    t.tm_year = p.year - 1900;
    t.tm_mon = p.month - 1;
    t.tm_mday = p.day;
    t.tm_hour = p.hour;
    t.tm_min = p.minute;
    t.tm_sec = p.second;
    t.tm_wday = p.weekday;
    t.tm_yday = p.yearDay;
    t.tm_isdst = -1;
    // The forms are the program's own: written alike in every locale (the
    // program takes its own from the environment, and de_DE has no AM/PM).
    char buffer[512];
    const locale_t c = CLocale();
    // Without a C locale the process's own is used. strftime returns 0 when the text does not fit
    // the buffer, and the result is then empty, not cut short.
    size_t n = c != static_cast<locale_t>(0) ? strftime_l(buffer, sizeof buffer, format, &t, c)
                                             : strftime(buffer, sizeof buffer, format, &t);
    return std::string(buffer, n);
}

std::string COleDateTime::ToDbText() const {
    if (status_ != valid) {
        return {};
    }
    Parts p = Split();
    char buffer[32];
    // The padding keeps the text at 19 characters, as ParseDbText demands: the year 100 is written
    // "0100".
    snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day,
             p.hour, p.minute, p.second);
    return buffer;
}

COleDateTime COleDateTime::ParseDbText(std::string_view text) {
    COleDateTime result;
    // Invalid from the start, so each early return below reports a failure.
    result.status_ = invalid;
    // Exactly "YYYY-MM-DD HH:MM:SS".
    static const char kShape[] = "9999-99-99 99:99:99";
    if (text.size() != sizeof kShape - 1) {
        return result;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        // A '9' in the shape stands for any digit, and other characters must match exactly, so a
        // 'T' between date and time is refused.
        if (kShape[i] == '9' ? !digit : text[i] != kShape[i]) {
            return result;
        }
    }
    auto number = [&](size_t at, size_t count) {
        int n = 0;
        for (size_t i = at; i < at + count; ++i) {
            n = n * 10 + (text[i] - '0');
        }
        return n;
    };
    // The shape is known to be right, so number() meets digits only. Ranges are left to
    // SetDateTime, which sets the status: "2023-02-29 00:00:00" passes the shape and fails here.
    result.SetDateTime(number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2),
                       number(17, 2));
    return result;
}

bool COleDateTime::operator==(const COleDateTime& other) const {
    // Without two valid dates only the statuses count: two null dates are equal, a null and an
    // invalid one are not.
    if (status_ != valid || other.status_ != valid) {
        return status_ == other.status_;
    }
    // Compared in whole seconds, so tiny differences between doubles do not matter: 0.5 and
    // 0.500000001 both give 43200.
    return ToSeconds(value_) == ToSeconds(other.value_);
}
