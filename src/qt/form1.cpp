/*
 * Builds the Qt main window by hand and routes its events to ExportRun and FormStorage1. The
 * constructor lays out the three components, forwards the Send button's click to the run, installs
 * the busy-pointer hook and lets FormStorage1 load the stored folder path. The first activation,
 * or a timer after the first show, presses the button for the automatic mode; close requests are
 * granted only when the run agrees. The IRunWindow methods are the calls the run makes back into
 * the window.
 */
#include "qt/form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>

#include "qt/display_text.h"
#include "qt/message_box_presenter.h"
#include "sql/tz_busy_pointer.h"

namespace zered {

namespace {

// UTF-8 texts, converted with QString::fromUtf8.
const char kTitle[] = "Zered - Ostrun";
const char kSendCaption[] = "Odeslat";

// Tahoma is rarely installed outside Windows; these come closest in width and shape.
void SubstituteTahoma() {
  // A function-local static is initialised once per process, so the substitutions are added once
  // however many windows are built.
  static const bool done = [] {
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans Condensed"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("Noto Sans")});
    return true;
  }();
  (void)done;
}

}  // namespace

// Members are built in declaration order, so FormStorage1 exists before ExportRun receives it; a
// null presenter is replaced by one showing message boxes.
TForm1::TForm1(std::vector<std::string> arguments, std::unique_ptr<MessagePresenter> presenter,
               QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      LMDBrowseEdit1(new TLMDBrowseEdit(this)),
      suiProgressBar1(new TsuiProgressBar(this)),
      Button3(new QPushButton(this)),
      presenter_(presenter ? std::move(presenter) : std::make_unique<MessageBoxPresenter>()),
      ExportRun(*this, FormStorage1, std::move(arguments)) {
  SubstituteTahoma();
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromUtf8(kTitle));
  setFixedSize(507, 100);
  // The window background takes the button colour of the current palette.
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  setAutoFillBackground(true);
  setFont(QFont(QStringLiteral("Tahoma"), 8));

  LMDBrowseEdit1->setObjectName(QStringLiteral("LMDBrowseEdit1"));
  LMDBrowseEdit1->setGeometry(8, 21, 343, 21);

  // The layout's property order: the look first, so the colours and picture set after it
  // are the ones drawn.
  suiProgressBar1->setObjectName(QStringLiteral("suiProgressBar1"));
  suiProgressBar1->setGeometry(8, 60, 486, 20);
  suiProgressBar1->SetUIStyle(MacOS);
  suiProgressBar1->SetCaptionColor(Qt::black);
  suiProgressBar1->SetShowCaption(true);
  suiProgressBar1->SetSmartShowCaption(false);
  suiProgressBar1->SetMax(100);
  suiProgressBar1->SetMin(0);
  suiProgressBar1->SetPosition(50);
  suiProgressBar1->SetOrientation(suiHorizontal);
  suiProgressBar1->SetBorderColor(QColor(127, 127, 127));
  suiProgressBar1->SetColor(QColor(231, 231, 231));
  suiProgressBar1->SetPicture(TsuiProgressBar::GlossyBluePicture());

  Button3->setObjectName(QStringLiteral("Button3"));
  Button3->setGeometry(365, 8, 129, 39);
  Button3->setText(QString::fromUtf8(kSendCaption));
  Button3->setFont(QFont(QStringLiteral("Tahoma"), 10));
  // The run does all the work of a click; the window only forwards it.
  connect(Button3, &QPushButton::clicked, this, [this] { ExportRun.Button3Click(); });

  // Tab goes from the field to its browse button and on to the Send button.
  setTabOrder(LMDBrowseEdit1, LMDBrowseEdit1->BrowseButton());
  setTabOrder(LMDBrowseEdit1->BrowseButton(), Button3);
  LMDBrowseEdit1->setFocus();

  // Override cursors stack, so each busy true pushes the wait cursor and each false pops one; the
  // destructor removes the hook.
  SetBusyPointerHook([](bool busy) {
    if (busy) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QGuiApplication::restoreOverrideCursor();
    }
  });

  // Only the folder path is kept between starts; the list is set before Loaded so that it is the
  // one used.
  FormStorage1.SetStoredProps({"LMDBrowseEdit1.Path"});
  FormStorage1.Loaded();
}

