#pragma once

#include "tests/common/WaitUntil.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

// What the stand-in program kvx-record-launch (record_launch.cpp) wrote
// about each of its runs, one record per run, in order.
struct LaunchRecord {
    QStringList argv;
    QString cwd;
    QStringList fds;
    qint64 sid = 0;
    qint64 pid = 0;
    QString stdinTarget;
    QString sigblk;
    QString sigign;

    // The stand-in, built beside the tests.
    static QString program() { return QCoreApplication::applicationDirPath() + QStringLiteral("/kvx-record-launch"); }

    static QString unescape(const QString& text)
    {
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) != QLatin1Char('\\') || i + 1 == text.size()) {
                out += text.at(i);
                continue;
            }
            const QChar next = text.at(++i);
            out += next == QLatin1Char('n') ? QChar('\n') : next == QLatin1Char('t') ? QChar('\t') : next;
        }
        return out;
    }

    static QList<LaunchRecord> read(const QString& file)
    {
        QList<LaunchRecord> records;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return records;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            LaunchRecord r;
            for (const QByteArray& field : line.split('\t')) {
                const qsizetype eq = field.indexOf('=');
                const QByteArray key = field.left(eq);
                const QString value = QString::fromUtf8(field.mid(eq + 1));
                if (key == "argv") {
                    for (const QString& arg : value.split(QChar(0x1f)))
                        r.argv.append(unescape(arg));
                }
                else if (key == "cwd")
                    r.cwd = value;
                else if (key == "fds")
                    r.fds = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
                else if (key == "sid")
                    r.sid = value.toLongLong();
                else if (key == "pid")
                    r.pid = value.toLongLong();
                else if (key == "stdin")
                    r.stdinTarget = value;
                else if (key == "sigblk")
                    r.sigblk = value;
                else if (key == "sigign")
                    r.sigign = value;
            }
            records.append(r);
        }
        return records;
    }

    // The records once there are `count` of them, or what there is when
    // timeoutMs has passed.
    static QList<LaunchRecord> waitFor(const QString& file, int count = 1, int timeoutMs = 10000)
    {
        QList<LaunchRecord> records;
        waitUntil([&] { return (records = read(file)).size() >= count; }, timeoutMs);
        return records;
    }
};
