/*
 * Formats a calendar date with the system locale's long or short date format through QDate and
 * QLocale, returning a std::string.
 */
#include "services/system_dates.h"

#include <QDate>
#include <QLocale>

namespace quillaby::services {

namespace {

std::string format(const core::CalendarDate& date, QLocale::FormatType type) {
    return QLocale::system().toString(QDate(date.year, date.month, date.day), type).toStdString();
}

}  // namespace

std::string systemLongDate(const core::CalendarDate& date) { return format(date, QLocale::LongFormat); }

std::string systemShortDate(const core::CalendarDate& date) { return format(date, QLocale::ShortFormat); }

}  // namespace quillaby::services
