#pragma once

#include <QString>

// Whole-text checks of e-mail addresses, mobile and telephone numbers, web addresses and
// passwords.
class KIVValidateStringUtilBsn
{
public:
    static const KIVValidateStringUtilBsn &sharedValidateStringUtilBsn();

    bool validateEmail(const QString &text) const;
    bool validateMobile(const QString &text) const;
    bool validateWebUrl(const QString &text) const;
    bool validatePassword(const QString &text) const;
    bool validateTel(const QString &text) const;
};
