#pragma once
// The order editor seen through EditorItens, and the items that travel with each editor.
// The item dataset's events and the item commands wired to the editor's buttons, grid and pop-up
// menu. RegistraItensPedido() fills the editor's item hooks.
#include <QObject>
#include <map>
#include <memory>
#include <optional>

#include "orderitems/ComandosItens.h"
#include "orderitems/EditorItens.h"
#include "orderitems/ItensPedido.h"

namespace varno::orders {
class TF_DigitacaoPedidoDetalhe;
}

namespace varno::orderitems {

class EditorItensPedido : public EditorItens {
 public:
  explicit EditorItensPedido(orders::TF_DigitacaoPedidoDetalhe& editor);

  db::Dataset& pedido() override;
  db::Query& Q_Item_Pedido() override;
  db::Query& Q_Peso() override;
  CamposEditor& campos() override;
  bool& inseriu() override;
  bool& modifica_item() override;
  int& realiza_consulta() override;
  bool& vExecutouAtualizacaoLimiteCredCliente() override;
  double& indiceDolar() override;
  QString origem() const override;
  bool ProcessoSimplificadoExpedicaoManual() const override;
  bool vQtdeNegociadaPorItem() const override;
  bool vExibirQtdeNegociadaMixProduto() const override;
  double codigoEmpresa() const override;
  ParametrosEmpresa parametros() const override;
  void Grava() override;
  double QuantidadeItensPedido(double sequencialPedido) override;
  void HabilitaCondicaoPagamento() override;
  void atualizaCreditoCliente() override;
  bool UltrapassouLimiteCredito(double valorPendente, bool atualizaItem) override;
  bool UltrapassouLimitePedido(double valorPendente) override;
  bool UltrapassouLimiteDia(double valorPendente) override;
  bool ValidaTabelaPreco() override;
  void Visualiza_Descontos() override;
  bool possuiPedidosDistribuidos() override;
  QString alimentaSqlTabelaPreco(const QString& tipo) override;
  QString reabreCliente() override;
  void reabreCreditoCliente() override;
  bool categoriaNecessitaAprovacao() override;
  bool painelNotaDevolucaoVisivel() const override;
  QString textoQuantidadePrevista() const override;
  void aplicaBotoes(const EstadoBotoesItens& estado) override;
  bool botaoHabilitado(const char* nome) const override;
  void aplicaTravaCabecalho(const TravaCabecalho& trava) override;
  void mostraMensagemGrid(bool visivel) override;
  void mostraPrecoMinimo(int linha, const QString& texto) override;
  void devolveFoco() override;
  // The "Preço Mínimo" text last computed for a grid row (nullopt: none yet).
  std::optional<QString> precoMinimo(int linha) const;

 private:
  orders::TF_DigitacaoPedidoDetalhe& e_;
  CamposEditor campos_;
  std::map<double, QString> precosMinimos_;  // by SEQUENCIAL_ITEM_PEDIDO: rows move, items keep their key
};

// The items of one order editor: created with the editor's first item hook, freed with it.
class ItensDoEditor : public QObject {
  Q_OBJECT
 public:
  // The price-release command opens the list given (nullptr: the command does nothing).
  ItensDoEditor(orders::TF_DigitacaoPedidoDetalhe& editor, ListaLiberacaoPreco* liberacao);
  ~ItensDoEditor() override;
  // The editor's items, made on first use with the price-release list.
  static ItensDoEditor& de(orders::TF_DigitacaoPedidoDetalhe& editor, ListaLiberacaoPreco* liberacao);

  EditorItensPedido adaptador;
  ItensPedido itens;
  ComandosItens comandos;

 private:
  orders::TF_DigitacaoPedidoDetalhe& e_;
  std::function<void(QWidget*)> saidaPrevista_;  // the forecast quantity's exit before the items took it
};

// Installs the item routines into the order editor's hooks (the library calls it once), with the
// hidden price-release list the price-release command opens (nullptr: the command does nothing).
void RegistraItensPedido(ListaLiberacaoPreco* liberacao = nullptr);

}  // namespace varno::orderitems
