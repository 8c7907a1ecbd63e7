// What the order-entry manifest form writes: the new manifest, each order put on it or taken off
// under the manifest's lock, and the routing check before a manifest is changed.
#include <memory>
#include <optional>

#include "common/RotinasBanco.h"
#include "manifests/U_AdicionaPedidoRomaneio.h"
#include "manifests/U_AdicionaPedidoRomaneio_Apoio.h"
#include "manifests/U_AdicionaPedidoRomaneio_Sql.h"
#include "manifests/U_DigitacaoPedidoSelecionaRomaneio.h"
#include "manifests/U_MovimentoPedido.h"
#include "platform/db/Connection.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::manifests {

using namespace adiciona;

// The cost object hangs on the order's category, not on the order, so the join finds no row for an
// order without a category.
db::Value TF_AdicionaPedidoRomaneio::ObjetoCustoPedido(double pedido) {
  return db::scalar(
      "SELECT CP.CODIGO_OBJETO_CUSTO FROM VARNO_VEN.PEDIDO P, VARNO_VEN.CATEGORIA_PEDIDO CP\n"
      " WHERE CP.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO AND P.SEQUENCIAL_PEDIDO = :PEDIDO",
      {{"PEDIDO", pedido}});
}

// Leaves the form with a manifest to work on, or throws Abort so that the caller doesn't go on
// without one. A new manifest takes its date, region, cost object and freight mode from the order
// Q_Pedidos is standing on, so the list must be on a row.
void TF_AdicionaPedidoRomaneio::CriaOuEscolheRomaneio() {
  orders::TF_DigitacaoPedido& l = lista();
  const double empresa = l.empresaSelecionada();
  db::Value modalidade = Q_Pedidos.fieldByName("CODIGO_MODALIDADE_FRETE").value();
  // The freight mode falls back in two steps: the order's own, then the company's FRETE_PADRAO,
  // then 0.
  if (modalidade.isNull()) {
    const db::Value padrao = db::scalar("SELECT FRETE_PADRAO FROM VARNO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA",
                                        {{"EMPRESA", empresa}});
    modalidade = padrao.isNull() ? db::Value(0.0) : padrao;
  }
  if (!l.Q_VerificaPermissao.active()) l.BuscaPermissaoUsuario();
  const bool alterar =
      !l.Q_VerificaPermissao.isEmpty() && l.Q_VerificaPermissao.fieldByName("ALTERAR_PEDIDOS").asFloat() == 1;
  // The short circuit matters: a user without ALTERAR_PEDIDOS is never asked and always gets a new
  // manifest. Only a user who has it and declines the question reaches the picker below.
  if (!alterar || ui::prompts().message(ui::MsgKind::Confirmation, QStringLiteral("Deseja gerar um novo romaneio? "),
                                        ui::MsgButtons::YesNo) == ui::mrYes) {
    const double pedido = Q_Pedidos.fieldByName("SEQUENCIAL_PEDIDO").asFloat();
    // The number is drawn before the insert because both the new row and the form's
    // sequencial_romaneio need it.
    const double romaneio = common::ProximoSequencial("Varno_Ven.SQ_Romaneio");
    db::exec(adiciona_sql::novoRomaneio(),
        {{"Sequencial_Romaneio", romaneio},
         {"Codigo_Empresa", empresa},
         {"Data_Saida", Q_Pedidos.fieldByName("DATA_EMISSAO").value()},
         {"Sequencial_Regiao_Venda", Q_Pedidos.fieldByName("SEQUENCIAL_REGIAO_VENDA").value()},
         {"codigo_objeto_custo", ObjetoCustoPedido(pedido)},
         {"codigo_modalidade_frete", modalidade}});
    sequencial_romaneio = chave(romaneio);
    codigo_empresa = static_cast<int>(empresa);
    // Must follow the insert and the assignment of sequencial_romaneio, since it reads the row of
    // the form's current manifest.
    registraRomaneioVisto();
    return;
  }
  std::unique_ptr<TF_DigitacaoPedidoSelecionaRomaneio> picker(new TF_DigitacaoPedidoSelecionaRomaneio(this));
  F_DigitacaoPedidoSelecionaRomaneio = picker.get();
  // Destroys the picker and clears its global pointer on every way out, including the Abort throws
  // below. It is declared after picker, so it is destroyed first and its reference is still valid.
  struct Libera {
    std::unique_ptr<TF_DigitacaoPedidoSelecionaRomaneio>& p;
    ~Libera() {
      p.reset();
      F_DigitacaoPedidoSelecionaRomaneio = nullptr;
    }
  } libera{picker};
  picker->vFiltroDigitacaoPedido = vFiltro_digitacao_pedido;
  picker->destino = this;
  picker->showModal();
  if (picker->cancela != 0) throw ui::Abort();
  // From here on the manifest is one that already existed, so it may have been routed or hold
  // orders that rule it out. The new-manifest branch has returned before these checks.
  ValidaRomaneioRoteirizado(romaneioAtual());
  // One order on the manifest whose representative has COMPOSICAO 'R' is enough to refuse the
  // whole manifest.
  const double marchant = db::scalar(
                              "SELECT COUNT(*) FROM VARNO_VEN.PEDIDO P, VARNO_FIN.REPRESENTANTE R\n"
                              " WHERE P.SEQUENCIAL_ROMANEIO = :ROMANEIO\n"
                              "   AND R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE AND R.COMPOSICAO = 'R'",
                              {{"ROMANEIO", romaneioAtual()}})
                              .asFloat();
  if (marchant > 0) {
    ui::prompts().message(ui::MsgKind::Error, kMsgMarchant);
    throw ui::Abort();
  }
  // Read only after both checks have passed, so a refused manifest does not replace the state kept
  // from before.
  registraRomaneioVisto();
}

