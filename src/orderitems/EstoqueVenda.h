#pragma once
// The item screen's stock area: commercial stock or the sales quota, and the FIFO campaign.
// The campaign offer after the product is entered, the campaign search and the campaign exit.
#include <QString>
#include <functional>

#include "platform/db/Query.h"
#include "platform/ui/DataSource.h"

class QToolButton;

namespace varno::orderitems {

class TF_DigitacaoPedidoDetalheProduto;

// The commercial-stock statement of the configured version (1: production balance of the
// company; 2: commercial balance, which takes no company).
const char* sqlEstoqueVenda(int versao);

// The stock and campaign part of the item screen; owned by the screen.
class EstoqueVenda : public QObject {
  Q_OBJECT
 public:
  explicit EstoqueVenda(TF_DigitacaoPedidoDetalheProduto& tela);

  db::Query Q_Estoque_venda, Q_Disponibilidade;
  ui::DataSource DS_Estoque_venda, DS_Disponibilidade;
  // The search dialog with bound values (tests replace it); null when cancelled.
  std::function<db::Value(const QString& caption, const QString& sql, const db::ParamValues& params)> pesquisa;

  void Estoque_Vendas(double codigoProduto);
  void btnAtualizaEstoqueClick();
  void SpeedButton1Click();
  void abreDisponibilidade();
  void ofertaCampanha();
  void B_CampanhaClick();
  void edtI_CamanhaFIFOExit();
  bool CampanhaVigente(const QString& codigoProduto);

 private:
  // Its stock boxes' refresh buttons.
  struct Componentes {
    QToolButton *btnAtualizaEstoque = nullptr, *SpeedButton1 = nullptr;
  } ui_;
  db::Dataset& item();
  db::Dataset& pedido();
  TF_DigitacaoPedidoDetalheProduto& tela_;
};

}  // namespace varno::orderitems
