// Files dragged over an area of the window: drag events go to the deepest widget that accepts
// drops (a text field of the card editor, say), so the filter watches every widget of the
// application and takes the drags that carry files anywhere over the area. It tells whether
// files are being dragged over the area and which files were dropped on it.
#pragma once

#include <QObject>
#include <QStringList>

class QWidget;

namespace qf {

class DropFilter : public QObject {
    Q_OBJECT

  public:
    // Watches the drags over area (and its children) from now on, until the filter goes.
    explicit DropFilter(QWidget* area, QObject* parent = nullptr);
    ~DropFilter() override;

    bool isDragging() const { return dragging_; }

  signals:
    // Files came over the area, or left it (also by a drop).
    void draggingChanged(bool dragging);
    // Files were dropped on the area, in the order the drag carried them.
    void filesDropped(const QStringList& files);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool handleDrag(QEvent* event);

    QWidget* area_;
    bool dragging_ = false;
};

}  // namespace qf
