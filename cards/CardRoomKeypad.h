#pragma once

#include <QString>

// The four-digit key as the card room's key field shows it: "* * * *", digits at
// positions 0, 2, 4 and 6, "*" where none is typed yet.
class CardRoomKeypad
{
public:
    static QString emptyText() { return QStringLiteral("* * * *"); }
    // A key shown with one blank between its characters ("0427" → "0 4 2 7").
    static QString spaced(const QString &key);

    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    // The typed digits without blanks.
    QString key() const;
    bool isComplete() const;
    // Types a digit in the first free place; true when it was the fourth one. Nothing
    // happens while all four are typed.
    bool type(const QString &digit);
    // Frees the last typed place; nothing happens while none is typed.
    void erase();

private:
    QString m_text = emptyText();
};
