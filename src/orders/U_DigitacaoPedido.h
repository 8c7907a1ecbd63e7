#pragma once
// The sales-order list of one company, and the holder of the current order for
// the order screens: whoever edits an order is given this form's MainTable.
// The manifest editor creates the form hidden (only its creation runs), marks
// origem "CO", fills the search markers and opens MainTable for one order.
//
// The order editor and the list's actions are other screens; where the list
// opens them it goes through the replaceable hooks below.
//
// The layout is in form files: the filter panel (U_DigitacaoPedidoFiltros.ui) with the
// search row in it (U_DigitacaoPedidoPesquisa.ui), and the grids (U_DigitacaoPedidoGrades.ui).
// The form's construction and the order row's events are in U_DigitacaoPedido.cpp, the search
// in U_DigitacaoPedidoPesquisa.cpp, the header's save in U_DigitacaoPedidoGravacao.cpp, the
// grids and the list's gestures in U_DigitacaoPedidoGrade.cpp.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "forms/C_EntryGrid5.h"
#include "orders/RegrasPedido.h"
#include "platform/db/DateTime.h"
#include "platform/db/Query.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/FormBinding.h"

class QCheckBox;

namespace varno::lookup {
class TF_SEFAZ;
}

namespace varno::orders {

// What the header's save asks of the order editor open on the list's MainTable. The editor
// registers itself on the list that opened it (TF_DigitacaoPedido::editor) for its lifetime.
class EditorDoPedido {
 public:
  virtual ~EditorDoPedido() = default;
  // The editor's settings the save rules read (ceilings, panels, limits, registry request).
  virtual void preencheContexto(ContextoGravacao& ctx) = 0;
  // Moves the focus (and the states) a refusal names.
  virtual void aplicaRecusa(const Recusa& r) = 0;
  // Shows the registry statuses the save's rules found (also when a later rule refused).
  virtual void mostraEfeitos(const EfeitosTela& e) = 0;
  // CheckBox1 ("Data Entrega") is ticked: the delivery date is checked after the post.
  virtual bool dataEntregaMarcada() const = 0;
  // After a validated post: the price table is fixed; without delivery date the agent takes the focus.
  virtual void depoisDePostar(bool dataEntregaMarcada) = 0;
};

// ---- pieces of the list search that need neither widgets nor a database ----

// Search fields of ComboCampo and operators of ComboOperador, by index.
enum CampoPesquisa {
  cpNumeroPedido = 0,
  cpCategoria = 1,
  cpRomaneio = 2,
  cpCliente = 3,
  cpCnpjCpf = 4,
  cpEquipeVenda = 5,
  cpRegiaoVenda = 6,
};
enum OperadorPesquisa {
  opContendo = 0,
  opIniciado = 1,
  opFinalizado = 2,
  opIgual = 3,
  opMenor = 4,
  opMenorIgual = 5,
  opMaior = 6,
  opMaiorIgual = 7,
  opDiferente = 8,
};

// The search condition of one field: the text inserted at `marcador` (the value
// is never part of it: it goes to the parameter PESQUISA as `valor`).
struct CondicaoPesquisa {
  QString marcador;  // "/*FILTRO_PEDIDO*/", "/*FILTRO*/" or "/*FILTRO_ROMANEIO*/"
  QString texto;     // e.g. " AND CODIGO_CLIENTE = :PESQUISA"
  QString valor;     // bound to :PESQUISA
};
// Nothing when the trimmed value is empty or the field/operator is unknown.
std::optional<CondicaoPesquisa> MontaCondicaoPesquisa(int campo, int operador, const QString& valor);

// The characters "0" to "9" of a text.
QString SomenteDigitos(const QString& texto);

// First and last day of a period of ComboPeriodo (0 "Hoje" ... 6 "Periodo
// Personalizado") counted from the server's day; weeks begin on Monday.
std::pair<QDate, QDate> PeriodoPesquisa(int periodo, const QDate& hoje, const QDate& data, const QDate& dataFinal);

// " AND (SITUACAO_PED IN ( 'A', 'B' ) ) " for one to seven statuses, empty for none or all eight.
QString CondicaoSituacoes(const QStringList& marcadas);

// The list query as the form is designed with it (MainTableOriginal starts as this).
const char* SqlListaPedidos();
// The period condition of the list for the date kind (0 issue, 1 invoicing; params DATA, DATA_FINAL).
const char* FiltroPeriodo(int tipoData);

// What decides which of the list's controls are enabled or shown.
struct EstadoLista {
  bool comLinha = false;           // the list is open on an order
  bool cancelado = false;          // that order is cancelled
  bool romaneioExpedido = false;   // it is on a manifest already sent to the warehouse
  bool comContrato = false;        // it belongs to a contract
  bool alteracaoRecusada = false;  // opening it for a change was refused
  bool direitoCancelar = false;    // the user's CANCELAR_PEDIDO
  bool liberaPreco = false;        // the user's PERMITE_LIBERAR_PRECO_VENDA
  bool pesquisaPorChave = false;   // the search holds an order or manifest key
  int campoPesquisa = cpNumeroPedido;
  int periodo = 0;                 // ComboPeriodo
  bool operator==(const EstadoLista&) const = default;
};
struct ControlesLista {
  bool cancela = false;                // B_Cancela enabled
  bool altera = false;                 // B_Altera enabled
  std::optional<bool> gerarRomaneio;   // B_GerarRomaneio enabled; none without an order (it stays)
  bool filtrosPeriodo = true;          // the period and status filters enabled
  bool pesqCliente = false, pesqEquipeVendas = false, pesqRegiaoVenda = false;  // their search panels shown
  bool datasPersonalizadas = false;    // pnData shown
  bool aguardandoLiberacao = false;    // pnl_aguardando_liberacao_preco shown
  bool operator==(const ControlesLista&) const = default;
};
ControlesLista ControlesDaLista(const EstadoLista& e);

// What "&Altera" weighs before the editor opens an order of the list screen.
struct PedidoParaAlterar {
  QString condicaoPedido;          // CONDICAO_PEDIDO
  double modoEmbarque = 0;         // items in bulk mode (MODO_EMBARQUE count)
  QString catgNecessitaAprovacao;  // 'S' when the category needs approval
  QString situacao;                // SITUACAO
  QString situacaoPed;             // SITUACAO_PED
  double alteraPedidoAprovado = 0; // the user's ALTERA_PEDIDO_APROVADO
  double alterarPedidos = 0;       // the user's ALTERAR_PEDIDOS
};
// The warning that refuses the change, or nothing when the user may change the order.
std::optional<QString> RecusaAlteracaoPedido(const PedidoParaAlterar& p);

class TF_DigitacaoPedido : public forms::TF_EntryGrid5 {
  Q_OBJECT
 public:
  explicit TF_DigitacaoPedido(QWidget* parent = nullptr);
  ~TF_DigitacaoPedido() override;

