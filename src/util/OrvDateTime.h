#pragma once

#include <string>
#include <string_view>

// A date and time as a count of days since 1899-12-30 00:00 with the time of day as the
// fraction, and a status. Before the epoch the integer part counts days back and the fraction
// still counts forward into the day (-1.25 is 1899-12-29 06:00), as the Windows date type does.
// Valid range: years 100 to 9999.
class COrvDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COrvDateTime() = default;  // 0.0, valid: 1899-12-30 00:00:00
    explicit COrvDateTime(double days, DateTimeStatus status = valid);
    // Invalid when a part is out of range (month 13, February 30th, hour 24, ...).
    COrvDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    static COrvDateTime Null() { return COrvDateTime(0.0, null); }
    static COrvDateTime Invalid() { return COrvDateTime(0.0, invalid); }
    // The local clock, to the second.
    static COrvDateTime Now();

    // Sets the parts; answers false and sets the status invalid when a part is out of range.
    bool SetDateTime(int year, int month, int day, int hour, int minute, int second);

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    bool IsValid() const { return m_status == valid; }
    double GetDays() const { return m_days; }

    // The parts, rounded to the nearest second; -1 when the status is not valid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;

    // strftime-style ("%Y-%m-%d", "%H:%M", "%y-%m-%d %H:%M", "%Y-%m-%d %H:%M:%S"); an empty text
    // when the status is not valid.
    std::string Format(const char* format) const;

    // Parses a date with an optional time: "YYYY-MM-DD HH:MM[:SS]", one-digit month, day and
    // hour, "/" as the date separator, or a date alone. Empty or impossible text (2001-02-30,
    // a 13th month, 24:00) gives 0.0 with status invalid. Leading and trailing blanks are allowed.
    static COrvDateTime Parse(std::string_view text);

    // All the parts at once, rounded to the nearest second; false when the status is not valid.
    struct Parts {
        int year, month, day, hour, minute, second;
    };
    bool GetParts(Parts& parts) const;

    // The date and time hours later (or earlier, for a negative count), across midnight, built
    // from its parts as a stored row reads back, so that the two compare equal; as it is when the
    // status is not valid. Japan keeps no summer time: UTC and the log's clock are nine hours
    // apart.
    COrvDateTime AddHours(int hours) const;
    static constexpr int kJapanHoursFromUtc = 9;

    bool operator==(const COrvDateTime& other) const = default;

private:
    double m_days = 0.0;
    DateTimeStatus m_status = valid;
};
