/*
 * Builds an amber notice bar with a plain-text label and two buttons. The bar stays hidden until
 * showFor() stores a file name, fills in the texts and shows it. Each button hides the bar before
 * emitting its signal, so a handler that calls showFor() again shows the bar anew. The texts are
 * read again on every language change.
 */
#include "files/disk_change_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "l10n/l10n.h"
#include "shell/l10n_qt.h"
#include "shell/theme.h"

namespace qf {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

DiskChangeBar::DiskChangeBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("diskChangeBar"));
    // A warning's light amber, as desktops draw the bars that say a file changed.
    setStyleSheet(
        QStringLiteral("#diskChangeBar { background: #FFF4CE; border-bottom: 1px solid "
                       "#E0C060; } #diskChangeText { color: #3A2E00; }"));
    text_ = new QLabel;
    text_->setObjectName(QStringLiteral("diskChangeText"));
    text_->setWordWrap(true);
    // Plain text, so a file name containing markup characters is shown exactly as written.
    text_->setTextFormat(Qt::PlainText);
    reload_ = theme::makePushButton("reloadButton", true);
    keepMine_ = theme::makePushButton("keepMineButton", true);
    connect(reload_, &QPushButton::clicked, this, [this] {
        hide();
        emit reloadRequested();
    });
    connect(keepMine_, &QPushButton::clicked, this, [this] {
        hide();
        emit keepMineRequested();
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(8);
    layout->addWidget(text_, 1);
    layout->addWidget(reload_);
    layout->addWidget(keepMine_);
    // Starts hidden; only showFor() shows the bar.
    hide();
}

void DiskChangeBar::showFor(const QString& fileName) {
    fileName_ = fileName;
    retranslate();
    show();
}

void DiskChangeBar::retranslate() {
    const S* s = maybeTextsOf(this);
    // With no texts available the labels are left as they were, and showFor() still shows the bar.
    if (!s) return;
    text_->setText(qs(s->disk_changed(fileName_.toStdString())));
    text_->setAccessibleName(text_->text());
    reload_->setText(qs(s->disk_reload()));
    reload_->setAccessibleName(reload_->text());
    keepMine_->setText(qs(s->disk_keep_mine()));
    keepMine_->setAccessibleName(keepMine_->text());
}

void DiskChangeBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QFrame::changeEvent(event);
}

}  // namespace qf
