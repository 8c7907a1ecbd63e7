#pragma once
// The order editor: one sales order of the order list form's MainTable
// (F_DigitacaoPedido) with its header fields, tabs and the state that decides
// what may be touched. An order opened from a manifest (origem "CO") is shown
// read-only; "CA" (the list itself) and "BO" (re-invoicing) edit it.
//
// Item grid routines, price release, credit request and card-payment screens
// are other screens: the editor reaches them through the replaceable hooks
// below, which by default do nothing or say the screen is not available.
//
// The public members are what other units use; each group names who. Everything else, controls
// included, is private: tests reach a control by its object name.
#include <QColor>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <optional>
#include <stdexcept>

#include "forms/C_DetailGrid5.h"
#include "orders/CamposPedido.h"
#include "orders/U_DigitacaoPedido.h"
#include "platform/db/Query.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/FormBinding.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace varno::ui {
class DbEdit;
class DbText;
class DbMemo;
class DbCheckBox;
class DbDateEdit;
class DbLookupCombo;
class DataGrid;
}  // namespace varno::ui

namespace varno::orders {

// Price-index code of the order's price table, shared with the list form and the item routines.
extern double IndiceDolarPedido;

// Rounds to two decimals, half up on the third decimal (towards zero for negatives).
double Truncar(double valor);

// Colour of the derived status text; nothing for an unknown status.
std::optional<QColor> CorSituacaoPedido(const QString& situacao);

// A routine of another part that is not built yet, called where its effect is required.
class RotinaNaoDisponivel : public std::runtime_error {
 public:
  explicit RotinaNaoDisponivel(const char* nome);
};

class TF_DigitacaoPedidoDetalhe : public forms::TF_DetailGrid5, public EditorDoPedido {
  Q_OBJECT
 public:
  explicit TF_DigitacaoPedidoDetalhe(QWidget* parent = nullptr);
  ~TF_DigitacaoPedidoDetalhe() override;

  // ---- controls other units reach ----
  // The panels are form files (U_DigitacaoPedidoDetalhe_*.ui, filled in montaPaineis); the rest of
  // their controls are in ui_ below. Tests reach any control by its object name (componentRef).
  // The item routines (src/orderitems/EditorItensPedido.cpp) lock and unlock the header's parties
  // while items are typed, and focus them:
  ui::DbEdit* dbEquipeVenda = nullptr;  // the sales team
  QFrame* Panel_AgenteCliente = nullptr;
  ui::DbEdit* DBEdit1 = nullptr;  // agent
  QToolButton* b_representante = nullptr;
  ui::DbEdit* DBEdit4 = nullptr;  // customer
  QToolButton* B_Cliente = nullptr;
  QFrame* pnlNotaDevolucao = nullptr;
  // The item routines (EditorItensPedido.cpp) and the cuts and distribution routines
  // (src/orderitems/DistribuicaoCortesEditor.cpp): the tabs, the item grid and its buttons.
  QTabWidget* PageControl1 = nullptr;
  ui::DbEdit* edtQuantidadePrevista = nullptr;
  QPushButton* btnCalcular = nullptr;
  ui::DataGrid* cxGridItens = nullptr;
  QPushButton *B_Adiciona = nullptr, *B_Altera = nullptr, *B_Exclui = nullptr;
  QPushButton *btnListaCortesProdutos = nullptr, *btnCortarProdutoPedido = nullptr, *btnLiberarPrecoVenda = nullptr;
  QPushButton *b_Composicao = nullptr, *B_AdicionaItens = nullptr;  // the re-invoicing items
  QLabel* pnlMensagemGrid = nullptr;
  // DistribuicaoCortesEditor.cpp: the chain distribution tab.
  ui::DbCheckBox* ckbDistribuicaoRede = nullptr;
  QWidget* tabDistribuicaoRede = nullptr;
  QPushButton* btnDestinos = nullptr;
  ui::DataGrid* cxGridDistribuicaoRede = nullptr;
  // The item grid's context menu and its actions (both item units above).
  QMenu* PopupMenu5 = nullptr;
  QAction *Adiciona2 = nullptr, *Modifica2 = nullptr, *Exclui2 = nullptr;

