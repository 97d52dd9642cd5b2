#pragma once

#include "platform/HiveDocument.h"
#include "platform/RegistryHive.h"

#include <QByteArray>
#include <QString>

// The hive of a real run: one REGEDIT4 text file (docs/hive-format.md),
// readable by its owner only. Every write replaces the whole file atomically,
// so a crash or a full disk leaves the previous file whole. Lines that cannot
// be read are kept where they stand. A file that is there but cannot be read
// (not a regular file, too large, no access) is never written over.
class FileHive final : public RegistryHive {
public:
    // Larger files are not read, and therefore never written over: a few
    // thousand times what the settings need. Nor are they ever written: a
    // value that would take the file past it is refused.
    static constexpr qint64 kMaxFileSize = qint64(4) << 20;

    explicit FileHive(QString path);

    // $XDG_CONFIG_HOME/kalvex/registry.reg, or ~/.config/kalvex/registry.reg
    // when that variable is unset or not an absolute path.
    static QString defaultPath();

    QString path() const;
    // Why the last write failed, for a person reading the warnings.
    QString errorString() const override;

    void refresh() override;
    bool keyExists(const QString& key) const override;
    bool createKey(const QString& key) override;
    std::optional<RegistryValue> value(const QString& key, const QString& name) const override;
    bool setValue(const QString& key, const QString& name, const RegistryValue& value) override;
    bool flush() override;

private:
    void load();
    bool writeFile(const QByteArray& bytes);
    bool fail(const QString& text);

    QString m_path;
    HiveDocument m_document;
    qint64 m_documentSize = 0; // the bytes m_document.toBytes() gives
    QByteArray m_diskBytes; // the file as last read or written
    bool m_readable = true; // false: the file exists but could not be read
    bool m_dirty = false;
    QString m_error;
};
