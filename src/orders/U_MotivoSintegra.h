#pragma once
// The reason typed by the user who enables an order without the tax registry.
// "&Ok" closes with ok set; an empty reason keeps the dialog open.
#include <QString>

#include "forms/C_Form5.h"

class QPlainTextEdit;
class QToolButton;

namespace varno::orders {

class TF_MotivoSintegra : public forms::TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_MotivoSintegra(QWidget* parent = nullptr);
  ~TF_MotivoSintegra() override;

  QPlainTextEdit* Memo1 = nullptr;
  QToolButton* SpeedButton1 = nullptr;  // "&Cancelar"
  bool ok = false;  // closed with "&Ok" and a reason

  void FormShow();
  void B_SairClick();
  void SpeedButton1Click();
  void FormClose(CloseAction& action);
};

extern TF_MotivoSintegra* F_MotivoSintegra;

}  // namespace varno::orders
