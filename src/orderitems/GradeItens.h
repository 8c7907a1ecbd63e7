#pragma once
// The order editor's items grid ("&Produtos"): columns, footer sums and cell colours.
// Built over the item dataset from one table of rows.
#include <functional>

class QWidget;

namespace varno::ui {
class DataGrid;
}

namespace varno::orderitems {

class ItensPedido;

struct OpcoesGradeItens {
  bool variaPorUnidade = false;  // the order's VARIACAO_UNIDADE_VENDIDA above 0: "Nº Itens" and "Preço Mínimo"
  bool origemBoletim = false;    // origin "BO": the shipped units ("Unidade")
  // Read when a cell is painted: the editor learns it when it is shown.
  std::function<bool()> permiteLiberarPreco;
  // pnlMensagemGrid shown when a row is below its minimum price.
  std::function<void()> mostraMensagem;
};

void ConfiguraGradeItens(ui::DataGrid& grid, const OpcoesGradeItens& opcoes);
// Shows "Nº Itens" and "Preço Mínimo" for tables that vary by units sold, "Unidade" for origin "BO".
void AjustaColunasGradeItens(ui::DataGrid& grid, bool variaPorUnidade, bool origemBoletim);

}  // namespace varno::orderitems
