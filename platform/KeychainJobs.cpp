// The module that holds the program's use of QtKeychain
// (QtKeychainSecretStore.h says why it is one).
#include "platform/SecretStore.h"

#include <qt6keychain/keychain.h>

namespace {

SecretStore::Answer answerOf(const QKeychain::Job& job)
{
    SecretStore::Answer answer;
    answer.ok = job.error() == QKeychain::NoError;
    answer.notFound = job.error() == QKeychain::EntryNotFound;
    if (answer.notFound)
        answer.error = QStringLiteral("the store holds no entry for it");
    else if (job.error() == QKeychain::AccessDeniedByUser)
        answer.error = QStringLiteral("the store was not unlocked");
    else if (!answer.ok)
        answer.error = job.errorString().isEmpty() ? QStringLiteral("the store did not answer") : job.errorString();
    return answer;
}

// Runs the job; done gets its answer unless context went first. The job
// deletes itself once finished.
template <typename Job>
void run(Job* job, const QString& key, QObject* context, SecretStore::Done done,
    std::function<void(const Job&, SecretStore::Answer&)> extra = {})
{
    job->setAutoDelete(true);
    // Never a plain file beside the settings: no store, no password kept.
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, context,
        [job, done = std::move(done), extra = std::move(extra)](QKeychain::Job*) {
            SecretStore::Answer answer = answerOf(*job);
            if (answer.ok && extra)
                extra(*job, answer);
            done(answer);
        });
    job->start();
}

// The jobs alone: the program asks the bus itself whether a store answers.
class KeychainJobs final : public SecretStore {
public:
    bool isAvailable() const override { return true; }

    void write(const Entry& entry, const QString& secret, QObject* context, Done done) override
    {
        auto* job = new QKeychain::WritePasswordJob(entry.label);
        job->setTextData(secret);
        run<QKeychain::WritePasswordJob>(job, entry.key, context, std::move(done));
    }

    void read(const Entry& entry, QObject* context, Done done) override
    {
        run<QKeychain::ReadPasswordJob>(new QKeychain::ReadPasswordJob(entry.label), entry.key, context,
            std::move(done),
            [](const QKeychain::ReadPasswordJob& job, Answer& answer) { answer.secret = job.textData(); });
    }

    void remove(const Entry& entry, QObject* context, Done done) override
    {
        run<QKeychain::DeletePasswordJob>(
            new QKeychain::DeletePasswordJob(entry.label), entry.key, context, std::move(done));
    }
};

} // namespace

extern "C" Q_DECL_EXPORT SecretStore* kvx_make_keychain_jobs()
{
    return new KeychainJobs;
}
