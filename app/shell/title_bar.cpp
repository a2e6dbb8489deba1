/*
 * Builds the blue bar at the top of the page. The constructor makes the title, the language label
 * and the menu button, gives each the object name that pageStyle's selectors match, and lays them
 * out with a stretch between the title and the language. retranslate sets the texts and then sizes
 * the bar from the title's font, so the bar has its height only after it first runs. A tap on the
 * language label is passed on as languageTapped.
 */
#include "shell/title_bar.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include "shell/l10n_qt.h"
#include "widgets/tap_label.h"

namespace qf {
namespace {

// The bar is as high as this many lines of the title's font, so it keeps its share of the
// window whatever the scale.
constexpr double kHeightInLines = 2.5;

constexpr int kMenuIconSize = 22;

// Three white bars, the usual sign of a menu, drawn sharp at one and two device pixels a
// pixel.
QIcon menuIcon() {
    QIcon icon;
    // A 22-pixel and a 44-pixel pixmap go into one icon, and Qt picks the one that fits the
    // screen's device pixel ratio.
    for (const int scale : {1, 2}) {
        QPixmap pixmap(kMenuIconSize * scale, kMenuIconSize * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // With the scale, the same coordinates draw both sizes.
        painter.scale(scale, scale);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // Each bar runs from x 2 and is 18 wide (22 minus 4), leaving 2 pixels on each side; the
        // bars are 2.5 high at y 4, 10 and 16.
        for (const int y : {4, 10, 16})
            painter.drawRoundedRect(QRectF(2, y, kMenuIconSize - 4, 2.5), 1, 1);
        painter.end();
        // The 44-pixel pixmap then counts as 22 logical pixels.
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

TitleBar::TitleBar(QWidget* parent)
    : QWidget(parent),
      title_(new QLabel(this)),
      language_(new TapLabel(this)),
      menuButton_(new QToolButton(this)) {
    setObjectName(QStringLiteral("titleBar"));
    setAttribute(Qt::WA_StyledBackground);
    title_->setObjectName(QStringLiteral("titleLabel"));
    language_->setObjectName(QStringLiteral("languageLabel"));
    language_->setAlignment(Qt::AlignCenter);
    menuButton_->setObjectName(QStringLiteral("menuButton"));
    menuButton_->setIcon(menuIcon());
    menuButton_->setIconSize(QSize(kMenuIconSize, kMenuIconSize));
    // Tab reaches the button, but a click does not move the focus to it.
    menuButton_->setFocusPolicy(Qt::TabFocus);
    menuButton_->setCursor(Qt::PointingHandCursor);
    connect(language_, &TapLabel::tapped, this, &TitleBar::languageTapped);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 0, 0, 0);
    layout->addWidget(title_);
    layout->addStretch();
    layout->addWidget(language_);
    layout->addWidget(menuButton_);
    layout->addSpacing(8);
}

void TitleBar::retranslate() {
    const S& s = textsOf(this);
    title_->setText(QString::fromStdString(s.title()) + QStringLiteral("(ver_01)"));
    title_->setAccessibleName(title_->text());
    const QString language = QString::fromStdString(s.language());
    language_->setText(language);
    language_->setAccessibleName(language);
    // Polishing first applies the style sheet's 20px title font, so fontMetrics measures that font
    // and not the default one; a font 24 pixels high gives qRound(2.5 × 24) = 60.
    ensurePolished();
    title_->ensurePolished();
    const int height = qRound(kHeightInLines * title_->fontMetrics().height());
    setFixedHeight(height);
    // The label is as tall as the bar, so its focus background from pageStyle covers the bar from
    // top to bottom.
    language_->setFixedHeight(height);
}

}  // namespace qf
