#pragma once

#include <QWidget>

// A movie file shown with its sound. Made by Media::makeMovieView.
class MovieView : public QWidget
{
public:
    using QWidget::QWidget;
    virtual void play() = 0;
    virtual void stop() = 0;
};