  // ---- components ----
  db::Query Q_Empresa;
  ui::DataSource DsQ_Empresa;
  db::Query Q_Parametros;
  db::Query Q_VerificaPermissao;
  db::Query Q_Funcionario;
  db::Query Q_ItemPedido;
  ui::DataSource DS_ItemPedido;
  db::Query Q_Observacoes;  // the order's seven notes; each post is applied at once
  ui::DataSource DS_Observacoes;
  db::UpdateSql UPD_Observacoes;

  // The controls are in the form files U_DigitacaoPedidoFiltros.ui, U_DigitacaoPedidoPesquisa.ui and
  // U_DigitacaoPedidoGrades.ui; they are reached by name (componentRef<QComboBox>("ComboCampo")).
  // The data sources the grids' form names by role.
  ui::DataSourceRoles papeis();

  // ---- public fields ----
  bool novo = false;
  bool altera = false;
  double CODIGO_CLIENTE_REFATURAMENTO = 0;
  int vGerarRomaneioPedido = 0;
  QString origem;  // "CA" list screen, "CO" consultation from a manifest, "BO" re-invoicing
  QString MainTableOriginal;
  QString usuarioInclusaoRomaneio;
  db::DateTime dataInclusaoRomaneio;
  bool validarGravacaoPedido = true;
  QString vCalculoFaturamento;
  bool vExibirQtdeNegociadaMixProduto = false;
  bool vQtdeNegociadaPorItem = false;
  bool ProcessoSimplificadoExpedicaoManual = false;
  bool ChamadaTelaDetalhe = false;
  // The editor open on MainTable (set by the editor itself; null when none).
  EditorDoPedido* editor = nullptr;
  // The hidden tax-registry form this form owns (also published as lookup::F_SEFAZ).
  lookup::TF_SEFAZ* sefaz() const { return sefaz_; }

