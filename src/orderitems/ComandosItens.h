#pragma once
// The order editor's item commands.
// Add, change and delete an item through the item entry screen, replace an item by its product's
// components, add the products of a return bulletin to a re-invoicing order, and open the
// price-release editor on the current item.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "orderitems/ItensPedido.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

namespace varno::orderitems {

// The item entry screen as the commands use it (one instance per command).
class FormularioItem {
 public:
  virtual ~FormularioItem() = default;
  virtual TelaItem& tela() = 0;
  virtual void NovoRegistro(db::Dataset& itens) = 0;
  virtual void AlteraRegistro(db::Dataset& itens) = 0;
  virtual void ExcluiRegistro(db::Dataset& itens, bool pergunta, int retorno) = 0;
};

// The return-bulletin and manifest screens that start a re-invoicing (outside this library).
class ContextoRefaturamento {
 public:
  virtual ~ContextoRefaturamento() = default;
  virtual double boletim() const = 0;  // id_boletim_ocorrencia_dev of the bulletin source
  virtual void setPedido(db::Dataset* pedido) = 0;
  virtual void GerarRomaneioRefaturamento(double boletim, double pedido) = 0;
  virtual void DesfazerRefaturamento(double pedido) = 0;
};

// A price release handed to the release editor (the fields of the order-entry record).
struct LiberacaoItem {
  double CODIGO_CLIENTE = 0, CODIGO_EMPRESA = 0, CODIGO_REPRESENTANTE = 0, SEQUENCIAL_TABELA_PRECO = 0,
         NUMERO_TABELA = 0, PRECO_ANTERIOR = 0, PRECO_LIBERADO = 0, COMISSAO = 0, ALTERA_COMISSAO = 0,
         PRECO_CUSTO_ANTERIOR = 0, PRECO_CUSTO_LIBERADO = 0, ALTERA_PRECO_CUSTO = 0, VENDA_LIBERADA = 0,
         LIBERADO_PRECO_FORA_ALCADA = 0, SEQUENCIAL_ITEM_PEDIDO = 0, PESO_MINIMO_LIBERACAO = 0,
         SEQUENCIAL_CONDICAO_PAGAMENTO = 0, CODIGO_CONDICAO_PAGAMENTO = 0;
  QString CODIGO_PRODUTO;
  db::Value DATA;
};

// The hidden price-release list of the order editor.
class ListaLiberacaoPreco {
 public:
  virtual ~ListaLiberacaoPreco() = default;
  // Opens the release editor modally: on release `existente` (with the item's price as released
  // price) or on a new release loaded from `dados`.
  virtual void abre(double codigoEmpresa, const LiberacaoItem& dados, std::optional<double> existente) = 0;
};

class ComandosItens {
 public:
  explicit ComandosItens(ItensPedido& itens);
  ~ComandosItens();

  // Makes the item entry screen of one command (set by the library; tests may replace it).
  std::function<std::unique_ptr<FormularioItem>()> criaFormulario;
  ContextoRefaturamento* refaturamento = nullptr;
  ListaLiberacaoPreco* liberacao = nullptr;

  void B_AdicionaClick();
  void B_AlteraClick();
  void B_ExcluiClick();
  void b_ComposicaoClick();
  void B_AdicionaItensClick();
  void btnLiberarPrecoVendaClick();
  void Q_IncluirItemRefaturamentoBeforePost();
  void Q_IncluirItemRefaturamentoAfterPost();

  db::Query Q_boletim_ocorrencia_dev_item;
  db::Query Q_IncluirItemRefaturamento;
  db::UpdateSql UpdQ_Item_Refaturado;

 private:
  // Runs one add, change or delete: a second click while it runs does nothing, the screen lives
  // only while it runs and the weight is read again afterwards.
  void comando(bool& executando, const std::function<void(FormularioItem&)>& trabalho, bool reabreSempre);
  void travaCabecalho();
  EditorItens& editor() { return itens_.editor(); }
  ItensPedido& itens_;
  bool adicionando_ = false, alterando_ = false, excluindo_ = false;
};

}  // namespace varno::orderitems
