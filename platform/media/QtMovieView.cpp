/*
 * Shows a movie filling the whole widget. The constructor wires player, picture and sound together
 * and sets the source, but playback waits for play(). Player, output and video widget are children
 * and go with the view.
 */
#include "platform/media/QtMovieView.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

QtMovieView::QtMovieView(const QString &path, QWidget *parent)
    : MovieView(parent)
    , m_player(new QMediaPlayer(this))
    , m_output(new QAudioOutput(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *video = new QVideoWidget(this);
    layout->addWidget(video);
    m_player->setVideoOutput(video);
    m_player->setAudioOutput(m_output);
    m_player->setSource(QUrl::fromLocalFile(path));
}

void QtMovieView::play()
{
    m_player->play();
}

void QtMovieView::stop()
{
    m_player->stop();
}
