/*
 * Turns the logger's command line into a LoggerOptions and checks each value on the way, returning
 * at the first bad one with a single-line reason. Options that are not given leave the caller's
 * values alone, and those values may come from publish.conf. Parser gathers the option
 * definitions, and both parsing and the help text build one, so the two always describe the same
 * options. PrepareOutputFile resolves the output path by hand through symbolic links with lstat,
 * and decides whether the file there may be recorded to.
 */
#include "LoggerOptions.h"

#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>
#include <QProcess>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace halvik {

namespace {

// Every option definition, held together so that a fresh parser can be built wherever one is
// needed.
struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")};
    QCommandLineOption port{QStringLiteral("port"),
                            QStringLiteral("The counter's serial port: a device path (/dev/ttyUSB0) or COMn as the "
                                           "window numbers them. Default: COM1."),
                            QStringLiteral("DEVICE")};
    QCommandLineOption mode{QStringLiteral("mode"),
                            QStringLiteral("The period of a record: second, minute, hour or day. Default: second."),
                            QStringLiteral("MODE")};
    QCommandLineOption output{QStringLiteral("output"),
                              QStringLiteral("The plot file to record to: created with its header when missing, "
                                             "appended to when it records the same mode, refused otherwise. "
                                             "Default: halvik-YYYYMMDD-HHMMSS.Rdx in the current directory."),
                              QStringLiteral("FILE.Rdx")};
    QCommandLineOption settings{QStringLiteral("settings"),
                                QStringLiteral("The Halvik.INI whose units and alarm apply. Default: the window's."),
                                QStringLiteral("FILE")};
    QCommandLineOption mqtt{QStringLiteral("mqtt"),
                            QStringLiteral("Publish to this broker: mqtt://[user@]host[:port] or mqtts://... (TLS)."),
                            QStringLiteral("URL")};
    QCommandLineOption topic{QStringLiteral("mqtt-topic"),
                             QStringLiteral("The topic prefix. Default: halvik/<host name>."), QStringLiteral("PREFIX")};
    QCommandLineOption ca{QStringLiteral("mqtt-ca"), QStringLiteral("The CA certificate that signed an mqtts broker's."),
                          QStringLiteral("FILE")};
    QCommandLineOption passwordFile{QStringLiteral("mqtt-password-file"),
                                    QStringLiteral("A file whose first line is the broker password (or set "
                                                   "HALVIK_MQTT_PASSWORD). A password is never taken on the "
                                                   "command line."),
                                    QStringLiteral("FILE")};
    QCommandLineOption http{QStringLiteral("http"),
                            QStringLiteral("Serve a read-only web page and /metrics: PORT on this machine only "
                                           "(127.0.0.1), or ADDRESS:PORT (0.0.0.0:8080 for every network)."),
                            QStringLiteral("[ADDRESS:]PORT")};
    QCommandLineOption onAlarm{QStringLiteral("on-alarm"),
                               QStringLiteral("Run COMMAND (no shell) when an alarm is raised or cleared; the "
                                              "values are in its environment (HALVIK_EVENT, HALVIK_VALUE, "
                                              "HALVIK_THRESHOLD, HALVIK_KIND, HALVIK_TIME, HALVIK_PORT)."),
                               QStringLiteral("COMMAND")};
    QCommandLineOption verbose{{QStringLiteral("v"), QStringLiteral("verbose")},
                               QStringLiteral("Log every reading, not only the events.")};

    Parser()
    {
        parser.setApplicationDescription(
            QStringLiteral("Records a Geiger counter on a serial port to a plot file without a window, and "
                           "publishes its readings over MQTT when a broker is given. Options override publish.conf."));
        // "-port COM3" is read as "--port COM3". Grouped letters such as "-hv" count as one
        // unknown long option.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        // Help is an ordinary option, so parse() only records it and the caller decides what to
        // print.
        parser.addOptions({help, port, mode, output, settings, mqtt, topic, ca, passwordFile, http, onAlarm, verbose});
    }
};

} // namespace

// The path is an in/out parameter. It is changed only when the recording will be made at a link's
// final target. For example, out.Rdx linked to a missing /data/new.Rdx becomes /data/new.Rdx.
Outcome PrepareOutputFile(QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const auto failure = [&shown](int error) {
        // The errno text comes from strerror in the local encoding, for example "--output: x.Rdx:
        // Permission denied".
        return Outcome::Failure(QStringLiteral("--output: %1: %2").arg(shown, QString::fromLocal8Bit(std::strerror(error))));
    };
    // Links are followed by hand: a link to a file not made yet names where
    // the new recording goes (Qt takes a dangling link for a missing file and
    // would then open it, making an empty file that is no plot file).
    QString target = path;
    struct stat status {};
    // Each pass looks at one name without following it. Forty links are followed, and a
    // forty-first is refused with ELOOP.
    for (int links = 0;; ++links) {
        if (::lstat(QFile::encodeName(target).constData(), &status) != 0) {
            // Only "no such file" means the recording is new. Any other error, such as EACCES on a
            // folder, is a failure.
            if (errno != ENOENT)
                return failure(errno);
            path = target;
            return Outcome::Done();
        }
        if (!S_ISLNK(status.st_mode))
            break;
        if (links == 40)
            return failure(ELOOP);
        // symLinkTarget gives an absolute path, so a relative link target is resolved against the
        // link's own folder.
        target = QFileInfo(target).symLinkTarget();
    }
    // At this point status describes the final name, which is not a link.
    if (S_ISDIR(status.st_mode))
        return Outcome::Failure(QStringLiteral("--output: %1 is a folder, not a plot file").arg(shown));
    if (!S_ISREG(status.st_mode))
        return Outcome::Failure(QStringLiteral("--output: %1 is not a regular file").arg(shown));
    // Nothing is lost: the file never had its header. Made again, it gets one.
    if (status.st_size == 0) {
        // ENOENT is tolerated because the file being gone already leaves the same result. A
        // non-empty regular file keeps the path as given, links included.
        if (::unlink(QFile::encodeName(target).constData()) != 0 && errno != ENOENT)
            return failure(errno);
        path = target;
    }
    return Outcome::Done();
}

