#pragma once

#include "platform/Platform.h"
#include "platform/fakes/FakeSerialPort.h"
#include "platform/fakes/FakeSoundPlayer.h"

#include <QTemporaryDir>

#include <deque>
#include <vector>

namespace halvik {

// A machine for tests: fake serial lines and sound, message boxes and
// dialogs answered from a script, printing to PDF files the test names, and
// a temporary program directory.
class FakePlatform : public Platform {
public:
    FakePlatform();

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

    // Scripts: answers taken in order. An unscripted message box answers No
    // (or OK) and is counted; an unscripted dialog is cancelled.
    std::deque<MessageAnswer> messageAnswers;
    std::deque<std::optional<QString>> saveFileAnswers;
    std::deque<std::optional<QString>> openFileAnswers;
    std::deque<std::optional<std::int32_t>> colorAnswers;
    std::deque<std::optional<QString>> printerAnswers; // a PDF path, or nullopt for cancel

    // What was shown.
    std::vector<ShownMessage> messages;
    std::vector<SaveFileRequest> saveFileRequests;
    std::vector<OpenFileRequest> openFileRequests;
    std::vector<std::int32_t> colorRequests; // the colour each picker opened on
    int printerDialogs = 0;
    int unscriptedMessages = 0;

    [[nodiscard]] QString ProgramDirectory() const override { return m_directory.path(); }
    [[nodiscard]] std::unique_ptr<SerialPort> CreateSerialPort() override;
    [[nodiscard]] std::unique_ptr<SoundPlayer> CreateSoundPlayer() override;
    MessageAnswer ShowMessage(QWidget* parent, const QString& text, const QString& title,
                              MessageButtons buttons, MessageIcon icon) override;
    [[nodiscard]] std::optional<QString> GetSaveFileName(QWidget* parent, const SaveFileRequest& request) override;
    [[nodiscard]] std::optional<QString> GetOpenFileName(QWidget* parent, const OpenFileRequest& request) override;
    [[nodiscard]] std::optional<std::int32_t> ChooseColor(QWidget* parent, std::int32_t initial) override;
    void SetClipboardImage(const QImage& image) override { m_clipboard = image; }
    [[nodiscard]] QImage ClipboardImage() const override { return m_clipboard; }
    [[nodiscard]] std::unique_ptr<QPrinter> ChoosePrinter(QWidget* parent) override;

private:
    QTemporaryDir m_directory;
    QImage m_clipboard;
};

} // namespace halvik