  // ---- datasets ----
  // The item routines (src/orderitems: EditorItensPedido, ItensPedido, DistribuicaoCortesEditor)
  // read and refresh the items, weights, customer and category; the tests read the tabs' rows.
  db::Query Q_Item_Pedido;
  db::Query Q_Peso;
  db::Query Q_Cliente;
  db::Query Q_Categoria;
  db::Query Q_HistoricoReentrega;
  db::Query Q_ItemComissao;
  db::Query Q_ItemDistribuicaoRede;

  // ---- fields ----
  // The header's readiness (…_OK), the user's agent, the company's settings and the save's state:
  // the item routines (src/orderitems) read and set them; the tests set the rest to a case's state.
  bool Agente_OK = false, Cliente_OK = false, TabelaPreco_OK = false, CondicaoPagamento_OK = false,
       EspeciePagamento_OK = false, NotaDevolucao_Ok = true, Secao_OK = false, QuantidadePrevista_OK = true,
       DataEntrega_OK = true, Categoria_OK = false;
  bool sair = false;
  bool vRepresentanteDigitando = false;
  QString vTipoRepresentante;
  double v_codigo_pais_empresa = 0, v_total_itens_nota = 0;
  bool GravandoPedido = false, FechandoPedido = false;
  int limite_itens_pedido = 0;
  int especie_pagamento_cliente = 0, especie_pagamento_cliente_padrao = 0;
  double promocional_ate = 0, especial_ate = 0, financeiro_ate = 0;
  double vcodClienteAntigo = 0, vcodClienteNovo = 0;
  bool inseriu = false, modifica_item = false;
  bool vExecutouAtualizacaoLimiteCredCliente = false;
  int realiza_consulta = 0;
  bool exibeMensagem = true;
  int vFiltroCategoriaVenda = 0;
  QString vFiltro_digitacao_pedido, vCota_Estoque_Segmentar;
  db::Value vUtilizaReplicacaoDados, vUtilizaLimiteCreditoRpl;
  int vExigeInfPedidoCompraXML = 0, vExigeInfQtdeAuxiliar = 0;
  bool v_gerado_automatico_ordem_transferencia = false;
  bool vPERMITE_LIBERAR_PRECO_VENDA = false;
  bool vValidarCotaEstoqueComercial = false;

  // ---- handlers ----
  // The form's events, kept public under their form names: the item routines run the exits
  // and B_NovoClick/B_GravaClick/B_SairClick, the host (src/host/Library.cpp) B_NovoClick; the
  // tests drive each one.
  void FormCreate();
  void FormShow();
  void FormActivate();
  void FormCloseQuery(bool& canClose);
  void FormClose(CloseAction& action);
  void FormDestroy();
  void B_SairClick();
  void B_NovoClick();
  void CheckBox1Click();
  void DBEdit12Exit();
  void PageControl1Change();
  void dblkModalidadeFreteCloseUp();
  void cxDBCheckBox1PropertiesChange();
  void Q_CategoriaAfterOpen(db::Dataset& d);
  void Q_ItemComissaoAfterOpen(db::Dataset& d);

  void DBEdit11Exit();
  void DBEdit1Exit();
  void DBEdit4Exit();
  void DBEdit3Exit();
  void DBEdit6Exit();
  void DBEdit5Exit();
  void B_EspeciePagamentoClick();
  void B_CategoriaClick();
  void B_CondicaoPagamentoClick();
  void B_TabelaPrecoClick();
  void B_ClienteClick();
  void b_representanteClick();

  // ---- routines ----
  // The item routines check the price table; the tests check the registry, species and derived orders.
  bool ValidaTabelaPreco();
  void atualizaSituacao();
  bool ativaConsultaSEFAZ(double categoriaPedido);
  double buscaEspecieCobrancaPadrao(double codigoEmpresa, double codigoCliente, double codigoCategoria,
                                    double sequencialCondicaoPagamento);
  bool pedidoDerivadoSemNotaAutorizada();

  // ---- customer credit and limits ----
  // The item routines ask the limits and refresh the credit when an item changes the total.
  db::Query Q_Credito_Cliente;  // the credit situation (text copied from one of the two templates)
  void atualizaCreditoCliente();
  bool UltrapassouLimiteCredito(double valorPendente, bool atualizaItem);
  bool UltrapassouLimitePedido(double valorPendente);
  bool UltrapassouLimiteDia(double valorPendente);
  void Q_Credito_ClienteAfterOpen(db::Dataset& d);
  void btnAtualizaLimiteCreditoClick();
  void B_SolicitaCreditoClick();
  // The history procedure of the replicated mode (tests replace it); answers P_ATUALIZOU.
  std::function<double(double codigoCliente, double empresa)> prcAtualizaHistCreditoCliente;
  // Seconds waited between two failed attempts of the procedure.
  int esperaTentativaMs = 1000;

