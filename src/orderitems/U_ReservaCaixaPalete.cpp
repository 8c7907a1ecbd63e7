// Box and pallet reservations of an order item.
#include "orderitems/U_ReservaCaixaPalete.h"

#include <QGroupBox>
#include <QLocale>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"
#include "orderitems/U_ReservaCaixaPalete_Sql.h"
#include "platform/db/Transacao.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/Prompts.h"

namespace varno::orderitems {

namespace {
// Truncates toward zero after a nudge of 1e-9 away from it, so a quantity that floating point left
// just short of a whole number still counts in full: 2.9999999999 gives 3, while 12.7 gives 12.
long long inteiro(double v) { return static_cast<long long>(std::trunc(v + (v >= 0 ? 1e-9 : -1e-9))); }
// Pads with zeros to at least two digits: 7 becomes "07", 0 becomes "00", and 120 stays "120".
QString doisDigitos(long long v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Only an explicit Yes counts as consent; whatever other result the prompt returns stops the
// caller's action.
bool sim(const QString& pergunta) {
  return ui::prompts().message(ui::MsgKind::Confirmation, pergunta, ui::MsgButtons::YesNo) == ui::mrYes;
}
}  // namespace

// Both quantities are cut to whole units before subtracting. With 12 ordered and 5 reserved the
// figures are "12" and "07".
FigurasReserva figurasReserva(double quantidadeItem, double totalReserva) {
  const long long falta = inteiro(quantidadeItem) - inteiro(totalReserva);
  // A covered or over-reserved item shows a plain "0", neither "00" nor a negative number: 12
  // ordered and 15 reserved gives -3, shown as "0".
  return {doisDigitos(inteiro(quantidadeItem)), falta < 1 ? QStringLiteral("0") : doisDigitos(falta)};
}

// A greedy walk in the caller's order, with no sorting and no database access. For an item of 100
// with 30 reserved, 70 are missing; pallets with 40, 50 and 20 free yield rows of 40 and 30, and
// the third is not taken.
std::vector<ReservaPallet> planoReservaPallets(double quantidadeItem, double total,
                                               const std::vector<PalletSelecionado>& selecionados) {
  std::vector<ReservaPallet> linhas;
  long long resta = inteiro(quantidadeItem) - inteiro(total);
  for (const auto& p : selecionados) {
    // Ends the walk once the item is covered. It also makes the result empty from the start when
    // the stored reservations already reach the item's quantity.
    if (resta <= 0) break;
    linhas.push_back({p.idPallet, p.quantidade <= static_cast<double>(resta) ? p.quantidade : static_cast<double>(resta)});
    // Subtracts the pallet's whole free quantity, not the part taken, so a partly used pallet
    // drives the rest below zero (30 - 50 = -20) and the next turn stops.
    resta -= inteiro(p.quantidade);
  }
  return linhas;
}

namespace {

// The leading space matters: this text is appended directly after the full stop of the refusal
// messages.
const QString kAtualize = QStringLiteral(" Atualize a lista e verifique!");

// Whole values are printed without decimals or separators, others in Brazilian format with three
// decimals: 12 gives "12", 12.5 gives "12,500".
QString quantidade(double v) {
  if (v == std::floor(v)) return QString::number(static_cast<long long>(v));
  return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 3);
}
// Keys travel as doubles; rounding to an integer before printing keeps decimals and exponent
// notation out of the messages.
QString chave(double v) { return QString::number(static_cast<long long>(std::llround(v))); }
RecusaReserva recusaReserva(const QString& mensagem) { return RecusaReserva::de(ui::MsgKind::Error, mensagem); }

}  // namespace

// Decides from the given state alone, without querying, so the caller must have filled it under
// the locks. The order of the tests picks the message when several apply: the specific causes come
// first, the general "no longer available" last.
std::optional<RecusaReserva> RecusaReservaCaixa(double idLote, const EstadoCaixa& atual) {
  // Names the box by its number, or by its key when the number is empty, as it is for a box whose
  // row was not found.
  const QString caixa = QStringLiteral("A Caixa ") + (atual.numero.isEmpty() ? chave(idLote) : atual.numero);
  const QString nada = QStringLiteral(". Nenhuma caixa foi reservada.") + kAtualize;
  // Has to be tested first, because for a missing box the other fields still hold their defaults
  // and say nothing about it.
  if (!atual.existe) return recusaReserva(caixa + QStringLiteral(" foi excluída por outro usuário") + nada);
  if (atual.reservada) return recusaReserva(caixa + QStringLiteral(" já foi reservada por outro usuário") + nada);
  if (atual.palletReservado)
    return recusaReserva(QStringLiteral("O Pallet ") + chave(atual.pallet) + QStringLiteral(" da Caixa ") +
                         atual.numero + QStringLiteral(" já foi reservado por outro usuário") + nada);
  if (!atual.oferecida) return recusaReserva(caixa + QStringLiteral(" não está mais disponível para reserva") + nada);
  return std::nullopt;
}

// The pallet counterpart of RecusaReservaCaixa: a reservation of the pallet itself is reported
// first, then its absence from the candidates, then a drop in its free units.
std::optional<RecusaReserva> RecusaReservaPallet(const PalletSelecionado& visto, const EstadoPallet& atual) {
  const QString pallet = QStringLiteral("O Pallet ") + chave(visto.idPallet);
  const QString nada = QStringLiteral(". Nenhum pallet foi reservado.") + kAtualize;
  if (atual.reservado) return recusaReserva(pallet + QStringLiteral(" já foi reservado por outro usuário") + nada);
  // Also guards the dereference below: past this line the free quantity is known to be present.
  if (!atual.disponivel) return recusaReserva(pallet + QStringLiteral(" não está mais disponível para reserva") + nada);
  // Compares with what the user saw, not with what the item needs. A pallet shown with 50 free and
  // now at 40 is refused even if only 30 were to be taken; one that gained units passes.
  if (*atual.disponivel < visto.quantidade)
    return recusaReserva(pallet + QStringLiteral(" tinha ") + quantidade(visto.quantidade) +
                         QStringLiteral(" disponíveis e agora tem ") + quantidade(*atual.disponivel) +
                         QStringLiteral(": outro usuário reservou caixas dele") + nada);
  return std::nullopt;
}

// Takes no lock, so the figure suits display only; reservaPallets counts the total again under the
// order's lock before deciding anything.
double totalReserva(double sequencialItem) {
  return db::scalar(sql::kTotalReserva, {{"SEQUENCIAL_ITEM_PEDIDO", sequencialItem}}).asFloat();
}

namespace {

// The pallets in ascending order, each locked once: two reservations never wait on each other in
// a circle (both hold only their own order before).
void travaPallets(db::Connection& c, std::vector<double> pallets) {
  // The vector was passed by value, so sorting and removing duplicates leaves the caller's list
  // alone. Keys 7, 3, 7 and 0 end up as locks on 3 and then 7, with 0 treated as no pallet.
  std::sort(pallets.begin(), pallets.end());
  pallets.erase(std::unique(pallets.begin(), pallets.end()), pallets.end());
  for (double p : pallets)
    if (p != 0) db::scalar(c, sql::kTravaPallet, {{"ID_PALLET", p}});
}

// The dialog's candidate statement restricted to one key: the values of `campo` (no row: no longer
// offered).
db::Value candidato(db::Connection& c, bool pallet, double produto, double chave, const char* campo) {
  // The key condition is glued onto the end of the statement, so both candidate statements must
  // end inside a WHERE clause. That is why their ordering is kept in separate constants that the
  // dialog appends.
  const std::string texto = std::string(pallet ? sql::kCandidatosPallet : sql::kCandidatasCaixa) +
                            (pallet ? " AND TMP.ID_PALLET = :CHAVE" : " AND T.ID_LOTE_ENTRADA = :CHAVE");
  db::Value v;
  // Runs on the caller's connection, so the reading belongs to the transaction that holds the
  // locks.
  db::withQuery(c, [&](db::Query& q) {
    q.sql().setText(texto);
    q.paramByName("sequencial_produto").setAsFloat(produto);
    q.paramByName("CHAVE").setAsFloat(chave);
    q.open();
    // Without a row the value stays null, and the callers read null as "not offered". It must not
    // be confused with a quantity of 0.
    if (!q.isEmpty()) v = q.fieldByName(campo).value();
  });
  return v;
}

}  // namespace

// Works in a fixed sequence: lock the order, lock the pallets, check every box, and only then
// insert. An empty result means success.
std::optional<RecusaReserva> reservaCaixas(double sequencialItem, const std::vector<double>& caixas,
                                           db::Connection& c) {
  // An empty selection counts as success without opening a transaction or taking a lock.
  if (caixas.empty()) return std::nullopt;
  db::Transacao t(c);
  // The order's lock comes before the pallets' locks here and in reservaPallets alike. Keep that
  // sequence in both, since opposite sequences could leave two reservations waiting on each other.
  db::exec(c, sql::kTravaPedidoDoItem, {{"SEQUENCIAL_ITEM_PEDIDO", sequencialItem}});
  // The product is read from the stored item, because the candidate statement used for the recheck
  // is bound to a product.
  const double produto = db::scalar(c, sql::kProdutoDoItem, {{"SEQUENCIAL_ITEM_PEDIDO", sequencialItem}}).asFloat();
  std::vector<double> pallets;
  for (double caixa : caixas)
    pallets.push_back(db::scalar(c, "SELECT ID_PALLET FROM VARNO_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :ID",
                                 {{"ID", caixa}})
                          .asFloat());
  travaPallets(c, pallets);
  // Under the locks, every box as the dialog offered it: not reserved, nor its pallet, meanwhile.
  for (double caixa : caixas) {
    // A fresh state for each box, so nothing found for the previous one carries over.
    EstadoCaixa e;
    db::withQuery(c, [&](db::Query& q) {
      q.sql() = sql::kEstadoCaixa;
      q.paramByName("ID_LOTE_ENTRADA").setAsFloat(caixa);
      q.open();
      // Leaves only the lambda. The state keeps existe = false, which RecusaReservaCaixa then
      // reports as a deleted box.
      if (q.isEmpty()) return;
      e.existe = true;
      e.numero = QString::fromStdString(q.fieldByName("NUMERO_CAIXA").asString());
      e.pallet = q.fieldByName("ID_PALLET").asFloat();
      e.reservada = q.fieldByName("CAIXA_RESERVADA").asFloat() == 1;
      e.palletReservado = q.fieldByName("PALLET_RESERVADO").asFloat() == 1;
    });
    // The candidate statement is asked only for a box that exists. It applies the dialog's own
    // conditions again, which catches reasons the state query does not name.
    e.oferecida = e.existe && !candidato(c, false, produto, caixa, "ID_LOTE_ENTRADA").isNull();
    // The first refused box ends the whole request. No row has been inserted by then, and leaving
    // without the commit also gives up the locks.
    if (auto recusa = RecusaReservaCaixa(caixa, e)) return recusa;  // the guard rolls back
  }
  // A separate loop on purpose: writing starts only after the last box has passed its check.
  for (double caixa : caixas)
    db::exec(c, sql::kInsereReservaCaixa, {{"SEQUENCIAL_ITEM_PEDIDO", sequencialItem}, {"ID_LOTE_ENTRADA", caixa}});
  t.commit();
  return std::nullopt;
}

// Plans the rows first and then verifies only the pallets in the plan; a selected pallet the walk
// did not reach is neither locked nor checked. The item's quantity is used as passed in, while the
// reserved total is read here.
ResultadoReservaPallets reservaPallets(double sequencialItem, double quantidadeItem,
                                       const std::vector<PalletSelecionado>& selecionados, db::Connection& c) {
  db::Transacao t(c);
  // What is still missing is counted under the order's lock: another desk's reservations of the
  // item, committed meanwhile, are in the total.
  db::exec(c, sql::kTravaPedidoDoItem, {{"SEQUENCIAL_ITEM_PEDIDO", sequencialItem}});
  const double total = db::scalar(c, sql::kTotalReserva, {{"SEQUENCIAL_ITEM_PEDIDO", sequencialItem}}).asFloat();
  ResultadoReservaPallets r;
  const std::vector<ReservaPallet> linhas = planoReservaPallets(quantidadeItem, total, selecionados);
  // Nothing selected or nothing missing: the result carries neither rows nor a refusal, so callers
  // cannot take empty linhas as a sign of refusal.
  if (linhas.empty()) return r;
  // The pallets the walk takes, counted again under their locks: a box on one of them reserved
  // by any order meanwhile would otherwise be reserved twice.
  std::vector<double> pallets;
  for (const auto& l : linhas) pallets.push_back(l.idPallet);
  travaPallets(c, pallets);
  const double produto = db::scalar(c, sql::kProdutoDoItem, {{"SEQUENCIAL_ITEM_PEDIDO", sequencialItem}}).asFloat();
  for (const auto& l : linhas) {
    // Finds the quantity the user was shown, since the plan's row holds only the part to be taken.
    // The search must succeed, because each planned key was copied from this same list.
    const auto visto = std::find_if(selecionados.begin(), selecionados.end(),
                                    [&](const PalletSelecionado& p) { return p.idPallet == l.idPallet; });
    EstadoPallet e;
    e.reservado = db::scalar(c, sql::kPalletReservado, {{"ID_PALLET", l.idPallet}}).asFloat() == 1;
    const db::Value livre = candidato(c, true, produto, l.idPallet, "QUANTIDADE");
    // Left empty when the pallet is no longer a candidate, so that case gets its own message
    // instead of being reported as 0 units free.
    if (!livre.isNull()) e.disponivel = livre.asFloat();
    if (auto recusa = RecusaReservaPallet(*visto, e)) {
      r.recusa = recusa;
      return r;  // the guard rolls back
    }
  }
  // Reached only when each planned pallet has passed, so a refusal on the last one leaves no rows
  // for the earlier ones.
  for (const auto& l : linhas)
    db::exec(c, sql::kInsereReservaPallet,
             {{"SEQUENCIAL_ITEM_PEDIDO", sequencialItem}, {"ID_PALLET", l.idPallet},
              {"QUANTIDADE_RESERVADA", l.quantidadeReservada}});
  t.commit();
  // Filled in after the commit, so rows handed to the caller are rows that were really stored.
  r.linhas = linhas;
  return r;
}

// ---- selection dialogs ----

TF_SelecaoReserva::TF_SelecaoReserva(bool pallet, TF_DigitacaoPedidoDetalheProduto& tela)
    : forms::TF_DetailGrid5(&tela), pallet_(pallet), tela_(tela) {
  // One constructor serves both dialogs. The pallet flag picks the texts, the columns and the
  // candidate statement here, and later the search condition, the key field and the reservation
  // function.
  setWindowTitle(pallet ? QStringLiteral("Detalhe - Seleção de Pallet") : QStringLiteral("Detalhe - Seleção de Caixas"));
  B_Novo->hide();
  B_Grava->setText(QStringLiteral("&Reservar"));
  Q_Selecao.setName("Q_Selecao");
  Q_Selecao.setCachedUpdates(true);  // the marks are never written
  DS_Selecao.setDataset(&Q_Selecao);

  auto* topo = new QHBoxLayout();
  ui_.Word_Search = new QLineEdit(this);
  ui_.Word_Search->setObjectName(QStringLiteral("Word_Search"));
  ui_.B_Pesquisa =
      new QPushButton(pallet ? QStringLiteral("&Pesquisar Pallet") : QStringLiteral("&Pesquisar Caixa"), this);
  ui_.B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
  topo->addWidget(ui_.Word_Search);
  topo->addWidget(ui_.B_Pesquisa);
  formLayout()->addLayout(topo);
  ui_.grd_Selecao = new ui::DataGrid(this);
  ui_.grd_Selecao->setObjectName(QStringLiteral("grd_Selecao"));
  ui_.grd_Selecao->setDataSource(&DS_Selecao);
  ui::GridColumn marca = ui::readOnlyColumn("SELECIONADO", QString(), 30);
  // The mark is the one column the user may change; the others are built read-only.
  marca.readOnly = false;
  marca.checkBox = true;
  ui_.grd_Selecao->addColumn(marca);
  if (pallet) {
    ui_.grd_Selecao->addColumn(ui::readOnlyColumn("ID_PALLET", QStringLiteral("Pallet")));
    ui_.grd_Selecao->addColumn(ui::readOnlyColumn("DESC_CAMARA", QStringLiteral("Câmara")));
    ui_.grd_Selecao->addColumn(ui::readOnlyColumn("DESC_ENDERECO", QStringLiteral("Endereço")));
    ui_.grd_Selecao->addColumn(ui::readOnlyColumn("DATA_PRODUCAO", QStringLiteral("Menor Data Produção")));
    ui_.grd_Selecao->addColumn(ui::readOnlyColumn("DATA_VALIDADE", QStringLiteral("Menor Data Validade")));
    ui_.grd_Selecao->addColumn(ui::readOnlyColumn("QUANTIDADE", QStringLiteral("Disponível")));
  } else {
    ui_.grd_Selecao->addColumn(ui::readOnlyColumn("NUMERO_CAIXA", QStringLiteral("Caixa")));
    ui_.grd_Selecao->addColumn(ui::readOnlyColumn("ID_PALLET", QStringLiteral("Pallet")));
    ui_.grd_Selecao->addColumn(ui::readOnlyColumn("DESC_CAMARA", QStringLiteral("Câmara")));
    ui_.grd_Selecao->addColumn(ui::readOnlyColumn("DESC_ENDERECO", QStringLiteral("Endereço")));
    ui_.grd_Selecao->addColumn(ui::readOnlyColumn("DATA_PRODUCAO", QStringLiteral("Data Produção")));
    ui_.grd_Selecao->addColumn(ui::readOnlyColumn("DATA_VALIDADE", QStringLiteral(" Data Validade")));
  }
  formLayout()->addWidget(ui_.grd_Selecao);
  auto* botoes = new QHBoxLayout();
  ui_.b_SelecionarTodos = new QPushButton(QStringLiteral("Selecionar Todos"), this);
  ui_.b_SelecionarTodos->setObjectName(QStringLiteral("b_SelecionarTodos"));
  ui_.b_DesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar Todos"), this);
  ui_.b_DesmarcarTodos->setObjectName(QStringLiteral("b_DesmarcarTodos"));
  botoes->addWidget(ui_.b_SelecionarTodos);
  botoes->addWidget(ui_.b_DesmarcarTodos);
  botoes->addStretch();
  formLayout()->addLayout(botoes);

  // The base statement is kept apart and never modified, so each search can start again from it.
  SQL_Original = QString::fromUtf8(pallet ? sql::kCandidatosPallet : sql::kCandidatasCaixa);
  Q_Selecao.sql().setText(SQL_Original.toStdString());

  // Drops whatever is already connected from the save button and the save action to this form.
  // Without it the inherited save would run beside the reservation on one click.
  QObject::disconnect(B_Grava, &QToolButton::clicked, this, nullptr);
  QObject::disconnect(Grava1, &QAction::triggered, this, nullptr);
  ui::connectGuarded(B_Grava, &QToolButton::clicked, this, [this](auto&&...) { B_GravaClick(); });
  ui::connectGuarded(Grava1, &QAction::triggered, this, [this](auto&&...) { B_GravaClick(); });
  ui::connectGuarded(ui_.B_Pesquisa, &QPushButton::clicked, this, [this](auto&&...) { B_PesquisaClick(); });
  ui::connectGuarded(ui_.b_SelecionarTodos, &QPushButton::clicked, this,
                     [this](auto&&...) { b_SelecionarTodosClick(); });
  ui::connectGuarded(ui_.b_DesmarcarTodos, &QPushButton::clicked, this, [this](auto&&...) { b_DesmarcarTodosClick(); });
  // Removes any inherited show handler; the list is filled through abre, which needs the product
  // first.
  onShow = nullptr;
  // Enter in the search edit searches; Enter never moves between controls here.
  onKeyDown = [this](QWidget* alvo, QKeyEvent* e, bool& tratado) {
    // Covers both the main Enter key and the one on the numeric keypad; other keys keep their
    // normal handling.
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return;
    // Marked as handled for whichever control has the focus, which is what stops Enter from moving
    // on.
    tratado = true;
    if (alvo == ui_.Word_Search) B_PesquisaClick();
  };
}

// Must be called before the dialog is run. It stores the product that later searches bind again
// and loads the first list through the search itself, unfiltered while the search edit is empty.
void TF_SelecaoReserva::abre(double sequencialProduto) {
  sequencialProduto_ = sequencialProduto;
  B_PesquisaClick();
}

void TF_SelecaoReserva::B_PesquisaClick() {
  // The query is closed before its text and parameters change. Reopening loads the rows anew, so
  // marks made before a search are lost.
  Q_Selecao.close();
  std::string texto = SQL_Original.toStdString();
  const QString busca = ui_.Word_Search->text().trimmed();
  // The condition has to be added before the ORDER BY below. Blank or space-only input adds none
  // and lists all candidates.
  if (!busca.isEmpty())
    texto += pallet_ ? " AND TO_CHAR(TMP.ID_PALLET) LIKE :PESQUISA" : " AND T.NUMERO_CAIXA LIKE :PESQUISA";
  texto += pallet_ ? sql::kOrdemPallets : sql::kOrdemCaixas;
  Q_Selecao.sql().setText(texto);
  // Bound only when the text contains the parameter. The wildcards on both sides find the input
  // anywhere in the number: 12 matches 12, 312 and 4120.
  if (!busca.isEmpty()) Q_Selecao.paramByName("PESQUISA").setAsString(("%" + busca + "%").toStdString());
  Q_Selecao.paramByName("sequencial_produto").setAsFloat(sequencialProduto_);
  Q_Selecao.open();
}

// Marks the rows currently listed, so after a search only the matches are touched. The value is 1
// to select and 0 to clear.
void TF_SelecaoReserva::MarcaTodos(int valor) {
  if (!Q_Selecao.active()) return;
  const char* chave = pallet_ ? "ID_PALLET" : "ID_LOTE_ENTRADA";
  // The keys are collected before any edit, because locating and posting move the current record;
  // walking by key does not depend on where the cursor ends up.
  std::vector<db::Value> chaves;
  for (int i = 0; i < Q_Selecao.recordCount(); ++i) chaves.push_back(Q_Selecao.fieldByName(chave).valueAt(i));
  // Keeps the grid from following each step of the walk. It must be paired with enableControls on
  // both exits, hence the catch that restores it and rethrows.
  Q_Selecao.disableControls();
  try {
    for (const auto& k : chaves) {
      if (!Q_Selecao.locate(chave, {k})) continue;
      Q_Selecao.edit();
      Q_Selecao.fieldByName("SELECIONADO").setAsFloat(valor);
      Q_Selecao.post();
    }
  } catch (...) {
    Q_Selecao.enableControls();
    throw;
  }
  Q_Selecao.enableControls();
}

// Collects the marked rows and passes them to reservaCaixas or reservaPallets. The outcomes
// differ: a refused box set keeps the dialog open with a fresh list, while the pallet path closes
// it either way.
void TF_SelecaoReserva::B_GravaClick() {
  const QString pergunta = pallet_ ? QStringLiteral("Deseja incluir os Pallet's selecionados na reserva?")
                                   : QStringLiteral("Deseja incluir as Caixas selecionados na reserva?");
  if (!sim(pergunta)) return;
  // Commits a tick still being edited to the dataset; otherwise the row the user marked last could
  // be missed by the scan below.
  if (Q_Selecao.isEditing()) Q_Selecao.post();
  db::Dataset& item = *tela_.DS_Item.dataset();
  const double seq = item.fieldByName("SEQUENCIAL_ITEM_PEDIDO").asFloat();
  const auto& marca = Q_Selecao.fieldByName("SELECIONADO");
  if (!pallet_) {
    std::vector<double> caixas;
    const auto& id = Q_Selecao.fieldByName("ID_LOTE_ENTRADA");
    for (int i = 0; i < Q_Selecao.recordCount(); ++i)
      if (marca.valueAt(i).asFloat() == 1) caixas.push_back(id.valueAt(i).asFloat());
    // With no box marked this returns no refusal, so the dialog closes as after a successful
    // reservation.
    if (auto recusa = reservaCaixas(seq, caixas)) {
      // Nothing was reserved: the list shows again what is free now.
      ui::mostraRecusa(*recusa);
      B_PesquisaClick();
      return;
    }
    // The item screen's hook may be unset, so it is tested before the call. It is what updates the
    // grids and totals behind the dialog.
    if (tela_.AtualizaDadosReserva) tela_.AtualizaDadosReserva();
    setModalResult(ui::mrOk);
    return;
  }
  std::vector<PalletSelecionado> pallets;
  const auto& id = Q_Selecao.fieldByName("ID_PALLET");
  const auto& qtd = Q_Selecao.fieldByName("QUANTIDADE");
  for (int i = 0; i < Q_Selecao.recordCount(); ++i)
    if (marca.valueAt(i).asFloat() == 1) pallets.push_back({id.valueAt(i).asFloat(), qtd.valueAt(i).asFloat()});
  // The figures are refreshed and the dialog closed also when the reservation is refused.
  struct Fecha {
    TF_SelecaoReserva& d;
    // Runs when the function is left after this point, also through an exception from
    // reservaPallets. Errors of the refresh are swallowed because an exception escaping a
    // destructor would end the program.
    ~Fecha() {
      try {
        if (d.tela_.AtualizaDadosReserva) d.tela_.AtualizaDadosReserva();
      } catch (...) {
      }
      d.setModalResult(ui::mrOk);
    }
  } fecha{*this};
  // The item's quantity comes from the screen's dataset. The call stands after the guard's
  // declaration, so the refresh sees the committed rows.
  const auto r = reservaPallets(seq, item.fieldByName("QUANTIDADE").asFloat(), pallets);
  // Shown while the dialog is still open; the guard refreshes and closes only after the message
  // has been dismissed.
  if (r.recusa) ui::mostraRecusa(*r.recusa);
}

// The box variant adds only its object name; its behaviour comes from passing false to the base
// class.
TF_DigitacaoPedidoDetalheReservaCaixa::TF_DigitacaoPedidoDetalheReservaCaixa(TF_DigitacaoPedidoDetalheProduto& tela)
    : TF_SelecaoReserva(false, tela) {
  setObjectName(QStringLiteral("F_DigitacaoPedidoDetalheReservaCaixa"));
}
// The pallet variant, chosen by passing true to the base class.
TF_DigitacaoPedidoDetalheReservaPallet::TF_DigitacaoPedidoDetalheReservaPallet(TF_DigitacaoPedidoDetalheProduto& tela)
    : TF_SelecaoReserva(true, tela) {
  setObjectName(QStringLiteral("F_DigitacaoPedidoDetalheReservaPallet"));
}

// ---- the item screen's group ----

ReservasItem::ReservasItem(TF_DigitacaoPedidoDetalheProduto& tela) : QObject(&tela), tela_(tela) {
  setObjectName(QStringLiteral("ReservasItem"));
  // The three queries take the same item key as their parameter, which lets AtualizaDadosReserva
  // reload them in one loop. Nothing is opened here.
  Q_ReservaPallet.setName("Q_ReservaPallet");
  Q_ReservaPallet.sql().setText(sql::kReservaPallet);
  Q_ReservaCaixa.setName("Q_ReservaCaixa");
  Q_ReservaCaixa.sql().setText(sql::kReservaCaixa);
  Q_Reserva.setName("Q_Reserva");
  Q_Reserva.sql().setText(sql::kTotalReserva);
  DS_ReservaPallet.setDataset(&Q_ReservaPallet);
  DS_ReservaCaixa.setDataset(&Q_ReservaCaixa);

  ui_.gbReservas = new QGroupBox(QStringLiteral(" Reservas "), &tela.TabSheet2());
  ui_.gbReservas->setObjectName(QStringLiteral("gbReservas"));
  auto* v = new QVBoxLayout(ui_.gbReservas);
  // The object name repeats the member's name, so a button can be looked up by it.
  const auto botao = [this](const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, ui_.gbReservas);
    b->setObjectName(QString::fromUtf8(nome));
    return b;
  };
  auto* linhaPallet = new QHBoxLayout();
  ui_.btnReservaPallet = botao("btnReservaPallet", QStringLiteral("Reservar Pallet"));
  ui_.btnExcluiReservaPallet = botao("btnExcluiReservaPallet", QStringLiteral("Excluir Pallet"));
  linhaPallet->addWidget(ui_.btnReservaPallet);
  linhaPallet->addWidget(ui_.btnExcluiReservaPallet);
  linhaPallet->addStretch();
  v->addLayout(linhaPallet);
  ui_.DBGridResrvaPallet = new ui::DataGrid(ui_.gbReservas);
  ui_.DBGridResrvaPallet->setObjectName(QStringLiteral("DBGridResrvaPallet"));
  ui_.DBGridResrvaPallet->setDataSource(&DS_ReservaPallet);
  ui_.DBGridResrvaPallet->setReadOnly(true);
  ui_.DBGridResrvaPallet->addColumn(ui::readOnlyColumn("ID_PALLET", QStringLiteral("Pallet")));
  ui_.DBGridResrvaPallet->addColumn(ui::readOnlyColumn("DESC_CAMARA", QStringLiteral("Câmara")));
  ui_.DBGridResrvaPallet->addColumn(ui::readOnlyColumn("DESC_ENDERECO", QStringLiteral("Endereço")));
  ui_.DBGridResrvaPallet->addColumn(ui::readOnlyColumn("QUANTIDADE", QStringLiteral("Qtde.")));
  ui_.DBGridResrvaPallet->addColumn(ui::readOnlyColumn("QUANTIDADE_RESERVADA", QStringLiteral("Reserva")));
  v->addWidget(ui_.DBGridResrvaPallet);
  auto* linhaCaixa = new QHBoxLayout();
  ui_.btnReservaCaixa = botao("btnReservaCaixa", QStringLiteral("Reservar Caixa"));
  ui_.btnExcluiReservaCaixa = botao("btnExcluiReservaCaixa", QStringLiteral("Excluir Caixa"));
  linhaCaixa->addWidget(ui_.btnReservaCaixa);
  linhaCaixa->addWidget(ui_.btnExcluiReservaCaixa);
  linhaCaixa->addStretch();
  v->addLayout(linhaCaixa);
  ui_.DBGridReservaCaixas = new ui::DataGrid(ui_.gbReservas);
  ui_.DBGridReservaCaixas->setObjectName(QStringLiteral("DBGridReservaCaixas"));
  ui_.DBGridReservaCaixas->setDataSource(&DS_ReservaCaixa);
  ui_.DBGridReservaCaixas->setReadOnly(true);
  ui_.DBGridReservaCaixas->addColumn(ui::readOnlyColumn("ID_LOTE_ENTRADA", QStringLiteral("Número Caixa")));
  ui_.DBGridReservaCaixas->addColumn(ui::readOnlyColumn("ID_PALLET", QStringLiteral("Pallet")));
  ui_.DBGridReservaCaixas->addColumn(ui::readOnlyColumn("DESC_CAMARA", QStringLiteral("Câmara")));
  ui_.DBGridReservaCaixas->addColumn(ui::readOnlyColumn("DESC_ENDERECO", QStringLiteral("Endereço")));
  v->addWidget(ui_.DBGridReservaCaixas);
  auto* totais = new QHBoxLayout();
  totais->addWidget(new QLabel(QStringLiteral("Total do Ítem:"), ui_.gbReservas));
  ui_.lblTotalDoITemValor = new QLabel(ui_.gbReservas);
  ui_.lblTotalDoITemValor->setObjectName(QStringLiteral("lblTotalDoITemValor"));
  totais->addWidget(ui_.lblTotalDoITemValor);
  totais->addWidget(new QLabel(QStringLiteral("Faltam:"), ui_.gbReservas));
  ui_.lblFaltamValor = new QLabel(ui_.gbReservas);
  ui_.lblFaltamValor->setObjectName(QStringLiteral("lblFaltamValor"));
  totais->addWidget(ui_.lblFaltamValor);
  totais->addStretch();
  v->addLayout(totais);
  // Inserts the group just before the last entry of the tab's layout: with 4 entries it goes to
  // index 3. For an empty layout the index is -1, which Qt takes as append.
  if (auto* l = qobject_cast<QVBoxLayout*>(tela.TabSheet2().layout())) l->insertWidget(l->count() - 1, ui_.gbReservas);

