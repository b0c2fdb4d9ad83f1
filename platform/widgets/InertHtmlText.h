#pragma once

#include <QTextEdit>

// The one place that reads HTML. The briefs of exhibitions, companies and products come from
// the back end as HTML; they are shown as their plain words and paragraphs, like every other
// outside text (PlainLabel.h): no markup is drawn, no script runs, nothing is fetched (neither
// web addresses nor local files named by the page), and links are not followed.
class InertHtmlText : public QTextEdit
{
public:
    explicit InertHtmlText(QWidget *parent = nullptr);

    void setHtmlText(const QString &html);
    // The height an HTML text needs when laid out the given width in the font.
    static int measure(const QString &html, const QFont &font, int width);
    // What the HTML says, without its markup (trimmed).
    static QString plainText(const QString &html);
};
