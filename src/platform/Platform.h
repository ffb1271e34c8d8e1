#pragma once

#include "platform/SessionPlatform.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class QPrinter;
class QWidget;

namespace halvik {

struct SaveFileRequest {
    QString filter;          // the toolkit's form: "Geiger Counter Plots (*.Rdx);;All Files (*.*)"
    QString initialFileName; // the file name last chosen
    bool confirmOverwrite = true;
    // Added to a name typed without an extension (before the overwrite
    // question, so it asks about the file that will be written); "" for none.
    // While a filter of one extension ("SVG Drawing (*.svg)") is chosen, that
    // extension is added instead.
    QString defaultSuffix;
    QString title = QStringLiteral("Save As");
};

struct OpenFileRequest {
    QString filter;          // as for SaveFileRequest
    QString initialFileName; // the file name last chosen
    QString title = QStringLiteral("Open");
};

// Everything a window needs of the machine: windows never create a serial
// port, a sound, a dialog or a message box themselves, so tests can stand in
// for the person at the keyboard. The live session's part of it is shared
// (virtually) with stand-ins that have no screen.
class Platform : public virtual SessionPlatform {
public:
    // nullopt when the user cancels.
    [[nodiscard]] virtual std::optional<QString> GetSaveFileName(QWidget* parent,
                                                                 const SaveFileRequest& request) = 0;

    // nullopt when the user cancels; the file chosen exists.
    [[nodiscard]] virtual std::optional<QString> GetOpenFileName(QWidget* parent,
                                                                 const OpenFileRequest& request) = 0;

    // The colour picker, opened on `initial` (a colour value, red in the low
    // byte); nullopt when the user cancels.
    [[nodiscard]] virtual std::optional<std::int32_t> ChooseColor(QWidget* parent, std::int32_t initial) = 0;

    virtual void SetClipboardImage(const QImage& image) = 0;
    [[nodiscard]] virtual QImage ClipboardImage() const = 0;

    // The printer dialog: the printer chosen, or nullptr when the user cancels.
    [[nodiscard]] virtual std::unique_ptr<QPrinter> ChoosePrinter(QWidget* parent) = 0;
};

} // namespace halvik
