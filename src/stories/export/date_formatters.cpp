/*
 * Writes dates as text in local time, by two routes. The fixed year-month-day forms go through ymd
 * and take no locale; the localized ones turn the date into a QDateTime and let QLocale write it
 * with its own short patterns. The combined date and time joins the two localized results, so a
 * change to either shows there too.
 */
#include "stories/export/date_formatters.h"

#include <cstdio>

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace tessaly {

namespace {

std::string ymd(const DateTime& date, char separator)
{
    const auto fields = date.toLocal().fields();
    char text[32];
    std::snprintf(text, sizeof text, "%04d%c%02d%c%02d", fields.year, separator, fields.month, separator, fields.day);
    return text;
}

QDateTime localQDateTime(const DateTime& date)
{
    return QDateTime::fromMSecsSinceEpoch(date.millisecondsSinceEpoch()).toLocalTime();
}

// The locale's short date with the year in full, as the "yMd" skeleton asks.
QString numericDatePattern(const QLocale& locale)
{
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    // Widens a two-digit year only: "dd/MM/yy" becomes "dd/MM/yyyy". Without the test, a pattern
    // that already has "yyyy" would end with eight letters, as each "yy" in it would be doubled.
    if (!pattern.contains(QLatin1String("yyyy"))) pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return pattern;
}

}  // namespace

std::string getYMDDashDateString(std::optional<DateTime> datetime)
{
    return ymd(datetime.value_or(DateTime::now()), '-');
}

std::string getYMDSlashDateString()
{
    return ymd(DateTime::now(), '/');
}

std::string getLocalizedYMDSlashDateString(const DateTime& date, const std::string& locale)
{
    const QLocale qLocale(QString::fromStdString(locale));
    return qLocale.toString(localQDateTime(date), numericDatePattern(qLocale)).toStdString();
}

std::string getLocalizedHmTimeString(const DateTime& date, const std::string& locale)
{
    const QLocale qLocale(QString::fromStdString(locale));
    return qLocale.toString(localQDateTime(date), qLocale.timeFormat(QLocale::ShortFormat)).toStdString();
}

std::string getLocalizedYMDHmDateTimeString(const DateTime& date, const std::string& locale)
{
    return getLocalizedYMDSlashDateString(date, locale) + " " + getLocalizedHmTimeString(date, locale);
}

}  // namespace tessaly