// Keeps the state that later moves are compared with. It must run again whenever the form changes
// to another manifest, or those moves would be checked against the previous one.
void TF_AdicionaPedidoRomaneio::registraRomaneioVisto() {
  romaneioVisto_ = LeEstadoRomaneio(romaneioAtual());
}

// Both inclusion variants: skip orders gone from the list and customers in default. Each order
// goes on under the manifest's lock at the manifest's next position, only while it is still one
// of the available list's rows and the manifest is as this form read it (not sent, released,
// sealed or cancelled meanwhile by another user).
void TF_AdicionaPedidoRomaneio::gravaPedidosRomaneio(orders::TF_DigitacaoPedido& l, const std::vector<double>& chaves,
                                                     const QString& romaneio) {
  const double empresa = l.empresaSelecionada();
  // A skipped or refused order does not stop the loop. With keys 10, 11 and 12, a refusal of 11 is
  // shown and 12 is still tried, while 10 stays on the manifest.
  for (double k : chaves) {
    const int r = linhaPedido(k);
    if (r < 0) continue;
    // A false result leaves out this order only; the next keys are still handled.
    if (!l.validaClienteInadimplenteRomaneio(valorAt(Q_Pedidos, "CODIGO_CLIENTE", r), empresa)) continue;
    // A manifest new in this form is numbered by position afterwards (under its lock too).
    if (auto recusa = GravaPedidoNoRomaneio(k, romaneio.toDouble(), vistoDisponivel(r),
                                            {l.usuarioInclusaoRomaneio, l.dataInclusaoRomaneio},
                                            existe_romaneio ? std::optional<double>(0.0) : std::nullopt))
      ui::prompts().error(*recusa);
  }
}

// The result points at romaneioVisto_ and Q_Pedidos instead of copying them, so it is meant for
// immediate use while the form and its list are alive. Row r must be a valid row of Q_Pedidos.
Visto TF_AdicionaPedidoRomaneio::vistoDisponivel(int r) {
  Visto v;
  // When no manifest was found at the last reading, there is no state to compare with and both
  // screen fields keep their defaults.
  if (romaneioVisto_.existe) {
    v.romaneioTela = romaneioAtual();
    v.estadoTela = &romaneioVisto_;
  }
  v.contaLacre = true;
  v.pedido.numero = QString::fromStdString(Q_Pedidos.fieldByName("NUMERO_PEDIDO").asStringAt(r));
  v.pedido.situacao = QString::fromStdString(Q_Pedidos.fieldByName("SITUACAO").asStringAt(r));
  v.lista = &Q_Pedidos;
  v.chaves = {{"SEQUENCIAL_PEDIDO", db::Value(valorAt(Q_Pedidos, "SEQUENCIAL_PEDIDO", r))}};
  return v;
}

void TF_AdicionaPedidoRomaneio::IncluiPedidosRomaneio(const std::vector<double>& chaves, const QString& romaneio) {
  gravaPedidosRomaneio(lista(), chaves, romaneio);
}

