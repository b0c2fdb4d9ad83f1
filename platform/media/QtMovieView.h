#pragma once

#include "platform/widgets/MovieView.h"

class QAudioOutput;
class QMediaPlayer;

// A movie file in a video widget, with its sound.
class QtMovieView : public MovieView
{
public:
    QtMovieView(const QString &path, QWidget *parent);
    void play() override;
    void stop() override;

private:
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
};
