/*
 * Wraps an ICU date format so that callers handle only Qt types. The constructor settles pattern,
 * locale, calendar, zone and strictness once; formatting and parsing then pass milliseconds since
 * 1970 through that one object. Moving a formatter hands the object over, so the moved-from one
 * must not be used until it is assigned again.
 */
#include "core/util/DateFormatter.h"

#include <QLocale>

#include <unicode/gregocal.h>
#include <unicode/simpletz.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace {

icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    // The ICU buffer need not end in a NUL, so the length is passed along; QString makes its own
    // copy.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QString &locale)
{
    const QString name = locale.isEmpty() ? QLocale().name() : locale;
    return icu::Locale(name.toUtf8().constData());
}

// Returns a new zone that the caller must own or hand to an adopting call. An invalid zone becomes
// UTC.
icu::TimeZone *icuZone(const QTimeZone &zone)
{
    const QTimeZone z = zone.isValid() ? zone : QTimeZone::utc();
    icu::TimeZone *known = icu::TimeZone::createTimeZone(toIcu(QString::fromUtf8(z.id())));
    // ICU answers an unknown id with a placeholder zone that behaves as GMT, not with null.
    // Without this test a fixed offset would silently be lost.
    if (*known != icu::TimeZone::getUnknown())
        return known;
    delete known;
    // A fixed offset such as "UTC+08:00", which ICU spells differently.
    return new icu::SimpleTimeZone(z.offsetFromUtc(QDateTime::currentDateTimeUtc()) * 1000,
                                   toIcu(QString::fromUtf8(z.id())));
}

} // namespace

DateFormatter::DateFormatter(const QString &pattern, const QTimeZone &zone, const QString &locale)
{
    UErrorCode err = U_ZERO_ERROR;
    m_format = std::make_unique<icu::SimpleDateFormat>(toIcu(pattern), icuLocale(locale), err);
    if (U_FAILURE(err)) {
        // A pattern ICU refuses formats as nothing and reads nothing.
        err = U_ZERO_ERROR;
        m_format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(), icuLocale(locale), err);
    }
    // The Gregorian calendar is set explicitly because a locale can bring another one: Thai would
    // count Buddhist years, 543 ahead.
    auto *gregorian = new icu::GregorianCalendar(icuZone(zone), icuLocale(locale), err);
    if (U_SUCCESS(err)) {
        m_format->adoptCalendar(gregorian);
    } else {
        delete gregorian;
        m_format->adoptTimeZone(icuZone(zone));
    }
    // Strictness is held by the calendar, so this must follow its adoption. It makes 31 February
    // fail to parse instead of rolling over into March.
    m_format->setLenient(false);
}

// These are defaulted here, where the ICU class is complete; the header only declares it, and the
// unique_ptr needs the full type to delete it.
DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter &&other) noexcept = default;
DateFormatter &DateFormatter::operator=(DateFormatter &&other) noexcept = default;

QString DateFormatter::pattern() const
{
    icu::UnicodeString out;
    m_format->toPattern(out);
    return fromIcu(out);
}

QString DateFormatter::stringFromDate(const QDateTime &date) const
{
    if (!date.isValid())
        return QString();
    icu::UnicodeString out;
    m_format->format(UDate(date.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}

QDateTime DateFormatter::dateFromString(const QString &text) const
{
    const icu::UnicodeString source = toIcu(text);
    icu::ParsePosition pos(0);
    const UDate value = m_format->parse(source, pos);
    // A failed parse returns 0, which is also a real moment in 1970, so only the position tells
    // them apart. With "yyyy-MM-dd", the text "2024-01-02x" stops at index 10 of 11 and is
    // refused.
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != source.length() || source.isEmpty())
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(qint64(value), QTimeZone::utc());
}

bool DateFormatter::usesTwelveHourClock(const QString &locale)
{
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale(locale), err));
    if (U_FAILURE(err))
        return false;
    // The skeleton "j" asks for the locale's preferred hour style; an "a" in the resulting pattern
    // is the AM/PM marker.
    const icu::UnicodeString best = generator->getBestPattern(icu::UnicodeString(u"j"), err);
    return U_SUCCESS(err) && best.indexOf(u'a') >= 0;
}

DateFormatter NSDateFormatterCategory::dateFormatterWithFormat(const QString &format)
{
    return DateFormatter(format);
}

DateFormatter NSDateFormatterCategory::dateFormatter()
{
    return DateFormatter();
}

DateFormatter NSDateFormatterCategory::defaultDateFormatter()
{
    return DateFormatter(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
