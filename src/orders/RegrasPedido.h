#pragma once
// The order header's save rules, its tax-registry status and the customer's limits, as
// functions over the row's values that return a verdict. The list form's dataset events and
// the editor only gather the values, show the verdict and move the focus.
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/db/DateTime.h"
#include "platform/db/Value.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/Recusa.h"

namespace varno::db {
class Dataset;
}

namespace varno::orders {

// Where the editor puts the focus after a refusal.
enum class CampoPedido {
  Nenhum,
  Categoria,        // DBEdit3
  EquipeVenda,      // dbEquipeVenda
  Agente,           // DBEdit1, else PageControl1
  EspecieCobranca,  // DBEdit11, enabled and white
  Porto,            // page 5 of PageControl1, DBEdit14
  NotaDevolucao,    // DBNotaDevolucao
  DataEntrega,      // ticks CheckBox1, then the delivery date
};

// A refused save, in the shape every rule book returns: the box to show (none when silencioso),
// where the focus goes, its caption, a question that stops only on No. What the editor must
// remember besides (the category asked again) is the rule's, not the refusal's.
using RecusaPedido = ui::Recusa<CampoPedido>;

inline RecusaPedido recusa(ui::MsgKind tipo, const QString& mensagem, CampoPedido foco = CampoPedido::Nenhum) {
  RecusaPedido r;
  r.tipo = tipo;
  r.mensagem = mensagem;
  r.foco = foco;
  return r;
}

// The header row being posted: its values, the values as read, and whether it is new.
struct LinhaPedido {
  bool inserindo = false;
  std::map<std::string, db::Value> atual, antigo;

  static LinhaPedido de(const db::Dataset& d);
  // Writes back the columns that differ from the dataset's (columns it lacks are skipped).
  void aplicaEm(db::Dataset& d) const;

