#pragma once

#include "editing/OpenFileChooser.h"

#include <QList>

#include <utility>

// Answers open-file requests from tests: the next request gets the file name
// set for it, every other one is cancelled. Every request is kept.
class FakeOpenFileChooser final : public OpenFileChooser {
public:
    QString chooseFile(QWidget*, const Request& request) override
    {
        requests.append(request);
        return std::exchange(m_nextFileName, QString());
    }

    void setNextFileName(const QString& fileName) { m_nextFileName = fileName; }

    QList<Request> requests;

private:
    QString m_nextFileName;
};
