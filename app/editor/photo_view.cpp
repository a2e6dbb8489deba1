/*
 * Builds the photo column from a fixed-size picture, a link label, a hidden problem label and two
 * buttons, and keeps them in step with the last photo and name passed to show(). show() decodes
 * image bytes only when the photo differs from the one held. redraw() then paints the avatar and
 * decides which of the link and remove controls appear, and setTexts() also ends in redraw().
 * Choosing runs the chooser, turns the file into JPEG bytes through jpegOfFile() and emits
 * photoChosen with them; removing emits photoChosen with empty bytes.
 */
#include "editor/photo_view.h"

#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/editor_style.h"
#include "widgets/avatar.h"

namespace qf {
namespace {

// Side of the square picture in pixels, used for both the label's fixed size and the avatar drawn
// into it, so the two always match.
constexpr int kSide = 88;

}  // namespace

PhotoView::PhotoView(QWidget* parent)
    : QWidget(parent),
      picture_(new QLabel(this)),
      link_(new QLabel(this)),
      problem_(new QLabel(this)),
      choose_(makeAddButton(this)),
      remove_(makeAddButton(this)) {
    setObjectName(QStringLiteral("photoView"));
    picture_->setObjectName(QStringLiteral("photoPicture"));
    link_->setObjectName(QStringLiteral("photoLink"));
    problem_->setObjectName(QStringLiteral("photoProblem"));
    choose_->setObjectName(QStringLiteral("photoChoose"));
    remove_->setObjectName(QStringLiteral("photoRemove"));
    picture_->setFixedSize(kSide, kSide);
    link_->setWordWrap(true);
    link_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    link_->setMaximumWidth(160);
    problem_->setWordWrap(true);
    problem_->setMaximumWidth(160);
    problem_->setStyleSheet(QStringLiteral("color: #c62828;"));
    problem_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(picture_, 0, Qt::AlignHCenter);
    layout->addWidget(link_);
    layout->addWidget(problem_);
    layout->addWidget(choose_, 0, Qt::AlignHCenter);
    layout->addWidget(remove_, 0, Qt::AlignHCenter);
    connect(choose_, &QPushButton::clicked, this, &PhotoView::choose);
    // An empty string is the signal's sign for removing the photo, so the remove button needs no
    // handler of its own.
    connect(remove_, &QPushButton::clicked, this, [this] { emit photoChosen(std::string()); });
}

void PhotoView::setTexts(const QString& choose, const QString& remove, const QString& link,
                         const QString& unreadable) {
    choose_->setText(choose);
    choose_->setAccessibleName(choose);
    remove_->setText(remove);
    remove_->setAccessibleName(remove);
    linkText_ = link;
    unreadable_ = unreadable;
    redraw();
}

void PhotoView::show(const std::optional<PhotoField>& photo, const QString& name) {
    // Comparing first keeps a change of name alone from decoding the same bytes again; only a
    // changed photo clears an earlier unreadable-file notice.
    if (photo != photo_) {
        photo_ = photo;
        // A link-only photo has no bytes and gets a null image, so the avatar falls back on the
        // name.
        image_ = photo && !photo->bytes.empty() ? photoImage(photo->bytes) : QImage();
        problem_->hide();
    }
    name_ = name;
    redraw();
}

void PhotoView::redraw() {
    picture_->setPixmap(avatarPixmap(name_, image_, kSide, devicePixelRatioF()));
    // The link shows only when there are no bytes: a photo with both bytes and a uri is drawn, and
    // its link stays hidden.
    const bool isLink = photo_ && photo_->bytes.empty() && !photo_->uri.empty();
    link_->setVisible(isLink);
    if (isLink) link_->setText(linkText_ + QLatin1Char('\n') + QString::fromStdString(photo_->uri));
    // Remove is offered for any photo present, link-only ones included.
    remove_->setVisible(photo_.has_value());
}

std::vector<QWidget*> PhotoView::tabChain() const { return {choose_, remove_}; }

std::optional<std::string> PhotoView::jpegOfFile(const QString& path, int maxSide) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    // Only images larger than maxSide on some side are scaled. With the default of 512, 2000x1000
    // becomes 512x256, while 300x200 keeps its size.
    if (image.width() > maxSide || image.height() > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // JPEG holds no transparency: what is transparent shows white.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = flat;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // 85 is the JPEG quality; a failed encode is reported the same way as an unreadable file.
    if (!image.save(&buffer, "JPEG", 85)) return std::nullopt;
    return bytes.toStdString();
}

void PhotoView::choose() {
    if (!chooser_) return;
    const std::optional<QString> path = chooser_();
    if (!path) return;
    const std::optional<std::string> jpeg = jpegOfFile(*path);
    // The notice shows only the latest choice: a readable file hides an earlier notice, while a
    // cancelled chooser returns above and leaves it as it was.
    problem_->setVisible(!jpeg);
    problem_->setText(unreadable_);
    if (jpeg) emit photoChosen(*jpeg);
}

}  // namespace qf
