#pragma once

#include "platform/Platform.h"
#include "platform/fakes/FakeSessionPlatform.h"

#include <deque>
#include <vector>

namespace halvik {

// A machine for tests: the screenless fake machine, plus file, colour and
// printer dialogs answered from a script and printing to PDF files the test
// names.
class FakePlatform : public Platform, public FakeSessionPlatform {
public:
    FakePlatform();

    // Scripts: answers taken in order; an unscripted dialog is cancelled.
    std::deque<std::optional<QString>> saveFileAnswers;
    std::deque<std::optional<QString>> openFileAnswers;
    std::deque<std::optional<std::int32_t>> colorAnswers;
    std::deque<std::optional<QString>> printerAnswers; // a PDF path, or nullopt for cancel

    // What was shown.
    std::vector<SaveFileRequest> saveFileRequests;
    std::vector<OpenFileRequest> openFileRequests;
    std::vector<std::int32_t> colorRequests; // the colour each picker opened on
    int printerDialogs = 0;

    [[nodiscard]] std::optional<QString> GetSaveFileName(QWidget* parent, const SaveFileRequest& request) override;
    [[nodiscard]] std::optional<QString> GetOpenFileName(QWidget* parent, const OpenFileRequest& request) override;
    [[nodiscard]] std::optional<std::int32_t> ChooseColor(QWidget* parent, std::int32_t initial) override;
    void SetClipboardImage(const QImage& image) override { m_clipboard = image; }
    [[nodiscard]] QImage ClipboardImage() const override { return m_clipboard; }
    [[nodiscard]] std::unique_ptr<QPrinter> ChoosePrinter(QWidget* parent) override;

private:
    QImage m_clipboard;
};

} // namespace halvik
