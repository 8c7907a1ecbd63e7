#pragma once
// Asks the protocol number of a trip marked as sent by hand.
#include <QLineEdit>
#include <QToolButton>
#include <optional>

#include "forms/C_Form5.h"
#include "platform/ui/Recusa.h"

namespace varno::manifests {

// The dialog's one field a refusal focuses.
enum class CampoProtocolo { Nenhum, Protocolo /* edtProtocolo */ };

// The protocol typed: a whole number from 1 to 2147483647 (what the column and the
// service's trip ids hold); otherwise the refusal.
struct ProtocoloLido {
  std::optional<int> numero;
  std::optional<ui::Recusa<CampoProtocolo>> recusa;
};
ProtocoloLido LeProtocolo(const QString& texto);

class TF_RomaneioDetalheMonitoramento : public forms::TF_Single_Form5 {
  Q_OBJECT
 public:
  explicit TF_RomaneioDetalheMonitoramento(QWidget* parent = nullptr);

  QLineEdit* edtProtocolo = nullptr;
  QToolButton* B_Confirmar = nullptr;
  int numeroProtocolo = 0;

  void FormShow();
  void B_ConfirmarClick();
  void B_SairClick();
};

extern TF_RomaneioDetalheMonitoramento* F_RomaneioDetalheMonitoramento;

}  // namespace varno::manifests
