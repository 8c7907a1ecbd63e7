#pragma once
// The item entry screen "Detalhe Itens": the record editor of one order item.
// It edits the order editor's item dataset: product entry, price, quantity, totals and billing
// criterion. Stock, shipping criteria, reservations and export data are areas installed on it
// (AreasItem.h): they reach its controls through ControlesAreasItem and plug into its typed hooks.
// Its pages are Designer forms (U_DigitacaoPedidoDetalheProduto_*.ui) bound by role (papeis());
// its field exits live in U_DigitacaoPedidoDetalheProdutoCampos.cpp.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "forms/C_DetailGrid5.h"
#include "orderitems/ComandosItens.h"
#include "orderitems/ItensPedido.h"
#include "platform/db/Query.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/FormBinding.h"

class QFrame;
class QGroupBox;
class QTabWidget;
class QToolButton;

namespace varno::ui {
class DbEdit;
class DbRadioGroup;
}  // namespace varno::ui

namespace varno::orderitems {

// The item screen's controls the parts installed on it (stock and campaign, shipping criteria,
// reservations, export data) fill or wire; every other control is the screen's own.
class ControlesAreasItem {
 public:
  virtual QTabWidget& PageControl1() = 0;
  virtual QWidget& TabSheet2() = 0;       // "Critério Expedição": criteria and reservations
  virtual QWidget& TabSheetExport() = 0;  // "Exportação"
  virtual QGroupBox& gbEstoqueComercial() = 0;
  virtual QGroupBox& gbEstoqueVendas() = 0;  // the sales quota
  virtual QFrame& PnlItemPedidoCampanhaFIFO() = 0;
  virtual ui::DbEdit& edtI_CamanhaFIFO() = 0;  // the FIFO campaign (ID_CAMPANHA_FIFO)
  virtual QToolButton& B_Campanha() = 0;
  virtual QFrame& pnlDesativarValidacaoOrdemVenda() = 0;
  virtual ui::DbEdit& DBEdit9() = 0;  // the sales order (ID_ORDEM_VENDA)
  virtual QToolButton& b_OrdemVenda() = 0;
  virtual ui::DbEdit& dbedtDestinoAbate() = 0;  // the destination market (ID_DESTINO_ABATE)
  virtual QToolButton& btnDestinoAbate() = 0;
  virtual QFrame& Panel5expindireta() = 0;  // the export references' buttons
  virtual ui::DbRadioGroup& OstrelDBRadioGroup2() = 0;  // the shipping mode (MODO_EMBARQUE)

