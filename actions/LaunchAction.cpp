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

LaunchAction::Plan LaunchAction::plan(
    const QString& Target, const QString& EvParam, const QString& home, const QString& pathVariable)
{
    if (Target.isEmpty())
        return {};
    const QString program = ExecutableSearch::find(Target, pathVariable, home);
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
