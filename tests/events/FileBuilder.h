#pragma once

#include "events/EvFieldCatalog.h"

#include <QByteArray>
#include <QString>

// Builds event-file bytes by hand, following docs/event-file-format.md
// rather than the program's encoder, so tests can check the encoder against
// the documented layout and make files the encoder would never write.
class FileBuilder {
public:
    FileBuilder& raw(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    FileBuilder& u8(quint8 v) { return little(v, 1); }
    FileBuilder& u16(quint16 v) { return little(v, 2); }
    FileBuilder& u32(quint32 v) { return little(v, 4); }
    FileBuilder& i32(qint32 v) { return little(quint32(v), 4); }
    FileBuilder& text(const QString& value)
    {
        const QByteArray utf8 = value.toUtf8();
        u32(quint32(utf8.size()));
        return raw(utf8);
    }

    FileBuilder& magic() { return raw(QByteArray::fromHex("9619E0BD")); }
    FileBuilder& column(const char* name, EvFieldType type, quint16 width)
    {
        u8(quint8(qstrlen(name)));
        raw(QByteArray(name));
        u8(quint8(type));
        return u16(width);
    }
    FileBuilder& column(EvField field)
    {
        return column(EvFieldCatalog::info(field).name, EvFieldCatalog::type(field),
            quint16(EvFieldCatalog::width(field)));
    }
    // Magic, version 1, and the 24 columns.
    FileBuilder& header()
    {
        magic().u16(1).u16(24);
        for (EvField field : EvFieldCatalog::all())
            column(field);
        return *this;
    }

    QByteArray bytes() const { return m_bytes; }

private:
    FileBuilder& little(quint64 v, int size)
    {
        for (int i = 0; i < size; ++i)
            m_bytes.append(char((v >> (8 * i)) & 0xFF));
        return *this;
    }

    QByteArray m_bytes;
};
