#pragma once
// The item entry screen "Detalhe Itens": the record editor of one order item over the order
// editor's item dataset, with its product entry, price, quantity, totals and billing criterion.
// Stock, shipping criteria, reservations and export data plug in through the typed hooks below.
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
class QLabel;
class QTabWidget;
class QToolButton;

namespace Ui {
class DigitacaoPedidoDetalheProdutoProduto;
class DigitacaoPedidoDetalheProdutoValores;
class DigitacaoPedidoDetalheProdutoCriterioExpedicao;
class DigitacaoPedidoDetalheProdutoCriterioFaturamento;
class DigitacaoPedidoDetalheProdutoObservacao;
}  // namespace Ui

namespace varno::ui {
class DbEdit;
class DbMemo;
class DbText;
class DbRadioGroup;
class DbLookupCombo;
}  // namespace varno::ui

namespace varno::orderitems {

class TF_DigitacaoPedidoDetalheProduto : public forms::TF_DetailGrid5, public TelaItem, public FormularioItem {
  Q_OBJECT
 public:
  TF_DigitacaoPedidoDetalheProduto(ItensPedido& itens, QWidget* parent = nullptr);
  ~TF_DigitacaoPedidoDetalheProduto() override;

  // The data sources the forms name: "Item" (the order editor's item row) and "TabelaPreco"
  // (the price tables the combo lists).
  ui::DataSourceRoles papeis();

  // ---- components (set up from the forms; the areas installed on the screen use them, tests
  // reach them by object name) ----
  QTabWidget* PageControl1 = nullptr;
  QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr, *tabObs = nullptr,
          *TabSheetExport = nullptr;
  QFrame *pnlTabelaPreco = nullptr, *pnlProduto = nullptr, *pnlItemPedidoUnidade = nullptr,
         *pnlRefaturamento = nullptr, *pnlItemPedidoValores = nullptr, *pnlItemPedidoQtdeAuxiliar = nullptr,
         *PnlItemPedidoCampanhaFIFO = nullptr, *pnlProdutoCliente = nullptr, *pnlDesativarValidacaoOrdemVenda = nullptr,
         *Panel5expindireta = nullptr;
  ui::DbLookupCombo* cmbTabelaPreco = nullptr;
  ui::DbEdit *Codigo_Produto = nullptr, *DBEdit2 = nullptr, *edtQtdeExpedido = nullptr, *DBEdit3 = nullptr,
             *DBEdit5 = nullptr, *DBEdit1 = nullptr, *DBEdit10 = nullptr, *edtI_CamanhaFIFO = nullptr,
             *edtItemPedidoCliente = nullptr, *edtCodigoProdutoCliente = nullptr, *DBEdit4 = nullptr,
             *DBEdit6 = nullptr, *DBEdit7 = nullptr, *DBEdit8 = nullptr, *DBEdit9 = nullptr,
             *dbedtDestinoAbate = nullptr;
  QToolButton *B_Produto = nullptr, *B_Campanha = nullptr, *b_DescFaturamento = nullptr, *btnUnidade = nullptr,
              *b_OrdemVenda = nullptr, *btnDestinoAbate = nullptr;
  ui::DbRadioGroup *dbRgTipoUnidadeMedida = nullptr, *OstrelDBRadioGroup2 = nullptr;
  QGroupBox *gbEstoqueComercial = nullptr, *gbEstoqueVendas = nullptr;
  QLabel *Label9 = nullptr, *Label12 = nullptr, *lbDescMedia = nullptr, *lbMedia = nullptr,
         *lb_descricao_preco = nullptr, *Label18 = nullptr, *Label28 = nullptr, *lblPercentualDesconto = nullptr;
  ui::DbText* DBText15 = nullptr;  // the destination market's description
  ui::DbMemo* DBMemo1 = nullptr;
  ui::DataSource DS_Item;
  db::Query Q_TabelaPreco;
  ui::DataSource DS_TabelaPreco;

  // ---- fields ----
  double sequencial_produto = 0;
  double vSequencialTabelaPreco = 0;
  bool vMultiTabelaAppPedido = false;
  double Codigo_Almoxarifado = 0;
  QString Old_produto, New_produto;
  double Old_quantidade = 0, New_quantidade = 0;
  double quantidade_pedido = 0;
  int situacao_alteracao = 0;
  bool AlteraPreco = false;
  bool Gravou = false;
  bool novoEmCurso_ = false;  // a save-and-new is running (the exits it runs may ask for another)
  double xPeso_ = 0;
  int MediaQuantidade_ = 0;
  double MediaPeso_ = 0;
  double Quantidade_ = 0;
  int peso_anterior = 0;
  double v_preco_tabela = 0;
  QString vUnidadeMedida_ = QStringLiteral("UN");
  int vVisualizaCriterioFat_ = 0;
  double OldComissao = 0;
  // The user's commission rights (Q_Parametro_Funcionario) and stock check (Q_Funcionario).
  double permiteVisualizarComissao = 0, modoAlteracaoComissao = -1, permiteDesativarValidacao = 0,
         verificaEstoque = 0;

  // ---- areas of other parts (typed hooks; empty ones do nothing until those areas are built) ----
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

  // ---- TelaItem ----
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

  // ---- FormularioItem ----
  TelaItem& tela() override { return *this; }
  void NovoRegistro(db::Dataset& itens) override { TF_DetailGrid5::NovoRegistro(itens); }
  void AlteraRegistro(db::Dataset& itens) override { TF_DetailGrid5::AlteraRegistro(itens); }
  void ExcluiRegistro(db::Dataset& itens, bool pergunta, int retorno) override {
    TF_DetailGrid5::ExcluiRegistro(itens, pergunta, retorno);
  }

  // ---- handlers ----
  void FormShow();
  void FormActivate();
  void FormClose(CloseAction& action);
  void B_GravaClick();
  void B_NovoClick();
  void B_SairClick();
  void Codigo_ProdutoEnter();
  void Codigo_ProdutoExit();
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
  double calculaPrecoItem();
  void Valor_Total();
  void CalculaMedia();
  bool PermiteAlterarPreco(double tabela);
  double RetornaSequencialProduto(double codigo);
  void CalculaValorFaturamento();
  void AvancaProximoItem(bool avanca);
  void HabilitaEdicaoPorSituacao();
  void HabilitaFormaExpedicao();
  bool PermiteAlterarFormaExpedicao();

 protected:
  bool registroAlterado() const override;

 private:
  db::Dataset& item();
  db::Dataset& pedido() { return itens_.editor().pedido(); }
  EditorItens& editor() { return itens_.editor(); }
  double fp(const char* campo) { return pedido().fieldByName(campo).asFloat(); }
  QString textoProduto() const;
  void mostraComissao();
  void travasPorSituacao();
  bool podeFocar(QWidget* w) const;
  // Construction steps.
  void montaAbas();
  void completaControles();
  void ligaBotoes();
  void ligaCampos();
  void ligaTeclas();
  std::unique_ptr<Ui::DigitacaoPedidoDetalheProdutoProduto> produto_;
  std::unique_ptr<Ui::DigitacaoPedidoDetalheProdutoValores> valores_;
  std::unique_ptr<Ui::DigitacaoPedidoDetalheProdutoCriterioExpedicao> criterio_;
  std::unique_ptr<Ui::DigitacaoPedidoDetalheProdutoCriterioFaturamento> faturamento_;
  std::unique_ptr<Ui::DigitacaoPedidoDetalheProdutoObservacao> observacao_;
  ItensPedido& itens_;
};

}  // namespace varno::orderitems
