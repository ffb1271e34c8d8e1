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

namespace {

// The next scripted answer; an empty script cancels.
template <typename T>
std::optional<T> NextAnswer(std::deque<std::optional<T>>& answers)
{
    std::optional<T> answer;
    if (!answers.empty()) {
        answer.swap(answers.front());
        answers.pop_front();
    }
    return answer;
}

} // namespace

std::optional<QString> FakePlatform::GetSaveFileName(QWidget*, const SaveFileRequest& request)
{
    saveFileRequests.push_back(request);
    return NextAnswer(saveFileAnswers);
}

std::optional<QString> FakePlatform::GetOpenFileName(QWidget*, const OpenFileRequest& request)
{
    openFileRequests.push_back(request);
    return NextAnswer(openFileAnswers);
}

std::optional<std::int32_t> FakePlatform::ChooseColor(QWidget*, std::int32_t initial)
{
    colorRequests.push_back(initial);
    return NextAnswer(colorAnswers);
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
