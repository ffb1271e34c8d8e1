#pragma once

#include "platform/SessionPlatform.h"
#include "platform/real/PortMap.h"

namespace halvik {

// The machine as a program without a screen sees it: the serial port through
// a port map, no sound, and nobody to ask (every question is answered No).
class LoggerPlatform final : public SessionPlatform {
public:
    LoggerPlatform(QString programDirectory, PortMap portMap);

    [[nodiscard]] QString ProgramDirectory() const override { return m_programDirectory; }
    [[nodiscard]] std::unique_ptr<SerialPort> CreateSerialPort() override;
    [[nodiscard]] std::unique_ptr<SoundPlayer> CreateSoundPlayer() override;
    MessageAnswer ShowMessage(QWidget* parent, const QString& text, const QString& title, MessageButtons buttons,
                              MessageIcon icon) override;

private:
    QString m_programDirectory;
    PortMap m_portMap;
};

} // namespace halvik
