#pragma once
// The order editor's item dataset Q_Item_Pedido and its events.
// Its query and update statements, the order-weight query, the price lookup, and the events that
// check, write and delete an item (open, insert, scroll, before-post, after-post, delete) over the
// editor seam.
#include <QString>
#include <memory>

#include "orderitems/EditorItens.h"
#include "orderitems/RegrasItem.h"
#include "orderitems/RegrasItemGravacao.h"
#include "platform/db/Query.h"
#include "platform/db/Transacao.h"
#include "platform/db/UpdateSql.h"

namespace varno::orderitems {

// The arguments of the server's price function.
struct ArgumentosPreco {
  double SEQ_TABELA_PRECO = 0, SEQ_PRODUTO = 0, CODIGO_EMPRESA = 0, CODIGO_CLIENTE = 0, SEQ_CONDICAO_PAGAMENTO = 0;
  double SEQUENCIAL_LINHA = 0, SEQUENCIAL_REGIAO_VENDA = 0, CODIGO_REPRESENTANTE = 0, SEQ_ESPECIE_COBRANCA = 0;
  double ID_SECAO_COMERCIAL = 0, PESO = 0, QUANTIDADE_PREVISTA = 0, SEQUENCIAL_ITEM_PEDIDO = 0, ID_CAMPANHA_FIFO = 0;
  db::Value DATA;
};

class ItensPedido {
 public:
  // Installs the statements and the events on the editor's item and weight queries.
  explicit ItensPedido(EditorItens& editor);
  ~ItensPedido();
  ItensPedido(const ItensPedido&) = delete;
  ItensPedido& operator=(const ItensPedido&) = delete;

  EditorItens& editor() { return editor_; }
  // The item entry screen while an item command runs (nullptr otherwise).
  TelaItem* tela = nullptr;

  db::UpdateSql UpdQ_Item_Pedido;
  db::Query Q_PPL_TABELA_PRECO;

  // ---- events ----
  void Q_Item_PedidoBeforeOpen();
  void Q_Item_PedidoAfterOpen();
  void Q_Item_PedidoBeforeInsert();
  void Q_Item_PedidoAfterInsert();
  void Q_Item_PedidoBeforeDelete();
  void Q_Item_PedidoAfterDelete();
  void Q_Item_PedidoAfterScroll();
  void Q_Item_PedidoBeforePost();
  void Q_Item_PedidoAfterPost();
  void Q_PesoAfterOpen();

  // ---- routines ----
  // Opens the price function for the arguments; the row is read with linhaPreco().
  void buscaPrecoTabela(const ArgumentosPreco& a);
  LinhaPreco linhaPreco() const;
  // The order's arguments of the price function (table, product, line and quantities by the caller).
  ArgumentosPreco argumentosPedido() const;
  void atualizaPrecoMinimoItens();
  void edtQuantidadePrevistaExit();
  void btnCalcularClick();
  // The order's state as alterarPedido and the button rule read it.
  EstadoPedido estadoPedido();
  bool alterarPedido();
  // The order's stored total (the sum of its items); `bloqueia` locks the order's row until
  // the transaction ends, as every item write does first.
  double totalGravado(bool bloqueia);
  // The order row shows the stored total.
  void mostraTotalGravado();
  // The save's transaction begins: the order's row is locked until the item is written (or the
  // save is refused), and an edited item must be as another session left it. Returns the
  // order's stored total.
  double travaGravacao(bool editando);
  // The items' modify statement: with the item commission editable (ALTERA_COMISSAO_ITEM_PEDIDO
  // not 0) it also writes COMISSAO.
  void escolheAtualizacao(bool alteraComissao);
  // Close, bind the order key and open again.
  void reabreItens();
  void reabrePeso();

 private:
  db::Dataset& item();
  db::Dataset& pedido() { return editor_.pedido(); }
  double fp(const char* campo);  // a column of the order row
  QString sp(const char* campo);
  FatosItem fatosGravacao();
  void recusa(const RecusaItem& r);  // shows it, puts the focus, aborts
  void foca(CampoItem campo);
  bool moedaEstrangeira();
  EditorItens& editor_;
  void desfazExclusao();
  double valorAntesExclusao_ = 0;
  std::unique_ptr<db::Transacao> exclusao_;
  std::unique_ptr<db::Transacao> gravacao_;  // an item's save, from its checks to its write
};

}  // namespace varno::orderitems
