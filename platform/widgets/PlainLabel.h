#pragma once

#include <QString>

class QLabel;
class QWidget;

// A label that shows its text exactly as written. Texts from the back end and from other
// users go into shared labels, and a label left to guess would read "<b>" as markup and
// load the picture of an "<img>" from any local path.
QLabel *plainLabel(QWidget *parent = nullptr, const QString &text = {});
