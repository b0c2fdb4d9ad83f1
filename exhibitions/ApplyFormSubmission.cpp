/*
 * Works on an apply form record without widgets: it folds the typed texts into a copy of the form,
 * finds a required field left blank and writes the record as JSON text. missingRequired sees only
 * the values in the form it is given, so typed texts count only when it gets the result of
 * formToSend.
 */
#include "exhibitions/ApplyFormSubmission.h"

#include "core/model/RecordMapper.h"
#include "core/net/SessionKeys.h"

#include <QJsonArray>

bool ApplyFormSubmission::hasControl(int type)
{
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 9:
    case 10:
        return true;
    default:
        return false;
    }
}

QString ApplyFormSubmission::prefillKey(int ld)
{
    switch (ld) {
    case 1:
        return SessionKeys::kLoginUserEnterpriseName;
    case 2:
        return SessionKeys::kLoginUserRealName;
    case 3:
        return SessionKeys::kLoginUserMobile;
    case 4:
        return SessionKeys::kLoginUserEmail;
    case 5:
        return SessionKeys::kLoginUserDuty;
    default:
        return {};
    }
}

QString ApplyFormSubmission::firstValue(const ApplyFormCustom &field)
{
    if (!field.value || field.value->isEmpty())
        return QString(QLatin1String(""));
    return field.value->first().toString(QLatin1String(""));
}

ApplyFormEx ApplyFormSubmission::formToSend(const ApplyFormEx &form, const QList<std::optional<QString>> &controlTexts)
{
    ApplyFormEx out = form;
    if (!out.custom)
        return out;
    // Texts are matched to fields by position. A nullopt or an absent trailing entry keeps the
    // received values, while an empty text still replaces them, giving [""].
    for (int i = 0; i < out.custom->size(); ++i) {
        if (i < controlTexts.size() && controlTexts.at(i))
            (*out.custom)[i].value = QJsonArray{*controlTexts.at(i)};
    }
    return out;
}

std::optional<QString> ApplyFormSubmission::missingRequired(const ApplyFormEx &form)
{
    if (!form.custom)
        return std::nullopt;
    // A value of spaces alone counts as empty, and form order decides which field is named.
    for (const ApplyFormCustom &field : *form.custom)
        if (field.required != 0 && firstValue(field).trimmed().isEmpty())
            return field.name;
    return std::nullopt;
}

QByteArray ApplyFormSubmission::jsonText(const ApplyFormEx &form)
{
    return RecordMapper::toJsonText(form);
}
