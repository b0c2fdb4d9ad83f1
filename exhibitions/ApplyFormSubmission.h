#pragma once

#include "core/model/Records.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The rules of the apply form that need no widgets: which fields have a control, what
// they start with, and the form that goes back.
namespace ApplyFormSubmission {
// Types with an input control: 1 text, 2 text view, 3 number, 4 choice, 9 label, 10 text view.
bool hasControl(int type);
// The user-defaults key a type-1 field with this id starts from; empty for none.
QString prefillKey(int ld);
// The field's first given value; "" when `value` is missing or empty.
QString firstValue(const ApplyFormCustom &field);

// The form to send: field i takes controlTexts[i] as its one value when there is one;
// a field without a control (never shown, or of a type without one) keeps its values as
// received. Quotation and status go back as received.
ApplyFormEx formToSend(const ApplyFormEx &form, const QList<std::optional<QString>> &controlTexts);
// The name of the first required field whose value is empty, if any.
std::optional<QString> missingRequired(const ApplyFormEx &form);
// The JSON text of "p.str1", under the record's own names ("countNum").
QByteArray jsonText(const ApplyFormEx &form);
} // namespace ApplyFormSubmission
