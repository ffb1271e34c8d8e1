#pragma once

#include "platform/SerialPort.h"
#include "platform/SoundPlayer.h"

#include <QString>

#include <memory>

class QWidget;

namespace halvik {

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Critical, Information };
enum class MessageAnswer { Ok, Yes, No };

// What the live monitor needs of the machine, and nothing of a screen: the
// program directory, the counter's serial line, the alarm sound and a way to
// ask the person at the keyboard. A program without a window answers every
// question with No (or OK) and asks nothing that matters.
class SessionPlatform {
public:
    virtual ~SessionPlatform() = default;

    // Where Halvik.INI, Temp.Rdx and Alarm.Wav live.
    [[nodiscard]] virtual QString ProgramDirectory() const = 0;

    [[nodiscard]] virtual std::unique_ptr<SerialPort> CreateSerialPort() = 0;
    [[nodiscard]] virtual std::unique_ptr<SoundPlayer> CreateSoundPlayer() = 0;

    // `parent` is the window the box belongs to, or nullptr.
    virtual MessageAnswer ShowMessage(QWidget* parent, const QString& text, const QString& title,
                                      MessageButtons buttons, MessageIcon icon) = 0;
};

} // namespace halvik
