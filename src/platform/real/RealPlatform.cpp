/*
 * Connects the session's platform calls to the real machine. Serial ports and sound players are
 * QtSerialPort and QtSoundPlayer, the program directory comes from the shared finder, and message
 * boxes, file, colour and printer dialogs and the clipboard go through Qt widgets. Each dialog
 * runs modally in its own exec() loop and returns only once the user closes it. A cancel comes
 * back as nullopt, or nullptr for the printer.
 */
#include "RealPlatform.h"

#include "platform/real/ProgramDirectory.h"
#include "platform/real/QtSerialPort.h"
#include "platform/real/QtSoundPlayer.h"

#include "common/ColorValue.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>

namespace halvik {

RealPlatform::RealPlatform() = default;

QString RealPlatform::FindProgramDirectory()
{
    return halvik::FindProgramDirectory();
}

QString RealPlatform::FindProgramDirectory(const QString& applicationDir, const QString& userDataDir)
{
    return halvik::FindProgramDirectory(applicationDir, userDataDir);
}

std::unique_ptr<SerialPort> RealPlatform::CreateSerialPort()
{
    // Each new port builds its map with PortMap::FromSystem, so it reads HALVIK_PORTS or the
    // devices present at the moment it is created.
    return std::make_unique<QtSerialPort>();
}

std::unique_ptr<SoundPlayer> RealPlatform::CreateSoundPlayer()
{
    return std::make_unique<QtSoundPlayer>();
}

MessageAnswer RealPlatform::ShowMessage(QWidget* parent, const QString& text, const QString& title,
                                        MessageButtons buttons, MessageIcon icon)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    }
    // Enter answers Yes and Escape answers No. Any other buttons value shows a single OK button
    // and always returns Ok.
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MessageAnswer::Ok;
}

std::optional<QString> RealPlatform::GetSaveFileName(QWidget* parent, const SaveFileRequest& request)
{
    QFileDialog dialog(parent, request.title, request.initialFileName, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The option is the inverse of the request's flag, so confirmOverwrite true keeps Qt's
    // overwrite question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // A name typed under "SVG Drawing (*.svg)" becomes a .svg; under a filter
    // of many patterns, the request's own suffix.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &request](const QString& filter) {
        // This is static, so it is compiled once. It only matches a filter that ends in one
        // "(*.ext)" pattern. "Images (*.png *.jpg)" fails the match and falls back to the
        // request's suffix.
        static const QRegularExpression onePattern(QStringLiteral("\\(\\*\\.(\\w+)\\)$"));
        const QRegularExpressionMatch match = onePattern.match(filter.trimmed());
        dialog.setDefaultSuffix(match.hasMatch() ? match.captured(1) : request.defaultSuffix);
    });
    // Only the first selected file is used, although AnyFile mode allows a single name anyway.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    // Only a path whose folder exists is accepted.
    if (!QFileInfo(QFileInfo(chosen).absolutePath()).isDir())
        return std::nullopt;
    // This gives backslashes on Windows and leaves the path unchanged elsewhere.
    return QDir::toNativeSeparators(chosen);
}

std::optional<QString> RealPlatform::GetOpenFileName(QWidget* parent, const OpenFileRequest& request)
{
    QFileDialog dialog(parent, request.title, request.initialFileName, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

std::optional<std::int32_t> RealPlatform::ChooseColor(QWidget* parent, std::int32_t initial)
{
    const Rgb start = SplitColor(initial);
    const QColor chosen = QColorDialog::getColor(QColor(start.red, start.green, start.blue), parent);
    // QColorDialog::getColor returns an invalid colour when the user cancels.
    if (!chosen.isValid())
        return std::nullopt;
    return ColorValue(chosen.red(), chosen.green(), chosen.blue());
}

void RealPlatform::SetClipboardImage(const QImage& image)
{
    QApplication::clipboard()->setImage(image);
}

QImage RealPlatform::ClipboardImage() const
{
    return QApplication::clipboard()->image();
}

std::unique_ptr<QPrinter> RealPlatform::ChoosePrinter(QWidget* parent)
{
    // The dialog writes the user's choices into this printer, and the caller takes ownership of
    // it.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), parent);
    // On cancel the unique_ptr destroys the printer as the method returns.
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return printer;
}

} // namespace halvik
