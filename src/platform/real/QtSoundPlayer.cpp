#include "platform/real/QtSoundPlayer.h"

#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace halvik {

QtSoundPlayer::QtSoundPlayer() = default;

QtSoundPlayer::~QtSoundPlayer() = default;

bool QtSoundPlayer::IsPlaying() const
{
    if (!m_effect)
        return false;
    return m_effect->isPlaying() || (m_playQueued && m_effect->status() == QSoundEffect::Loading);
}

void QtSoundPlayer::Close()
{
    m_playQueued = false;
    if (!m_effect)
        return;
    m_effect->stop();
    m_effect->setSource(QUrl());
}

void QtSoundPlayer::Open(const QString& fileName)
{
    // Opening replaces whatever was open, even when the new file cannot be used.
    Close();

    const QFileInfo file(fileName);
    // Checked here rather than left to QSoundEffect, which would print a
    // decoding error for a file that is simply not there.
    if (fileName.isEmpty() || !file.isFile() || !file.isReadable())
        return;
    if (QMediaDevices::audioOutputs().isEmpty())
        return;

    if (!m_effect) {
        m_effect = std::make_unique<QSoundEffect>();
        QObject::connect(m_effect.get(), &QSoundEffect::statusChanged, m_effect.get(),
                         [this] { Effect_StatusChanged(); });
    }
    m_effect->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
}

void QtSoundPlayer::Play()
{
    // After Close, a load that was still under way can finish and leave the
    // effect Ready with the old sound; with no source there is nothing to play.
    if (!m_effect || m_effect->source().isEmpty())
        return;
    switch (m_effect->status()) {
    case QSoundEffect::Ready:
        m_effect->play(); // play() always starts from the first sample
        break;
    case QSoundEffect::Loading:
        // The first load of a file is asynchronous. Qt 6.4 holds such a play
        // back until the load ends; that is undocumented, so the player
        // remembers the play too (see Effect_StatusChanged).
        m_playQueued = true;
        m_effect->play();
        break;
    case QSoundEffect::Null:
    case QSoundEffect::Error:
        break;
    }
}

void QtSoundPlayer::Effect_StatusChanged()
{
    if (!m_playQueued || m_effect->status() == QSoundEffect::Loading)
        return;
    m_playQueued = false;
    if (m_effect->status() == QSoundEffect::Ready && !m_effect->isPlaying())
        m_effect->play();
}

} // namespace halvik
