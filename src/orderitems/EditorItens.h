#pragma once
// What the item components need of the order editor and of the item entry screen.
// The order editor (src/orders) implements EditorItens through an adapter wired by the
// library; tests implement it with a small fake over real datasets, no widgets.
#include <QString>
#include <optional>

#include "platform/db/Dataset.h"
#include "platform/db/Query.h"

namespace varno::orderitems {

// The company parameters the order list reads once (its Q_Parametros row).
struct ParametrosEmpresa {
  double itemPedidoAbaixoTabela = 0;
  double corteAutomaticoPedido = 0;
  double utilizaEstoqueReservado = 0;
  double tabelaPrecoDescentralizada = 0;
};

// Fields of the order editor that the item components read and write.
struct CamposEditor {
  int limite_itens_pedido = 0;
  double v_codigo_pais_empresa = 0;
  double v_total_itens_nota = 0;
  int vExigeInfPedidoCompraXML = 0;
  int vExigeInfQtdeAuxiliar = 0;
  bool vValidarCotaEstoqueComercial = false;
  bool vPERMITE_LIBERAR_PRECO_VENDA = false;
  QString vFiltro_digitacao_pedido;
  bool vRepresentanteDigitando = false;
  QString vTipoRepresentante;
  int sequencial_linha = 0;
  double old_sequencial_produto = 0;
  bool necessitaAprovacao = false;
};

// Enabled state of the item commands and the grid; nullopt leaves a control as it is.
struct EstadoBotoesItens {
  std::optional<bool> adiciona, altera, exclui, listaCortes, cortar, liberarPreco, composicao, adicionaItens;
  std::optional<bool> grid, calcular;
  bool operator==(const EstadoBotoesItens&) const = default;
};

// Which header entry controls the add command locks once the order has items.
struct TravaCabecalho {
  bool agenteCliente = true;  // the agent (DBEdit1) and customer (DBEdit4) fields enabled (clWindow) or not (clMenu)
  bool botaoCliente = true;
  bool botaoRepresentante = true;
  bool operator==(const TravaCabecalho&) const = default;
};

// The order editor as the item dataset, its checks and the item commands see it.
class EditorItens {
 public:
  virtual ~EditorItens() = default;

  // ---- datasets ----
  // The order row: MainTable of the editor and of the order list.
  virtual db::Dataset& pedido() = 0;
  virtual db::Query& Q_Item_Pedido() = 0;
  virtual db::Query& Q_Peso() = 0;
  // The editor's settings the items read, and the item fields it keeps (sequencial_linha...).
  virtual CamposEditor& campos() = 0;
  // Editor flags the items write as well.
  virtual bool& inseriu() = 0;
  virtual bool& modifica_item() = 0;
  virtual int& realiza_consulta() = 0;
  virtual bool& vExecutouAtualizacaoLimiteCredCliente() = 0;
  // Currency index of the order's price table (0 outside country 5860).
  virtual double& indiceDolar() = 0;

  // ---- the order list form ----
  virtual QString origem() const = 0;
  virtual bool ProcessoSimplificadoExpedicaoManual() const = 0;
  virtual bool vQtdeNegociadaPorItem() const = 0;
  virtual bool vExibirQtdeNegociadaMixProduto() const = 0;
  virtual double codigoEmpresa() const = 0;  // Q_Empresa's CODIGO_EMPRESA
  virtual ParametrosEmpresa parametros() const = 0;

  // ---- header routines ----
  // Saves the order row (base form Grava: joins an open transaction).
  virtual void Grava() = 0;
  virtual double QuantidadeItensPedido(double sequencialPedido) = 0;
  virtual void HabilitaCondicaoPagamento() = 0;
  virtual void atualizaCreditoCliente() = 0;
  virtual bool UltrapassouLimiteCredito(double valorPendente, bool atualizaItem) = 0;
  virtual bool UltrapassouLimitePedido(double valorPendente) = 0;
  virtual bool UltrapassouLimiteDia(double valorPendente) = 0;
  virtual bool ValidaTabelaPreco() = 0;
  virtual void Visualiza_Descontos() = 0;
  virtual bool possuiPedidosDistribuidos() = 0;
  virtual QString alimentaSqlTabelaPreco(const QString& tipo) = 0;
  // Closes Q_Credito_Cliente and Q_Cliente and reopens Q_Cliente for the order's customer;
  // returns its TIPO_LIMITE_PEDIDO.
  virtual QString reabreCliente() = 0;
  // Closes and reopens Q_Credito_Cliente.
  virtual void reabreCreditoCliente() = 0;
  // Reopens Q_Categoria for the order's category: whether NECESSITA_APROVACAO is 'S'.
  virtual bool categoriaNecessitaAprovacao() = 0;

  // ---- header controls ----
  virtual bool painelNotaDevolucaoVisivel() const = 0;
  virtual QString textoQuantidadePrevista() const = 0;  // edtQuantidadePrevista's text
  virtual void aplicaBotoes(const EstadoBotoesItens& estado) = 0;
  virtual bool botaoHabilitado(const char* nome) const = 0;  // "B_Adiciona", "B_Altera", ...
  virtual void aplicaTravaCabecalho(const TravaCabecalho& trava) = 0;
  virtual void mostraMensagemGrid(bool visivel) = 0;  // pnlMensagemGrid
  virtual void mostraPrecoMinimo(int linha, const QString& texto) = 0;  // the "Preço Mínimo" cell
  // The item screen closed: the focus goes back to the header (agent, sales team, agent panel
  // or the page control, the first that takes it).
  virtual void devolveFoco() = 0;
};

// Fields of the item controls the checks put the focus on.
// Volta: where the user has to correct (product when inserting, quantity when editing).
enum class CampoItem { Nenhum, Volta, Produto, Quantidade, ValorUnitario, UnidadeFaturamento, QuantidadeAuxiliar,
                       ItemPedidoCliente, CodigoProdutoCliente };

// The open item entry screen as the item dataset's events see it.
class TelaItem {
 public:
  virtual ~TelaItem() = default;
  virtual bool visivel() const = 0;
  virtual double xPeso() const = 0;
  virtual int MediaQuantidade() const = 0;
  virtual double MediaPeso() const = 0;
  virtual double Quantidade() const = 0;  // the quantity when the item was opened
  virtual QString vUnidadeMedida() const = 0;
  virtual int vVisualizaCriterioFat() const = 0;
  virtual QString textoMedia() const = 0;  // lbMedia's caption
  virtual void setTextoMedia(const QString& texto) = 0;
  // The stock row the screen last read: DISPONIVEL_CAIXA and DISPONIVEL_PESO; nothing without one.
  virtual std::optional<std::pair<double, double>> estoqueVenda() const = 0;
  // Abort (after their own message) when the check fails.
  virtual void validaTabelaPrecoItem() = 0;
  virtual bool ValidaPermissaoUsuario(double comissao) = 0;
  virtual void VerificaExpedicao() = 0;
  virtual void FocaEditAposMensagem() = 0;
  virtual void foca(CampoItem campo) = 0;
};

}  // namespace varno::orderitems
