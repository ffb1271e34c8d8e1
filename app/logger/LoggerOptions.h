#pragma once

#include "common/Outcome.h"
#include "common/TimeMode.h"
#include "platform/real/PortMap.h"
#include "publish/PublishConfig.h"
#include "web/ListenAddress.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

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
    std::optional<ListenAddress> http; // the web server's address; nullopt: none
    bool verbose = false;
    bool help = false;
    // --on-alarm: the program and its arguments, split once (never a shell).
    QStringList onAlarm;
};

// The command line (arguments()[0] first) over what publish.conf said. A bad
// option, value or URL is a failure whose reason is one line.
[[nodiscard]] Outcome ParseLoggerOptions(const QStringList& arguments, LoggerOptions& options);

// The recording file as the logger will take it: missing or empty is a new
// recording (an empty file is removed, to be made again with its header); a
// link to a missing file becomes the path of its target; anything but a
// regular file (a FIFO would hold the start up, a device would be written
// to) is refused.
[[nodiscard]] Outcome PrepareOutputFile(QString& path);

// The text --help prints.
[[nodiscard]] QString LoggerHelpText();

} // namespace halvik
