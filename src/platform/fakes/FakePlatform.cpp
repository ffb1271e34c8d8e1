#include "FakePlatform.h"

#include <QPrinter>

namespace halvik {

FakePlatform::FakePlatform() = default;

std::unique_ptr<SerialPort> FakePlatform::CreateSerialPort()
{
    return std::make_unique<FakeSerialPort>(serial);
}

std::unique_ptr<SoundPlayer> FakePlatform::CreateSoundPlayer()
{
    return std::make_unique<FakeSoundPlayer>(sound);
}

MessageAnswer FakePlatform::ShowMessage(QWidget*, const QString& text, const QString& title,
                                        MessageButtons buttons, MessageIcon icon)
{
    messages.push_back({text, title, buttons, icon});
    if (messageAnswers.empty()) {
        ++unscriptedMessages;
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
    const MessageAnswer answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
}

std::optional<QString> FakePlatform::GetSaveFileName(QWidget*, const SaveFileRequest& request)
{
    saveFileRequests.push_back(request);
    if (saveFileAnswers.empty())
        return std::nullopt;
    const bool chosen = saveFileAnswers.front().has_value();
    const QString path = chosen ? *saveFileAnswers.front() : QString();
    saveFileAnswers.pop_front();
    if (!chosen)
        return std::nullopt;
    return path;
}

std::unique_ptr<QPrinter> FakePlatform::ChoosePrinter(QWidget*)
{
    ++printerDialogs;
    if (printerAnswers.empty() || !printerAnswers.front()) {
        if (!printerAnswers.empty())
            printerAnswers.pop_front();
        return nullptr;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(*printerAnswers.front());
    printerAnswers.pop_front();
    return printer;
}

} // namespace halvik
