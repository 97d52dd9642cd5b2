#pragma once

#include <QString>
#include <QtGlobal>

// What the About box tells of the computer: the operating system, the
// processor and the physical memory.
struct SystemFacts {
    QString systemName;  // uname's sysname: "Linux"
    QString release;     // uname's release: "6.1.0-18-amd64"
    QString machine;     // uname's machine: "x86_64", "i686", "aarch64"
    QString prettyName;  // os-release's PRETTY_NAME; empty when unknown
    quint64 totalMemoryBytes = 0;
};

class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    // Read afresh at each call.
    virtual SystemFacts facts() const = 0;
};

// Answers with the facts it is given, for tests.
class FakeSystemInfo final : public SystemInfo {
public:
    explicit FakeSystemInfo(SystemFacts facts = {})
        : m_facts(std::move(facts))
    {
    }
    SystemFacts facts() const override
    {
        ++calls;
        return m_facts;
    }
    void set(const SystemFacts& facts) { m_facts = facts; }
    mutable int calls = 0;

private:
    SystemFacts m_facts;
};
