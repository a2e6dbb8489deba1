#include "qr_code_view.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qf {

namespace {

// Room for a code of up to about 80 characters (41 modules and the quiet zone) at 6 pixels a
// module: some 5 cm on a usual screen, which a phone reads from arm's length.
constexpr int kPreferredSide = 300;
constexpr int kSmallestSide = 240;

}  // namespace

QrCodeView::QrCodeView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(kSmallestSide, kSmallestSide);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void QrCodeView::setMatrix(net::QrMatrix matrix) {
    matrix_ = std::move(matrix);
    update();
}

QSize QrCodeView::sizeHint() const { return {kPreferredSide, kPreferredSide}; }

QImage QrCodeView::render(const net::QrMatrix& matrix, int side) {
    const int modules = matrix.size + 2 * net::kQrQuietZone;
    const int pixels = std::max(1, side / modules);
    QImage image(modules * pixels, modules * pixels, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    for (int y = 0; y < matrix.size; ++y) {
        for (int x = 0; x < matrix.size; ++x) {
            if (!matrix.isDark(x, y)) continue;
            const int left = (x + net::kQrQuietZone) * pixels;
            const int top = (y + net::kQrQuietZone) * pixels;
            for (int row = top; row < top + pixels; ++row) {
                std::fill_n(image.scanLine(row) + left, pixels, uchar(0));
            }
        }
    }
    return image;
}

void QrCodeView::paintEvent(QPaintEvent*) {
    if (matrix_.size == 0) return;
    // Drawn in device pixels, so that a scale factor of 1.25 or 1.5 blurs no module edge.
    const qreal ratio = devicePixelRatioF();
    const int width = static_cast<int>(std::floor(this->width() * ratio));
    const int height = static_cast<int>(std::floor(this->height() * ratio));
    QImage image = render(matrix_, std::min(width, height));
    const int left = (width - image.width()) / 2;
    const int top = (height - image.height()) / 2;
    image.setDevicePixelRatio(ratio);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPointF(left / ratio, top / ratio), image);
}

}  // namespace qf
