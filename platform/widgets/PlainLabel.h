#pragma once

#include <QString>

class QLabel;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

// The app makes its labels and text views here, and they show text exactly as written.
// Names, companies and messages come from the back end and from other users, and a label or
// text view left to guess would read "<b>" as markup and load the picture of an "<img>" from
// any local path. Formatted text has its own place (InertHtmlText).
// The label is an ElidedLabel: text too long for it ends in "…" after whole glyphs and lines,
// however it is placed (a fixed geometry or a layout) and aligned.
QLabel *plainLabel(QWidget *parent = nullptr, const QString &text = {});
// A text view for reading or editing outside text; it has no formatted mode at all.
QPlainTextEdit *plainTextView(QWidget *parent = nullptr, const QString &text = {});
// For the constructors of label and text-view subclasses.
void makePlain(QLabel *label);
void makePlain(QTextEdit *view);
