/*
 * Turns each change of an order's manifest or loading position into a Movimento, whose two
 * callbacks ExecutaMovimento runs inside one transaction after taking the row locks. The check
 * callback usually leads to ConfereVisto, which reads the current state again, compares it with
 * what the screen saw and may run the screen's own list query once more. A refusal travels back as
 * the user's message in an optional, where empty means the move was committed; other database
 * errors stay exceptions. The state readers and the position lookups take no lock themselves, so
 * their answers hold only while a caller's locks do.
 */
#include "manifests/U_MovimentoPedido.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "manifests/U_MovimentoPedido_Sql.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Transacao.h"

namespace varno::manifests {

using db::Value;

namespace {

// Keys are held as doubles but shown as whole numbers. Formatting the double directly would use
// six significant digits, so 1234567 would appear as 1.23457e+06.
QString chave(double v) { return QString::number(static_cast<long long>(std::llround(v))); }

// "a", "a e b", "a, b e c".
QString junta(const QStringList& partes) {
  // value(0) gives an empty string for an empty list, so only lists of two or more reach last().
  if (partes.size() <= 1) return partes.value(0);
  return partes.mid(0, partes.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") + partes.last();
}

const QString kAtualize = QStringLiteral(". Atualize a lista e verifique!");

// The server's refusal without its "ORA-20nnn: " prefix.
QString textoErro(const db::DbError& e) {
  // "ORA-20103: Pedido em uso" followed by further lines becomes "Pedido em uso". A text without
  // the prefix keeps its whole first line.
  QString t = QString::fromStdString(e.rawText());
  if (t.startsWith(QLatin1String("ORA-")) && t.indexOf(QLatin1String(": ")) > 0)
    t = t.mid(t.indexOf(QLatin1String(": ")) + 2);
  // Oracle puts the call stack (ORA-06512 and the like) on the lines after the message, so only
  // the first line is for the user.
  return t.section(QLatin1Char('\n'), 0, 0);
}

// A move through a PKG_PEDIDO routine whose own refusals (these codes) are shown like ours.
std::optional<QString> executaComRecusas(const Movimento& m, db::Connection& c, std::initializer_list<int> codigos) {
  try {
    // The transaction object lives inside this call, so by the time a refusal is caught here it
    // has already been destroyed without a commit.
    return ExecutaMovimento(m, c);
  } catch (const db::DbError& e) {
    // A code outside the list is a real failure, not a business rule, and must keep going up as an
    // exception.
    if (std::find(codigos.begin(), codigos.end(), e.oraCode()) == codigos.end()) throw;
    return textoErro(e);
  }
}

}  // namespace

// ------------------------------------------------------------------ rules

QString MensagemMudancaPedido(const PedidoVisto& visto, const EstadoPedido& atual) {
  // A deleted order has no row to read a number from, so the number the list showed is used.
  const QString numero = atual.numero.isEmpty() ? visto.numero : atual.numero;
  if (!atual.existe) return QStringLiteral("O Pedido ") + numero + QStringLiteral(" foi excluído por outro usuário") + kAtualize;
  QStringList mudou;
  // Seen free and now on 512 says it was included in 512; seen on 512 and now free says it was
  // taken off 512. Seen on 512 and now on 600 names only 600, where the order can be found.
  if (atual.romaneio != visto.romaneio) {
    if (atual.romaneio != 0)
      mudou << QStringLiteral("já foi incluído no Romaneio ") + chave(atual.romaneio) + QStringLiteral(" por outro usuário");
    else
      mudou << QStringLiteral("foi retirado do Romaneio ") + chave(visto.romaneio) + QStringLiteral(" por outro usuário");
  }
  // An empty status means the list did not show one, so there is nothing to compare and a
  // difference must not be reported.
  if (!visto.situacao.isEmpty() && atual.situacao != visto.situacao) {
    if (atual.situacao == QLatin1String("F")) mudou << QStringLiteral("foi faturado");
    else if (atual.situacao == QLatin1String("C")) mudou << QStringLiteral("foi cancelado");
    else mudou << QStringLiteral("passou para a situação ") + atual.situacao;
  }
  // Shipped items or batch rows count as a change only when the list had ruled them out. Both
  // cases share one phrase so that it does not appear twice in the message.
  if ((visto.semItensExpedidos && atual.itensExpedidos) || (visto.semLotes && atual.lotes))
    mudou << QStringLiteral("possui itens expedidos");
  // Reached when ConfereVisto refuses because the row left the list although none of the fields
  // compared above differs.
  if (mudou.isEmpty()) mudou << QStringLiteral("foi alterado por outro usuário e não atende mais às condições da lista");
  return QStringLiteral("O Pedido ") + numero + QLatin1Char(' ') + junta(mudou) + kAtualize;
}

// Each test asks for a condition that is true now and was not when the screen read the manifest.
// What the user had already seen, such as a manifest released beforehand, is therefore not a
// reason to refuse here.
std::optional<QString> MudancaRomaneio(double romaneio, const EstadoRomaneio& visto, const EstadoRomaneio& atual,
                                       bool adicionando, bool contaLacre) {
  const QString r = QStringLiteral("O Romaneio ") + chave(romaneio) + QLatin1Char(' ');
  if (!atual.existe) return r + QStringLiteral("foi excluído por outro usuário") + kAtualize;
  QStringList mudou;
  if (atual.situacao == QLatin1String("C") && visto.situacao != QLatin1String("C")) mudou << QStringLiteral("foi cancelado");
  // Only what closes the manifest counts: a release undone meanwhile blocks nothing.
  if (atual.liberado && !visto.liberado) mudou << QStringLiteral("foi liberado");
  if (atual.expedido && !visto.expedido) mudou << QStringLiteral("foi expedido");
  // The conditional binds more loosely than &&, so each branch is a complete "now and not before"
  // test. With one of three orders newly invoiced, adding is refused, while taking off is still
  // allowed until no order is left to invoice.
  if (adicionando ? atual.faturado && !visto.faturado : atual.faturadoTodo && !visto.faturadoTodo)
    mudou << QStringLiteral("foi faturado");
  if (contaLacre && atual.lacrado && !visto.lacrado) mudou << QStringLiteral("foi lacrado");
  if (mudou.isEmpty()) return std::nullopt;
  return r + junta(mudou) + QStringLiteral(" por outro usuário") + kAtualize;
}

// ------------------------------------------------------------------ database

db::Connection& conexaoPadrao() { return db::Connection::byName("Data_Base"); }

// Without a row the defaults stay, with existe false, so callers must look at existe before
// trusting the other fields.
EstadoPedido LeEstadoPedido(db::Connection& c, double pedido) {
  EstadoPedido e;
  db::withQuery(c, [&](db::Query& q) {
    q.sql() = sql::kEstadoPedido;
    q.paramByName("P").setAsFloat(pedido);
    q.open();
    if (q.isEmpty()) return;
    e.existe = true;
    e.numero = QString::fromStdString(q.fieldByName("NUMERO_PEDIDO").asString());
    e.romaneio = q.fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
    e.situacao = QString::fromStdString(q.fieldByName("SITUACAO").asString());
    e.itensExpedidos = q.fieldByName("ITENS_EXPEDIDOS").asFloat() == 1;
    e.lotes = q.fieldByName("LOTES").asFloat() == 1;
  });
  return e;
}

EstadoRomaneio LeEstadoRomaneio(db::Connection& c, double romaneio) {
  EstadoRomaneio e;
  db::withQuery(c, [&](db::Query& q) {
    q.sql() = sql::kEstadoRomaneio;
    q.paramByName("R").setAsFloat(romaneio);
    q.open();
    if (q.isEmpty()) return;
    e.existe = true;
    e.situacao = QString::fromStdString(q.fieldByName("SITUACAO").asString());
    e.liberado = q.fieldByName("LIBERADO").asFloat() == 1;
    e.expedido = q.fieldByName("EXPEDIDO").asFloat() == 1;
    e.lacrado = q.fieldByName("LACRADO").asFloat() == 1;
    e.faturado = q.fieldByName("FATURADO").asFloat() == 1;
    // A zero count of orders left to invoice is not enough by itself: there must also be an
    // invoice.
    e.faturadoTodo = e.faturado && q.fieldByName("PEDIDOS_SEM_FATURAR").asFloat() == 0;
  });
  return e;
}

namespace {

// The list's own text and parameter values, restricted to the rows of these key columns.
void abreLinhasDaLista(db::Connection& c, db::Query& lista, const db::ParamValues& chaves,
                       const std::vector<std::string>& campos, const std::function<void(db::Query&)>& le) {
  // For fields A and B and key K = 5 this builds SELECT X_LISTA.A, X_LISTA.B FROM (list) X_LISTA
  // WHERE 1 = 1 AND X_LISTA.K = :CHAVE_LISTA_0. Field and key names go into the text as they are,
  // so each must be a column the list selects; key values are bound.
  std::string sql = "SELECT ";
  for (size_t i = 0; i < campos.size(); ++i) sql += (i ? ", X_LISTA." : "X_LISTA.") + campos[i];
  // The line break before the parenthesis keeps a trailing "--" comment in the list's text from
  // swallowing it. WHERE 1 = 1 lets each key be added with AND, and leaves the whole list when
  // there are no keys.
  sql += " FROM (\n" + lista.sql().text() + "\n) X_LISTA WHERE 1 = 1";
  db::ParamValues valores;
  // The values are copied to a separate query, so the screen's own list is not reopened and keeps
  // its cursor.
  for (const auto& p : lista.params()) valores.emplace_back(p->name(), p->value());
  int i = 0;
  for (const auto& [coluna, valor] : chaves) {
    // In SQL "= NULL" is never true, so a null key needs IS NULL and uses up no parameter.
    if (valor.isNull()) {
      sql += " AND X_LISTA." + coluna + " IS NULL";
      continue;
    }
    // The numbered prefix keeps key parameters apart from those of the list, which may carry the
    // column's own name.
    const std::string nome = "CHAVE_LISTA_" + std::to_string(i++);
    sql += " AND X_LISTA." + coluna + " = :" + nome;
    valores.emplace_back(nome, valor);
  }
  db::withQuery(c, [&](db::Query& q) {
    q.sql() = sql;
    for (const auto& [nome, valor] : valores) q.paramByName(nome).setValue(valor);
    q.open();
    // The callback must copy what it needs, since the query belongs to this call.
    le(q);
  });
}

}  // namespace

std::vector<db::Value> LinhasDaLista(db::Connection& c, db::Query& lista, const db::ParamValues& chaves,
                                     const std::string& campo) {
  std::vector<db::Value> out;
  abreLinhasDaLista(c, lista, chaves, {campo}, [&](db::Query& q) {
    const db::Field& f = q.fieldByName(campo);
    // Rows are read by index, without moving the cursor.
    for (int r = 0; r < q.recordCount(); ++r) out.push_back(f.valueAt(r));
  });
  return out;
}

std::optional<std::vector<db::Value>> LinhaDaLista(db::Connection& c, db::Query& lista, const db::ParamValues& chaves,
                                                   const std::vector<std::string>& campos) {
  std::optional<std::vector<db::Value>> out;
  abreLinhasDaLista(c, lista, chaves, campos, [&](db::Query& q) {
    if (q.isEmpty()) return;
    // Creating the vector marks the row as found, even when every value in it is null.
    out.emplace();
    for (const std::string& campo : campos) out->push_back(q.fieldByName(campo).value());
  });
  return out;
}

bool AindaNaLista(db::Connection& c, db::Query& lista, const db::ParamValues& chaves) {
  // The value selected does not matter, only whether a row comes back. Without keys the answer is
  // true while the list has any row at all, and the list must then have a SEQUENCIAL_PEDIDO
  // column.
  return !LinhasDaLista(c, lista, chaves, chaves.empty() ? std::string("SEQUENCIAL_PEDIDO") : chaves.front().first)
              .empty();
}

double ProximaOrdemCarregamento(db::Connection& c, double romaneio) {
  // Positions 1, 2 and 7 give 8, as gaps are not refilled; a manifest without orders gives 1
  // through the NVL. Invoiced orders count here, unlike in kPedidoACarregar.
  return db::scalar(c,
                    "SELECT NVL(MAX(ORDEM_CARREGAMENTO), 0) + 1 FROM VARNO_VEN.PEDIDO "
                    "WHERE SEQUENCIAL_ROMANEIO = :R AND SITUACAO <> 'C'",
                    {{"R", Value(romaneio)}})
      .asFloat();
}

std::optional<QString> PedidoNaMesmaOrdem(double romaneio, double pedido, double posicao, db::Connection& c) {
  // MIN returns one row even when nothing matches, with a null that means the position is free.
  // The order itself is excluded, so it never conflicts with its own position.
  const Value n = db::scalar(c,
                             std::string("SELECT MIN(NUMERO_PEDIDO) FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = :R "
                                         "AND ORDEM_CARREGAMENTO = :O AND SEQUENCIAL_PEDIDO <> :P AND ") +
                                 kPedidoACarregar,
                             {{"R", Value(romaneio)}, {"O", Value(posicao)}, {"P", Value(pedido)}});
  if (n.isNull()) return std::nullopt;
  return QString::fromStdString(n.asString());
}

std::optional<QString> ExecutaMovimento(const Movimento& m, db::Connection& c) {
  db::Transacao t(c);
  // Always the same order (manifests ascending, then the order) so two moves never wait on
  // each other in a circle.
  std::vector<double> romaneios;
  // Callers may pass 0 for an order seen on no manifest and may name one manifest twice: {600, 0,
  // 512, 600} is locked as 512, then 600.
  for (double r : m.romaneios)
    if (r != 0) romaneios.push_back(r);
  std::sort(romaneios.begin(), romaneios.end());
  romaneios.erase(std::unique(romaneios.begin(), romaneios.end()), romaneios.end());
  for (double r : romaneios)
    db::scalar(c, "SELECT SEQUENCIAL_ROMANEIO FROM VARNO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R FOR UPDATE",
               {{"R", Value(r)}});
  if (m.pedido != 0)
    db::scalar(c, "SELECT SEQUENCIAL_PEDIDO FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P FOR UPDATE",
               {{"P", Value(m.pedido)}});
  // The check must come after the locks; before them, another user could still change what it has
  // just read.
  if (m.confere)
    if (auto recusa = m.confere(c)) return recusa;  // the guard rolls back: nothing written
  if (m.grava) m.grava(c);
  // An exception from the check or the write skips this line, so the move is not committed.
  t.commit();
  return std::nullopt;
}

std::optional<QString> ConfereVisto(db::Connection& c, double pedido, const Visto& visto) {
  if (visto.condicao)
    if (auto recusa = visto.condicao(c)) return recusa;
  // The screen's manifest is tested before the order, so if both changed the user is told about
  // the manifest.
  if (visto.estadoTela)
    if (auto mudou = MudancaRomaneio(visto.romaneioTela, *visto.estadoTela, LeEstadoRomaneio(c, visto.romaneioTela),
                                     visto.adicionando, visto.contaLacre))
      return mudou;
  const PedidoVisto& v = visto.pedido;
  const EstadoPedido atual = LeEstadoPedido(c, pedido);
  // These are the comparisons of MensagemMudancaPedido. A condition added only here would be
  // reported with that function's general text.
  const bool mudou = !atual.existe || atual.romaneio != v.romaneio ||
                     (!v.situacao.isEmpty() && atual.situacao != v.situacao) ||
                     (v.semItensExpedidos && atual.itensExpedidos) || (v.semLotes && atual.lotes);
  // The list query runs again only when the order's own state still matches, which saves it when
  // the refusal is already certain.
  if (mudou || (visto.lista && !AindaNaLista(c, *visto.lista, visto.chaves))) return MensagemMudancaPedido(v, atual);
  return std::nullopt;
}

std::optional<QString> GravaPedidoNoRomaneio(double pedido, double romaneio, const Visto& visto,
                                             const common::InclusaoRomaneio& inclusao,
                                             std::optional<double> ordemMinima, db::Connection& c) {
  Movimento m;
  m.pedido = pedido;
  // The manifest the order leaves is locked as well as the one it enters, since the load of both
  // changes.
  m.romaneios = {romaneio, visto.pedido.romaneio};
  m.confere = [&](db::Connection& cx) -> std::optional<QString> {
    // The destination is checked even when the screen gave no state of its own to compare. A
    // manifest that no longer exists gets the same refusal as a cancelled one.
    const EstadoRomaneio destino = LeEstadoRomaneio(cx, romaneio);
    if (!destino.existe || destino.situacao == QLatin1String("C"))
      return QStringLiteral("O Romaneio ") + chave(romaneio) + QStringLiteral(" está cancelado!");
    return ConfereVisto(cx, pedido, visto);
  };
  m.grava = [&](db::Connection& cx) {
    // With a minimum of 5, a next free position of 3 gives 5 and one of 9 gives 9. The default
    // minimum of 0 always yields the next free position, which is read here, under the manifest's
    // lock.
    const double ordem = ordemMinima ? std::max(*ordemMinima, ProximaOrdemCarregamento(cx, romaneio)) : 0.0;
    db::exec(cx,
             "UPDATE VARNO_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = :R, USUARIO_INCLUSAO_ROMANEIO = :U, "
             "DATA_INCLUSAO_ROMANEIO = :D, ORDEM_CARREGAMENTO = :O WHERE SEQUENCIAL_PEDIDO = :P",
             {{"R", Value(romaneio)},
              {"U", Value(inclusao.usuario.toStdString())},
              {"D", Value(inclusao.data)},
              {"O", Value(ordem)},
              {"P", Value(pedido)}});
  };
  return ExecutaMovimento(m, c);
}

void RenumeraRomaneioNaOrdem(double romaneio, const std::vector<double>& ordem, db::Connection& c) {
  Movimento m;
  m.romaneios = {romaneio};
  m.grava = [&](db::Connection& cx) {
    // Read inside the write step, so the set of orders is the one found under the lock and not the
    // one the caller saw.
    std::vector<double> atuais;
    db::withQuery(cx, [&](db::Query& q) {
      q.sql() = "SELECT SEQUENCIAL_PEDIDO FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = :R "
                "ORDER BY NVL(ORDEM_CARREGAMENTO, 0), NUMERO_PEDIDO";
      q.paramByName("R").setAsFloat(romaneio);
      q.open();
      for (int r = 0; r < q.recordCount(); ++r) atuais.push_back(q.fieldByName("SEQUENCIAL_PEDIDO").asFloatAt(r));
    });
    std::vector<double> final;
    // With orders 10, 20 and 30 on the manifest, a requested order of 30, 10, 30, 99 gives 30, 10,
    // 20: the repeat and the absent 99 are dropped, and 20 follows from the second loop.
    for (double k : ordem)
      if (std::find(atuais.begin(), atuais.end(), k) != atuais.end() &&
          std::find(final.begin(), final.end(), k) == final.end())
        final.push_back(k);
    for (double k : atuais)
      if (std::find(final.begin(), final.end(), k) == final.end()) final.push_back(k);
    double n = 0;
    for (double k : final)
      db::exec(cx, "UPDATE VARNO_VEN.PEDIDO SET ORDEM_CARREGAMENTO = :O WHERE SEQUENCIAL_PEDIDO = :P",
               {{"O", Value(++n)}, {"P", Value(k)}});
  };
  // Without a check callback there is no refusal to return; a failure arrives as an exception.
  ExecutaMovimento(m, c);
}

int GravaPosicoesMostradas(double romaneio, const std::vector<PosicaoMostrada>& posicoes, db::Connection& c) {
  int gravadas = 0;
  Movimento m;
  m.romaneios = {romaneio};
  m.grava = [&](db::Connection& cx) {
    for (const PosicaoMostrada& p : posicoes) {
      Value posicao = p.posicao;
      // Null and 0 mean no position, which several orders may share, so only positions above 0 are
      // tested for a holder.
      const bool ocupada = !posicao.isNull() && posicao.asFloat() > 0 &&
                           PedidoNaMesmaOrdem(romaneio, p.pedido, posicao.asFloat(), cx).has_value();
      // Earlier writes of this loop are already visible. If A and B both show 3 and the highest
      // position is 3, A takes 3 and B goes to 4.
      if (ocupada) posicao = Value(ProximaOrdemCarregamento(cx, romaneio));
      // The update runs in either case, but an order sent to the end is not counted. The
      // comparison with :L makes it touch no row when the position has changed since the editor
      // read it.
      gravadas += static_cast<int>(
          db::exec(cx,
                   "UPDATE VARNO_VEN.PEDIDO SET ORDEM_CARREGAMENTO = :O WHERE SEQUENCIAL_PEDIDO = :P "
                   "AND SEQUENCIAL_ROMANEIO = :R AND NVL(ORDEM_CARREGAMENTO, 0) = :L",
                   {{"O", posicao}, {"P", Value(p.pedido)}, {"R", Value(romaneio)}, {"L", Value(p.lida)}}) > 0 &&
          !ocupada);
    }
  };
  ExecutaMovimento(m, c);
  return gravadas;
}

std::optional<QString> AtribuiPedidoRomaneio(double pedido, double romaneio, const Visto& visto,
                                             const common::InclusaoRomaneio& inclusao, db::Connection& c) {
  Movimento m;
  m.pedido = pedido;
  m.romaneios = {romaneio, visto.pedido.romaneio};
  m.confere = [&](db::Connection& cx) { return ConfereVisto(cx, pedido, visto); };
  m.grava = [&](db::Connection& cx) { GravaAtribuicaoRomaneio(cx, pedido, romaneio, visto.pedido.romaneio, inclusao); };
  // These two codes come back as text for the user, like a refusal from ConfereVisto.
  return executaComRecusas(m, c, {20103, 20105});
}

void GravaAtribuicaoRomaneio(db::Connection& c, double pedido, double romaneio, double romaneioVisto,
                             const common::InclusaoRomaneio& inclusao) {
  // One block keeps the package call and the user and date together. It neither locks nor commits
  // here, so it must run inside the caller's transaction.
  db::exec(c,
           "BEGIN\n"
           "  VARNO_VEN.PKG_PEDIDO.ATRIBUI_ROMANEIO(:SEQUENCIAL_PEDIDO, :SEQUENCIAL_ROMANEIO, :ROMANEIO_VISTO);\n"
           "  UPDATE VARNO_VEN.PEDIDO SET USUARIO_INCLUSAO_ROMANEIO = :USUARIO, DATA_INCLUSAO_ROMANEIO = :DATA\n"
           "   WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;\n"
           "END;",
           {{"SEQUENCIAL_PEDIDO", Value(pedido)},
            {"SEQUENCIAL_ROMANEIO", Value(romaneio)},
            {"ROMANEIO_VISTO", Value(romaneioVisto)},  // 0: the order was seen free
            {"USUARIO", Value(inclusao.usuario.toStdString())},
            {"DATA", Value(inclusao.data)}});
}

std::optional<QString> AtribuiReentregaRomaneio(double pedido, double romaneio, const db::Value& boletim,
                                                const Visto& visto, const common::InclusaoRomaneio& inclusao,
                                                db::Connection& c) {
  Movimento m;
  m.pedido = pedido;
  m.romaneios = {romaneio, visto.pedido.romaneio};
  m.confere = [&](db::Connection& cx) { return ConfereVisto(cx, pedido, visto); };
  // The user and date go to the routine as parameters, so no separate update follows as in
  // GravaAtribuicaoRomaneio.
  m.grava = [&](db::Connection& cx) {
    db::exec(cx,
             "BEGIN\n"
             "  VARNO_VEN.PKG_PEDIDO.ATRIBUI_ROMANEIO_REENTREGA(:P_SEQUENCIAL_PEDIDO, :P_SEQUENCIAL_ROMANEIO,\n"
             "    :P_ID_BOLETIM_OCORRENCIA_DEV, :P_USUARIO, :P_DATA);\n"
             "END;",
             {{"P_SEQUENCIAL_PEDIDO", Value(pedido)},
              {"P_SEQUENCIAL_ROMANEIO", Value(romaneio)},
              {"P_ID_BOLETIM_OCORRENCIA_DEV", boletim},
              {"P_USUARIO", Value(inclusao.usuario.toStdString())},
              {"P_DATA", Value(inclusao.data)}});
  };
  return executaComRecusas(m, c, {20104});
}

std::optional<QString> DesfazAtribuicaoRomaneio(double pedido, double romaneio, bool reentrega,
                                                const db::Value& boletim, const Visto& visto, db::Connection& c) {
  Movimento m;
  m.pedido = pedido;
  // A removal has no destination, so this one manifest is the only one locked.
  m.romaneios = {romaneio};
  m.confere = [&](db::Connection& cx) { return ConfereVisto(cx, pedido, visto); };
  m.grava = [&](db::Connection& cx) {
    // The bulletin is passed only for a re-delivery; for any other order the value is ignored.
    if (reentrega)
      db::exec(cx,
               "BEGIN\n"
               "  VARNO_VEN.PKG_PEDIDO.DESFAZ_ROMANEIO_REENTREGA(:P_SEQUENCIAL_PEDIDO, :P_SEQUENCIAL_ROMANEIO,\n"
               "    :P_ID_BOLETIM_OCORRENCIA_DEV);\n"
               "END;",
               {{"P_SEQUENCIAL_PEDIDO", Value(pedido)},
                {"P_SEQUENCIAL_ROMANEIO", Value(romaneio)},
                {"P_ID_BOLETIM_OCORRENCIA_DEV", boletim}});
    else
      db::exec(cx, "BEGIN\n  VARNO_VEN.PKG_PEDIDO.DESFAZ_ATRIBUI_ROMANEIO(:SEQUENCIAL_PEDIDO, :SEQUENCIAL_ROMANEIO);\nEND;",
               {{"SEQUENCIAL_PEDIDO", Value(pedido)}, {"SEQUENCIAL_ROMANEIO", Value(romaneio)}});
  };
  return executaComRecusas(m, c, {20106});
}

}  // namespace varno::manifests
