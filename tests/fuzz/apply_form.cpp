// The apply form as the back end sends it, and what the user types into it: the input is a
// reply body, then after the first NUL byte the control texts, one a line ("\x01" marks a
// field without a control).
#include "core/model/UtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "exhibitions/ApplyFormSubmission.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = input.indexOf('\0');
    const QByteArray body = cut < 0 ? input : input.left(cut);
    const std::optional<QJsonObject> reply = readReplyBody(body);
    if (!reply)
        return 0;
    const ApplyFormEx form = UtilBsn::sharedUtilBsn().getApplyForm4ExhibitorWithResponseObject(*reply).value_or(ApplyFormEx{});
    QList<std::optional<QString>> texts;
    if (cut >= 0)
        for (const QByteArray &line : input.mid(cut + 1).split('\n'))
            texts << (line == "\x01" ? std::nullopt : std::optional<QString>(QString::fromUtf8(line)));

    const ApplyFormEx sent = ApplyFormSubmission::formToSend(form, texts);
    require(sent.custom.has_value() == form.custom.has_value() && sent.status == form.status);
    if (sent.custom) {
        require(sent.custom->size() == form.custom->size());
        for (qsizetype i = 0; i < sent.custom->size(); ++i) {
            const ApplyFormCustom &field = sent.custom->at(i);
            (void)ApplyFormSubmission::hasControl(field.type);
            (void)ApplyFormSubmission::prefillKey(field.ld);
            if (i < texts.size() && texts.at(i))
                require(ApplyFormSubmission::firstValue(field) == *texts.at(i));
            else
                require(field.value == form.custom->at(i).value);
        }
    }
    // A required field reported missing is one of the form's, and is empty.
    if (const std::optional<QString> missing = ApplyFormSubmission::missingRequired(sent)) {
        bool found = false;
        for (const ApplyFormCustom &field : *sent.custom)
            found = found || (field.name == *missing && field.required != 0 && ApplyFormSubmission::firstValue(field).trimmed().isEmpty());
        require(found);
    }
    // The text sent is JSON holding every field's values as sent, and the quotation's counts.
    const QByteArray json = ApplyFormSubmission::jsonText(sent);
    QJsonParseError error;
    const QJsonObject doc = QJsonDocument::fromJson(json, &error).object();
    require(error.error == QJsonParseError::NoError);
    require(doc.value(QStringLiteral("status")).toInt(-1) == sent.status);
    const QJsonArray custom = doc.value(QStringLiteral("custom")).toArray();
    require(custom.size() == (sent.custom ? sent.custom->size() : 0));
    for (qsizetype i = 0; i < custom.size(); ++i) {
        const ApplyFormCustom &field = sent.custom->at(i);
        const QJsonObject written = custom.at(i).toObject();
        require(written.value(QStringLiteral("value")) == (field.value ? QJsonValue(*field.value) : QJsonValue(QJsonValue::Undefined)));
        require(written.value(QStringLiteral("name")).toString() == field.name);
        require(written.value(QStringLiteral("required")).toInt(-1) == field.required);
    }
    const QJsonArray quotation = doc.value(QStringLiteral("quotation")).toArray();
    require(quotation.size() == (sent.quotation ? sent.quotation->size() : 0));
    for (qsizetype i = 0; i < quotation.size(); ++i)
        require(quotation.at(i).toObject().value(QStringLiteral("countNum")).toInt(-1) == sent.quotation->at(i).countNum);
    return 0;
}