  // ---- the list's save ----
  // EditorDoPedido: the order list (U_DigitacaoPedidoGravacao.cpp) runs these around its save.
  void preencheContexto(ContextoGravacao& ctx) override;
  void aplicaRecusa(const RecusaPedido& r, bool invalidaCategoria) override;
  void mostraEfeitos(const EfeitosTela& e) override;
  bool dataEntregaMarcada() const override;
  void depoisDePostar(bool dataEntregaMarcada) override;
  // The view-only switch of the unit (set by the list form's consultation, U_DigitacaoPedidoExclusao.cpp).
  static bool VisualizaPedido;

  // The search dialog's answer (tests replace it); null when cancelled.
  // params: values of the parameters the text names (bound, never pasted).
  std::function<db::Value(const QString& caption, const QString& sql, int resultField, int defaultField,
                          int defaultOperator, const db::ParamValues& params)>
      pesquisa;

  using Rotina = std::function<void(TF_DigitacaoPedidoDetalhe&)>;
  // ---- routines of other parts, typed ----
  // Filled by the item routines (src/orderitems) and the host library (src/host/Library.cpp);
  // the tests replace them.
  // A member left empty is a routine not built yet. Display refreshes are skipped while empty;
  // where the routine's effect is required (adding items, closing the order, the region and
  // agent of a customer, the distribution grid) an empty member raises RotinaNaoDisponivel.
  struct RotinasItens {  // the item grid (filled by the order items)
    std::function<void(TF_DigitacaoPedidoDetalhe&)> Q_Item_PedidoAfterScroll, atualizaPrecoMinimoItens,
        montaGridDistribuicaoRede, B_AdicionaClick;
    // The items' modify statement: with the item commission editable it also writes COMISSAO.
    std::function<void(TF_DigitacaoPedidoDetalhe&, bool alteraComissao)> escolheAtualizacaoItens;
    // Frees what the items keep on the editor; the destructor calls it while every dataset is alive.
    std::function<void(TF_DigitacaoPedidoDetalhe&)> liberaItens;
  };
  // The two header routines the item routines run through this table (src/orderitems/EditorItensPedido.cpp).
  struct RotinasCabecalho {
    Rotina HabilitaCondicaoPagamento, Visualiza_Descontos;
  };
  static RotinasItens Itens;
  static const RotinasCabecalho Cabecalho;
  // The sales team of an agent for the user (empty when none or several).
  static std::function<QString(TF_DigitacaoPedidoDetalhe&, double codigoRepresentante)> equipeVendaUsuario;
  // Screens: price-release list created hidden with the editor and freed with it,
  // the card payment history ("Tela não disponível nesta versão." by default).
  static std::function<void(TF_DigitacaoPedidoDetalhe&)> CriaLiberacaoPreco;
  // The price-table search text ("L": the list); by default the customer's tables, or the agent's.
  static std::function<QString(TF_DigitacaoPedidoDetalhe&, const QString& tipo)> alimentaSqlTabelaPreco;
  static std::function<void(TF_DigitacaoPedidoDetalhe&)> LiberaLiberacaoPreco;
  static std::function<void(TF_DigitacaoPedidoDetalhe&)> AbreHistoricoPagamento;
  // The credit-request editor for the order's customer (CODIGO_CLIENTE); empty while that
  // screen is not plugged in, and "Solicitar Crédito" then stays disabled.
  static std::function<void(TF_DigitacaoPedidoDetalhe&, double codigoCliente)> SolicitaCredito;

