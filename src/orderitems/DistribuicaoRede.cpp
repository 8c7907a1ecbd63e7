// The store-chain distribution of an order and the chooser's writes of the chosen stores.
#include "orderitems/DistribuicaoRede.h"

#include <QLocale>
#include <cmath>
#include <set>
#include <stdexcept>

#include "orderitems/DistribuicaoRede_Sql.h"
#include "platform/db/DbError.h"
#include "platform/db/Transacao.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Prompts.h"

namespace varno::orderitems {

// Each order item has one row of 50 slots, a slot being a store column and a quantity column with
// the same number. The free functions add rows and write the store set to all rows of an order at
// once, so slot n stands for one store throughout the order. The class then opens those rows in
// the editor's query and shows one quantity column per filled slot. A typed quantity goes through
// validaQuantidade, and posting the row runs beforePost, then afterPost, which saves it. Sums are
// made in whole thousandths.
const char* const MsgTotalDistribuido =
    "Operação não permitida! A quantidade total distribuída não pode ultrapassar a quantidade do pedido. Por "
    "favor verifique.";

QString ColunaSlot(const char* prefixo, int slot) {
  if (slot < 1 || slot > SlotsDistribuicao)
    throw db::DbError("Coluna de distribuição inválida: " + std::to_string(slot));
  return QString::fromLatin1(prefixo) + QString::number(slot);
}

namespace {

// The text of a quantity cell: Brazilian "1.234,5" or plain "1234.5"; empty as 0.
double numeroCelula(const QString& texto) {
  // A comma decides the reading: "1.234,5" loses its dots and becomes 1234.5, while "1.234" has no
  // comma and is read as 1.234, not as 1234.
  QString t = texto.trimmed();
  if (t.isEmpty()) return 0;
  if (t.contains(QLatin1Char(','))) t = t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok) throw db::DbError("'" + texto.toStdString() + "' não é um valor numérico válido");
  return v;
}

// Text values go through the same parser as a typed cell, because validaQuantidade passes the
// user's raw text here.
double numeroValor(const db::Value& v) {
  if (v.isNull()) return 0;
  if (v.type() == db::FieldType::String) return numeroCelula(QString::fromStdString(v.asString()));
  return v.asFloat();
}

// The new value replaces what slot `coluna` holds instead of being added to it. With 2 in slot 1
// and 3 in slot 2, typing 4,5 in slot 2 gives 2000 + 4500 = 6500. Integers keep binary fractions
// from piling up over the 50 slots.
long long totalMilesimos(const db::Dataset& q, const db::Value& novoValor, int coluna) {
  long long total = 0;
  const bool temLinha = q.active() && !q.isEmpty();
  for (int i = 1; i <= SlotsDistribuicao; ++i) {
    if (i == coluna)
      total += Milesimos(numeroValor(novoValor));
    else if (temLinha)
      total += Milesimos(q.fieldByName(ColunaSlot("QUANTIDADE_", i).toStdString()).asFloat());
  }
  return total;
}

}  // namespace

double calculaTotalDistribuido(const db::Dataset& q, const db::Value& novoValor, int coluna) {
  return static_cast<double>(totalMilesimos(q, novoValor, coluna)) / 1000.0;
}

std::optional<QString> VerificaTotalDistribuido(double total, double quantidade) {
  if (Milesimos(total) > Milesimos(quantidade)) return QString::fromUtf8(MsgTotalDistribuido);
  return std::nullopt;
}

// Reads only the current row, which is enough while every row carries the same stores. Filled
// slots may have gaps, so each entry keeps its slot number. Code 120 named "SUPERMERCADO CENTRAL"
// gets the caption "120", a carriage return and "SUPERMERCAD".
std::vector<ColunaLoja> ColunasDistribuicao(const db::Dataset& q) {
  std::vector<ColunaLoja> r;
  if (!q.active() || q.isEmpty()) return r;
  for (int n = 1; n <= SlotsDistribuicao; ++n) {
    const auto& loja = q.fieldByName(ColunaSlot("CODIGO_CLIENTE_", n).toStdString());
    if (loja.isNull()) continue;
    const QString nome = QString::fromStdString(q.fieldByName(ColunaSlot("NOME_FANTASIA_", n).toStdString()).asString());
    r.push_back({n, QString::number(loja.asInteger()) + QChar(13) + nome.left(11)});
  }
  return r;
}

