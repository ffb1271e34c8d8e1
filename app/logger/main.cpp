// halvik-logger: the live monitor without a screen.

#include "LoggerOptions.h"
#include "common/LogCategories.h"
#include "LoggerPlatform.h"
#include "UnattendedLogger.h"

#include "platform/real/ProgramDirectory.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe calls here: the event loop does the rest.
    (void)!::write(g_signalPipe[1], &byte, 1);
}

// Standard error is the journal's (the service's stream): each line then
// starts with its syslog priority, so `journalctl -p warning` finds the
// warnings. Told by JOURNAL_STREAM naming the very stream that is open.
bool ToJournal()
{
    static const bool journal = [] {
        const QByteArray stream = qgetenv("JOURNAL_STREAM");
        struct stat status {};
        if (stream.isEmpty() || ::fstat(STDERR_FILENO, &status) != 0)
            return false;
        return stream == QByteArray::number(quint64(status.st_dev)) + ':' + QByteArray::number(quint64(status.st_ino));
    }();
    return journal;
}

QByteArray Priority(QtMsgType type)
{
    if (!ToJournal())
        return {};
    switch (type) {
    case QtDebugMsg:
        return QByteArrayLiteral("<7>");
    case QtInfoMsg:
        return QByteArrayLiteral("<6>");
    case QtWarningMsg:
        return QByteArrayLiteral("<4>");
    case QtCriticalMsg:
    case QtFatalMsg:
        break;
    }
    return QByteArrayLiteral("<3>");
}

// One line per event, with the time, on standard error.
void LogLine(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    const QByteArray line = Priority(type) + QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() + ' '
        + message.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

int Fail(const QString& reason)
{
    std::fprintf(stderr, "%shalvik-logger: %s\n", Priority(QtCriticalMsg).constData(), qPrintable(reason));
    return 2;
}

// The password variable, once read, is gone from the environment (children
// inherit none) and its bytes from the initial environment block, which
// /proc/PID/environ shows.
void ForgetPasswordVariable()
{
    char* value = std::getenv(halvik::kPasswordVariable);
    qunsetenv(halvik::kPasswordVariable);
    if (value) {
        const std::size_t nameLength = std::strlen(halvik::kPasswordVariable) + 1; // with its '='
        ::explicit_bzero(value - nameLength, nameLength + std::strlen(value));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // No core dump and no ptrace by other processes of the same user: the
    // process holds the broker password.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    QCoreApplication app(argc, argv);
    // The window's names, so both find the same per-user directories.
    QCoreApplication::setApplicationName(QStringLiteral("Halvik"));
    QCoreApplication::setOrganizationName(QStringLiteral("Halvik"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2"));

    halvik::LoggerOptions options;
    if (const halvik::Outcome loaded = halvik::LoadPublishConf(halvik::UserPublishConfPath(), options.publish);
        loaded.Failed())
        return Fail(loaded.Reason());
    if (const halvik::Outcome parsed = halvik::ParseLoggerOptions(QCoreApplication::arguments(), options);
        parsed.Failed())
        return Fail(parsed.Reason());
    if (options.help) {
        std::fputs(qPrintable(halvik::LoggerHelpText()), stdout);
        return 0;
    }

    std::optional<halvik::PublisherOptions> publishing;
    if (!options.publish.url.trimmed().isEmpty()) {
        halvik::PublisherOptions resolved;
        if (const halvik::Outcome checked = halvik::ResolvePublishConfig(options.publish, resolved); checked.Failed())
            return Fail(checked.Reason());
        publishing = std::move(resolved);
    }
    ForgetPasswordVariable();

    qInstallMessageHandler(LogLine);
    const QString programDirectory = halvik::FindProgramDirectory();
    // Never the window's Temp.Rdx: a new file of its own unless told one.
    QString output = !options.output.isEmpty()
                         ? QFileInfo(options.output).absoluteFilePath()
                         : QDir::current().filePath(QStringLiteral("halvik-%1.Rdx")
                                                        .arg(QDateTime::currentDateTime().toString(
                                                            QStringLiteral("yyyyMMdd-HHmmss"))));
    if (const halvik::Outcome prepared = halvik::PrepareOutputFile(output); prepared.Failed())
        return Fail(prepared.Reason());

    // The units and the alarm of the window's settings, or of the file named.
    const QString settingsPath = options.settingsFile.isEmpty() ? halvik::SettingsFilePath(programDirectory)
                                                                : options.settingsFile;
    halvik::SettingsStore settings(settingsPath);
    QString settingsNote;
    if (!QFileInfo::exists(settingsPath)) {
        settingsNote = QStringLiteral("no settings file %1: the window's defaults apply")
                           .arg(QDir::toNativeSeparators(settingsPath));
    } else if (const halvik::SettingsLoad load = settings.Load(); !load.Complete()) {
        settingsNote = QStringLiteral("settings file %1 ends early: what it holds applies, the defaults for the rest")
                           .arg(QDir::toNativeSeparators(settingsPath));
    }

    const bool publishes = publishing.has_value();
    halvik::LoggerPlatform platform(programDirectory, options.portMap);
    halvik::UnattendedLogger logger(platform, output, options.portNumber, options.portText, options.mode,
                                    settings.Current(), std::move(publishing), options.verbose);
    if (options.http) {
        // Listening comes before the recording is touched: a port in use
        // stops the start with nothing written.
        const halvik::WebServerOptions web{
            .listen = *options.http, .recordingPath = output, .unitSystem = settings.Current().unitSystem};
        if (const halvik::Outcome serving = logger.ServeWeb(web); serving.Failed())
            return Fail(serving.Reason());
    }
    if (!options.onAlarm.isEmpty())
        logger.RunOnAlarm(options.onAlarm);
    if (const halvik::Outcome begun = logger.Begin(); begun.Failed())
        return Fail(begun.Reason());
    if (!settingsNote.isEmpty())
        qCWarning(halvik::lcLogger).noquote() << settingsNote;
    if (publishes && !options.publish.passwordFile.isEmpty()) {
        if (const QString shared = halvik::PasswordFileWarning(options.publish.passwordFile); !shared.isEmpty())
            qCWarning(halvik::lcLogger).noquote() << QStringLiteral("MQTT: ") + shared;
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return Fail(QStringLiteral("cannot watch for signals"));
    QSocketNotifier signalWatch(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalWatch, &QSocketNotifier::activated, &logger, [&] {
        char byte = 0;
        (void)!::read(g_signalPipe[0], &byte, 1);
        logger.Finish();
    });
    QObject::connect(&logger, &halvik::UnattendedLogger::Finished, &app, [] {
        qCInfo(halvik::lcLogger).noquote() << QStringLiteral("stopped");
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return QCoreApplication::exec();
}