  ui::connectGuarded(ui_.btnReservaPallet, &QPushButton::clicked, this, [this](auto&&...) { btnReservaPalletClick(); });
  ui::connectGuarded(ui_.btnReservaCaixa, &QPushButton::clicked, this, [this](auto&&...) { btnReservaCaixaClick(); });
  ui::connectGuarded(ui_.btnExcluiReservaPallet, &QPushButton::clicked, this,
                     [this](auto&&...) { btnExcluiReservaPalletClick(); });
  ui::connectGuarded(ui_.btnExcluiReservaCaixa, &QPushButton::clicked, this,
                     [this](auto&&...) { btnExcluiReservaCaixaClick(); });
  // Publishes the refresh on the item screen, which is how the selection dialogs reach this group
  // without knowing it.
  tela.AtualizaDadosReserva = [this] { AtualizaDadosReserva(); };
}

// Gives 0 when the screen has no dataset attached.
double ReservasItem::sequencialItem() const {
  db::Dataset* item = tela_.DS_Item.dataset();
  return item ? item->fieldByName("SEQUENCIAL_ITEM_PEDIDO").asFloat() : 0;
}

// Reloads both lists and the total from the database, then derives the labels. It runs after each
// reservation or deletion, so the figures follow the stored rows rather than a running count.
void ReservasItem::AtualizaDadosReserva() {
  const double seq = sequencialItem();
  for (db::Query* q : {&Q_ReservaPallet, &Q_ReservaCaixa, &Q_Reserva}) {
    // Closed first so that the new key takes effect on reopening; an open query would keep showing
    // the previous item's rows.
    q->close();
    q->paramByName("SEQUENCIAL_ITEM_PEDIDO").setAsFloat(seq);
    q->open();
  }
  // Combines the quantity on the screen with the stored total, so a quantity changed in the
  // dataset shows in the missing units at the next refresh.
  const auto f = figurasReserva(tela_.DS_Item.dataset()->fieldByName("QUANTIDADE").asFloat(),
                                Q_Reserva.fieldByName("TOTAL_RESERVA").asFloat());
  ui_.lblFaltamValor->setText(f.faltam);
  ui_.lblTotalDoITemValor->setText(f.total);
}

