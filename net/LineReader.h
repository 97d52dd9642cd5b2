#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Splits what a server sends into reply lines. A line ends in LF, and a CR
// just before the LF is dropped, so both CR LF and a bare LF end a line. A
// line may hold any bytes, NUL and bytes that are not UTF-8 included.
//
// A line longer than kMaxLineLength is an error rather than a reason to keep
// buffering: once overflowed() the reader holds nothing and takes nothing.
class LineReader {
public:
    static constexpr qsizetype kMaxLineLength = 64 * 1024;

    void append(QByteArrayView bytes);
    // The next complete line without its line end, if one has arrived.
    std::optional<QByteArray> takeLine();

    // Bytes received but not yet taken as a line.
    bool hasPending() const { return m_start < m_buffer.size(); }
    bool overflowed() const { return m_overflowed; }

private:
    void overflow();

    QByteArray m_buffer;
    qsizetype m_start = 0; // first byte not yet taken
    bool m_overflowed = false;
};
