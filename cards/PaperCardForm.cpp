/*
 * Turns a recognised card into sections and rows and writes edits back into the same record. The
 * constructor works out the sections once from the field table; value and setValue then translate
 * a section number to a field, and the field to a profile member. Because the profile is edited in
 * place, allInOneForm sends the texts as they stand at the time of the call.
 */
#include "cards/PaperCardForm.h"

#include <QJsonArray>

#include "core/model/RecordMapper.h"

namespace {

// Describes where a field lives in the profile. One of `text` and `list` must be set and the other
// null: the code tests `text` and otherwise uses `list` without a check.
struct FieldInfo
{
    PaperCardForm::Field field;
    const char *header;
    QString ContactsProfile::*text;            // a one-line field, or
    std::optional<QJsonArray> ContactsProfile::*list; // a field of several texts
};

// infoOf indexes this table by the enum's number, so the entries must stay in the order of Field.
// The same order decides how the sections follow each other on the form.
const FieldInfo kFields[] = {
    {PaperCardForm::Field::Name, "姓名", &ContactsProfile::name, nullptr},
    {PaperCardForm::Field::Org, "公司", nullptr, &ContactsProfile::org},
    {PaperCardForm::Field::Title, "职务", &ContactsProfile::title, nullptr},
    {PaperCardForm::Field::TelCell, "手机", nullptr, &ContactsProfile::tel_cell},
    {PaperCardForm::Field::TelWork, "座机", nullptr, &ContactsProfile::tel_work},
    {PaperCardForm::Field::TelFax, "传真", nullptr, &ContactsProfile::tel_fax},
    {PaperCardForm::Field::Email, "邮箱", &ContactsProfile::email, nullptr},
    {PaperCardForm::Field::Address, "地址", &ContactsProfile::address, nullptr},
    {PaperCardForm::Field::UrlWork, "网址", nullptr, &ContactsProfile::url_work},
};

const FieldInfo &infoOf(PaperCardForm::Field field)
{
    return kFields[int(field)];
}

} // namespace

PaperCardForm::PaperCardForm(ContactsCardDetail card)
    : m_card(std::move(card))
{
    // profile() reads through the optional without a check, so a card that came without a profile
    // gets a blank one first.
    if (!m_card.profile)
        m_card.profile = ContactsProfile{};
    for (const FieldInfo &info : kFields) {
        int rows = 0;
        // A one-line field gives one row or none. A list gives one row per entry, even an empty
        // one, so two mobile numbers make one section with two rows; a missing list counts as 0.
        if (info.text)
            rows = (profile().*info.text).isEmpty() ? 0 : 1;
        else
            rows = int((profile().*info.list).value_or(QJsonArray{}).size());
        if (rows > 0)
            m_sections.append({info.field, QString::fromUtf8(info.header), rows});
    }
}

ContactsProfile &PaperCardForm::profile()
{
    return *m_card.profile;
}

const ContactsProfile &PaperCardForm::profile() const
{
    return *m_card.profile;
}

QString PaperCardForm::value(int section, int row) const
{
    if (section < 0 || section >= m_sections.size())
        return {};
    const FieldInfo &info = infoOf(m_sections[section].field);
    if (info.text)
        return profile().*info.text;
    // The row is not checked beforehand: QJsonArray::at gives an undefined value outside the list,
    // which toString turns into an empty string. For a one-line field the row is ignored.
    return (profile().*info.list).value_or(QJsonArray{}).at(row).toString();
}

void PaperCardForm::setValue(int section, int row, const QString &text)
{
    if (section < 0 || section >= m_sections.size() || row < 0 || row >= m_sections[section].rows)
        return;
    const FieldInfo &info = infoOf(m_sections[section].field);
    if (info.text) {
        profile().*info.text = text;
        return;
    }
    // This is a copy, so the changed list has to be assigned back to the profile below.
    QJsonArray list = (profile().*info.list).value_or(QJsonArray{});
    if (row < list.size())
        list.replace(row, text);
    profile().*info.list = list;
}

PaperCardForm::Tap PaperCardForm::tapOf(Field field)
{
    switch (field) {
    case Field::TelCell:
        return Tap::CallOrMessage;
    case Field::TelWork:
        return Tap::Call;
    // Fax numbers end up here too and offer no call.
    default:
        return Tap::None;
    }
}

bool PaperCardForm::growsWithText(Field field)
{
    return field == Field::Org || field == Field::Address;
}

QVariantMap PaperCardForm::allInOneForm(int sendMyCardFlag, int isStrangerCard) const
{
    return {{QStringLiteral("p.id"), QString::number(m_card.lId)},
            {QStringLiteral("p.str1"), QString::fromUtf8(RecordMapper::toJsonText(profile()))},
            {QStringLiteral("p.int1"), QString::number(sendMyCardFlag)},
            {QStringLiteral("p.int2"), QString::number(isStrangerCard)}};
}