namespace {
// Gives every item of the order its row, under the order's lock (as the store chooser): two
// editors opening the grid at once give each item one row, not two.
void insereLinhasDistribuicao(db::Connection& c, const db::Value& sequencialPedido) {
  const db::ParamValues pedido{{"SEQUENCIAL_PEDIDO", sequencialPedido}};
  // The lock lasts until the caller's transaction ends, so this must run inside an open one and
  // before the insert looks for missing rows.
  db::exec(c, sql::TravaPedidoDistribuicao, pedido);
  db::exec(c, sql::InsereLinhasDistribuicao, pedido);
}
}  // namespace

void geraRegistrosDistribuicaoRede(double sequencialPedido, const QString& situacaoPedido) {
  db::Transacao t;
  insereLinhasDistribuicao(t.connection(), db::Value(sequencialPedido));
  // A cancelled order still gets its missing rows, but no stores are copied into them.
  if (situacaoPedido != QLatin1String("C")) {
    std::vector<std::pair<int, db::Value>> ocupantes;
    db::withQuery(t.connection(), [&](db::Query& q) {
      q.sql().setText(sql::LocalizaColunaPedido());
      q.paramByName("SEQUENCIAL_PEDIDO").setValue(sequencialPedido);
      q.open();
      for (; !q.eof(); q.next())
        ocupantes.emplace_back(static_cast<int>(q.fieldByName("COLUNA").asInteger()), q.fieldByName("CODIGO_CLIENTE").value());
    });
    // The store set was read in full before this loop changes the table it came from. If item A
    // has store 120 in slot 1 and the new row of item B is empty, the pair (1, 120) is written to
    // both; quantities are left alone.
    for (const auto& [slot, loja] : ocupantes)
      db::exec(
          t.connection(),
          sql::AtualizaDistribuicaoDoPedido(ColunaSlot("CODIGO_CLIENTE_", slot).toStdString() + " = :CODIGO_CLIENTE"),
          {{"CODIGO_CLIENTE", loja}, {"SEQUENCIAL_PEDIDO", sequencialPedido}});
  }
  t.commit();
}

void gravaLojasSelecionadas(double sequencialPedido, int qtdeAdicionada, const std::vector<MudancaLoja>& mudancas) {
  db::Transacao t;
  auto& c = t.connection();
  const db::ParamValues pedido{{"SEQUENCIAL_PEDIDO", sequencialPedido}};
  // One confirmation at a time per order: two users never give the same free slot to two stores.
  db::exec(c, sql::TravaPedidoDistribuicao, pedido);
  // Deleting the rows removes the quantities along with the stores, so the individual changes need
  // not be looked at.
  if (qtdeAdicionada <= 0) {
    db::exec(c, sql::ExcluiLinhasDistribuicao, pedido);
    t.commit();
    return;
  }
  // The store set lives only in these rows. Without them the updates below would match nothing and
  // the chosen stores would be lost.
  db::exec(c, sql::InsereLinhasDistribuicao, pedido);
  // Slots start at 1, so 0 can mean that the store has none.
  const auto slotDe = [&](double loja) -> int {
    const db::Value v = db::scalar(c, sql::LocalizaColunaLoja(), {{"SEQUENCIAL_PEDIDO", sequencialPedido},
                                                                   {"CODIGO_CLIENTE", loja}});
    return v.isNull() ? 0 : static_cast<int>(v.asInteger());
  };
  const auto atualiza = [&](const QString& atribuicoes, const db::ParamValues& extra) {
    db::ParamValues ps = pedido;
    ps.insert(ps.end(), extra.begin(), extra.end());
    db::exec(c, sql::AtualizaDistribuicaoDoPedido(atribuicoes.toStdString()), ps);
  };
  // Unticked stores first: their slots (store and quantities) are free for the new ones.
  for (const auto& m : mudancas) {
    // Only a store that went from ticked to unticked counts. If it no longer holds a slot, there
    // is nothing to free.
    if (!m.oldSelecao || m.selecionado) continue;
    if (const int slot = slotDe(m.codigoCliente))
      atualiza(ColunaSlot("CODIGO_CLIENTE_", slot) + " = NULL, " + ColunaSlot("QUANTIDADE_", slot) + " = NULL", {});
  }
  // Read after the unticked stores are cleared, so their slots count as free. With slots 1 to 3
  // filled and slot 2 just freed, the set is {1, 3}: the first new store gets 2 and the next gets
  // 4.
  std::set<int> ocupados;
  db::withQuery(c, [&](db::Query& q) {
    q.sql().setText(sql::LocalizaColunaPedido());
    q.paramByName("SEQUENCIAL_PEDIDO").setValue(sequencialPedido);
    q.open();
    for (; !q.eof(); q.next()) ocupados.insert(static_cast<int>(q.fieldByName("COLUNA").asInteger()));
  });
  for (const auto& m : mudancas) {
    if (m.oldSelecao || !m.selecionado) continue;
    if (slotDe(m.codigoCliente)) continue;  // already placed
    // With all 50 slots taken the search ends at 51, and the exception leaves before the commit.
    int slot = 1;
    while (slot <= SlotsDistribuicao && ocupados.count(slot)) ++slot;
    if (slot > SlotsDistribuicao)
      throw db::DbError("ATENÇÃO! É permitido selecionar apenas 50 Lojas para a distribuição. Por favor verifique.");
    // A slot taken anew starts without quantities: none of them were meant for this store.
    atualiza(ColunaSlot("CODIGO_CLIENTE_", slot) + " = :CODIGO_CLIENTE, " + ColunaSlot("QUANTIDADE_", slot) + " = NULL",
             {{"CODIGO_CLIENTE", m.codigoCliente}});
    // The set is read once, so a slot given out here must be added by hand or the next store would
    // receive it too.
    ocupados.insert(slot);
  }
  t.commit();
}