QString LoggerHelpText()
{
    // A fresh Parser gives exactly the options that ParseLoggerOptions accepts.
    Parser p;
    return p.parser.helpText();
}

Outcome ParseLoggerOptions(const QStringList& arguments, LoggerOptions& options)
{
    Parser p;
    // An unknown option or a missing value fails here with the parser's own message.
    if (!p.parser.parse(arguments))
        return Outcome::Failure(p.parser.errorText());
    if (!p.parser.positionalArguments().isEmpty())
        return Outcome::Failure(QStringLiteral("Unexpected argument '%1'.").arg(p.parser.positionalArguments().constFirst()));
    options.help = p.parser.isSet(p.help);
    options.verbose = p.parser.isSet(p.verbose);
    if (p.parser.isSet(p.onAlarm)) {
        // Checked now, not at the first alarm: a command that cannot run
        // would otherwise fail unseen for weeks.
        options.onAlarm = QProcess::splitCommand(p.parser.value(p.onAlarm));
        const QString program = options.onAlarm.value(0);
        // A name with a slash is taken as a path, which may be relative to the current folder. Any
        // other name is searched on PATH, and findExecutable returns empty when the search fails,
        // which is not a file.
        const QFileInfo found(program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program));
        if (program.isEmpty() || !found.isFile() || !found.isExecutable())
            return Outcome::Failure(QStringLiteral("--on-alarm: '%1' is not a program that can be run.").arg(program));
    }

    if (p.parser.isSet(p.port)) {
        const QString port = p.parser.value(p.port).trimmed();
        // COM1 to COM99 in any case. COM0, COM05 and COM100 do not match and fall through to the
        // error.
        static const QRegularExpression comName(QStringLiteral("^COM([1-9][0-9]?)$"),
                                                QRegularExpression::CaseInsensitiveOption);
        if (const QRegularExpressionMatch com = comName.match(port); com.hasMatch()) {
            options.portMap = PortMap::FromSystem();
            // The digits are captured and checked by the pattern, so toInt cannot fail here, and
            // at most 99 fits in std::int16_t.
            options.portNumber = std::int16_t(com.captured(1).toInt());
        } else if (port.startsWith(QLatin1Char('/'))) {
            // A device path is COM1 of a map that holds it alone.
            options.portMap = PortMap::FromList(port, {});
            options.portNumber = 1;
        } else {
            return Outcome::Failure(
                QStringLiteral("--port: '%1' is neither a device path (/dev/ttyUSB0) nor COMn.").arg(port));
        }
        // The trimmed text is kept as typed, so "com3" is logged as "com3".
        options.portText = port;
    } else {
        // Without --port, portNumber and portText keep their defaults, which are 1 and COM1.
        options.portMap = PortMap::FromSystem();
    }

    if (p.parser.isSet(p.mode)) {
        const QString name = p.parser.value(p.mode).trimmed();
        bool found = false;
        // The match ignores case, so "MINUTE" picks the minute mode.
        for (const TimeMode& mode : kTimeModes) {
            if (name.compare(QLatin1String(mode.name), Qt::CaseInsensitive) == 0) {
                options.mode = mode;
                found = true;
            }
        }
        if (!found)
            return Outcome::Failure(QStringLiteral("--mode: '%1' is not second, minute, hour or day.").arg(name));
    }

    options.output = p.parser.value(p.output);
    // Leaving --output out keeps the value empty, which means a new name. Giving it with only
    // spaces is refused.
    if (p.parser.isSet(p.output) && options.output.trimmed().isEmpty())
        return Outcome::Failure(QStringLiteral("--output: no file name."));
    options.settingsFile = p.parser.value(p.settings);
    // Each publish field is replaced only when its option is given, so the values from
    // publish.conf stay otherwise.
    if (p.parser.isSet(p.mqtt))
        options.publish.url = p.parser.value(p.mqtt);
    if (p.parser.isSet(p.topic))
        options.publish.topicPrefix = p.parser.value(p.topic);
    if (p.parser.isSet(p.ca))
        options.publish.caFile = p.parser.value(p.ca);
    if (p.parser.isSet(p.passwordFile))
        options.publish.passwordFile = p.parser.value(p.passwordFile);
    if (p.parser.isSet(p.http))
        options.publish.http = p.parser.value(p.http);
    // The address may come from publish.conf as well as from --http, so it is checked whichever
    // one supplied it. A bad address returns ParseListenAddress's own reason.
    if (!options.publish.http.trimmed().isEmpty()) {
        ListenAddress listen;
        if (const Outcome parsed = ParseListenAddress(options.publish.http, listen); parsed.Failed())
            return parsed;
        // options.http stays nullopt when no address was given, and then no server is run.
        options.http = listen;
    }
    return Outcome::Done();
}

} // namespace halvik