// Checks the cost object of every order before writing any of them. If the manifest has object 3
// and the last of three orders has 5, Abort is thrown and the first two are not written either.
void TF_AdicionaPedidoRomaneio::IncluiPedidosRomaneioCarregamento(const std::vector<double>& chaves,
                                                                  const QString& romaneio) {
  orders::TF_DigitacaoPedido& l = lista();
  // NVL is used on both sides so that missing cost objects compare as equal: null against null
  // becomes 0 against 0 and passes, while null against 7 is refused.
  const double objetoRomaneio =
      db::scalar("SELECT NVL(CODIGO_OBJETO_CUSTO, 0) FROM VARNO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :ROMANEIO",
                 {{"ROMANEIO", romaneio.toDouble()}})
          .asFloat();
  for (double k : chaves) {
    const double objeto =
        db::scalar(
            "SELECT NVL(CP.CODIGO_OBJETO_CUSTO, 0) FROM VARNO_VEN.PEDIDO P, VARNO_VEN.CATEGORIA_PEDIDO CP\n"
            " WHERE CP.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO AND P.SEQUENCIAL_PEDIDO = :PEDIDO",
            {{"PEDIDO", k}})
            .asFloat();
    if (objeto != objetoRomaneio) {
      ui::prompts().message(ui::MsgKind::Error, "A categoria do pedido (" + chave(k) +
                                                    ") não possui o mesmo objeto de custo do romaneio!");
      throw ui::Abort();
    }
  }
  gravaPedidosRomaneio(l, chaves, romaneio);
}

// ------------------------------------------------------------------ routed manifests

bool TF_AdicionaPedidoRomaneio::romaneioRoteirizadoBloqueado(double romaneio, QString* roteirizador) {
  // True only when the manifest is routed and the current user may not change such manifests. The
  // router's name is filled in even when the answer is false, and the pointer may be null.
  bool roteirizado = false;
  db::withQuery([&](db::Query& q) {
    q.sql().setText(adiciona_sql::roteirizacaoRomaneio());
    q.paramByName("ROMANEIO").setAsFloat(romaneio);
    q.open();
    roteirizado = !q.isEmpty() && q.fieldByName("POSSUI_ROTEIRIZACAO").asFloat() == 1;
    if (roteirizador) *roteirizador = QString::fromStdString(q.fieldByName("ROTEIRIZADOR").asString());
  });
  if (!roteirizado) return false;
  // NVL already turns an empty flag into 0, so the null test covers a database user with no
  // employee row, who is blocked as well.
  const db::Value permite = db::scalar(
      "SELECT NVL(PERMITE_ALTERAR_ROM_INTEGRADO, 0) FROM VARNO_RH.FUNCIONARIO WHERE USERNAME = USER");
  return permite.isNull() || permite.asFloat() != 1;
}

// Turns the answer above into a warning and an Abort, so code after a call runs only when the
// change is allowed.
void TF_AdicionaPedidoRomaneio::ValidaRomaneioRoteirizado(double romaneio) {
  QString roteirizador;
  if (!romaneioRoteirizadoBloqueado(romaneio, &roteirizador)) return;
  ui::prompts().message(ui::MsgKind::Warning,
                        QString::fromUtf8("Atenção! Usuário sem permissão para alterar a carga de um romaneio que "
                                          "já foi integrado no ") +
                            roteirizador + QStringLiteral("! Verifique!"));
  throw ui::Abort();
}

// ------------------------------------------------------------------ taking orders off