  // ---- closing, reopening and enabling (U_DigitacaoPedidoFechamento.cpp) ----
  // The item routines count the stored items, enable the payment condition and refresh the
  // discounts; the tests close, reopen and enable through these.
  void B_FecharPedidoClick();
  void B_GravaClick();
  void btnHabilitaPedidoClick();
  void btnSituacaoPagamentoClick();
  void validaPedidoCliente();
  void ValidaFecharAutomatico();
  bool possuiPedidosDistribuidos();
  double QuantidadeItensPedido(double seqPedido);
  void HabilitaCondicaoPagamento();
  void Visualiza_Descontos();
  // ---- further header fields (U_DigitacaoPedidoCampos.cpp) ----
  // Handlers the tests drive; the item routines run DBEdit9Exit.
  void Q_ClienteAfterOpen();
  void b_EquipeVendaClick();
  void SpeedButton4Click();
  void b_nota_devClick();
  void OstrelDBDateTimeEdit1Enter();
  void OstrelDBDateTimeEdit1Exit();
  void OstrelDBDateTimeEdit1Change();
  void check_enderecoprincipalClick();
  void check_outroClick();
  void DBLookupComboBox2Exit();
  void B_Local_EntregaClick();
  void MainTableNewRecord();
  void defineRegiaoAgenteCliente();
  void dbEquipeVendaExit();
  void DBEdit9Exit();
  void b_secaoClick();
  void DBEdit14Exit();
  void b_portoClick();
  void DBEdit15Exit();
  void DBNotaDevolucaoExit();
  void ValidaIndiceDolar();
  void registraOcorrenciaCliente(const QString& texto, const db::Value& codigoCliente,
                                 const QString& usuarioConfirmacao);
  // The re-invoicing item panel is shown (an order of a return bulletin).
  bool refaturamentoVisivel() const;
  // The card checkout of the payment link; each call answers "OK" or the service's message.
  class CheckoutPedido {
   public:
    virtual ~CheckoutPedido() = default;
    virtual std::string CriarLinkPagamento(const std::string& idPedido, std::string& json) = 0;
    virtual std::string AtualizarLinkPagamento(const std::string& idPedido, std::string& json) = 0;
    virtual std::string ExcluirLinkPagamento(const std::string& idPedido, std::string& json) = 0;
  };
  // Empty while the card service is not plugged in (a card order then cannot be closed).
  static std::function<std::unique_ptr<CheckoutPedido>()> CriaCheckout;
  // The supervisor confirmation: the confirmed login, nothing when not confirmed.
  static std::function<std::optional<QString>(TF_DigitacaoPedidoDetalhe&)> ConfirmaSupervisor;
  // The reason dialog of the enabling: the typed reason, nothing when cancelled.
  static std::function<std::optional<QString>(TF_DigitacaoPedidoDetalhe&)> PedeMotivoSintegra;
  // The commercial agreements that apply to the order (its own, then its chain's), on the discount tab.
  db::Query Q_CondicaoDesconto;

  // The list, the order's row and the optional routine runner: the item routines and the manifests.
  TF_DigitacaoPedido& lista() const;
  // The data sources the panels' forms name by role (the tests bind each panel with them).
  ui::DataSourceRoles papeisDados();
  void opcional(const Rotina& r);
  db::Dataset& pedido() const;

 private:
  friend void AbreDetalhePedido(TF_DigitacaoPedido& lista, bool novo);
  // ---- datasets, fields and routines only the editor's own units use ----
  ui::DataSource DSQ_Item_Pedido;
  db::Query Q_Entidade;
  db::Query Q_LocalEntrega;
  ui::DataSource DS_LocalEntrega;
  db::Query Q_ModalidadePadrao;
  ui::DataSource DS_ModalidadePadrao;
  db::Query Q_ValidaBotaoSolicitaCredito;
  db::Query Q_LogoAnaliseCredito;  // the customer's credit supplier's logo
  db::Query Q_BuscaSituacao;
  ui::DataSource DS_HistoricoReentrega;
  ui::DataSource DS_ItemComissao;
  ui::DataSource DS_ItemDistribuicaoRede;
  QString v_UF_Cliente, vUf_Cliente;
  double vCodigoRepresentanteConectado = 0;
  bool permiteFechar = true;
  bool FConsultaRomaneio = false, FEdicaoDoRomaneio = false;
  int qtd_item_expedido = 0;  // items marked expedited with nothing expedited
  // The database no longer answers this session.
  static bool sessaoPerdida();
  void atualizaCorSituacaoPedido();
  ui::DataSource DS_Credito_Cliente;
  db::Query Q_Pedidos_Dia;      // the customer's other orders of the day
  void exibeLimitesRede();
  void ajustaPainelSituacaoCliente();
  void ajustaBotaoSolicitaCredito();
  void mostraLogoAnaliseCredito(const db::Value& codigoCliente);
  void validaValorMinimoEspecie();
  void atualizaBotaoFechar();
  void validaFechamentoPedido();
  void reabrePedido();
  bool GeraSuperLinkCartao();
  bool ExcluiSuperLinkCartao();
  void configuraAbasCategoria();
  void ligaCamposCabecalho();
  // The one sales team of the agent (0: any member) that the user belongs to; empty when none or several.
  QString equipeVendaDoUsuario(double codigoRepresentante);
  void mostraLocalEntrega(bool doRegistro);
  void reabreLocaisEntrega(int localEntrega);
  void exibeNumeracaoReservada();
  void verificaOrdemTransferencia();
  void bloqueiaPedidoOrdemTransferencia();
  // The price tables offered for the order ("L": the search list): the customer's own, else the agent's.
  QString sqlTabelasPreco(const QString& tipo);
  ui::DataSource DS_CondicaoDesconto;
  void abreCondicaoDesconto();
  void exige(const Rotina& r, const char* nome);

