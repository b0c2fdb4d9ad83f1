#pragma once

#include <QString>

class QRect;
class QTextEdit;
class QWidget;

// HTML from the back end read into formatted text (no script runs, nothing is fetched, no
// link opens), in "Arial" 14 unless the text sets its own fonts.
namespace HtmlText {
// The laid-out height of the text at the width; 0 for an empty text.
int height(const QString &html, int width);
// A read-only text view without scrolling that shows the text.
QTextEdit *addView(QWidget *parent, const QRect &frame, const QString &html);
} // namespace HtmlText
