#pragma once
// The store-chain distribution of an order.
// The 50 slot columns of every item's row, the checks that keep a row's distributed total within
// the item's quantity, the routine that keeps every row in step with the order's store set, and
// the chooser's writes of the chosen stores.
#include <QString>
#include <optional>
#include <vector>

#include "orderitems/RegrasItem.h"
#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/db/Value.h"

namespace varno::ui {
class DataGrid;
}

namespace varno::orderitems {

constexpr int SlotsDistribuicao = 50;

// "CODIGO_CLIENTE_7": the column of a slot; refuses anything but a whole slot 1..50, so a slot
// pasted into SQL is always one of the table's own columns.
QString ColunaSlot(const char* prefixo, int slot);


extern const char* const MsgTotalDistribuido;

// The row's total with the value being entered in slot `coluna` (empty text or null as 0); every
// slot counts, shown or not. Empty dataset: just the new value.
double calculaTotalDistribuido(const db::Dataset& q, const db::Value& novoValor, int coluna);
// Refusal when a total passes the item's quantity (compared in thousandths).
std::optional<QString> VerificaTotalDistribuido(double total, double quantidade);

// A quantity column of the grid: its slot and its caption (code, line break, 11 letters of the name).
struct ColunaLoja {
  int slot = 0;
  QString titulo;
  bool operator==(const ColunaLoja&) const = default;
};
// The stores of the current row, in slot order.
std::vector<ColunaLoja> ColunasDistribuicao(const db::Dataset& q);

// Adds a row for every item that has none and, for an order not cancelled, copies the order's
// store set into every row. One transaction: a failure leaves the rows as they were.
void geraRegistrosDistribuicaoRede(double sequencialPedido, const QString& situacaoPedido);

// A store the chooser changed.
struct MudancaLoja {
  double codigoCliente = 0;
  bool selecionado = false;     // SELECIONADO
  bool oldSelecao = false;      // OLD_SELECAO
};
// Writes the chooser's changes: no store left deletes the order's rows; otherwise completes the
// rows, frees the slots of unticked stores (store and quantities) and gives each newly ticked
// store the lowest slot free in all the order's rows (its quantities start empty). One transaction.
void gravaLojasSelecionadas(double sequencialPedido, int qtdeAdicionada, const std::vector<MudancaLoja>& mudancas);

// The editor's distribution tab: Q_ItemDistribuicaoRede with its update object and events, and
// the grid's columns. The query and the grid belong to the editor.
class DistribuicaoRede {
 public:
  DistribuicaoRede(db::Query& query, db::Dataset& pedido);
  ~DistribuicaoRede();
  DistribuicaoRede(const DistribuicaoRede&) = delete;
  DistribuicaoRede& operator=(const DistribuicaoRede&) = delete;

  db::Query& Q_ItemDistribuicaoRede() { return q_; }
  // Closes, sets the order key and opens the query.
  void abre();
  // Rows in step, query reopened, one quantity column per store in the grid (when given).
  // Returns the stores shown.
  std::vector<ColunaLoja> montaGridDistribuicaoRede(ui::DataGrid* grade);
  // The grid's columns (the left band, the band "Distribuição" and the 50 quantities).
  static void ConfiguraGrade(ui::DataGrid& grade);
  // The check box: DISTRIBUICAO_REDE of a header being edited; returns whether the tab shows.
  bool ckbDistribuicaoRedeClick(bool marcado, bool habilitado);
  // The cell check of quantity column `coluna` (1..50) for the text the user commits.
  std::optional<QString> validaQuantidade(int coluna, const QString& texto) const;
  // Leaving the grid posts a pending edit (which runs the row check).
  void cxGridDistribuicaoRedeExit();

 private:
  void beforePost(db::Dataset& d);
  db::Query& q_;
  db::Dataset& pedido_;
  db::UpdateSql upd_;
};

}  // namespace varno::orderitems
