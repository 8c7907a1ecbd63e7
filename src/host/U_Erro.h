#pragma once
// The application-wide error dialog: every error that escapes a handler ends here.
//
// Translate asks the server for the user's text of the raw message and shows it
// in a small borderless box; the raw text stays behind as technical information
// that the pop-up menu copies to the clipboard. A message of the online
// accounting (it contains "CTB_ONLINE") has the accounting inconsistencies
// recorded, listed and cleared instead.
#include <QString>
#include <exception>

#include "platform/ui/Form.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace varno::host {

class TF_Erro : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_Erro(QWidget* parent = nullptr);

  // Shows the error to the user. ui::Abort shows nothing. A failure while
  // showing (the server cannot be asked, the inconsistency list fails) is shown
  // in a plain error box with its own text: nothing above this handler would.
  void Translate(std::exception_ptr error);

  // Closes the box (also the pop-up's "Fechar", Enter).
  void SpeedButton1Click();
  // Both texts under their headings on the clipboard.
  void Copiarinformaestcnicas1Click();

  // The raw message of the last error shown.
  const QString& mensagemTecnica() const { return sMensagemTecnica; }

  QLabel* Image1 = nullptr;
  QLabel* Image2 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* Copiarinformaestcnicas1 = nullptr;
  QAction* Fechar1 = nullptr;

 private:
  void translateRaw(const QString& message);
  void mostraMensagem(const QString& message);
  // Shows texto, keeping message as the technical information.
  void mostraTexto(const QString& texto, const QString& message);
  void contabilizacaoOnline(const QString& message);

  QString sMensagemTecnica;
};

extern TF_Erro* F_Erro;

// The clipboard text of the technical information.
QString TextoInformacoesTecnicas(const QString& mensagemExibida, const QString& mensagemTecnica);

}  // namespace varno::host
