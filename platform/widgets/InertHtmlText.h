#pragma once

#include <QTextEdit>

class QLabel;

// The app's one place for formatted text; every other label and text view shows its text as
// written (PlainLabel.h). The briefs of exhibitions, companies and products come from the back
// end as HTML meant to be formatted. They are read here into styled text: no script runs,
// nothing is fetched (neither web addresses nor local files named by the page), and links are
// not followed.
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

// A label that reads markup the app writes itself, for a link in a fixed sentence. Only the
// app's own words go in; any outside part (an address) must be escaped first, since a label
// loads the pictures its markup names.
QLabel *appMarkupLabel(QWidget *parent, const QString &markup);
