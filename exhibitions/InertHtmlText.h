#pragma once

#include <QTextEdit>

// Back-end HTML read into styled text for a text view: no script runs, nothing is fetched
// (neither web addresses nor local files named by the page), and links are not followed.
class InertHtmlText : public QTextEdit
{
public:
    explicit InertHtmlText(QWidget *parent = nullptr);

    void setHtmlText(const QString &html);
    // The height an HTML text needs when laid out the given width in the font.
    static int measure(const QString &html, const QFont &font, int width);
};
