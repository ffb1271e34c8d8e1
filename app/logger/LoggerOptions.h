#pragma once

#include "common/Outcome.h"
#include "common/TimeMode.h"
#include "platform/real/PortMap.h"
#include "publish/PublishConfig.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace halvik {

// What halvik-logger was told on its command line, checked.
struct LoggerOptions {
    PortMap portMap;              // the device the port number stands for
    std::int16_t portNumber = 1;
    QString portText = QStringLiteral("COM1"); // as given, for the log
    TimeMode mode = kTimeModes[0];
    QString output;               // the plot file; empty: a new name in the current directory
    QString settingsFile;         // empty: the window's Halvik.INI
    PublishConfig publish;        // over publish.conf; an empty url: no publishing
    bool verbose = false;
    bool help = false;
};

// The command line (arguments()[0] first) over what publish.conf said. A bad
// option, value or URL is a failure whose reason is one line.
[[nodiscard]] Outcome ParseLoggerOptions(const QStringList& arguments, LoggerOptions& options);

// The text --help prints.
[[nodiscard]] QString LoggerHelpText();

} // namespace halvik
