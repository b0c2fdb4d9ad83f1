/*
 * Edits the key text in place: digits fill the free places from the left and are erased from the
 * right, so the typed ones always form an unbroken run at the start when only these two methods
 * change it.
 */
#include "cards/CardRoomKeypad.h"

#include <QStringList>

namespace {
constexpr int kPlaces[] = {0, 2, 4, 6};
const QChar kFree = QLatin1Char('*');
} // namespace

QString CardRoomKeypad::spaced(const QString &key)
{
    QStringList characters;
    for (QChar c : key)
        characters << QString(c);
    return characters.join(QLatin1Char(' '));
}

QString CardRoomKeypad::key() const
{
    // Only blanks go, so a half-typed "4 2 * *" gives "42**".
    QString out = m_text;
    return out.remove(QLatin1Char(' '));
}

bool CardRoomKeypad::isComplete() const
{
    return m_text.size() == 7 && m_text.at(6) != kFree;
}

bool CardRoomKeypad::type(const QString &digit)
{
    // setText takes any text, so the length is checked before positions are indexed.
    if (digit.size() != 1 || !digit.at(0).isDigit() || m_text.size() != 7 || isComplete())
        return false;
    for (int place : kPlaces) {
        if (m_text.at(place) == kFree) {
            m_text[place] = digit.at(0);
            return place == 6;
        }
    }
    return false;
}

void CardRoomKeypad::erase()
{
    if (m_text.size() != 7 || m_text.at(0) == kFree)
        return;
    for (int i = 3; i >= 0; --i) {
        if (m_text.at(kPlaces[i]) != kFree) {
            m_text[kPlaces[i]] = kFree;
            return;
        }
    }
}
