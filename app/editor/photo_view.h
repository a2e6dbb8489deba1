// The photo beside the name in the card editor: the card's picture in a circle (or the
// initials of its name), a button that sets the photo from an image file and one that removes
// it. A photo given only as a link is named by its link, which is never fetched.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "card/card_details.h"

class QLabel;
class QPushButton;

namespace qf {

class PhotoView : public QWidget {
    Q_OBJECT

  public:
    // Asks the user for an image file; none when cancelled.
    using Chooser = std::function<std::optional<QString>()>;

    explicit PhotoView(QWidget* parent = nullptr);

    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }
    void setTexts(const QString& choose, const QString& remove, const QString& link,
                  const QString& unreadable);
    void show(const std::optional<PhotoField>& photo, const QString& name);

    // The JPEG bytes the editor writes for the image file at path: scaled down to at most
    // maxSide pixels on its longer side, turned as its EXIF data says. None when the file is
    // no image.
    static std::optional<std::string> jpegOfFile(const QString& path, int maxSide = 512);

    std::vector<QWidget*> tabChain() const;

  signals:
    // The JPEG bytes to write as the photo; empty to remove it.
    void photoChosen(const std::string& jpeg);

  private:
    void choose();
    void redraw();

    Chooser chooser_;
    QLabel* picture_;
    QLabel* link_;
    QLabel* problem_;
    QPushButton* choose_;
    QPushButton* remove_;
    QString linkText_;
    QString unreadable_;
    QString name_;
    QImage image_;
    std::optional<PhotoField> photo_;
};

}  // namespace qf
