/*
 * Gives a MonitorSession what it needs from a machine without a screen. The serial port is created
 * from the given port map, the sound player never makes a sound, and messages get a fixed answer.
 */
#include "LoggerPlatform.h"

#include "platform/real/QtSerialPort.h"

namespace halvik {

namespace {

// An unattended logger raises no sound; the alarm is in its log and messages.
class SilentSoundPlayer final : public SoundPlayer {
public:
    // Never playing, so nothing waits for a sound to end.
    [[nodiscard]] bool IsPlaying() const override { return false; }
    void Close() override {}
    void Open(const QString&) override {}
    void Play() override {}
};

} // namespace

LoggerPlatform::LoggerPlatform(QString programDirectory, PortMap portMap)
    : m_programDirectory(std::move(programDirectory))
    , m_portMap(std::move(portMap))
{
}

std::unique_ptr<SerialPort> LoggerPlatform::CreateSerialPort()
{
    return std::make_unique<QtSerialPort>(m_portMap);
}

std::unique_ptr<SoundPlayer> LoggerPlatform::CreateSoundPlayer()
{
    return std::make_unique<SilentSoundPlayer>();
}

MessageAnswer LoggerPlatform::ShowMessage(QWidget*, const QString&, const QString&, MessageButtons buttons,
                                          MessageIcon)
{
    // The text is not shown anywhere. A Yes/No question is answered No and every other button set
    // gets Ok.
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

} // namespace halvik
