#pragma once
// Asks the reason for cancelling the current manifest of the manifest list.
#include <QComboBox>
#include <QPushButton>

#include "forms/C_Form5.h"
#include "platform/db/Query.h"

namespace varno::manifests {

class TF_InformaMotivoCancelamento : public forms::TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_InformaMotivoCancelamento(QWidget* parent = nullptr);

  db::Query Q_Motivo;
  QComboBox* DBLKMotivo = nullptr;
  QPushButton* B_OK = nullptr;
  QPushButton* B_Cancela = nullptr;

  // Shows the dialog modally: the chosen reason when it closes with OK, else 0.
  double MotivoCancelamento();
  // The reason chosen in the box (0 when none).
  double MotivoEscolhido() const;

  void FormShow();
  void B_OKClick();
  void B_CancelaClick();
};

}  // namespace varno::manifests
