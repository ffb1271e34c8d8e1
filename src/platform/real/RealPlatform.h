#pragma once

#include "platform/Platform.h"

namespace halvik {

// The machine itself: real serial ports, sound, dialogs, clipboard, printers.
class RealPlatform : public Platform {
public:
    RealPlatform();

    [[nodiscard]] QString ProgramDirectory() const override { return m_programDirectory; }
    [[nodiscard]] std::unique_ptr<SerialPort> CreateSerialPort() override;
    [[nodiscard]] std::unique_ptr<SoundPlayer> CreateSoundPlayer() override;
    MessageAnswer ShowMessage(QWidget* parent, const QString& text, const QString& title,
                              MessageButtons buttons, MessageIcon icon) override;
    [[nodiscard]] std::optional<QString> GetSaveFileName(QWidget* parent, const SaveFileRequest& request) override;
    [[nodiscard]] std::optional<QString> GetOpenFileName(QWidget* parent, const OpenFileRequest& request) override;
    [[nodiscard]] std::optional<std::int32_t> ChooseColor(QWidget* parent, std::int32_t initial) override;
    void SetClipboardImage(const QImage& image) override;
    [[nodiscard]] QImage ClipboardImage() const override;
    [[nodiscard]] std::unique_ptr<QPrinter> ChoosePrinter(QWidget* parent) override;

    // The executable's directory when it is a portable copy (writable, and
    // not an installed bin/ with share/halvik beside it); otherwise the
    // per-user data directory, created on first use, with the alarm sound
    // copied there from the installed data directory.
    [[nodiscard]] static QString FindProgramDirectory();
    [[nodiscard]] static QString FindProgramDirectory(const QString& applicationDir, const QString& userDataDir);

private:
    QString m_programDirectory = FindProgramDirectory();
};

} // namespace halvik
