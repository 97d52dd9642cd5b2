#pragma once

#include <QByteArrayView>

// Small text rules that the line protocols share.
class ProtocolText {
public:
    // No CR and no LF: the text cannot end a command line early and add
    // lines of its own to a conversation or a message header.
    static bool isOneLine(QByteArrayView text);
    // Word number n (from 0) of a line, words separated by blanks.
    static QByteArrayView word(QByteArrayView line, int n);
};