  struct Paineis;
  std::unique_ptr<Paineis> paineis_;
  // The controls only the editor's own units use, pointing into the panels' forms.
  struct Controles {
    QToolButton* B_FecharPedido = nullptr;
    QFrame* Panel7 = nullptr;
    ui::DbText* DBText13 = nullptr;
    ui::DbText* txtSituacaoPedido = nullptr;
    QFrame* Panel_Agente_Cliente = nullptr;
    ui::DbText *DBText17 = nullptr, *DBText14 = nullptr, *DBText15 = nullptr, *dbCriacao = nullptr;
    QFrame* Panel_Abaixo_DbEdits = nullptr;
    QFrame* Panel_EquipeVenda = nullptr;
    ui::DbText* DBText31 = nullptr;
    QToolButton* b_EquipeVenda = nullptr;
    ui::DbText* DBText16 = nullptr;
    ui::DbText* DBText2 = nullptr;
    QFrame* Panel_Secao = nullptr;
    ui::DbEdit* DBEdit9 = nullptr;
    ui::DbText* DBText30 = nullptr;
    QToolButton* b_secao = nullptr;
    QFrame* Panel_Categoria_Tabela_Condi_Esp = nullptr;
    QFrame* Panel4 = nullptr;
    ui::DbEdit* DBEdit3 = nullptr;  // category
    ui::DbText* DBText1 = nullptr;
    QToolButton* B_Categoria = nullptr;
    ui::DbEdit* DBEdit5 = nullptr;  // price table
    ui::DbText* DBText3 = nullptr;
    QToolButton* B_TabelaPreco = nullptr;
    ui::DbEdit* DBEdit6 = nullptr;  // payment condition
    ui::DbText* DBText4 = nullptr;
    QToolButton* B_CondicaoPagamento = nullptr;
    ui::DbEdit* DBEdit11 = nullptr;  // collection species
    ui::DbText* DBText5 = nullptr;
    QToolButton* B_EspeciePagamento = nullptr;
    ui::DbEdit* DBNotaDevolucao = nullptr;
    ui::DbText* DBtDev = nullptr;
    QToolButton* b_nota_dev = nullptr;
    QFrame* pnlDataEntrega = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    ui::DbDateEdit* OstrelDBDateTimeEdit1 = nullptr;

