/*
 * Shows the program's messages as modal QMessageBox dialogs (errors as Critical, anything else as
 * Warning) with plain text and one OK button, and reports boxes unseen on the "offscreen" and
 * "minimal" platforms.
 */
#include "qt/message_box_presenter.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>

namespace zered {

void MessageBoxPresenter::ShowMessage(QWidget* parent, const QString& title, const QString& text,
                                      MessageIcon icon) {
  QMessageBox box(icon == MessageIcon::kError ? QMessageBox::Critical : QMessageBox::Warning, title,
                  text, QMessageBox::Ok, parent);
  // Messages quote file names and server texts; never read them as markup.
  box.setTextFormat(Qt::PlainText);
  // Set explicitly, so the label reads "OK" whatever language Qt would translate the standard
  // button into.
  box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  box.exec();
}

bool MessageBoxPresenter::CanBeSeen() const {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace zered
