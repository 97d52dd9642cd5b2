#pragma once

#include "platform/Shell.h"

#include <QList>

// Records what would have been started or opened, in order.
class FakeShell final : public Shell {
public:
    struct Call {
        QString what; // "program", "document" or "url"
        QString target;
        QStringList arguments;
        bool operator==(const Call&) const = default;
    };

    bool browser = true;

    bool startProgram(const QString& program, const QStringList& arguments) override
    {
        return record({QStringLiteral("program"), program, arguments});
    }
    bool openDocument(const QString& path) override { return record({QStringLiteral("document"), path, {}}); }
    bool isAnyBrowser() override { return browser; }
    bool openUrl(const QString& url) override { return record({QStringLiteral("url"), url, {}}); }

    const QList<Call>& calls() const { return m_calls; }

private:
    bool record(const Call& call)
    {
        m_calls.append(call);
        return true;
    }

    QList<Call> m_calls;
};