void ReservasItem::btnReservaCaixaClick() {
  // The dialog lives only for this call. No refresh follows the run, because the dialog calls the
  // hook itself after reserving, and a cancelled one has changed nothing.
  auto d = std::make_unique<TF_DigitacaoPedidoDetalheReservaCaixa>(tela_);
  d->abre(tela_.DS_Item.dataset()->fieldByName("SEQUENCIAL_PRODUTO").asFloat());
  ui::modalRunner().run(*d);
}

void ReservasItem::btnReservaPalletClick() {
  auto d = std::make_unique<TF_DigitacaoPedidoDetalheReservaPallet>(tela_);
  // The list is loaded before the dialog is shown, with the product of the item currently on the
  // screen.
  d->abre(tela_.DS_Item.dataset()->fieldByName("SEQUENCIAL_PRODUTO").asFloat());
  ui::modalRunner().run(*d);
}

// Deletes the reservation under the grid's cursor by its own key, so other reservations of the
// same pallet stay.
void ReservasItem::btnExcluiReservaPalletClick() {
  if (!sim(QStringLiteral("Deseja excluir o Pallet da reserva?"))) return;
  // With an empty list the key is null. In SQL a comparison with NULL matches no row, so the
  // statement then deletes nothing.
  db::exec("DELETE FROM VARNO_VEN.ITEM_RESERVA_PALLET WHERE ID_ITEM_RESERVA_PALLET = :ID",
           {{"ID", Q_ReservaPallet.isEmpty() ? db::Value() : Q_ReservaPallet.fieldByName("ID_ITEM_RESERVA_PALLET").value()}});
  AtualizaDadosReserva();
}

// Works like the pallet deletion, on the box list: the current row's key, or null when there is no
// row.
void ReservasItem::btnExcluiReservaCaixaClick() {
  if (!sim(QStringLiteral("Deseja excluir a Caixa da reserva?"))) return;
  db::exec("DELETE FROM VARNO_VEN.ITEM_RESERVA_CAIXA WHERE ID_ITEM_RESERVA_CAIXA = :ID",
           {{"ID", Q_ReservaCaixa.isEmpty() ? db::Value() : Q_ReservaCaixa.fieldByName("ID_ITEM_RESERVA_CAIXA").value()}});
  // Reloading drops the deleted row from the grid and returns its units to the missing figure.
  AtualizaDadosReserva();
}

}  // namespace varno::orderitems