    QWidget* Tab_Produto = nullptr;
    ui::DbDateEdit* cxDBDateEdit1 = nullptr;
    QGroupBox* gbQtdeNegociadaMixProduto = nullptr;
    ui::DbText* DBText9 = nullptr;
    QFrame* gbAdicionaItensBO = nullptr;
    QWidget* TabSheet1 = nullptr;
    ui::DbEdit *DBEdit2 = nullptr, *DBEdit7 = nullptr, *DBEdit8 = nullptr;
    QWidget* Tab_LocalEntrega = nullptr;
    QFrame* pnlOrdem = nullptr;
    ui::DbEdit* DBEdit10 = nullptr;
    QFrame* panelPedidoCliente = nullptr;
    ui::DbEdit *DBEdit12 = nullptr, *DBEdit16 = nullptr;
    QFrame* pnlNumeroReservado = nullptr;
    ui::DbText *dbtnumres = nullptr, *dbEdtSerieRes = nullptr;
    QTabWidget* PgC_LocalEntrega = nullptr;
    QWidget *TbS_Local = nullptr, *TbS_HistoricoReentrega = nullptr;
    QLabel *lb_bairro_local_entrega = nullptr, *lb_cidade_local_entrega = nullptr, *lb_cep_local_entrega = nullptr,
           *lb_uf_local_entrega = nullptr;
    ui::DbLookupCombo* DBLookupComboBox2 = nullptr;
    QCheckBox *check_enderecoprincipal = nullptr, *check_outro = nullptr;
    QToolButton* B_Local_Entrega = nullptr;  // search of the customer's delivery places
    ui::DataGrid* cxGrid_HistoricoReentrega = nullptr;
    QWidget* TabFretes = nullptr;
    ui::DbLookupCombo* dblkModalidadeFrete = nullptr;
    ui::DbCheckBox* chkCobrarFrete = nullptr;
    QLabel* lblValorFrete = nullptr;
    ui::DbEdit* edtValorFrete = nullptr;
    QWidget* Tab_Exp = nullptr;
    ui::DbEdit* DBEdit14 = nullptr;
    ui::DbText* DBText7 = nullptr;
    QToolButton* b_porto = nullptr;
    QWidget* tabRemessaContaOrdem = nullptr;
    ui::DbEdit* DBEdit15 = nullptr;
    ui::DbText* DBText8 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    ui::DbMemo* DBMemo6 = nullptr;
    QLabel* tabRemessaContaOrdemPanelSituacaoSEFAZ = nullptr;  // the consignment customer was inactive at the registry
    QWidget* tabComissao = nullptr;
    ui::DataGrid* cxGridComissao = nullptr;

