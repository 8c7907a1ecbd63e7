#pragma once
// What the order list's units share and nobody else sees: the controls of its form files with
// its own tool buttons, and small helpers for the list query and its dates.
#include <QColor>
#include <QDate>
#include <QString>
#include <cmath>

#include "orders/U_DigitacaoPedido.h"
#include "platform/db/DateTime.h"
#include "platform/db/Query.h"
#include "ui_U_DigitacaoPedidoFiltros.h"
#include "ui_U_DigitacaoPedidoGrades.h"
#include "ui_U_DigitacaoPedidoPesquisa.h"

class QToolButton;

namespace varno::orders {

// The filter panel with the search row in it, the grids, and the buttons the list adds to the
// base form's tool bar.
struct TF_DigitacaoPedido::Componentes : Ui::DigitacaoPedidoFiltros,
                                         Ui::DigitacaoPedidoPesquisa,
                                         Ui::DigitacaoPedidoGrades {
  QToolButton* B_Cancela = nullptr;
  QToolButton* B_GerarRomaneio = nullptr;  // named B_Carregamento
  QToolButton* B_MoverPedido = nullptr;
};

namespace lista {

inline QDate paraQDate(const db::DateTime& d) {
  const auto p = d.decode();
  return QDate(p.year, p.month, p.day);
}
inline db::DateTime deQDate(const QDate& d) { return db::DateTime::fromDate(d.year(), d.month(), d.day()); }

inline QString chaveTexto(double v) { return QString::number(static_cast<long long>(std::llround(v))); }

// The colour of a status (SITUACAO_PED): the text of its box and the font of its rows; invalid for none.
QColor corDaSituacao(const QString& situacao);

// Parameter types of the list query (a value left unset still binds with its type).
void declaraParametrosLista(db::Query& q);
// Puts the text at the marker of the query's SQL.
void substituiMarcador(db::Query& q, const QString& marcador, const QString& texto);

}  // namespace lista
}  // namespace varno::orders
