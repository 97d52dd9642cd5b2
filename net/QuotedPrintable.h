#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The quoted-printable encoding of RFC 2045, 6.7, one line of text at a time.
class QuotedPrintable {
public:
    // The encoded form of one line (without its line end), cut by soft line
    // breaks into lines of at most 76 characters.
    static QList<QByteArray> encodeLine(QByteArrayView line);
};
