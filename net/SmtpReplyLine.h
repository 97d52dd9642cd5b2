#pragma once

#include <QByteArrayView>

#include <optional>

// One line of an SMTP reply (RFC 5321, 4.2): a three-digit code, then a blank,
// a hyphen when more lines of the same reply follow, or nothing.
struct SmtpReplyLine {
    int code = 0;
    bool continues = false;

    // A line that does not begin with exactly three digits is no reply line:
    // a garbled reply is not taken as a success.
    static std::optional<SmtpReplyLine> parse(QByteArrayView line);
};
