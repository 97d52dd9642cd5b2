#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

void answerHelpOrVersion(int& argc, char* argv[])
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Kalvex! waits in the notification area and fires the events you schedule.\n"
        "Settings and events are edited from the tray icon's menu; see kalvex(1)."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    parser.parse(args); // unknown options are ignored, not errors
    const QString helpAll = QStringLiteral("help-all"); // added with --help
    if (!parser.isSet(help) && !parser.isSet(helpAll) && !parser.isSet(version))
        return;

    // A bare core application: it connects to no display and holds no lock.
    // Both answers leave the process with status 0.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kalvex!"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KALVEX_VERSION));
    if (parser.isSet(version))
        parser.showVersion();
    if (parser.isSet(helpAll)) // only process() lists Qt's own options
        parser.process(QStringList{args.value(0), QLatin1String("--") + helpAll});
    parser.showHelp(0);
}
