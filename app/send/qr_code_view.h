// A QR code drawn crisp at any scale factor: every module is a whole number of device pixels,
// black on white, inside its quiet zone, as large as the widget allows.
#pragma once

#include <QImage>
#include <QWidget>

#include "phone/qr_code.h"

namespace qf {

class QrCodeView : public QWidget {
    Q_OBJECT

  public:
    explicit QrCodeView(QWidget* parent = nullptr);

    void setMatrix(net::QrMatrix matrix);
    const net::QrMatrix& matrix() const { return matrix_; }

    // The code with its quiet zone in a square of at most side pixels: each module as the
    // largest whole number of pixels that fits (at least one).
    static QImage render(const net::QrMatrix& matrix, int side);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    net::QrMatrix matrix_;
};

}  // namespace qf
