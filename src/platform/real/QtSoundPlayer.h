#pragma once

#include "platform/SoundPlayer.h"

#include <QString>

#include <memory>

class QSoundEffect;

namespace halvik {

// The alarm sound through Qt Multimedia's QSoundEffect.
//
// Everything that can go wrong is skipped quietly and leaves IsPlaying false:
// a missing or unreadable file, a file that is not a wave file, and a machine
// with no audio output at all (a server, a virtual machine, a headless test
// run). The alarm panel must work the same with or without sound.
//
// Whether a file can be played is decided by Open, from the file alone, the
// same with or without an audio output: QSoundEffect would find a broken file
// out only later, on its loading thread, and only where there is a device.
class QtSoundPlayer final : public SoundPlayer {
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;
    QtSoundPlayer(const QtSoundPlayer&) = delete;
    QtSoundPlayer& operator=(const QtSoundPlayer&) = delete;

    // True from Play until the sound has played to its end, including while
    // the file is still being loaded for a Play that is waiting for it.
    [[nodiscard]] bool IsPlaying() const override;

    // Stops the sound and lets go of the file.
    void Close() override;

    // A relative name is taken from the current directory. Opens nothing
    // unless the file is a wave file QSoundEffect can play: PCM of 8, 16 or
    // 32 bits or 32-bit float, with some sound in it.
    void Open(const QString& fileName) override;

    // The file the last Open accepted (absolute), empty when it refused the
    // file or after Close.
    [[nodiscard]] const QString& OpenFile() const { return m_openFile; }

    // Plays the open file from its beginning, once.
    void Play() override;

private:
    void Effect_StatusChanged();

    // Created on the first Open that finds an audio output: without one there
    // is nothing to play on, and QSoundEffect would only log its failure.
    std::unique_ptr<QSoundEffect> m_effect;
    QString m_openFile;
    // A Play that arrived while the file was loading.
    bool m_playQueued = false;
};

} // namespace halvik
