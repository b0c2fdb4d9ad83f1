#include "core/util/KIVValidateStringUtilBsn.h"

#include <QRegularExpression>

namespace {

bool matchesWhole(const QString &text, const QString &pattern)
{
    // Unicode classes, as the platform's matcher reads \w and \d.
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern),
                                QRegularExpression::UseUnicodePropertiesOption);
    return re.match(text).hasMatch();
}

} // namespace

const KIVValidateStringUtilBsn &KIVValidateStringUtilBsn::sharedValidateStringUtilBsn()
{
    static const KIVValidateStringUtilBsn util;
    return util;
}

bool KIVValidateStringUtilBsn::validateEmail(const QString &text) const
{
    return matchesWhole(text, QStringLiteral(R"([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4})"));
}

bool KIVValidateStringUtilBsn::validateMobile(const QString &text) const
{
    // The bracket admits "|" in the second place too, as the check always has.
    return matchesWhole(text, QStringLiteral(R"(1[3|5|7|8|][0-9]{9})"));
}

bool KIVValidateStringUtilBsn::validateWebUrl(const QString &text) const
{
    // "-" after \w in a class is a plain hyphen; this matcher wants it escaped.
    return matchesWhole(text, QStringLiteral(R"(http(s)?:\/\/([\w-]+\.)+[\w-]+(\/[\w\- .\/?%&=]*)?)"));
}

bool KIVValidateStringUtilBsn::validatePassword(const QString &text) const
{
    return matchesWhole(text, QStringLiteral(R"((^[A-Za-z0-9]{6,20}$))"));
}

bool KIVValidateStringUtilBsn::validateTel(const QString &text) const
{
    return matchesWhole(text, QStringLiteral(R"(^(\d{3,4})\d{7,8}$)"));
}