void TF_AdicionaPedidoRomaneio::removePedidos(const std::vector<double>& chaves, bool semLotes) {
  // First pass over the rows already loaded, before any lock is taken: one invoiced order
  // (SITUACAO "F") refuses the whole selection. The same orders are checked again under the lock,
  // because the loaded rows may be out of date.
  for (double k : chaves) {
    for (int r = 0; r < Q_Pedido_Romaneio.recordCount(); ++r) {
      if (valorAt(Q_Pedido_Romaneio, "SEQUENCIAL_PEDIDO", r) != k) continue;
      if (Q_Pedido_Romaneio.fieldByName("SITUACAO").asStringAt(r) == "F") {
        ui::prompts().message(ui::MsgKind::Error, QString::fromUtf8("Operação não Permitida! O Pedido (") + chave(k) +
                                                      QString::fromUtf8("), está Faturado!"));
        throw ui::Abort();
      }
    }
  }
  // All or nothing, under the manifest's lock: every order must still be on it as listed,
  // not invoiced meanwhile, and the manifest as this form read it.
  const double romaneio = romaneioAtual();
  // The check and the write are handed over as two functions. They capture this function's locals
  // by reference, which holds because the movement is executed before the function returns.
  Movimento m;
  m.romaneios = {romaneio};
  m.confere = [&](db::Connection& c) -> std::optional<QString> {
    for (double k : chaves) {
      // The value read is not used; the statement is there for FOR UPDATE, which holds the order's
      // row until the transaction ends, so another session can't change it between the check and
      // the update.
      db::scalar(c, "SELECT SEQUENCIAL_PEDIDO FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P FOR UPDATE",
                 {{"P", db::Value(k)}});
      // Gives -1 for a key that is not in the loaded list; the number and situation then stay at
      // their defaults instead of being read from a row that doesn't exist.
      const int r = [&] {
        for (int i = 0; i < Q_Pedido_Romaneio.recordCount(); ++i)
          if (valorAt(Q_Pedido_Romaneio, "SEQUENCIAL_PEDIDO", i) == k) return i;
        return -1;
      }();
      Visto v;
      if (romaneioVisto_.existe) {
        v.romaneioTela = romaneio;
        v.estadoTela = &romaneioVisto_;
      }
      // Marks the check as one for taking off: the order is expected to be on this manifest, given
      // just below, rather than free.
      v.adicionando = false;
      v.contaLacre = true;
      v.pedido.romaneio = romaneio;
      if (r >= 0) {
        v.pedido.numero = QString::fromStdString(Q_Pedido_Romaneio.fieldByName("NUMERO_PEDIDO").asStringAt(r));
        v.pedido.situacao = QString::fromStdString(Q_Pedido_Romaneio.fieldByName("SITUACAO").asStringAt(r));
      }
      v.pedido.semLotes = semLotes;
      // The first refusal ends the check for the whole selection; the empty result after the loop
      // means that every order passed.
      if (auto recusa = ConfereVisto(c, k, v)) return recusa;
    }
    return std::nullopt;
  };
  m.grava = [&](db::Connection& c) {
    // Both branches set the manifest to null and the loading position to 0, and both repeat the
    // manifest in the WHERE, so an order that sits on another manifest is not touched.
    if (carregamento) {
      for (double k : chaves)
        db::exec(c,
                 "update varno_ven.pedido set sequencial_romaneio = :sequencial_romaneio, ordem_carregamento = 0 where "
                 "sequencial_pedido = :sequencial_pedido and sequencial_romaneio = :romaneio",
                 {{"sequencial_romaneio", db::Value()}, {"sequencial_pedido", k}, {"romaneio", romaneio}});
    } else {
      // The keys are passed through a table instead of a literal IN list, so one update covers
      // them all without Oracle's limit of 1000 list entries.
      for (double k : chaves) common::InsereClausulaIn(0, db::Value(k));
      db::exec(c,
               "update varno_ven.pedido set sequencial_romaneio = :sequencial_romaneio, ordem_carregamento = 0 where "
               "sequencial_pedido in (select numero from varno.clausula_in where chave = 0) "
               "and sequencial_romaneio = :romaneio",
               {{"sequencial_romaneio", db::Value()}, {"romaneio", romaneio}});
    }
  };
  // The lists are reopened after a refusal too, since it can mean that they no longer match the
  // database. Abort then keeps the caller from going on as if the orders had been removed.
  if (auto recusa = ExecutaMovimento(m)) {
    ui::prompts().error(*recusa);
    abrePedidos();
    abrePedidosRomaneio();
    throw ui::Abort();
  }
  abrePedidos();
  abrePedidosRomaneio();
}

// The conditions are part of the DELETE itself, so a manifest that still has orders, or whose
// usuario_visto is not the current database user, matches no row and simply stays.
void TF_AdicionaPedidoRomaneio::excluiRomaneioVazio() {
  std::string sql =
      "delete from varno_ven.romaneio r where not exists (select 1 from varno_ven.pedido where sequencial_romaneio "
      "= r.sequencial_romaneio) and usuario_visto = user and r.sequencial_romaneio = :sequencial_romaneio";
  // In the loading variant a manifest without orders can still have rows in item_romaneio, and
  // these keep it from being deleted.
  if (carregamento)
    sql += " and not exists (select 1 from varno_ven.item_romaneio ir where ir.sequencial_romaneio = "
           "r.sequencial_romaneio)";
  db::exec(sql, {{"sequencial_romaneio", romaneioAtual()}});
}

}  // namespace varno::manifests
