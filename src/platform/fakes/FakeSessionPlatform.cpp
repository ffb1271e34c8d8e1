/*
 * Provides the screenless test machine: serial ports and sound players built on the platform's
 * shared `serial` and `sound` members, and message boxes answered from a script.
 */
#include "FakeSessionPlatform.h"

namespace halvik {

FakeSessionPlatform::FakeSessionPlatform() = default;

std::unique_ptr<SerialPort> FakeSessionPlatform::CreateSerialPort()
{
    return std::make_unique<FakeSerialPort>(serial);
}

std::unique_ptr<SoundPlayer> FakeSessionPlatform::CreateSoundPlayer()
{
    return std::make_unique<FakeSoundPlayer>(sound);
}

MessageAnswer FakeSessionPlatform::ShowMessage(QWidget*, const QString& text, const QString& title,
                                               MessageButtons buttons, MessageIcon icon)
{
    messages.push_back({text, title, buttons, icon});
    // Every box is recorded. Without a scripted answer it is counted as unscripted, and it answers
    // No to a Yes/No question or OK otherwise.
    if (messageAnswers.empty()) {
        ++unscriptedMessages;
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
    const MessageAnswer answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
}

} // namespace halvik
