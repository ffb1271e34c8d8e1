#pragma once

#include <QString>

namespace halvik {

// One wave file, restarted from its beginning by Close, Open, Play. A missing
// file or a machine without audio makes the operations do nothing.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;

    [[nodiscard]] virtual bool IsPlaying() const = 0;
    virtual void Close() = 0;
    virtual void Open(const QString& fileName) = 0;
    virtual void Play() = 0;
};

} // namespace halvik