    QGroupBox* gbSituacaoCliente = nullptr;
    QLabel* Label20 = nullptr;
    QPushButton* B_SolicitaCredito = nullptr;
    QFrame* pnlSituacaoPagamento = nullptr;
    QPushButton* btnSituacaoPagamento = nullptr;
    QPushButton* btnAtualizaLimiteCredito = nullptr;
    // the credit figures: the customer's (…C) or, for a chain, the head office's (…R)
    QFrame* pnlSituacao = nullptr;
    ui::DbText *dbLimiteCreditoC = nullptr, *dbTolLimiteCreditoC = nullptr, *dbDebitoC = nullptr, *dbSaldoC = nullptr,
               *dbLimitePedidoC = nullptr, *dbPedPendenteC = nullptr;
    ui::DbText *dbLimiteCreditoR = nullptr, *dbTolLimiteCreditoR = nullptr, *dbDebitoR = nullptr, *dbSaldoR = nullptr,
               *dbLimitePedidoR = nullptr, *dbPedPendenteR = nullptr;
    QFrame* pnlVencimentos = nullptr;
    ui::DbText* dbSitVencimento = nullptr;
    ui::DbMemo* dbObsAtualizacaoLimiteCredito = nullptr;
    QFrame* pnlLogoAnaliseCredito = nullptr;
    QLabel* imgFoto = nullptr;  // the credit supplier's logo
    QGroupBox* gbConsultaSefaz = nullptr;
    QLabel* txtSituacaoConsultaSefaz = nullptr;
    QPushButton* btnHabilitaPedido = nullptr;
    QFrame* pnObervacao = nullptr;
    QGroupBox *gbObservacaoPedido = nullptr, *gbObservacaoExpedicao = nullptr, *gbObservacaoCorpoNota = nullptr,
              *gbObservacaoFaturamento = nullptr;
    ui::DbMemo *DBMemo5 = nullptr, *DBMemo1 = nullptr, *DBMemo2 = nullptr, *DBMemo3 = nullptr;
    // The discount tab and its fields (built with the discount routine).
    QWidget* TabDescontos = nullptr;
    QLabel *lblDescontoPromocional = nullptr, *lblDescontoFinanceiro = nullptr, *lblDescontoEspecial = nullptr,
           *lblPercPromocional = nullptr, *lblPercFinanceiro = nullptr, *lblPercEspecial = nullptr,
           *lblNotaSuframa = nullptr;
    ui::DbEdit *edtDescontoPromocional = nullptr, *edtDescontoFinanceiro = nullptr, *edtDescontoEspecial = nullptr;
    ui::DataGrid* cxGridCondicaoDesconto = nullptr;
  };
  Controles ui_;
  void montaPaineis();
  void preparaConsultas();
  void ligaEventos();
  // Each panel's unit wires its own controls.
  void ligaPartes();
  void ligaCondicoes();
  void ligaCredito();
  void ligaEntrega();
  // The list that opened the editor; cleared when the list goes first (a manifest frees both).
  QPointer<TF_DigitacaoPedido> lista_;
  // The list's new-record handler before this editor linked itself in, put back when it goes.
  std::function<void(db::Dataset&)> anteriorNewRecord_;
  bool ligouNewRecord_ = false;
  // The show: the order's data read, its facts, every field's state applied (U_DigitacaoPedidoDetalhe_Exibicao.cpp).
  void carregaExibicao(FatosCamposPedido& fatos);
  void leParametros();
  void reiniciaProntidao();
  void leUsuario();
  void preencheAgenteDoUsuario();
  void reabreCliente();
  // The facts of the order's row and the editor's settings, read from memory only.
  FatosCamposPedido fatosPedido() const;
  void lePedido(FatosCamposPedido& f) const;
  void leCategoria(FatosCamposPedido& f);
  void leNumeracao(FatosCamposPedido& f) const;
  void leExibicao(FatosCamposPedido& f);
  void leSituacao(FatosCamposPedido& f);
  void aplicaCampos(const CamposPedido& campos);
  void aplicaAbasCategoria(const AbasCategoria& abas);
  void limpaAbasCategoria(const AbasCategoria& abas);
  void aplicaBotaoFechar(const BotaoFechar& b);
  void aplicaSituacao(const CamposPedido& campos);
  void gravaObservacoesPedido();
  bool multiTabela_ = false;
  // Read by the show set-up: freight shown to the user, the invoicing method and form.
  bool usuarioVeFrete_ = false;
  QString calculoFaturamento_, formaFaturamento_;
  void aplicaSomenteVisualizacao(const CamposPedido& campos);
  void aplicaSituacaoPedido();
  void buscaModalidadeFretePadrao();
  void ajustaAlturaCabecalho();
  void habilitaDataEntrega();
  void avancaSeCompleto();
  void abreEntradaItens();
  void somenteLeituraTotal();
  void habilitaTudo(bool on);
  void setCampoHabilitado(QWidget* campo, QWidget* botao, bool on);
  db::Value par(const char* nome) const;
  QString origem() const;
  bool inserindo() const;
  bool editando() const;
  bool derivado() const;
  db::Value val(const char* nome) const;
  void setVal(const char* nome, const db::Value& v);
  void abreLocalEntrega();
  void contaEspeciesCliente();
  // The customer's exit (DBEdit4), step by step.
  void confereClienteDoAgente(double regiao);
  void carregaClienteEscolhido(double regiao);
  bool leClienteEscolhido();
  void propoeRegiaoDoCliente();
  void propoeCategoria();
  void avancaAposCliente();
  void propoeCondicao();
  void escolhe(const char* coluna, const db::Value& v);
  void propoeTabela();
  void verificaEnderecoCliente();
  void aplicaModoTabela(const db::Value& tipoQtde, const db::Value& variacao);
  // The categories of the agent, the customer or both; `ativas` keeps only active ones.
  QString sqlCategorias(const QString& extra, bool ativas = true) const;
  void propoeEspecie();
  void preencheEspecie(const db::Value& id, const db::Value& descricao, const db::Value& tipo, const db::Value& valida,
                       const db::Value& minimo);
  bool podeFocar(QWidget* w) const;
  // While the customer exit proposes the terms, the exits it runs leave the item entry to it.
  bool adiaAvanco_ = false;
};

extern TF_DigitacaoPedidoDetalhe* F_DigitacaoPedidoDetalhe;

// Opens the editor on the list form's current order (edit state) or on a new
// order, modally; frees it afterwards. Registered as the list's hooks.
void AbreDetalhePedido(TF_DigitacaoPedido& lista, bool novo);
// Installs AbreDetalhePedido into TF_DigitacaoPedido's editor hooks.
void RegistraDetalhePedido();

}  // namespace varno::orders
