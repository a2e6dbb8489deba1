// The platform of a desktop session: Qt's file dialogs, a message box for the unsaved-changes
// question, the system clock, toasts, the encoding question, a message box for other
// questions and the addresses of the computer's network interfaces.
#pragma once

#include <QList>
#include <QPointer>

#include "dialogs/toast.h"
#include "shell/platform.h"

namespace qf {

class DesktopPlatform : public Platform {
  public:
    std::optional<QString> openFileName(QWidget* parent, const QStringList& filters) override;
    std::optional<QString> saveFileName(QWidget* parent, const QString& title,
                                        const QString& proposedName, const QString& start,
                                        const QStringList& filters) override;
    std::optional<QString> exportFileName(QWidget* parent, const QString& title,
                                          const QString& proposedName, const QString& start,
                                          const QStringList& filters) override;
    UnsavedAnswer askUnsavedChanges(QWidget* parent, const UnsavedQuestion& question) override;
    QDateTime now() override;
    QString systemLocaleName() override;
    void dismissNotices() override;
    void showNotice(QWidget* over, const QString& text, int ms) override;
    std::optional<QString> askEncoding(QWidget* parent, const QString& fileName,
                                       const std::vector<EncodingOption>& options) override;
    ImportAnswer askImportMode(QWidget* parent, const ImportQuestion& question) override;
    bool confirm(QWidget* parent, const Confirmation& question) override;
    std::vector<net::LocalAddress> localAddresses() override;

  private:
    QList<QPointer<Toast>> toasts_;
};

}  // namespace qf
