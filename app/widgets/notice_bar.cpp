#include "widgets/notice_bar.h"

#include <QChildEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace qf {

NoticeBar::NoticeBar(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("noticeBar"));
    layout_->setContentsMargins(12, 6, 12, 6);
    layout_->setSpacing(6);
    hide();
}

void NoticeBar::add(QWidget* notice) {
    notice->setParent(this);
    layout_->addWidget(notice, 0, Qt::AlignHCenter);
    show();
}

void NoticeBar::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    // Once the last notice is gone the strip gives its room back.
    if (event->removed())
        QTimer::singleShot(0, this, [this] {
            if (layout_->isEmpty()) hide();
        });
}

}  // namespace qf