 protected:
  ~ControlesAreasItem() = default;
};

class TF_DigitacaoPedidoDetalheProduto : public forms::TF_DetailGrid5,
                                         public TelaItem,
                                         public FormularioItem,
                                         public ControlesAreasItem {
  Q_OBJECT
 public:
  TF_DigitacaoPedidoDetalheProduto(ItensPedido& itens, QWidget* parent = nullptr);
  ~TF_DigitacaoPedidoDetalheProduto() override;

  // The data sources the forms name: "Item" (the order editor's item row) and "TabelaPreco"
  // (the price tables the combo lists).
  ui::DataSourceRoles papeis();

  // ---- the controls the areas reach (tests reach every control by its object name) ----
  QTabWidget& PageControl1() override;
  QWidget& TabSheet2() override;
  QWidget& TabSheetExport() override;
  QGroupBox& gbEstoqueComercial() override;
  QGroupBox& gbEstoqueVendas() override;
  QFrame& PnlItemPedidoCampanhaFIFO() override;
  ui::DbEdit& edtI_CamanhaFIFO() override;
  QToolButton& B_Campanha() override;
  QFrame& pnlDesativarValidacaoOrdemVenda() override;
  ui::DbEdit& DBEdit9() override;
  QToolButton& b_OrdemVenda() override;
  ui::DbEdit& dbedtDestinoAbate() override;
  QToolButton& btnDestinoAbate() override;
  QFrame& Panel5expindireta() override;
  ui::DbRadioGroup& OstrelDBRadioGroup2() override;

  // The item row the areas bind to (role "Item") and the price tables the combo lists (tests read it).
  ui::DataSource DS_Item;
  db::Query Q_TabelaPreco;

  // ---- fields the areas share with the screen ----
  double sequencial_produto = 0;      // the item's product as last looked up (stock, criteria)
  double vSequencialTabelaPreco = 0;  // the price table in force for the item
  double Codigo_Almoxarifado = 0;     // the company's default warehouse (stock)
  double quantidade_pedido = 0;       // the criteria's cap (criteria)
  int situacao_alteracao = 0;         // 0 while a criterion is added, 1 while one is changed (criteria)
  int peso_anterior = 0;              // the quantity of the criterion being changed (criteria)
  bool AlteraPreco = false;           // the table lets the user change the price
  bool Gravou = false;                // a save is running or has just run

  // ---- what the areas installed on the screen do for it (typed hooks, set by each area) ----
  std::function<void(double codigoProduto)> Estoque_Vendas;       // commercial stock (Q_Estoque_venda)
  std::function<void()> fechaEstoqueVenda;                        // commercial stock closed (a new item shows none)
  std::function<void(bool reabre)> disponibilidade;               // sales quota (Q_Disponibilidade) closed, and
                                                                  // reopened for the item's product and campaign
  std::function<std::optional<std::pair<double, double>>()> linhaEstoque;  // DISPONIVEL_CAIXA, DISPONIVEL_PESO
  std::function<void()> AtualizaDadosReserva;                     // reservation figures
  std::function<void()> validaQuantidadeExpIndireta;              // aborts when the export quantity fails
  std::function<void()> configuraExportacao;                      // the export tab
  std::function<void()> carregaCriterios;                         // criteria radios and Q_CriterioExpedicao
  std::function<bool()> exportacaoComNotaVisivel;                 // export tab and its entry-invoice box shown
  std::function<void()> ofertaCampanha;                           // FIFO campaign offer
  std::function<void()> travaCriterios;                           // locks the criteria area's own controls
  // The search dialog's answer (tests replace it); null when cancelled.
  std::function<db::Value(const QString& caption, const QString& sql, int resultField, int defaultField,
                          int defaultOperator)>
      pesquisa;

  // The items this screen edits (their editor holds the order row).
  ItensPedido& itensPedido() { return itens_; }
  // The product code as typed (Codigo_Produto's text, trimmed).
  QString textoProduto() const;
  // The show, the product's exit and the proposed price, which the areas and tests run as the screen does.
  void FormShow();
  void Codigo_ProdutoExit();
  double calculaPrecoItem();
  double RetornaSequencialProduto(double codigo);

  // ---- TelaItem: the item dataset's checks read and call these ----
  bool visivel() const override;
  double xPeso() const override { return xPeso_; }
  int MediaQuantidade() const override { return MediaQuantidade_; }
  double MediaPeso() const override { return MediaPeso_; }
  double Quantidade() const override { return Quantidade_; }
  QString vUnidadeMedida() const override { return vUnidadeMedida_; }
  int vVisualizaCriterioFat() const override { return vVisualizaCriterioFat_; }
  QString textoMedia() const override;
  void setTextoMedia(const QString& texto) override;
  std::optional<std::pair<double, double>> estoqueVenda() const override;
  void validaTabelaPrecoItem() override;
  bool ValidaPermissaoUsuario(double comissao) override;
  void VerificaExpedicao() override;
  void FocaEditAposMensagem() override;
  void foca(CampoItem campo) override;

  // ---- FormularioItem: the item commands open the screen through these ----
  TelaItem& tela() override { return *this; }
  void NovoRegistro(db::Dataset& itens) override { TF_DetailGrid5::NovoRegistro(itens); }
  void AlteraRegistro(db::Dataset& itens) override { TF_DetailGrid5::AlteraRegistro(itens); }
  void ExcluiRegistro(db::Dataset& itens, bool pergunta, int retorno) override {
    TF_DetailGrid5::ExcluiRegistro(itens, pergunta, retorno);
  }

 protected:
  bool registroAlterado() const override;

 private:
  // ---- handlers ----
  void FormActivate();
  void FormClose(CloseAction& action);
  void B_GravaClick();
  void B_NovoClick();
  void B_SairClick();
  void Codigo_ProdutoEnter();
  void B_ProdutoClick();
  void cmbTabelaPrecoCloseUp();
  void cmbTabelaPrecoExit();
  void DBEdit2Enter();
  void DBEdit2Exit();
  void DBEdit3Exit();
  void DBEdit5Exit();
  void DBEdit1Exit();
  void dbRgTipoUnidadeMedidaClick();
  void dbRgTipoUnidadeMedidaExit();
  void OstrelDBRadioGroup2Click();
  void b_DescFaturamentoClick();
  void DBEdit4Exit();
  void btnUnidadeClick();
  void DBEdit6Exit();
  void DBEdit7Exit();
  void DBEdit8Exit();

  // ---- routines ----
  void Valor_Total();
  void CalculaMedia();
  bool PermiteAlterarPreco(double tabela);
  void CalculaValorFaturamento();
  void AvancaProximoItem(bool avanca);
  void HabilitaEdicaoPorSituacao();
  void HabilitaFormaExpedicao();
  bool PermiteAlterarFormaExpedicao();

  db::Dataset& item();
  db::Dataset& pedido() { return itens_.editor().pedido(); }
  EditorItens& editor() { return itens_.editor(); }
  double fp(const char* campo) { return pedido().fieldByName(campo).asFloat(); }
  void mostraComissao();
  void propoeComissao();
  void travasPorSituacao();
  bool podeFocar(QWidget* w) const;
  // Construction steps.
  void montaAbas();
  void completaControles();
  void ligaBotoes();
  void ligaCampos();
  void ligaTeclas();

  // ---- the screen's own fields ----
  ui::DataSource DS_TabelaPreco;
  bool vMultiTabelaAppPedido = false;  // items carry their own price table
  QString Old_produto, New_produto;    // product code before and after the last product entry
  double Old_quantidade = 0, New_quantidade = 0;  // quantity when the quantity field was entered and left
  bool novoEmCurso_ = false;  // a save-and-new is running (the exits it runs may ask for another)
  double xPeso_ = 0;
  int MediaQuantidade_ = 0;
  double MediaPeso_ = 0;
  double Quantidade_ = 0;
  double v_preco_tabela = 0;  // table (or minimum) price of the last price computation
  QString vUnidadeMedida_ = QStringLiteral("UN");
  int vVisualizaCriterioFat_ = 0;
  double OldComissao = 0;  // the commission proposed when the product was entered
  // The user's commission rights (Q_Parametro_Funcionario) and stock check (Q_Funcionario).
  double permiteVisualizarComissao = 0, modoAlteracaoComissao = -1, permiteDesativarValidacao = 0,
         verificaEstoque = 0;

  struct Componentes;  // the page forms' controls and the pages (U_DigitacaoPedidoDetalheProduto_Partes.h)
  std::unique_ptr<Componentes> ui_;
  ItensPedido& itens_;
};

}  // namespace varno::orderitems
