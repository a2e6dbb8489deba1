#include "shell/title_bar.h"

#include <QHBoxLayout>
#include <QLabel>

#include "shell/l10n_qt.h"
#include "widgets/tap_label.h"

namespace qf {
namespace {

constexpr int kHeight = 80;

}  // namespace

TitleBar::TitleBar(QWidget* parent)
    : QWidget(parent), title_(new QLabel(this)), language_(new TapLabel(this)) {
    setObjectName(QStringLiteral("titleBar"));
    setAttribute(Qt::WA_StyledBackground);
    title_->setObjectName(QStringLiteral("titleLabel"));
    language_->setObjectName(QStringLiteral("languageLabel"));
    language_->setFixedHeight(kHeight);
    language_->setAlignment(Qt::AlignCenter);
    connect(language_, &TapLabel::tapped, this, &TitleBar::languageTapped);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 0, 0, 0);
    layout->addWidget(title_);
    layout->addStretch();
    layout->addWidget(language_);
}

void TitleBar::retranslate() {
    const S& s = textsOf(this);
    title_->setText(QString::fromStdString(s.title()) + QStringLiteral("(ver_01)"));
    title_->setAccessibleName(title_->text());
    const QString language = QString::fromStdString(s.language());
    language_->setText(language);
    language_->setAccessibleName(language);
}

}  // namespace qf