// ---- the editor's tab ----

DistribuicaoRede::DistribuicaoRede(db::Query& query, db::Dataset& pedido) : q_(query), pedido_(pedido) {
  q_.close();
  q_.sql().setText(sql::ItemDistribuicaoRede());
  upd_.modifySql().setText(sql::ModificaDistribuicaoRede());
  // Quantities another session saved on the row meanwhile are never written over.
  upd_.setCheckConflicts(true);
  // With cached updates a post stays in memory until applyUpdates runs. The afterPost handler
  // below does that in its own transaction, so every posted row is saved at once.
  q_.setUpdateObject(&upd_);
  q_.setCachedUpdates(true);
  q_.afterOpen = [](db::Dataset& d) {
    d.fieldByName("TOTAL_DISTRIBUIDO").setDisplayFormat("###,###0.000");
    d.fieldByName("PESO_ITEM").setDisplayFormat("###,###0.000");
    d.fieldByName("QUANTIDADE_ITEM").setDisplayFormat("###,##0.#");
  };
  q_.beforePost = [this](db::Dataset& d) { beforePost(d); };
  q_.afterPost = [this](db::Dataset&) {
    db::Transacao t(q_.connection());
    q_.applyUpdates();
    t.commit();
  };
}

DistribuicaoRede::~DistribuicaoRede() {
  // The editor's query outlives this object: detach what points here.
  q_.beforePost = q_.afterPost = q_.afterOpen = nullptr;
  // An update object that someone else put on the query in the meantime is left in place.
  if (q_.updateObject() == &upd_) q_.setUpdateObject(nullptr);
}

void DistribuicaoRede::abre() {
  q_.close();
  // Every listed item has its row, so a quantity typed into it always has a row to land in.
  {
    // Committed before the query opens, so the order's lock is not held while the user types.
    db::Transacao t(q_.connection());
    insereLinhasDistribuicao(t.connection(), pedido_.fieldByName("SEQUENCIAL_PEDIDO").value());
    t.commit();
  }
  q_.paramByName("SEQUENCIAL_PEDIDO").setValue(pedido_.fieldByName("SEQUENCIAL_PEDIDO").value());
  q_.open();
}

// Checks the whole row again at post time, since validaQuantidade looks at one cell being entered.
// The limit is QUANTIDADE, not the derived QUANTIDADE_ITEM shown in the grid. For a quantity of
// 10, cells of 4 and 6.001 give 10001 against 10000; the Abort then stops the post.
void DistribuicaoRede::beforePost(db::Dataset& d) {
  long long soma = 0;
  for (int n = 1; n <= SlotsDistribuicao; ++n)
    soma += Milesimos(d.fieldByName(ColunaSlot("QUANTIDADE_", n).toStdString()).asFloat());
  if (Milesimos(d.fieldByName("QUANTIDADE").asFloat()) < soma) {
    ui::prompts().error(QString::fromUtf8(MsgTotalDistribuido));
    throw ui::Abort();
  }
  // The select computes this column, so it is set here to keep the shown total current without
  // reopening the query. The update statement does not write it.
  d.fieldByName("TOTAL_DISTRIBUIDO").setAsFloat(static_cast<double>(soma) / 1000.0);
}

// With no current row the limit is 0, so any positive quantity is refused. Text that is not a
// number raises a DbError instead of returning a message.
std::optional<QString> DistribuicaoRede::validaQuantidade(int coluna, const QString& texto) const {
  const double total = calculaTotalDistribuido(q_, db::Value(texto.toStdString()), coluna);
  const double quantidade = q_.active() && !q_.isEmpty() ? q_.fieldByName("QUANTIDADE").asFloat() : 0;
  return VerificaTotalDistribuido(total, quantidade);
}

