// The assembly screen's add by delivery sector, acting only on what the user saw.
#include "manifests/U_MontagemSetor.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

#include "manifests/U_Montagem_Sql.h"

namespace varno::manifests {

using db::Value;

namespace {

// Puts the orders of a whole delivery sector and city on a manifest, provided the database still
// matches what the user saw. SetorDaLinha takes the snapshot of the list row and PedidosDoSetor
// lists the orders behind it. ConfereSetorRomaneio and AtribuiSetorRomaneio then pass the same
// check to ExecutaMovimento, the second with a write step as well. The check compares the
// manifest, then the sector row, then the locked orders, and stops at the first difference with a
// message for the user; an empty result means no objection.
const std::vector<std::string> kCampos = {"NOME_SETOR", "NOME_CIDADE", "QUANTIDADE", "TOTAL_ENTREGAS", "VALOR_TOTAL",
                                          "PESO"};

// Fixed to Brazilian format whatever the machine's locale: 1234.5 with two places gives
// "1.234,50". MudancaSetor also compares these texts.
QString numero(double v, int casas) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', casas); }

// "a", "a e b", "a, b e c".
QString junta(const QStringList& partes) {
  // value(0) gives an empty string for an empty list, where first() would not be allowed.
  if (partes.size() <= 1) return partes.value(0);
  return partes.mid(0, partes.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") + partes.last();
}

std::optional<SetorVisto> releSetor(db::Connection& c, db::Query& lista, const SetorVisto& visto) {
  // The row is looked up again by its sector and city keys, since its position in the list may
  // have changed. No row means the sector has nothing left to offer.
  const auto linha = LinhaDaLista(c, lista, {{"ID_SETOR_ENTREGA", visto.setor}, {"ID_CIDADE", visto.cidade}},
                                  kCampos);
  if (!linha) return std::nullopt;
  SetorVisto s = visto;
  // The indexes follow the order of kCampos; reordering that list means changing these lines too.
  s.nomeSetor = QString::fromStdString((*linha)[0].asString());
  s.nomeCidade = QString::fromStdString((*linha)[1].asString());
  s.pedidos = (*linha)[2].asFloat();
  s.entregas = (*linha)[3].asFloat();
  s.valor = (*linha)[4].asFloat();
  s.peso = (*linha)[5].asFloat();
  return s;
}

QString nomeSetor(const SetorVisto& s) {
  return QStringLiteral("O Setor de Entrega ") + s.nomeSetor + QStringLiteral(" - ") + s.nomeCidade;
}

}  // namespace

SetorVisto SetorDaLinha(const db::Dataset& lista, int linha) {
  SetorVisto s;
  // Reads by row index, so the list's current record is not moved.
  auto v = [&](const std::string& campo) { return lista.fieldByName(campo).valueAt(linha); };
  s.setor = v("ID_SETOR_ENTREGA");
  s.cidade = v("ID_CIDADE");
  s.nomeSetor = QString::fromStdString(v("NOME_SETOR").asString());
  s.nomeCidade = QString::fromStdString(v("NOME_CIDADE").asString());
  s.pedidos = v("QUANTIDADE").asFloat();
  s.entregas = v("TOTAL_ENTREGAS").asFloat();
  s.valor = v("VALOR_TOTAL").asFloat();
  s.peso = v("PESO").asFloat();
  return s;
}

// Returns the message that refuses the move, or nothing when the row is unchanged. Several changes
// are joined into one sentence, so the user sees them all at once.
std::optional<QString> MudancaSetor(const SetorVisto& visto, const std::optional<SetorVisto>& atual) {
  const QString fim = QStringLiteral(". Atualize a lista e verifique!");
  if (!atual)
    return nomeSetor(visto) + QStringLiteral(" não possui mais pedidos disponíveis: outro usuário alterou seus pedidos") +
           fim;
  QStringList mudou;
  if (atual->pedidos != visto.pedidos)
    mudou << QStringLiteral("os pedidos passaram de ") + numero(visto.pedidos, 0) + QStringLiteral(" para ") +
                 numero(atual->pedidos, 0);
  if (atual->entregas != visto.entregas)
    mudou << QStringLiteral("as entregas passaram de ") + numero(visto.entregas, 0) + QStringLiteral(" para ") +
                 numero(atual->entregas, 0);
  // Compared as shown, at two decimals: 100.001 and 100.004 both read "100,00" and count as equal,
  // while 100.00 against 100.01 is reported. Differences the user could not see do not block the
  // move.
  if (numero(atual->valor, 2) != numero(visto.valor, 2))
    mudou << QStringLiteral("o valor total passou de ") + numero(visto.valor, 2) + QStringLiteral(" para ") +
                 numero(atual->valor, 2);
  if (numero(atual->peso, 2) != numero(visto.peso, 2))
    mudou << QStringLiteral("o peso passou de ") + numero(visto.peso, 2) + QStringLiteral(" para ") +
                 numero(atual->peso, 2) + QStringLiteral(" Kg");
  // Equal totals do not prove equal orders: one order swapped for another of the same value and
  // weight passes here. confereSetor therefore compares the keys as well.
  if (mudou.isEmpty()) return std::nullopt;
  return nomeSetor(visto) + QStringLiteral(" foi alterado por outro usuário: ") + junta(mudou) + fim;
}

// Each order comes with its customer because the write step looks up the overdue outcome by
// customer. A sector without orders gives an empty vector.
std::vector<PedidoSetor> PedidosDoSetor(double empresa, double setor, double cidade, db::Connection& c) {
  std::vector<PedidoSetor> out;
  db::withQuery(c, [&](db::Query& q) {
    q.sql() = sql::PedidosSetorCidade();
    q.paramByName("E").setAsFloat(empresa);
    q.paramByName("S").setAsFloat(setor);
    q.paramByName("C").setAsFloat(cidade);
    q.open();
    for (int i = 0; i < q.recordCount(); ++i)
      out.push_back({q.fieldByName("SEQUENCIAL_PEDIDO").asFloatAt(i), q.fieldByName("CODIGO_CLIENTE").asFloatAt(i)});
  });
  return out;
}

namespace {

// Under the manifest's lock (the caller's move): the screen's manifest, the row and its orders as seen.
std::optional<QString> confereSetor(db::Connection& cx, double romaneio, double empresa, const SetorVisto& visto,
                                    db::Query& lista, const std::vector<PedidoSetor>& pedidos,
                                    const EstadoRomaneio* tela) {
  // A null tela skips the comparison of the manifest with the screen.
  if (tela)
    if (auto mudou = MudancaRomaneio(romaneio, *tela, LeEstadoRomaneio(cx, romaneio), true)) return mudou;
  if (auto mudou = MudancaSetor(visto, releSetor(cx, lista, visto))) return mudou;
  // The orders, locked in ascending order, are still those the overdue check saw, all free.
  std::vector<double> chaves;
  for (const PedidoSetor& p : pedidos) chaves.push_back(p.pedido);
  // One common locking order makes two moves that share orders wait for each other instead of
  // deadlocking. The comparison below also relies on this sort.
  std::sort(chaves.begin(), chaves.end());
  // The selected value is ignored; the query is there for the row lock, which lasts until the
  // transaction ends.
  for (double k : chaves)
    db::scalar(cx, "SELECT SEQUENCIAL_PEDIDO FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P FOR UPDATE",
               {{"P", Value(k)}});
  // Read again only after the locks are held, so another user cannot change the locked orders
  // between this reading and the write.
  std::vector<double> agora;
  for (const PedidoSetor& p : PedidosDoSetor(empresa, visto.setor.asFloat(), visto.cidade.asFloat(), cx)) agora.push_back(p.pedido);
  std::sort(agora.begin(), agora.end());
  if (agora != chaves) {
    // Looks for an order to name. Seen 10, 12 and 15 but now only 10 and 15: if 12 was deleted or
    // sits on a manifest, its own message is returned. A romaneio of 0 means on no manifest, and
    // livre stands for the order as seen, free. If every seen order still exists and is free, the
    // sector-wide message below is used.
    for (double k : chaves) {
      const EstadoPedido e = LeEstadoPedido(cx, k);
      PedidoVisto livre;
      livre.numero = e.numero;
      if (!e.existe || e.romaneio != 0) return MensagemMudancaPedido(livre, e);
    }
    return nomeSetor(visto) + QStringLiteral(" recebeu novos pedidos de outro usuário. Atualize a lista e verifique!");
  }
  return std::nullopt;
}

}  // namespace

std::optional<QString> ConfereSetorRomaneio(double romaneio, double empresa, const SetorVisto& visto, db::Query& lista,
                                            const std::vector<PedidoSetor>& pedidos, const EstadoRomaneio* tela,
                                            db::Connection& c) {
  // No grava is set, so this move checks and writes nothing. The lambda captures the parameters by
  // reference, which holds because the move runs before this function returns.
  Movimento m;
  m.romaneios = {romaneio};
  m.confere = [&](db::Connection& cx) { return confereSetor(cx, romaneio, empresa, visto, lista, pedidos, tela); };
  return ExecutaMovimento(m, c);
}

std::optional<QString> AtribuiSetorRomaneio(double romaneio, double empresa, const SetorVisto& visto,
                                            db::Query& lista, const std::vector<PedidoSetor>& pedidos,
                                            const std::map<double, std::optional<common::InclusaoRomaneio>>& inclusoes,
                                            const EstadoRomaneio* tela, db::Connection& c) {
  Movimento m;
  m.romaneios = {romaneio};
  // The full check is repeated here, so a change made after an earlier ConfereSetorRomaneio is
  // still caught.
  m.confere = [&](db::Connection& cx) { return confereSetor(cx, romaneio, empresa, visto, lista, pedidos, tela); };
  m.grava = [&](db::Connection& cx) {
    // With orders 10 and 11 of a cleared customer and 12 of a refused one, 10 and 11 are written
    // and 12 is skipped. A customer absent from the map is skipped too. Skipped orders are not
    // reported, so an empty result does not mean that every order was assigned.
    for (const PedidoSetor& p : pedidos) {
      const auto i = inclusoes.find(p.cliente);
      if (i == inclusoes.end() || !i->second) continue;  // the customer's overdue check refused
      GravaAtribuicaoRomaneio(cx, p.pedido, romaneio, 0, *i->second);
    }
  };
  return ExecutaMovimento(m, c);
}

}  // namespace varno::manifests