TForm1::~TForm1() {
  FormStorage1.HandleDestroy();
  SetBusyPointerHook(nullptr);
}

IStoredComponent* TForm1::FindComponent(std::string_view name) {
  return folder_component_.Find(name);
}

void TForm1::ShowException(const std::exception& error) { ExportRun.ShowException(error); }

bool TForm1::event(QEvent* event) {
  // Queued, so the click is handled after this activation event has been processed, as a real
  // click would be.
  if (event->type() == QEvent::WindowActivate && ExportRun.StartsAtActivation()) {
    // Pressed after the activation has been handled, as a click would arrive.
    QMetaObject::invokeMethod(Button3, &QPushButton::click, Qt::QueuedConnection);
  }
  return QWidget::event(event);
}

void TForm1::showEvent(QShowEvent* event) {
  // Spontaneous show events come from the window system, for instance when the window is restored;
  // only shows the program causes reach FormStorage1.
  if (!event->spontaneous()) FormStorage1.HandleShow();
  if (!shown_once_ && !event->spontaneous()) {
    shown_once_ = true;
    CenterOnScreen();
    // A window started minimized or kept from the foreground may never become active.
    QTimer::singleShot(kActivationWait, this, [this] {
      // The run decides whether the timed automatic start is still due.
      if (ExportRun.StartsWithoutActivation()) Button3->click();
    });
  }
  QWidget::showEvent(event);
}

void TForm1::CenterOnScreen() {
  // Without any screen the window stays where it is.
  QScreen* target = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  if (target == nullptr) return;
  // The frame geometry includes the title bar, so the whole frame is centred on the screen's area
  // outside task bars.
  QRect frame = frameGeometry();
  frame.moveCenter(target->availableGeometry().center());
  move(frame.topLeft());
}

void TForm1::closeEvent(QCloseEvent* event) {
  // While a run refuses, the close event is ignored and the window stays open.
  if (!ExportRun.CloseQuery()) {
    event->ignore();
    return;
  }
  FormStorage1.HandleCloseGranted();
  QWidget::closeEvent(event);
}

void TForm1::SetSendCaption(std::string_view caption) {
  // The caption arrives as UTF-8 and is sized explicitly, since a string_view need not end in a
  // terminator.
  Button3->setText(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

// Lets the window repaint and take input while the run works on this thread.
void TForm1::ProcessMessages() { QCoreApplication::processEvents(); }

void TForm1::SetProgressVisible(bool visible) { suiProgressBar1->setVisible(visible); }

void TForm1::SetProgressMax(int max) { suiProgressBar1->SetMax(max); }

void TForm1::SetProgressPosition(int position) { suiProgressBar1->SetPosition(position); }

std::string TForm1::FolderPath() const { return LMDBrowseEdit1->Path(); }

void TForm1::SetFolderPath(const std::string& path) { LMDBrowseEdit1->SetPath(path); }

// Disabling a focused widget would move the focus elsewhere, so the focused part of the field
// (field or browse button) is remembered and the focus moved to Send first; on enabling it returns
// only if the focus is still on Send or nowhere. The QPointer becomes null when the remembered
// widget is destroyed.
void TForm1::SetFolderFieldEnabled(bool enabled) {
  if (!enabled) {
    QWidget* focus = QApplication::focusWidget();
    const bool in_field =
        focus == LMDBrowseEdit1 || (focus != nullptr && LMDBrowseEdit1->isAncestorOf(focus));
    if (in_field) {
      field_focus_ = focus;
      // Held by the Send button meanwhile, which ignores presses during a run.
      Button3->setFocus(Qt::OtherFocusReason);
    }
    LMDBrowseEdit1->setEnabled(false);
    return;
  }
  LMDBrowseEdit1->setEnabled(true);
  QWidget* focus = focusWidget();
  if (field_focus_ && (focus == nullptr || focus == Button3)) field_focus_->setFocus();
  field_focus_.clear();
}

void TForm1::ShowMessage(std::string_view title, std::string_view text, MessageIcon icon) {
  // Title and text pass through DisplayText before the presenter shows them.
  presenter_->ShowMessage(this, DisplayText(title), DisplayText(text), icon);
}

bool TForm1::BoxesCanBeSeen() const { return presenter_->CanBeSeen(); }

// close() sends a close event, so closeEvent and the run's CloseQuery apply here too.
void TForm1::CloseWindow() { close(); }

}  // namespace zered