  // ---- routines of the screens that put orders on manifests ----
  QString EqpVenda() const;
  QString RegVenda() const;
  bool ValidaTipoFretePedidoRomaneio(double pSequencialRomaneio);
  bool validaClienteInadimplenteRomaneio(double codigoCliente, double codigoEmpresa);
  void setFiltroDigitacaoPedido(const QString& tipo);
  QString filtroDigitacaoPedido() const { return vFiltro_digitacao_pedido; }

  // The manifest editor's consultation of one order: origem "CO", MainTable rebuilt
  // from MainTableOriginal with the issue-date and order-key conditions, its
  // parameters set and opened.
  void ConsultaPedidoRomaneio(double codigoEmpresa, double sequencialPedido, double regiaoVenda,
                              const db::DateTime& dataEmissao);

  void BuscaPermissaoUsuario();
  void verificaTodasSituacoes();
  // The alerts shown when a new order starts (information only).
  void verificaPedidoPedentes();
  void verificaPedidoEntregaFutura();
  // The company of ComboEmpresa (0 when none).
  double empresaSelecionada() const;
  void selecionaEmpresa(double codigoEmpresa);
  // The first and last day of the personalised period (Data, DataFinal).
  QDate dataInicial() const;
  QDate dataFinal() const;
  // "&Cancela" enabled as the current order and the user's right allow.
  void atualizaBotaoCancela();

  // ---- handlers ----
  void FormShow();
  void B_LocalizaClick();
  void ComboEmpresaCloseUp();
  void ComboCampoCloseUp();
  void ComboPeriodoCloseUp();
  void Word_SearchChange();
  void Word_SearchEnter();
  void Word_SearchExit();
  void cbSituacoesClick();
  void cbSituacaoClick(QCheckBox* box);
  void cb_somente_aguardando_liberacaoClick();
  void cxButton1Click();
  void btnPesquisaClienteClick();
  void btnPesqEquipeVendasClick();
  void btnPesqRegiaoVendaClick();
  void MainTableAfterOpen(db::Dataset& d);
  void MainTableAfterInsert(db::Dataset& d);
  void MainTableBeforeDelete(db::Dataset& d);
  void MainTableAfterCancel(db::Dataset& d);
  // The header's rule book (gate: a selection-mark post or validarGravacaoPedido False runs nothing).
  void MainTableBeforePost(db::Dataset& d);
  // The delivery-date check after a validated post.
  void MainTableAfterPost(db::Dataset& d);
  // Records the order's reserved invoice number (refusal shown, then a silent abort).
  void geraRegistroNumeroReservado();
  // Status of the consignment customer on the current row and the editor's warning panel.
  void ConsultaClienteNotaRemessaSituacaoSEFAZ();
  // The customer's registry status ('H', 'B' or 'N') with its occurrence and blocking rows.
  QString consultaSituacaoSefaz(double codigoCliente, double codigoEmpresa);
  // What the save rules read of this form and of the open editor.
  ContextoGravacao contextoGravacao();
  void Q_ObservacoesAfterPost(db::Dataset& d);
  void Q_EmpresaAfterOpen(db::Dataset& d);
  void Q_EmpresaAfterScroll(db::Dataset& d);
  void Q_ItemPedidoBeforeOpen(db::Dataset& d);

