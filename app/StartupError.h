#pragma once

#include <QString>

#include <stdexcept>

// A failure that ends start-up before the message loop runs (the settings key
// can neither be opened nor created). Thrown by a window's constructor and
// caught by the process entry, which shows it and exits cleanly; it never
// crosses the event loop.
class StartupError : public std::runtime_error {
public:
    explicit StartupError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
