#pragma once

#include "platform/SoundPlayer.h"

#include <QStringList>

#include <memory>

namespace halvik {

// Records the commands sent to the player; the test says whether the sound
// is still playing.
struct FakeSoundState {
    QStringList commands; // "Close", "Open Alarm.Wav", "Play"
    bool playing = false;
};

class FakeSoundPlayer : public SoundPlayer {
public:
    explicit FakeSoundPlayer(std::shared_ptr<FakeSoundState> state)
        : m_state(std::move(state))
    {
    }

    [[nodiscard]] bool IsPlaying() const override { return m_state->playing; }
    void Close() override
    {
        m_state->commands << QStringLiteral("Close");
        m_state->playing = false;
    }
    void Open(const QString& fileName) override { m_state->commands << QStringLiteral("Open ") + fileName; }
    void Play() override
    {
        m_state->commands << QStringLiteral("Play");
        m_state->playing = true;
    }

private:
    std::shared_ptr<FakeSoundState> m_state;
};

} // namespace halvik
