#include "editor/wheel_guard.h"

#include <QComboBox>
#include <QEvent>

namespace qf {
namespace {

class WheelGuard : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            auto* box = static_cast<QComboBox*>(watched);
            if (!box->hasFocus()) {
                // Passed on to the scroll area around the editor.
                event->ignore();
                return true;
            }
        }
        return false;
    }
};

}  // namespace

void keepWheelForScrolling(QComboBox* box) {
    // A tap or Tab gives it the focus; the wheel alone does not.
    box->setFocusPolicy(Qt::StrongFocus);
    box->installEventFilter(new WheelGuard(box));
}

}  // namespace qf
