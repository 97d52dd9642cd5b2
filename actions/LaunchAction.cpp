#include "actions/LaunchAction.h"

#include "actions/CommandLineWords.h"
#include "platform/ExecutableSearch.h"
#include "platform/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QtDebug>

LaunchAction::LaunchAction(Shell& shell)
    : m_shell(shell)
{
}

namespace {

// Blanks around the name are typing slips; a leading "~/" is the home folder,
// as in a shell.
QString cleanTarget(const QString& Target, const QString& home)
{
    qsizetype begin = 0;
    qsizetype end = Target.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(Target.at(begin)))
        ++begin;
    while (end > begin && blank(Target.at(end - 1)))
        --end;
    const QString target = Target.mid(begin, end - begin);
    if (target == QLatin1String("~") || target.startsWith(QLatin1String("~/")))
        return home + target.mid(1);
    return target;
}

} // namespace

LaunchAction::Plan LaunchAction::plan(
    const QString& rawTarget, const QString& EvParam, const QString& home, const QString& pathVariable)
{
    const QString Target = cleanTarget(rawTarget, home);
    if (Target.isEmpty())
        return {};
    QString program = ExecutableSearch::find(Target, pathVariable, home);
    // A bare name not on PATH may be a program in the home folder.
    const QString inHome = QDir::cleanPath(QDir(home).absoluteFilePath(Target));
    if (program.isEmpty() && ExecutableSearch::isProgramFile(inHome))
        program = inHome;
    if (!program.isEmpty()) {
        const CommandLineWords::Result words = CommandLineWords::split(EvParam);
        if (!words.complete)
            qWarning("Parameters of %s have an unclosed quote; it runs to their end", qPrintable(Target));
        return {Kind::Program, program, words.words};
    }
    // Made absolute, so that a name beginning with '-' never reads as an
    // option to the opener.
    const QString document = QDir::cleanPath(QDir(home).absoluteFilePath(Target));
    if (!QFileInfo::exists(document)) {
        qWarning("Nothing to open: %s does not exist", qPrintable(document));
        return {};
    }
    if (!EvParam.isEmpty())
        qWarning("Parameters are not passed to a document: %s", qPrintable(document));
    return {Kind::Document, document, {}};
}

void LaunchAction::run(const QString& Target, const QString& EvParam)
{
    const Plan p = plan(Target, EvParam, QDir::homePath(), qEnvironmentVariable("PATH"));
    switch (p.kind) {
    case Kind::Nothing:
        break;
    case Kind::Program:
        m_shell.startProgram(p.file, p.arguments);
        break;
    case Kind::Document:
        m_shell.openDocument(p.file);
        break;
    }
}
