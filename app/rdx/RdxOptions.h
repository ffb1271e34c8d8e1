#pragma once

#include "common/Outcome.h"
#include "viewer/ViewerData.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace halvik {

// What halvik-rdx was told on its command line, checked.
struct RdxOptions {
    enum class Command : std::uint8_t { Info, Csv };
    Command command = Command::Info;
    QString file;                            // the plot file, as given
    bool json = false;                       // info as one JSON object
    ViewerData::Scale scale = ViewerData::Scale::X1; // csv: the series written
    QString settingsFile;                    // empty: the window's Halvik.INI
    bool help = false;
};

// The command line (arguments()[0] first). A missing or unknown command, a
// missing file, a bad option or value is a failure whose reason is one line.
[[nodiscard]] Outcome ParseRdxOptions(const QStringList& arguments, RdxOptions& options);

// The text --help prints.
[[nodiscard]] QString RdxHelpText();

} // namespace halvik
