#pragma once

#include "platform/RegistryValue.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The contents of a hive file held in memory: keys under HKEY_LOCAL_MACHINE
// with their values in file order, plus every line that could not be read,
// kept where it stood so that writing the document back gives it unchanged.
// Key and value names compare without regard to case. The format is
// described in docs/hive-format.md.
class HiveDocument {
public:
    // Never fails: whatever cannot be read is kept as raw lines.
    static HiveDocument parse(const QByteArray& bytes);
    QByteArray toBytes() const;

    bool hasKey(const QString& key) const;
    // False when the name cannot be written to a hive file (a line break or
    // another control character in it).
    bool addKey(const QString& key);
    QStringList valueNames(const QString& key) const;
    std::optional<RegistryValue> value(const QString& key, const QString& name) const;
    // False when the key is missing or the name cannot be written.
    bool setValue(const QString& key, const QString& name, const RegistryValue& value);
    bool removeValue(const QString& key, const QString& name);
    // The bytes that the value's line takes in toBytes(), its line break
    // included; 0 when there is no such value.
    qsizetype valueLineSize(const QString& key, const QString& name) const;

    static bool isStorableName(const QString& name);

private:
    struct Line {
        bool readable = false;
        QString name;
        RegistryValue value;
        QByteArray raw; // the line as found, when it could not be read
    };
    struct Section {
        bool readable = false; // false: a header we do not understand
        QString key;
        QByteArray rawHeader;
        QList<Line> lines;
        QHash<QString, qsizetype> lineByName; // case-folded name -> index in lines
    };

    static QByteArray valueLine(const Line& line);
    int sectionIndex(const QString& key) const;
    static qsizetype lineIndex(const Section& section, const QString& name); // -1: none
    static void appendLine(Section& section, const Line& line);
    static void reindex(Section& section);
    int openSection(const QByteArray& rawLine, const QByteArray& trimmed);
    void addLine(int section, const QByteArray& rawLine, const QByteArray& trimmed);

    QList<QByteArray> m_preamble; // unreadable lines before the first key
    QList<Section> m_sections;
    QHash<QString, int> m_sectionByKey; // case-folded key -> index in m_sections
};
