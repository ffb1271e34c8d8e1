/*
 * Builds the halvik-rdx command line and turns an argument list into a checked RdxOptions. Parser
 * keeps a QCommandLineParser together with its options, so RdxHelpText and ParseRdxOptions each
 * build a fresh one and see the same options and help text. Parsing checks in a fixed order:
 * syntax, help, the command word, exactly one file, then the options that belong to one command
 * only. The first failure returns its one-line reason, and `options` may then be partly filled.
 */
#include "RdxOptions.h"

#include <QCommandLineParser>

namespace halvik {

namespace {

struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")};
    QCommandLineOption json{QStringLiteral("json"),
                            QStringLiteral("info: one JSON object instead of lines of text.")};
    QCommandLineOption scale{QStringLiteral("scale"),
                             QStringLiteral("csv: 1 for every record (the default), 60 for averages of 60 records, "
                                            "3600 for averages of 3600, as the viewer's 1X, 60X and 3600X."),
                             QStringLiteral("N")};
    QCommandLineOption settings{QStringLiteral("settings"),
                                QStringLiteral("The Halvik.INI whose unit system gives the dose unit. Default: "
                                               "the window's, as halvik-logger finds it."),
                                QStringLiteral("FILE")};

    Parser()
    {
        parser.setApplicationDescription(
            QStringLiteral("Tells what a Halvik recording holds, for scripts and for machines without a screen.\n"
                           "\n"
                           "  info FILE.Rdx   the time mode, records, when they were made (from FILE.Rdx.jsonl),\n"
                           "                  the gaps, and the figures of the whole recording\n"
                           "  csv FILE.Rdx    the viewer's CSV export on standard output\n"
                           "\n"
                           "Bad input exits with status 2 and one line on standard error."));
        // Single-dash words are long options: "-json" is read as "--json", not as the letters j,
        // s, o and n.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions({help, json, scale, settings});
        parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("info or csv."),
                                     QStringLiteral("info|csv"));
        parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The recording (a plot file)."),
                                     QStringLiteral("FILE.Rdx"));
    }
};

} // namespace

QString RdxHelpText()
{
    Parser p;
    return p.parser.helpText();
}

Outcome ParseRdxOptions(const QStringList& arguments, RdxOptions& options)
{
    Parser p;
    // parse rather than process: errors come back as an Outcome instead of ending the program, and
    // --help is left for the caller to print.
    if (!p.parser.parse(arguments))
        return Outcome::Failure(p.parser.errorText());
    options.help = p.parser.isSet(p.help);
    // Help returns before any other check, so "--help" with no command or file still succeeds.
    if (options.help)
        return Outcome::Done();

    const QStringList positional = p.parser.positionalArguments();
    if (positional.isEmpty())
        return Outcome::Failure(QStringLiteral("no command: info or csv (--help tells more)."));
    // parse drops arguments[0], so for "halvik-rdx csv a.Rdx" the positionals are ["csv", "a.Rdx"]
    // and the command is "csv".
    const QString& command = positional.constFirst();
    if (command == u"info")
        options.command = RdxOptions::Command::Info;
    else if (command == u"csv")
        options.command = RdxOptions::Command::Csv;
    else
        return Outcome::Failure(QStringLiteral("'%1' is not a command: info or csv.").arg(command));
    // Exactly two positionals are allowed: fewer means no file, and more names the first extra
    // one.
    if (positional.size() < 2)
        return Outcome::Failure(QStringLiteral("%1: no plot file named.").arg(command));
    if (positional.size() > 2)
        return Outcome::Failure(QStringLiteral("Unexpected argument '%1'.").arg(positional.at(2)));
    options.file = positional.at(1);
    // An empty argument ("") counts as no file named.
    if (options.file.isEmpty())
        return Outcome::Failure(QStringLiteral("%1: no plot file named.").arg(command));

    options.json = p.parser.isSet(p.json);
    // Checked after the command is known, so the reason can say which command --json is not for.
    if (options.json && options.command != RdxOptions::Command::Info)
        return Outcome::Failure(QStringLiteral("--json is for info; csv writes CSV."));
    if (p.parser.isSet(p.scale)) {
        if (options.command != RdxOptions::Command::Csv)
            return Outcome::Failure(QStringLiteral("--scale is for csv; info gives the figures of every record."));
        // Trimmed, so " 60" is accepted; anything else, such as "600", fails. Without --scale,
        // options.scale keeps its X1 default.
        const QString scale = p.parser.value(p.scale).trimmed();
        if (scale == u"1")
            options.scale = ViewerData::Scale::X1;
        else if (scale == u"60")
            options.scale = ViewerData::Scale::X60;
        else if (scale == u"3600")
            options.scale = ViewerData::Scale::X3600;
        else
            return Outcome::Failure(QStringLiteral("--scale: '%1' is not 1, 60 or 3600.").arg(scale));
    }
    if (p.parser.isSet(p.settings)) {
        options.settingsFile = p.parser.value(p.settings);
        // "--settings=" gives an empty value, which is refused rather than falling back to the
        // default file.
        if (options.settingsFile.isEmpty())
            return Outcome::Failure(QStringLiteral("--settings: no file name."));
    }
    return Outcome::Done();
}

} // namespace halvik
