/*
 * Answers the test machine's file, colour and printer dialogs from scripts the test fills in. Each
 * call first records what was asked, so the test can check it, then takes the next scripted
 * answer. A script that has run out cancels the dialog.
 */
#include "FakePlatform.h"

#include <QPrinter>

namespace halvik {

FakePlatform::FakePlatform() = default;

namespace {

// The next scripted answer; an empty script cancels.
template <typename T>
std::optional<T> NextAnswer(std::deque<std::optional<T>>& answers)
{
    // Swapping moves the front answer out whether or not it holds a value, so a scripted cancel
    // and an empty script both give nullopt.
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
    // An empty script and a nullopt entry both cancel, and only an entry that exists is consumed.
    if (printerAnswers.empty() || !printerAnswers.front()) {
        if (!printerAnswers.empty())
            printerAnswers.pop_front();
        return nullptr;
    }
    // A scripted path gives a printer that writes a PDF to that file instead of printing.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(*printerAnswers.front());
    printerAnswers.pop_front();
    return printer;
}

} // namespace halvik