  // ---- list actions ----
  void B_NovoClick();
  // Also run by a double click on a row and by Enter on a single found order.
  void B_AlteraClick();
  void view_PedidoCellDblClick();
  void view_PedidoFocusedRecordChanged();
  // "&Gerar Romaneio", only while the button is enabled.
  void B_CarregamentoClick();
  void b_SelecionarTodosClick() { marcaSelecao(1); }
  void b_DesmarcarTodosClick() { marcaSelecao(0); }
  void b_InverterSelecaoClick() { inverteSelecao(); }
  void b_ExpandirClick();
  void b_RetrairClick();
  void btnExportaExcelClick();
  // Rows passing the list's filter whose "Imprime" is ticked.
  int contaSelecionados();
  // Sets SELECIONA of every row (passing the filter) to the value; no header rule runs.
  void marcaSelecao(int valor);
  void inverteSelecao();
  // The search again, then back to the order (ChamadaTelaDetalhe True meanwhile).
  void pesquisaERetorna(const db::Value& sequencialPedido);
  // The audit text the last "&Altera" composed.
  const QString& logAlteracao() const { return Log; }

  // ---- other screens (replaceable; by default "Tela não disponível nesta versão.") ----
  // Opens the order editor on MainTable's current order ("&Altera" of the list).
  static std::function<void(TF_DigitacaoPedido&)> AbreAlteracaoPedido;
  // Opens the order editor on a new order ("&Novo" of the list).
  static std::function<void(TF_DigitacaoPedido&)> AbreNovoPedido;
  // The list's cancel action ("&Cancela").
  static std::function<void(TF_DigitacaoPedido&)> AbreCancelamentoPedido;
  // The list's manifest action ("&Gerar Romaneio").
  static std::function<void(TF_DigitacaoPedido&)> AbreGerarRomaneio;
  // The list's move action ("&Mover").
  static std::function<void(TF_DigitacaoPedido&)> AbreMoverPedido;
  // The list's stock-balance action ("Est&oque").
  static std::function<void(TF_DigitacaoPedido&)> AbreConsultaSaldo;
  // The list's print action ("&Imprime"); by default the base form's listing.
  static std::function<void(TF_DigitacaoPedido&)> AbreImpressaoPedidos;
  // Run first when a new order starts: the editor resets its current price index.
  static std::function<void()> ZeraIndicePedido;

 private:
  // The controls of the form files and the list's own tool buttons.
  struct Componentes;
  std::unique_ptr<Componentes> ui_;
  // The construction's steps.
  void preparaDatasets();
  void montaFiltros();
  void botoesDaBarra();
  void montaGrades();
  void colunasDosPedidos();
  void colunasDosItens();
  void ligaEventos();
  void FormCreate();

  QString SqlItemPedido;
  QString Log;
  QString vFiltro_digitacao_pedido;
  int v_controla_numeracao_pedido = 0;
  bool vSelecao = false;
  bool tipoNomeRazao_ = false;
  // The order whose change was just refused: "&Altera" stays off until another row is focused.
  db::Value alteraRecusada_;
  lookup::TF_SEFAZ* sefaz_ = nullptr;

  void abreParametros();
  void marcaOrigemPedido(db::Dataset& d);
  void habilitaFiltrosPeriodo();
  void carregaItensPedidos();
  // The state the list's controls follow, read from the form.
  EstadoLista estadoLista();
  bool pesquisaPorChave() const;
  QList<QCheckBox*> caixasSituacao() const;
  void keyDown(QWidget* target, QKeyEvent* event, bool& handled);
  void pesquisaValor(const QString& sql);
};

extern TF_DigitacaoPedido* F_DigitacaoPedido;

}  // namespace varno::orders
