#include "platform/real/QtSoundPlayer.h"

#include <QAudioDevice>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <algorithm>

namespace halvik {

namespace {

// Walks the RIFF chunks of a file up to its sound data and says whether Qt's
// wave decoder would play it: PCM of 8, 16 or 32 bits or 32-bit float (also
// in the extensible form), any channel count and rate, and some sound.
// Chunks it does not know (LIST, fact, ...) are stepped over, as the decoder
// does.
bool IsPlayableWave(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    if (head.size() < 12 || head.mid(8, 4) != "WAVE")
        return false;
    const bool bigEndian = head.startsWith("RIFX");
    if (!bigEndian && !head.startsWith("RIFF"))
        return false;
    const auto byte = [](const QByteArray& bytes, qsizetype at) {
        return static_cast<quint32>(static_cast<uchar>(bytes[at]));
    };
    const auto u16 = [&](const QByteArray& bytes, qsizetype at) {
        return bigEndian ? byte(bytes, at) << 8 | byte(bytes, at + 1) : byte(bytes, at) | byte(bytes, at + 1) << 8;
    };
    const auto u32 = [&](const QByteArray& bytes, qsizetype at) {
        return bigEndian ? u16(bytes, at) << 16 | u16(bytes, at + 2) : u16(bytes, at) | u16(bytes, at + 2) << 16;
    };

    bool haveFormat = false;
    // A wave file has a handful of chunks; a long walk means it is no wave file.
    for (int chunk = 0; chunk < 64; ++chunk) {
        const qint64 start = file.pos();
        const QByteArray header = file.read(8);
        if (header.size() < 8)
            return false;
        const QByteArray id = header.left(4);
        const qint64 size = u32(header, 4);
        if (id == "data")
            return haveFormat && size > 0 && !file.atEnd();
        if (id == "fmt ") {
            const QByteArray format = file.read(std::min<qint64>(size, 40));
            if (format.size() < 16)
                return false;
            quint32 encoding = u16(format, 0);
            const quint32 channels = u16(format, 2);
            const quint32 rate = u32(format, 4);
            const quint32 bits = u16(format, 14);
            if (encoding == 0xFFFE) {
                // The sub-format's first two bytes carry the plain tag.
                if (format.size() < 26)
                    return false;
                encoding = u16(format, 24);
            }
            const bool pcm = encoding == 1 && (bits == 8 || bits == 16 || bits == 32);
            const bool floating = encoding == 3 && bits == 32;
            if ((!pcm && !floating) || channels == 0 || rate == 0)
                return false;
            haveFormat = true;
        }
        // Chunks are padded to an even length.
        if (!file.seek(start + 8 + size + size % 2))
            return false;
    }
    return false;
}

} // namespace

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
    m_openFile.clear();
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
    if (!IsPlayableWave(file.absoluteFilePath()))
        return;
    m_openFile = file.absoluteFilePath();
    if (QMediaDevices::audioOutputs().isEmpty())
        return;

    if (!m_effect) {
        m_effect = std::make_unique<QSoundEffect>();
        QObject::connect(m_effect.get(), &QSoundEffect::statusChanged, m_effect.get(),
                         [this] { Effect_StatusChanged(); });
    }
    m_effect->setSource(QUrl::fromLocalFile(m_openFile));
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
