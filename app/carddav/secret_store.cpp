/*
 * Reads, writes and removes passwords in the desktop keychain through QtKeychain jobs under one
 * service name, and builds the key under which a user's password for a server is kept. Each job
 * deletes itself once it has finished. Only read reports back, through done; write and remove
 * report nothing.
 */
#include "secret_store.h"

#include <qt6keychain/keychain.h>

namespace qf {
namespace {

const QString kService = QStringLiteral("Quillfold");

class DesktopSecretStore : public SecretStore {
  public:
    void read(const QString& key, std::function<void(std::optional<QString>)> done) override {
        auto* job = new QKeychain::ReadPasswordJob(kService);
        job->setAutoDelete(true);
        job->setKey(key);
        // The lambda uses the job as its context and runs when the job's finished signal comes.
        // Any error, a missing entry included, gives done no value.
        QObject::connect(job, &QKeychain::Job::finished, job,
                         [job, done = std::move(done)](QKeychain::Job*) {
                             if (job->error() != QKeychain::NoError) {
                                 done(std::nullopt);
                                 return;
                             }
                             done(job->textData());
                         });
        job->start();
    }
    void write(const QString& key, const QString& secret) override {
        auto* job = new QKeychain::WritePasswordJob(kService);
        job->setAutoDelete(true);
        job->setKey(key);
        job->setTextData(secret);
        job->start();
    }
    void remove(const QString& key) override {
        auto* job = new QKeychain::DeletePasswordJob(kService);
        job->setAutoDelete(true);
        job->setKey(key);
        job->start();
    }
};

}  // namespace

std::unique_ptr<SecretStore> makeDesktopSecretStore() {
    return std::make_unique<DesktopSecretStore>();
}

QString addressBookSecretKey(const QString& user, const QUrl& url) {
    // Path, query, fragment and user info are dropped, so every address book on one server shares
    // one key per user.
    return QStringLiteral("carddav:") + user + u'@' +
           url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                        QUrl::RemoveUserInfo)
               .toString();
}

}  // namespace qf
