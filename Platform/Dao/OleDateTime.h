// A date and time as a day count: 0 is 30 December 1899 at midnight, the
// fraction is the time of day. Kept to whole seconds, years 100 to 9999.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;  // date value 0, valid
    explicit COleDateTime(double dateValue);
    COleDateTime(int year, int month, int day, int hour, int minute, int second);
    // A time_t in local time, to the second.
    explicit COleDateTime(time_t time);

    // Sets the date; out of range leaves the status invalid. 0 on success.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);

    DateTimeStatus GetStatus() const { return status_; }
    void SetStatus(DateTimeStatus status) { status_ = status; }
    double GetDateValue() const { return value_; }

    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;

    // strftime of the date ("%m/%d/%Y", "%m/%d/%Y %p %I:%M", ...) in the C
    // locale, whatever the process's; "" when the status is not valid.
    std::string Format(const char* format) const;

    // The database form "YYYY-MM-DD HH:MM:SS"; ParseDbText gives an invalid
    // date for anything else.
    std::string ToDbText() const;
    static COleDateTime ParseDbText(std::string_view text);

    // Valid dates compare by value.
    bool operator==(const COleDateTime& other) const;
    bool operator<(const COleDateTime& other) const { return value_ < other.value_; }
    bool operator>(const COleDateTime& other) const { return value_ > other.value_; }

private:
    struct Parts {
        int year, month, day, hour, minute, second, weekday, yearDay;
    };
    Parts Split() const;

    double value_ = 0.0;
    DateTimeStatus status_ = valid;
};
