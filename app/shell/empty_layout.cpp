/*
 * Shows buttons for a new file, for opening a file and for opening the address book above a drag
 * hint, centred in a column, and forwards each click as a signal. Texts come only from
 * retranslate, and painting reads the document's drag flag.
 */
#include "shell/empty_layout.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/my_home_page_state.h"
#include "shell/l10n_qt.h"
#include "shell/theme.h"
#include "shell/window_keys.h"

namespace qf {

// The document is held by reference and must outlive this widget.
EmptyLayout::EmptyLayout(const MyHomePageState& document, QWidget* parent)
    : QWidget(parent),
      document_(document),
      newButton_(theme::makePushButton("newButton")),
      openButton_(theme::makePushButton("openButton")),
      addressBookButton_(theme::makePushButton("openAddressBookButton")),
      dragHint_(new QLabel) {
    setObjectName(QStringLiteral("emptyLayout"));
    dragHint_->setObjectName(QStringLiteral("dragHint"));
    dragHint_->setAlignment(Qt::AlignCenter);
    connect(newButton_, &QPushButton::clicked, this, &EmptyLayout::newRequested);
    connect(openButton_, &QPushButton::clicked, this, &EmptyLayout::openRequested);
    connect(addressBookButton_, &QPushButton::clicked, this, &EmptyLayout::addressBookRequested);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->addStretch();
    layout->addWidget(newButton_, 0, Qt::AlignHCenter);
    layout->addWidget(openButton_, 0, Qt::AlignHCenter);
    layout->addWidget(addressBookButton_, 0, Qt::AlignHCenter);
    layout->addWidget(dragHint_, 0, Qt::AlignHCenter);
    layout->addStretch();
}

// The constructor sets no text, so the buttons stay blank until this runs; each accessible name
// copies the visible text.
void EmptyLayout::retranslate() {
    const S& s = textsOf(this);
    newButton_->setText(QString::fromStdString(s.new_file()));
    openButton_->setText(QString::fromStdString(s.open()));
    dragHint_->setText(QString::fromStdString(s.dragHint()));
    addressBookButton_->setText(QString::fromStdString(s.carddav_open()));
    // The tooltip is the button text followed by the shortcut in the platform's native notation,
    // in parentheses.
    addressBookButton_->setToolTip(addressBookButton_->text() + QStringLiteral(" (") +
                                   kOpenAddressBookKey.toString(QKeySequence::NativeText) + u')');
    addressBookButton_->setAccessibleName(addressBookButton_->text());
    newButton_->setAccessibleName(newButton_->text());
    openButton_->setAccessibleName(openButton_->text());
    dragHint_->setAccessibleName(dragHint_->text());
}

void EmptyLayout::paintEvent(QPaintEvent*) {
    // The flag is only read at paint time; nothing here requests a repaint when it changes.
    if (document_.dragging) QPainter(this).fillRect(rect(), theme::blue(0.4));
}

}  // namespace qf
