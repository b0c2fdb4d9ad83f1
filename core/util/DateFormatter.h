#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <memory>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

// Formats and reads dates with a Unicode date pattern ("yyyy-MM-dd HH:mm", "EEEE ah:mm"),
// the pattern language of the string table's date patterns. Each formatter is its own;
// none is cached or shared.
class DateFormatter
{
public:
    // An empty locale is the device's locale.
    explicit DateFormatter(const QString &pattern = QString(),
                           const QTimeZone &zone = QTimeZone::systemTimeZone(),
                           const QString &locale = QString());
    ~DateFormatter();
    DateFormatter(DateFormatter &&other) noexcept;
    DateFormatter &operator=(DateFormatter &&other) noexcept;

    QString pattern() const;
    QString stringFromDate(const QDateTime &date) const;
    // An invalid QDateTime when the whole text does not read with the pattern.
    QDateTime dateFromString(const QString &text) const;

    // True when the locale writes times on a 12-hour clock.
    static bool usesTwelveHourClock(const QString &locale = QString());

private:
    std::unique_ptr<icu::SimpleDateFormat> m_format;
};

// The formatter helpers of the date categories.
namespace NSDateFormatterCategory {
DateFormatter dateFormatterWithFormat(const QString &format);
DateFormatter dateFormatter();
DateFormatter defaultDateFormatter(); // "yyyy-MM-dd HH:mm:ss"
} // namespace NSDateFormatterCategory
