/*
 * Builds the delete confirmation as a child widget that covers its page: the widget paints the dim
 * backdrop, and a centred card of fixed width holds the labels and buttons. open() stores the
 * count and names, fills the texts, fits itself to the page and shows the card with Cancel
 * focused. An event filter on the page keeps the cover fitted while it is shown. The mouse, key
 * and focus handlers keep input on the two buttons or close the cover.
 */
#include "dialogs/delete_confirmation.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/l10n_qt.h"

namespace qf {

DeleteConfirmation::DeleteConfirmation(QWidget* page)
    : QWidget(page),
      card_(new QWidget(this)),
      title_(new QLabel(card_)),
      question_(new QLabel(card_)),
      hint_(new QLabel(card_)),
      cancel_(new QPushButton(card_)),
      delete_(new QPushButton(card_)) {
    setObjectName(QStringLiteral("deleteConfirmation"));
    card_->setObjectName(QStringLiteral("deleteConfirmationCard"));
    title_->setObjectName(QStringLiteral("deleteConfirmationTitle"));
    question_->setObjectName(QStringLiteral("deleteConfirmationQuestion"));
    hint_->setObjectName(QStringLiteral("deleteConfirmationHint"));
    cancel_->setObjectName(QStringLiteral("dialogCancelButton"));
    delete_->setObjectName(QStringLiteral("dialogDeleteButton"));
    question_->setWordWrap(true);
    // Plain text, so card names are shown as written and never read as rich text.
    question_->setTextFormat(Qt::PlainText);
    hint_->setWordWrap(true);
    // Return presses the focused button, as Space does.
    cancel_->setAutoDefault(true);
    delete_->setAutoDefault(true);
    // Needed for the style sheet's background and rounded corners to paint on a plain QWidget.
    card_->setAttribute(Qt::WA_StyledBackground);
    card_->setStyleSheet(
        QStringLiteral("QWidget#deleteConfirmationCard { background: white; border-radius: 6px; }"
                       "QLabel#deleteConfirmationTitle { font-size: 20px; font-weight: 500; }"
                       "QLabel#deleteConfirmationQuestion { font-size: 16px; }"
                       "QLabel#deleteConfirmationHint { font-size: 15px; color: #555; }"
                       "QPushButton { color: #2196F3; background: transparent; border: none;"
                       " padding: 8px 14px; font-size: 15px; border-radius: 4px; }"
                       "QPushButton:hover { background: rgba(33, 150, 243, 20); }"
                       "QPushButton:pressed { background: rgba(33, 150, 243, 60); }"
                       "QPushButton:focus { background: rgba(33, 150, 243, 30); }"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(delete_);
    auto* layout = new QVBoxLayout(card_);
    layout->setContentsMargins(24, 24, 16, 12);
    layout->setSpacing(18);
    layout->addWidget(title_);
    layout->addWidget(question_);
    layout->addWidget(hint_);
    layout->addLayout(buttons);
    // The fixed width lets the question wrap; adjustSize in fitPage then finds the height.
    card_->setFixedWidth(360);

    connect(cancel_, &QPushButton::clicked, this, &QWidget::hide);
    // Hides before emitting, so a receiver finds the confirmation already closed.
    connect(delete_, &QPushButton::clicked, this, [this] {
        hide();
        emit deleteConfirmed();
    });
    // Page resizes arrive through eventFilter, which refits the cover and recentres the card.
    page->installEventFilter(this);
    // Texts are filled here only when maybeTextsOf finds them; open() fills them in every case.
    if (maybeTextsOf(this)) retranslate();
    hide();
}

void DeleteConfirmation::retranslate() {
    const S& s = textsOf(this);
    const QString title = QString::fromStdString(s.delete_contacts_title());
    title_->setText(title);
    // A count of one uses the singular question with the name; any other count uses the plural
    // question with the count.
    question_->setText(QString::fromStdString(
        count_ == 1 ? s.delete_contact_question(names_.toStdString())
                    : s.delete_contacts_question(count_, names_.toStdString())));
    hint_->setText(QString::fromStdString(s.delete_contacts_hint()));
    cancel_->setText(QString::fromStdString(s.cancel()));
    cancel_->setAccessibleName(cancel_->text());
    delete_->setText(QString::fromStdString(s.delete_()));
    delete_->setAccessibleName(delete_->text());
    card_->setAccessibleName(title);
    card_->setAccessibleDescription(question_->text());
    setAccessibleName(title);
}

void DeleteConfirmation::fitPage() {
    setGeometry(parentWidget()->rect());
    card_->adjustSize();
    // Centres the card. For example, a 1000×700 page and a 360×240 card put it at (320, 230).
    card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2);
}

void DeleteConfirmation::open(std::size_t count, const QString& names) {
    count_ = count;
    names_ = names;
    // The texts are rebuilt here because the question depends on count_ and names_.
    retranslate();
    fitPage();
    show();
    raise();
    // Cancel takes the focus, so a Return or Space pressed on opening keeps the cards.
    cancel_->setFocus(Qt::PopupFocusReason);
}

void DeleteConfirmation::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 138));
}

void DeleteConfirmation::mousePressEvent(QMouseEvent* event) {
    pressedOutside_ = !card_->geometry().contains(event->position().toPoint());
}

void DeleteConfirmation::mouseReleaseEvent(QMouseEvent* event) {
    // Closes only when both press and release fall outside the card, so a drag that starts inside
    // never closes it.
    if (pressedOutside_ && !card_->geometry().contains(event->position().toPoint())) hide();
    pressedOutside_ = false;
}

void DeleteConfirmation::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DeleteConfirmation::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && maybeTextsOf(this)) retranslate();
    QWidget::changeEvent(event);
}

bool DeleteConfirmation::eventFilter(QObject* watched, QEvent* event) {
    // Refits only while shown; open() fits the cover anyway before showing it.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) fitPage();
    return QWidget::eventFilter(watched, event);
}

bool DeleteConfirmation::focusNextPrevChild(bool) {
    (cancel_->hasFocus() ? delete_ : cancel_)->setFocus(Qt::TabFocusReason);
    return true;
}

}  // namespace qf
