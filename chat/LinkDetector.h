#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// A tappable run of a message text: a web link, or a robot menu item.
struct TextRun
{
    enum class Kind { Link, MenuItem };
    Kind kind = Kind::Link;
    int start = 0;
    int length = 0;
    QUrl url;     // links
    QString text; // menu items

    // start <= index < start + length.
    bool contains(int index) const { return index >= start && index < start + length; }
};

// Finds web links in a text. Only http and https addresses count; "www." is read as http.
namespace LinkDetector {
QList<TextRun> links(const QString &text);
} // namespace LinkDetector
