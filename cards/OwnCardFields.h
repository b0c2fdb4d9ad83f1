#pragma once

#include <QList>
#include <QString>

struct UserCardDetail;

// The nine shown fields of a business card, in the order of the card forms.
namespace OwnCardFields {

enum Field { Name, Title, Org, Mobile, Tel, Email, Fax, Web, Address };
inline constexpr int kCount = 9;

// "姓名", "职务", "公司", "手机", "电话", "邮箱", "传真", "网址", "地址".
QString label(Field field);
QString value(const UserCardDetail &card, Field field);
void setValue(UserCardDetail &card, Field field, const QString &text);
// The fields that hold a non-empty value, in form order.
QList<Field> filled(const UserCardDetail &card);

} // namespace OwnCardFields
