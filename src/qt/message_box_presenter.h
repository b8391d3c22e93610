#pragma once

#include "qt/message_presenter.h"

namespace zered {

// The program's presenter: a QMessageBox. Its boxes cannot be seen on the platforms that draw
// nowhere ("offscreen", "minimal"), where an unattended run on a machine without a desktop ends
// up.
class MessageBoxPresenter : public MessagePresenter {
 public:
  void ShowMessage(QWidget* parent, const QString& title, const QString& text,
                   MessageIcon icon) override;
  bool CanBeSeen() const override;
};

}  // namespace zered