  db::Value v(const std::string& coluna) const;
  double f(const std::string& coluna) const;  // null -> 0
  QString s(const std::string& coluna) const;  // null -> ""
  bool vazio(const std::string& coluna) const;  // null or blank text
  void set(const std::string& coluna, const db::Value& valor) { atual[coluna] = valor; }
  // A column changed when its value differs from the one read; a new row has no old values,
  // so only what the rules call "changed" in edit state is asked here.
  bool mudou(const std::string& coluna) const;
};

// Same value for the rules: numbers compare as numbers, texts as texts, null only with null.
bool MesmoValor(const db::Value& a, const db::Value& b);

// What the rules read besides the row: the list form's company, parameters and rights, and
// the editor's settings (defaults when no editor is open).
struct ContextoGravacao {
  QString filtroDigitacao;        // vFiltro_digitacao_pedido
  double empresaCombo = 0;        // ComboEmpresa
  double empresaSelecionada = 0;  // Q_Empresa's current row
  QString origem;                 // "CA", "CO", "BO"
  QString tituloLista;            // the list form's caption
  // Q_VerificaPermissao
  double visualizarPedidos = 0, visualizarRegioes = 0;
  // Q_Parametros
  double validarDuplicidade = 0, tabelaDescentralizada = 0, buscaEspecieCobrancaVenda = 0, layoutExportacao = 0;
  QString utilizaPedidoPlataforma;  // global configuration
  // the editor
  int especiePagamentoCliente = 0;
  double promocionalAte = 0, especialAte = 0, financeiroAte = 0;
  bool modificaItem = false;
  // What the editor's panels stand for (the editor shows them on these grounds).
  bool reservaNumeroNota = false;   // the category reserves the invoice number (pnlNumeroReservado)
  bool exigeNotaDevolucao = false;  // the category asks for the return invoice (pnlNotaDevolucao)
  bool pedidoExportacao = false;    // a customer abroad or an export category (Tab_Exp)
  int itensPedido = 0;
  bool tabelaAlteravel = false;     // the price table may still be chosen (B_TabelaPreco)
  db::Value localEntrega;  // SEQUENCIAL_LOCAL_ENTREGA of the delivery-place combo (null: none)
  std::function<bool(double categoria)> ativaConsultaSEFAZ;
  std::function<bool()> ultrapassouLimiteCredito;  // UltrapassouLimiteCredito(0, False)
  std::function<bool()> ultrapassouLimitePedido;   // UltrapassouLimitePedido(0)
  // consultaSituacaoSefaz(customer, company): 'H', 'B' or 'N'
  std::function<QString(double cliente, double empresa)> consultaSituacaoSefaz;
};

// What the editor shows of a save's registry checks (nothing set: leave as it is).
struct EfeitosTela {
  std::optional<QString> situacaoSefaz;  // txtSituacaoConsultaSefaz's text and btnHabilitaPedido
  std::optional<bool> painelRemessa;     // tabRemessaContaOrdemPanelSituacaoSEFAZ
};

// ---- single rules (tested as tables) ----

// 'F' for freight modalities 1, 2 and 4; 'C' for any other (0, 3, 9, none).
QString TipoFrete(const db::Value& modalidade);

// The discount ceilings of the editor (0 = none).
std::optional<RecusaPedido> VerificaDescontos(double promocional, double especial, double duplicata, double promocionalAte,
                                        double especialAte, double financeiroAte);

// Freight charged to the customer only with modalities 0 and 3.
std::optional<RecusaPedido> VerificaCobrancaFrete(const db::Value& modalidade, const db::Value& cobrarFreteVenda);

// The information of a customer without a sales region.
QString MensagemClienteSemRegiao();

// The latest day a delivery may have: business days through prorroga (the next business day
// on or after a day), else calendar days.
db::DateTime LimiteEntrega(db::DateTime emissao, int dias, const QString& tipoDias,
                           const std::function<db::DateTime(db::DateTime)>& prorroga);
// The delivery-date check after the post. No maximum configured (null): no check.
std::optional<RecusaPedido> VerificaDataEntrega(const db::Value& emissao, const db::Value& entrega,
                                          const db::Value& diasMaximo, const QString& tipoDias,
                                          const std::function<db::DateTime(db::DateTime)>& prorroga);

// ---- the rule book (RegrasPedidoGravacao.h) ----

// The reserved invoice number of the order: its rows are replaced by the one of the row's series
// and number; a number another order holds is refused with that order's reason.
std::optional<RecusaPedido> GeraRegistroNumeroReservado(const LinhaPedido& linha);

// The consignment customer's status on the row (SITUACAO_SEFAZ_REMESSA); returns whether the
// editor's warning panel shows.
bool ConsultaRemessa(LinhaPedido& linha, const ContextoGravacao& ctx);

// ---- tax-registry status ----

// The status letter of a registry answer: 0 and 2 enabled ('H'), 1 not enabled ('B'), -1 enabled
// only when the registry itself answered (a status came), else not checked ('N'), like any
// other result.
QString SituacaoRegistro(int resultado, bool registroRespondeu);
// The text the editor shows for a status letter.
QString TextoSituacaoSefaz(const QString& situacao);
// The occurrence's file name: the CNPJ's digits, the day as DDMMYYYY and ".xml".
QString NomeArquivoRegistro(const QString& cnpj, db::DateTime dia);

// ---- customer limits ----

// The per-order limit: the customer's when above 0; when exactly 0 the head office's when above
// 0; otherwise none (0).
double LimitePorPedido(double limitePedido, double limitePedidoRede);
// The order's total plus the pending amount above the limit (equal passes; no limit: False).
bool ExcedeLimitePedido(double limite, double valorTotal, double valorPendente);
// The day's other orders plus this one above the limit. Once the others reach the limit,
// anything more is refused.
bool ExcedeLimiteDia(double limite, double totalDia, double valorTotal, double valorPendente);
// The credit check: only when the category and the customer both block by limit.
bool ExcedeCredito(double bloqueioCategoria, double bloqueioCliente, double valorPendente, double disponivel);

// Heights of the customer-situation panel: the due-date panel holds the credit-request button
// (35, or 35 less the button when the button is hidden), the figures take 116, and the group box
// the payment-state and due-date panels (each when shown, at the height they were given) around
// a fixed 168.
struct AlturasPainelCliente {
  int vencimentos = 0;
  int situacao = 0;
};
AlturasPainelCliente AlturasPainelSituacaoCliente(bool botaoSolicitaVisivel, int alturaBotaoSolicita);
int AlturaGrupoSituacaoCliente(bool pagamentoVisivel, int alturaPagamento, bool vencimentosVisivel,
                               int alturaVencimentos);

}  // namespace varno::orders