void DistribuicaoRede::cxGridDistribuicaoRedeExit() {
  if (q_.state() == db::DatasetState::Edit) q_.post();
}

bool DistribuicaoRede::ckbDistribuicaoRedeClick(bool marcado, bool habilitado) {
  // A disabled box changes neither the header nor the query; the answer is just whether the query
  // is open.
  if (!habilitado) return q_.active();
  if (pedido_.isEditing()) pedido_.fieldByName("DISTRIBUICAO_REDE").setAsInteger(marcado ? 1 : 0);
  if (marcado) {
    abre();
  } else {
    q_.close();
  }
  return marcado;
}

namespace {
struct ColunaFixa {
  const char* campo;
  const char* titulo;
  int largura;
};
const ColunaFixa ColunasFixas[] = {{"CODIGO_PRODUTO", "Produto", 61},     {"DESCRICAO", "Descrição", 205},
                                   {"QUANTIDADE_ITEM", "Qtde", 74},        {"PESO_ITEM", "Peso", 78},
                                   {"TIPO_UNIDADE_MEDIDA", "Und.", 29},    {"TOTAL_DISTRIBUIDO", "Total   Distribuido", 84}};
// Zero-based index of slot 1. Slot n sits at 6 + n, so slot 50 is column 56 and a complete grid
// has 57 columns.
const int PrimeiraQuantidade = 7;  // after the six fixed columns and the hidden key
}  // namespace

void DistribuicaoRede::ConfiguraGrade(ui::DataGrid& grade) {
  grade.clearColumns();
  for (const auto& c : ColunasFixas) {
    ui::GridColumn col;
    col.fieldName = QString::fromLatin1(c.campo);
    col.title = QString::fromUtf8(c.titulo);
    col.width = c.largura;
    col.readOnly = true;
    grade.addColumn(col);
  }
  // The hidden key takes index 6, between the fixed columns and slot 1. The second band starts
  // there, hence its count of one more than the slots.
  ui::GridColumn chave;
  chave.fieldName = QStringLiteral("ID_PEDIDO_DISTRIBUICAO_REDE");
  chave.visible = false;
  chave.readOnly = true;
  grade.addColumn(chave);
  for (int n = 1; n <= SlotsDistribuicao; ++n) {
    ui::GridColumn col;
    col.fieldName = ColunaSlot("QUANTIDADE_", n);
    col.width = 100;
    col.minWidth = 100;
    col.alignment = Qt::AlignCenter;
    grade.addColumn(col);
  }
  grade.setHeaderHeight(32);  // a store's code over its name
  grade.setFrozenColumns(6);
  grade.setBands({{QString(), 0, 6}, {QString::fromUtf8("Distribuição"), 6, 1 + SlotsDistribuicao}});
}

std::vector<ColunaLoja> DistribuicaoRede::montaGridDistribuicaoRede(ui::DataGrid* grade) {
  // This must come before abre, which adds missing rows but does not copy stores into them. An
  // item added since would otherwise show a row with no stores.
  geraRegistrosDistribuicaoRede(pedido_.fieldByName("SEQUENCIAL_PEDIDO").asFloat(),
                                QString::fromStdString(pedido_.fieldByName("SITUACAO").asString()));
  abre();
  const auto lojas = ColunasDistribuicao(q_);
  if (grade) {
    // The columns are rebuilt only when their count is not the expected 57; otherwise the existing
    // ones are reused.
    if (grade->columnCount() != PrimeiraQuantidade + SlotsDistribuicao) ConfiguraGrade(*grade);
    for (int n = 1; n <= SlotsDistribuicao; ++n) {
      auto col = grade->column(PrimeiraQuantidade + n - 1);
      // Each slot starts hidden, so a store removed since the last call loses its column.
      col.visible = false;
      for (const auto& l : lojas)
        if (l.slot == n) {
          col.visible = true;
          col.title = l.titulo;
        }
      grade->setColumn(PrimeiraQuantidade + n - 1, col);
    }
    // The left band is 531 wide; the band "Distribuição" shows only with stores, 80 a store
    // (its columns never narrower than 100).
    if (lojas.empty())
      grade->setBands({{QString(), 0, 6, 531}});
    else
      grade->setBands({{QString(), 0, 6, 531},
                       {QString::fromUtf8("Distribuição"), 6, 1 + SlotsDistribuicao, 80 * static_cast<int>(lojas.size())}});
  }
  return lojas;
}

}  // namespace varno::orderitems
