// Where the window keeps a password the user asked it to remember: the desktop's secret store
// (the Secret Service or KWallet, the Windows credential store) through QtKeychain. Never the
// settings file, never a log. Tests hand the window a store of their own.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace qf {

class SecretStore {
  public:
    virtual ~SecretStore() = default;
    // Calls done once with the secret kept under key; none when there is none or the store
    // cannot be reached.
    virtual void read(const QString& key, std::function<void(std::optional<QString>)> done) = 0;
    virtual void write(const QString& key, const QString& secret) = 0;
    virtual void remove(const QString& key) = 0;
};

// The desktop's secret store.
std::unique_ptr<SecretStore> makeDesktopSecretStore();

// The key of a user's password for a server: the same one quillfold-convert reads, so that a
// password remembered in the window serves the command line too. Only the scheme, host and
// port of url count.
QString addressBookSecretKey(const QString& user, const QUrl& url);

}  // namespace qf
