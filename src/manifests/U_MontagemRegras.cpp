/*
 * Holds the database and validation rules for loading positions and for manifests already sent to
 * a routing system. Position changes run in a transaction that first locks the manifest row, then
 * reads the affected orders, then rewrites their numbers, so two users cannot interleave on one
 * manifest. The routing part combines the integration state of the orders with the company's
 * export layout, and that result feeds the permission check and its message.
 */
#include "manifests/U_MontagemRegras.h"

#include <QLocale>
#include <cmath>
#include <set>

#include "manifests/U_MovimentoPedido.h"
#include "platform/db/Query.h"
#include "platform/db/Transacao.h"

namespace varno::manifests {

using db::Value;

// The row lock lasts until the current transaction ends, so call this inside the transaction it
// should protect. The value read is not needed, and an unknown number locks nothing.
void TravaRomaneio(double romaneio) {
  db::scalar("SELECT SEQUENCIAL_ROMANEIO FROM VARNO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R FOR UPDATE",
             {{"R", Value(romaneio)}});
}

// An unlisted layout leaves both texts as they were constructed. possui is not decided here.
Roteirizacao DescricaoRoteirizador(double layout) {
  Roteirizacao r;
  if (layout == 1) {
    r.descricao = QStringLiteral("Integrado peLo Roteirizador");
    r.roteirizador = QStringLiteral("Roteirizador");
  } else if (layout == 2) {
    r.descricao = QStringLiteral("Integrado pelo Roteirizador Visilog");
    r.roteirizador = QStringLiteral("Roteirizador Visilog");
  } else if (layout == 3) {
    r.descricao = QStringLiteral("Integrado pelo Pathfind");
    r.roteirizador = QStringLiteral("Pathfind");
  }
  return r;
}

Roteirizacao VerificaRoteirizacao(double romaneio, double empresa) {
  // One order in state 'E' or 'R' is enough to mark the whole manifest; a null state counts as 'P'
  // and does not.
  const bool possui =
      !db::scalar("SELECT 1 FROM VARNO_VEN.PEDIDO P, VARNO_VEN.PEDIDO_INTEGRACAO I "
                  "WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO "
                  "AND NVL(I.SITUACAO_INTEGRACAO, 'P') IN ('E', 'R')",
                  {{"SEQUENCIAL_ROMANEIO", Value(romaneio)}})
           .isNull();
  const double layout = db::scalar("SELECT LAYOUT_EXPORTACAO_DADOS FROM VARNO_VEN.PARAMETROS "
                                   "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA",
                                   {{"CODIGO_EMPRESA", Value(empresa)}})
                            .asFloat();
  Roteirizacao r = DescricaoRoteirizador(layout);
  r.possui = possui;
  // Only the description is cleared; roteirizador still names the configured system when nothing
  // was integrated.
  if (!possui) r.descricao.clear();
  return r;
}

bool UsuarioAlteraRomaneioIntegrado() {
  return db::scalar("SELECT PERMITE_ALTERAR_ROM_INTEGRADO FROM VARNO_RH.FUNCIONARIO WHERE USERNAME = USER")
             .asFloat() == 1;
}

// The user's permission matters only once the manifest has been integrated.
bool PermiteAlterarCarga(const Roteirizacao& r, bool usuarioPodeAlterarIntegrado) {
  return !r.possui || usuarioPodeAlterarIntegrado;
}

QString MensagemCargaIntegrada(const Roteirizacao& r) {
  return QStringLiteral("Atenção! Usuário sem permissão para alterar a carga de um romaneio que já foi integrado no ") +
         r.roteirizador + QStringLiteral("! Verifique!");
}

// An empty result means the text is accepted, and blank text is accepted too. Brazilian notation
// applies: "1.000" is read as 1000, "2,0" passes as 2, and "1,5" is refused for its fraction. The
// largest accepted value is 99999.
std::optional<QString> RecusaPosicao(const QString& texto) {
  const QString t = texto.trimmed();
  if (t.isEmpty()) return std::nullopt;
  bool ok = false;
  const double v = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(t, &ok);
  if (ok && v >= 0 && v == std::floor(v) && v < 100000) return std::nullopt;
  return QStringLiteral("A ordem de carregamento deve ser um número inteiro (\"") + t + QStringLiteral("\")!");
}

// Numbering starts from 1 when the first position went, so no gap is left at the top.
int InicioRenumeracao(std::optional<int> menorRemovida) {
  // A removed position of 0 or less also restarts at 1, so 0 is not handed out as a position.
  const int m = menorRemovida.value_or(1);
  return m < 1 ? 1 : m;
}

// Pass the lowest position removed, after the removal. If 2 and 4 left a run of 1 to 5, the orders
// at 3 and 5 become 2 and 3 while 1 is untouched. Without a value, the selected orders are
// renumbered from 1, with those at 0 first and nulls last, as Oracle sorts them.
void RenumeraOrdemCarregamento(double romaneio, std::optional<int> menorRemovida) {
  const int inicio = InicioRenumeracao(menorRemovida);
  const int limite = menorRemovida.value_or(0);
  db::Transacao t;
  // One user at a time numbers the manifest's orders.
  db::scalar("SELECT SEQUENCIAL_ROMANEIO FROM VARNO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R FOR UPDATE",
             {{"R", Value(romaneio)}});
  // The keys are collected in full before the first update, so the new numbers cannot influence
  // which orders are read.
  std::vector<double> pedidos;
  db::withQuery([&](db::Query& q) {
    q.sql() =
        std::string("SELECT SEQUENCIAL_PEDIDO FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = :R AND ") +
        kPedidoACarregar + " AND NVL(ORDEM_CARREGAMENTO, 0) >= :M ORDER BY ORDEM_CARREGAMENTO, NUMERO_PEDIDO";
    q.paramByName("R").setAsFloat(romaneio);
    q.paramByName("M").setAsFloat(limite);
    q.open();
    for (int r = 0; r < q.recordCount(); ++r) pedidos.push_back(q.fieldByName("SEQUENCIAL_PEDIDO").asFloatAt(r));
  });
  int v = inicio;
  for (double p : pedidos)
    db::exec("UPDATE VARNO_VEN.PEDIDO SET ORDEM_CARREGAMENTO = :O WHERE SEQUENCIAL_PEDIDO = :P",
             {{"O", Value(static_cast<double>(v++))}, {"P", Value(p)}});
  // The commit publishes the new numbers together and releases the manifest lock.
  t.commit();
}

// Makes room at posicao by pushing the other orders down; the moved order's own position is not
// written here. Moving D to 2 among A1, B2, C3, D4 turns B into 3 and C into 4. Orders without a
// position are left alone, since null fails the comparison.
void ReorganizaOrdemCarregamento(double romaneio, double pedido, double posicao) {
  db::Transacao t;
  db::scalar("SELECT SEQUENCIAL_ROMANEIO FROM VARNO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R FOR UPDATE",
             {{"R", Value(romaneio)}});
  std::vector<double> pedidos;
  db::withQuery([&](db::Query& q) {
    q.sql() =
        std::string("SELECT SEQUENCIAL_PEDIDO FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = :R AND ") +
        kPedidoACarregar + " AND SEQUENCIAL_PEDIDO <> :P AND ORDEM_CARREGAMENTO >= :O "
        "ORDER BY ORDEM_CARREGAMENTO, NUMERO_PEDIDO";
    q.paramByName("R").setAsFloat(romaneio);
    q.paramByName("P").setAsFloat(pedido);
    q.paramByName("O").setAsFloat(posicao);
    q.open();
    for (int r = 0; r < q.recordCount(); ++r) pedidos.push_back(q.fieldByName("SEQUENCIAL_PEDIDO").asFloatAt(r));
  });
  // The increment comes before use, so the first displaced order gets posicao + 1 and posicao
  // itself stays free.
  double v = posicao;
  for (double p : pedidos)
    db::exec("UPDATE VARNO_VEN.PEDIDO SET ORDEM_CARREGAMENTO = :O WHERE SEQUENCIAL_PEDIDO = :P",
             {{"O", Value(++v)}, {"P", Value(p)}});
  t.commit();
}

// Returns the first value met a second time: 3, 0, 1, 0, 3 gives 3. Zero means no position yet and
// may repeat.
std::optional<double> PosicaoRepetida(const std::vector<double>& posicoes) {
  std::set<double> vistas;
  for (double p : posicoes) {
    if (p == 0) continue;
    if (!vistas.insert(p).second) return p;
  }
  return std::nullopt;
}

QString MensagemPosicaoRepetida(double posicao) {
  // Fifteen significant digits print a whole position in full, without an exponent or trailing
  // decimals.
  return QStringLiteral("Existem várias Ordens de Carregamento na Posição \"") + QString::number(posicao, 'g', 15) +
         QStringLiteral("\" !\r\n\r\nCorrija as ordens antes de Confirmar ou sair da Tela.");
}

}  // namespace varno::manifests
