#pragma once
// What the order-entry manifest form's units share: its messages and the order list it serves.
#include <QString>
#include <stdexcept>

#include "orders/U_DigitacaoPedido.h"
#include "platform/db/Dataset.h"

namespace varno::manifests::adiciona {

// Also the available list's tip in the form.
inline const QString kMsgSelecione =
    QString::fromUtf8("Selecione o(s) pedido(s) mantendo a tecla CTRL pressionada e clicando na linha desejada !");
inline const QString kMsgMarchant =
    QString::fromUtf8(" É necessário criar um Romaneio para cada Pedido de Representante do tipo Marchant ! ");

// The order list the form was opened from.
inline orders::TF_DigitacaoPedido& lista() {
  if (!orders::F_DigitacaoPedido) throw std::runtime_error("Lista de pedidos não está aberta.");
  return *orders::F_DigitacaoPedido;
}

inline QString chave(double v) { return QString::number(static_cast<long long>(v)); }

inline double valorAt(const db::Dataset& d, const char* campo, int row) { return d.fieldByName(campo).asFloatAt(row); }

}  // namespace varno::manifests::adiciona
