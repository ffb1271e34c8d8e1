#pragma once

#include "platform/SessionPlatform.h"
#include "platform/fakes/FakeSerialPort.h"
#include "platform/fakes/FakeSoundPlayer.h"

#include <QTemporaryDir>

#include <deque>
#include <vector>

namespace halvik {

// A machine without a screen for tests: fake serial lines and sound, message
// boxes answered from a script, and a temporary program directory.
class FakeSessionPlatform : public virtual SessionPlatform {
public:
    FakeSessionPlatform();

    struct ShownMessage {
        QString text;
        QString title;
        MessageButtons buttons;
        MessageIcon icon;
    };

    // The pretend machine.
    std::shared_ptr<FakeSerialLines> serial = std::make_shared<FakeSerialLines>();
    std::shared_ptr<FakeSoundState> sound = std::make_shared<FakeSoundState>();
    void SetPortAvailable(int portNumber, bool available = true) { serial->lines[portNumber].available = available; }
    // The counter on COM n sends bytes now (lost unless a port has COM n open).
    void Feed(int portNumber, const QByteArray& bytes) { serial->Send(portNumber, bytes); }
    // The serial lines' clock moves on (milliseconds); a port that lost its
    // device retries when its time comes.
    void Advance(std::int64_t ms) { serial->Advance(ms); }
    void Unplug(int portNumber) { serial->Unplug(portNumber); }
    void PlugIn(int portNumber) { serial->PlugIn(portNumber); }

    // Answers taken in order. An unscripted message box answers No (or OK)
    // and is counted.
    std::deque<MessageAnswer> messageAnswers;
    std::vector<ShownMessage> messages;
    int unscriptedMessages = 0;

    [[nodiscard]] QString ProgramDirectory() const override { return m_directory.path(); }
    [[nodiscard]] std::unique_ptr<SerialPort> CreateSerialPort() override;
    [[nodiscard]] std::unique_ptr<SoundPlayer> CreateSoundPlayer() override;
    MessageAnswer ShowMessage(QWidget* parent, const QString& text, const QString& title,
                              MessageButtons buttons, MessageIcon icon) override;

private:
    QTemporaryDir m_directory;
};

} // namespace halvik
