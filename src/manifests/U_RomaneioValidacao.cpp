/*
 * Checks a manifest row before it is posted and returns the first refusal, with its message and
 * the field it concerns; no value means the row passed. ValidaRomaneio runs the checks in a fixed
 * order, and some of them also change the row: the seal, the times, the container data and the
 * operation type. The Sefaz and date steps can put a question to the user, and a no gives up
 * through silentAbort instead of returning a refusal. ChecaTransportadora decides from the freight
 * mode whether the carrier-related checks apply.
 */
#include "manifests/U_RomaneioValidacao.h"

#include "common/RotinasBanco.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "manifests/U_Romaneio_Detalhe_Sql.h"
#include "platform/db/Query.h"
#include "platform/ui/Abort.h"

namespace varno::manifests {

namespace {

using db::Value;

// Text made only of spaces counts as empty.
bool vazio(const db::Field& f) { return QString::fromStdString(f.asString()).trimmed().isEmpty(); }
// Given and not 0.
bool informado(const db::Field& f) { return !f.isNull() && f.asFloat() != 0; }

const QString kAdvertencia = QStringLiteral(".:: Advertência ::.");

// A row that is neither being inserted nor edited passes the checks that depend on these two
// states.
bool inserindo(const db::Dataset& r) { return r.state() == db::DatasetState::Insert; }
bool editando(const db::Dataset& r) { return r.state() == db::DatasetState::Edit; }
double romaneioDe(const db::Dataset& r) { return r.fieldByName("SEQUENCIAL_ROMANEIO").asFloat(); }

}  // namespace

// True when the carrier exists and its CGC belongs to none of the group's own companies in
// varno_fis.empresa. Both numbers go through so_numero before they are compared. An unknown
// carrier finds no row and gives false.
bool TransportadoraGeraCTe(double transportadora) {
  return !db::scalar(
              "SELECT 1 FROM varno_ven.transportadora t WHERE t.sequencial_transportadora = :sequencial_transportadora "
              "AND NOT EXISTS (SELECT * FROM varno_fis.empresa e WHERE varno.so_numero(t.cgc) = varno.so_numero(e.cgc))",
              {{"sequencial_transportadora", Value(transportadora)}})
              .isNull();
}

// Returns an empty text when the order can be used, otherwise the message for the first problem:
// existence, then issuer, then state, then balance. The order matters to the user, since a closed
// order of another carrier is reported as having the wrong issuer.
QString VerificaPedidoCTe(double idPedido, double transportadora) {
  return db::withQuery([&](db::Query& q) {
    q.sql() = kSqlPedidoCTe;
    q.paramByName("ID_CTE_PEDIDO").setAsFloat(idPedido);
    q.open();
    // Has to come first, as the tests below read fields of the row found.
    if (q.isEmpty()) return QStringLiteral("Atenção! Pedido CT-e não cadastrado.");
    if (q.fieldByName("SEQUENCIAL_TRANSPORTADORA").asFloat() != transportadora)
      return QStringLiteral("Atenção! O emitente do Pedido CT-e é diferente da transportadora informada.");
    const std::string situacao = q.fieldByName("SITUACAO").asString();
    if (situacao == "F") return QStringLiteral("Atenção! O Pedido CT-e informado já está Fechado.");
    if (situacao == "C") return QStringLiteral("Atenção! O Pedido CT-e informado foi Cancelado.");
    // A balance of exactly 0 is refused as well.
    if (q.fieldByName("SALDO").asFloat() <= 0)
      return QStringLiteral("Atenção! O Saldo do Pedido CT-e deve ser maior que zero.");
    return QString();
  });
}

// False only for freight modes 2 and 9. A manifest without a mode is treated as one that needs its
// carrier, so null gives true just as 0 or 1 does.
bool ChecaTransportadora(const db::Dataset& r) {
  const db::Field& modal = r.fieldByName("CODIGO_MODALIDADE_FRETE");
  return modal.isNull() || (modal.asFloat() != 2 && modal.asFloat() != 9);
}

// Stops a seal number from being saved while the manifest still has orders with EXPEDIDO = 0. It
// takes a writable row because a refusal also clears the seal.
std::optional<RecusaRomaneio> ValidaLacre(db::Dataset& r) {
  // New means blank before and filled now: going from blank to "456" counts, changing "123" to
  // "456" does not.
  const bool lacreNovo =
      QString::fromStdString(r.fieldByName("NUMERO_LACRE").oldValue().asString()).trimmed().isEmpty() &&
      !vazio(r.fieldByName("NUMERO_LACRE"));
  // An insert is checked whether or not a seal was given; an edit only when the seal is new.
  if (!inserindo(r) && !(editando(r) && lacreNovo)) return std::nullopt;
  // NVL takes in the manifest itself and the manifests that have it as master. For master 100 with
  // children 101 and 102, open orders of all three are counted, so one open order in a child is
  // enough to refuse the seal.
  const double abertos =
      db::scalar("SELECT COUNT(1) QTD_PEDIDOS FROM VARNO_VEN.PEDIDO P, VARNO_VEN.ROMANEIO R WHERE "
                 "NVL(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO) = :SEQUENCIAL_ROMANEIO AND "
                 "P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO AND P.EXPEDIDO = 0",
                 {{"SEQUENCIAL_ROMANEIO", Value(romaneioDe(r))}})
          .asFloat();
  if (abertos <= 0) return std::nullopt;
  // Cleared before refusing, so the rejected number does not stay in the row and the user has to
  // enter it again once the orders are closed.
  r.fieldByName("NUMERO_LACRE").clear();
  RecusaRomaneio recusa = RecusaRomaneio::de(
      ui::MsgKind::Warning,
      QStringLiteral("Não é permitido gravar o número do lacre no romaneio, pois existem pedidos que não foram "
                     "encerrados na Expedição. Por favor, verifique!"),
      CampoRomaneio::Lacre);
  recusa.titulo = kAdvertencia;
  return recusa;
}

// Requires a CT-e order only when its field is visible and the carrier issues the document. The
// two tests on data at hand come first, which spares the database query in the other cases.
std::optional<RecusaRomaneio> ValidaPedidoCTeRomaneio(const db::Dataset& r, const ContextoValidacaoRomaneio& c) {
  if (!ChecaTransportadora(r)) return std::nullopt;
  if (c.pedidoCTeVisivel && r.fieldByName("ID_CTE_PEDIDO").isNull() &&
      TransportadoraGeraCTe(r.fieldByName("SEQUENCIAL_TRANSPORTADORA").asFloat()))
    return RecusaRomaneio::de(
        ui::MsgKind::Information,
        QStringLiteral("Atenção! A Transportadora informada está parametrizada para gerar Conhecimento de "
                       "Transporte.\r\nÉ necessário informar o Pedido CT-e. "),
        CampoRomaneio::PedidoCTe);
  // An order that was given is verified even when the field is hidden or the carrier would not
  // need one.
  if (!r.fieldByName("ID_CTE_PEDIDO").isNull()) {
    const QString erro = VerificaPedidoCTe(r.fieldByName("ID_CTE_PEDIDO").asFloat(),
                                           r.fieldByName("SEQUENCIAL_TRANSPORTADORA").asFloat());
    if (!erro.isEmpty()) return RecusaRomaneio::de(ui::MsgKind::Information, erro, CampoRomaneio::PedidoCTe);
  }
  return std::nullopt;
}

// Three rules of the form "if this is given, that is required": shipping place 'A' needs a
// warehouse, a manifest with transshipment needs a delivery sector, and a plate needs its state.
// Freight modes 2 and 9 skip all three, the plate rule included.
std::optional<RecusaRomaneio> ValidaExpedicaoTransbordoPlaca(const db::Dataset& r) {
  if (!ChecaTransportadora(r)) return std::nullopt;
  if (r.fieldByName("LOCAL_EXPEDICAO").asString() == "A" && r.fieldByName("ID_ARMAZEM_EXPORTACAO").isNull())
    return RecusaRomaneio::de(
        ui::MsgKind::Error,
        QStringLiteral("Atenção: Para Local de Expedição Armazem, é necessário informar o Armazem! Por favor, "
                       "verifique!"),
        CampoRomaneio::Armazem);
  if (r.fieldByName("POSSUI_ROMANEIO_TRANSBORDO").asFloat() == 1 && r.fieldByName("ID_SETOR_ENTREGA").isNull())
    return RecusaRomaneio::de(
        ui::MsgKind::Error,
        QStringLiteral("Atenção: Para Romaneio que possui Transbordo de Carga é necessário informar o Setor "
                       "de Entrega! Por favor, verifique!"),
        CampoRomaneio::SetorEntrega);
  if (!vazio(r.fieldByName("PLACA_VEICULO")) && vazio(r.fieldByName("UF_PLACA")))
    return RecusaRomaneio::de(
        ui::MsgKind::Error,
        QStringLiteral("Atenção: Para Romaneio que possui Placa Veículo é necessário informar a UF! Por "
                       "favor, verifique!"),
        CampoRomaneio::UF);
  return std::nullopt;
}

// Runs only at the moment of release, when the flag goes from 0 to 1, and only if CONSULTA_SEFAZ
// is above 0. Saving a manifest that was already released does not repeat the query.
std::optional<RecusaRomaneio> ValidaConsultaSefaz(const db::Dataset& r, const ContextoValidacaoRomaneio& c) {
  if (!(c.liberadoOld == 0 && c.liberadoNew == 1 && r.fieldByName("CONSULTA_SEFAZ").asFloat() > 0)) return std::nullopt;
  // Without a query function in the context the check is passed over.
  if (!c.consultaSefaz) return std::nullopt;
  const ResultadoConsultaSefaz res = c.consultaSefaz(romaneioDe(r));
  // Blocked clients refuse the release outright, so they are tested before the question about
  // unconsulted orders, which the user may answer with yes.
  if (res.bloqueado)
    return RecusaRomaneio::de(ui::MsgKind::Error,
                              QStringLiteral("OPERAÇÃO NÃO PERMITIDA! Não é possível ") + c.legendaLiberacao +
                                  QStringLiteral(". O Romaneio possui Cliente(s) Bloqueado(s). ") +
                                  QStringLiteral("\r") + res.sMsg,
                              CampoRomaneio::Nenhum);
  // Releasing with unconsulted orders takes two consents: the user's yes and then a true result
  // from validarPedidosSemConsulta. If that function is not set, the release is given up as well.
  if (res.qtdeNaoConsultado > 0) {
    if (ui::prompts().message(ui::MsgKind::Confirmation,
                              QStringLiteral("Existem pedidos que não puderam ser consultados na Sefaz. Deseja Liberar "
                                             "o Romaneio para Expedição?"),
                              ui::MsgButtons::YesNo) != ui::mrYes)
      ui::silentAbort();
    if (!res.validarPedidosSemConsulta || !res.validarPedidosSemConsulta()) ui::silentAbort();
  }
  return std::nullopt;
}

// On insert, a weighing is checked when one is given and the freight mode calls for a carrier. On
// edit, any change of the weighing is checked whatever the mode, including its removal. An
// unchanged weighing is not checked again here.
std::optional<RecusaRomaneio> ValidaPesagem(const db::Dataset& r) {
  const db::Field& pesagem = r.fieldByName("ID_PESAGEM");
  const bool mudou = editando(r) && !(pesagem.value() == pesagem.oldValue());
  if (!((ChecaTransportadora(r) && !pesagem.isNull() && inserindo(r)) || mudou)) return std::nullopt;
  // An empty text from the shared routine means the weighing is accepted.
  const QString msg = common::ValidaPesagemRomaneio(pesagem.asFloat(), romaneioDe(r));
  if (msg.isEmpty()) return std::nullopt;
  return RecusaRomaneio::de(ui::MsgKind::Warning, msg, CampoRomaneio::Pesagem);
}

// Looks up the entity behind the carrier and each crew member, then asks whether it is active.
// Each table row gives the code and name fields of the manifest and the table, column and key that
// lead to the entity.
std::optional<RecusaRomaneio> ValidaEntidadesAtivas(const db::Dataset& r) {
  if (!ChecaTransportadora(r)) return std::nullopt;
  struct Pessoa {
    const char *codigo, *nome, *tabela, *colunaEntidade, *chave;
    CampoRomaneio campo;
    QString mensagem;
  };
  // The order of the rows is the order of refusal: with both the carrier and the driver inactive,
  // the carrier is reported. A further person to check needs only another row.
  const Pessoa pessoas[] = {
      {"SEQUENCIAL_TRANSPORTADORA", "RAZAO_SOCIAL_TRANSPORTADORA", "Varno_ven.transportadora", "id_entidade",
       "sequencial_transportadora", CampoRomaneio::Transportadora,
       QStringLiteral(
           "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! ")},
      {"CODIGO_MOTORISTA", "MOTORISTA_NOME", "VARNO_RH.FUNCIONARIO", "ID_ENTIDADE", "CODIGO_FUNCIONARIO",
       CampoRomaneio::Motorista,
       QStringLiteral("Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ")},
      {"CODIGO_ENTREGADOR", "ENTREGADOR_NOME", "VARNO_RH.FUNCIONARIO", "ID_ENTIDADE", "CODIGO_FUNCIONARIO",
       CampoRomaneio::Entregador,
       QStringLiteral(
           "Atenção! Esse Entregador 1 encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ")},
      {"CODIGO_ENTREGADOR2", "ENTREGADOR_NOME2", "VARNO_RH.FUNCIONARIO", "ID_ENTIDADE", "CODIGO_FUNCIONARIO",
       CampoRomaneio::Entregador2,
       QStringLiteral(
           "Atenção! Esse Entregador 2 encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ")}};
  for (const Pessoa& p : pessoas) {
    // A code that is null or 0, or that has no name beside it, is passed over rather than refused.
    if (!informado(r.fieldByName(p.codigo)) || vazio(r.fieldByName(p.nome))) continue;
    const db::Value entidade =
        common::RetornaValorCampo(p.tabela, p.colunaEntidade, p.chave, "", r.fieldByName(p.codigo).value());
    // Any answer other than 1 counts as inactive.
    if (common::EntidadeAtiva(entidade.asFloat()) != 1)
      return RecusaRomaneio::de(ui::MsgKind::Error, p.mensagem, p.campo);
  }
  return std::nullopt;
}

// Does not depend on the freight mode: a vehicle that is given must exist and be active ('A') even
// for modes 2 and 9. A blank vehicle passes.
std::optional<RecusaRomaneio> ValidaVeiculo(const db::Dataset& r) {
  if (vazio(r.fieldByName("CODIGO_VEICULO"))) return std::nullopt;
  return db::withQuery([&](db::Query& q) -> std::optional<RecusaRomaneio> {
    q.sql() =
        "SELECT /*PRG# 8242*/ SUBSTR(VARNO_FRO.DESCRICAO_EQUIPAMENTO(E.CODIGO_EQUIPAMENTO), 1, 30) DESCRICAO,\n"
        "       E.NUMERO_PLACA, E.ATIVO_INATIVO\n"
        "  FROM VARNO_FRO.EQUIPAMENTO E WHERE E.CODIGO_EQUIPAMENTO = :CODIGO_VEICULO";
    // The field's value is bound as it is, without a conversion to a number.
    q.paramByName("CODIGO_VEICULO").setValue(r.fieldByName("CODIGO_VEICULO").value());
    q.open();
    if (q.isEmpty())
      return RecusaRomaneio::de(ui::MsgKind::Warning, QStringLiteral("Atenção! Veículo não localizado. Verifique!"),
                                CampoRomaneio::Veiculo);
    if (q.fieldByName("ATIVO_INATIVO").asString() != "A")
      return RecusaRomaneio::de(ui::MsgKind::Warning,
                                QStringLiteral("Atenção! Veículo encontra-se Inativo no sistema. Verifique!"),
                                CampoRomaneio::Veiculo);
    return std::nullopt;
  });
}

// Runs on each post, also when the weighing is unchanged, and so catches one cancelled since the
// manifest was last saved. A null CANCELADO counts as not cancelled.
std::optional<RecusaRomaneio> ValidaPesagemExiste(const db::Dataset& r) {
  const db::Field& pesagem = r.fieldByName("ID_PESAGEM");
  if (pesagem.isNull()) return std::nullopt;
  if (!db::scalar("SELECT 1 from varno_pec.pesagem p where p.id_pesagem = :ID_PESAGEM and nvl(p.cancelado,0) = 0",
                  {{"ID_PESAGEM", pesagem.value()}})
           .isNull())
    return std::nullopt;
  return RecusaRomaneio::de(ui::MsgKind::Warning,
                            QStringLiteral("Atenção! Pesagem Informada não encontrada, ou cancelada no Sistema!"),
                            CampoRomaneio::Pesagem);
}

// The carrier is required unless the freight mode is 2 or 9; the date is required in every mode.
std::optional<RecusaRomaneio> ValidaTransportadoraEData(const db::Dataset& r, const ContextoValidacaoRomaneio& c) {
  if (ChecaTransportadora(r)) {
    // When the context brings the carrier's text, that text must be filled as well as the field.
    // This refuses a manifest whose text was erased while the row still holds the old code.
    // Without the text, the field alone decides.
    const bool semTexto = c.textoTransportadora ? c.textoTransportadora->trimmed().isEmpty()
                                                : vazio(r.fieldByName("SEQUENCIAL_TRANSPORTADORA"));
    if (r.fieldByName("SEQUENCIAL_TRANSPORTADORA").isNull() || semTexto)
      return RecusaRomaneio::de(ui::MsgKind::Warning,
                                QStringLiteral("Atenção! Transportadora não informada, verifique!"),
                                CampoRomaneio::Transportadora);
  }
  if (r.fieldByName("DATA").isNull())
    return RecusaRomaneio::de(ui::MsgKind::Warning, QStringLiteral("Atenção! Data não informada, verifique!"),
                              CampoRomaneio::Data);
  return std::nullopt;
}

void NormalizaRomaneio(db::Dataset& r) {
  // A time of "0" is stored as null. This comes before the early return, so it applies to inserts
  // as well as edits.
  for (const char* c : {"HORARIO_SAIDA", "HORARIO_SAIDA_REMESSA"})
    if (QString::fromStdString(r.fieldByName(c).asString()).trimmed() == QLatin1String("0")) r.fieldByName(c).clear();
  if (!editando(r)) return;
  // The container data come from one defined row: the first order's first container.
  db::withQuery([&](db::Query& q) {
    q.sql() =
        "SELECT c.numero_container, c.lacre numero_lacre_agencia, c.lacre_sif numero_lacre FROM "
        "varno_ven.parametro_exportacao x, varno_ven.container c, varno_ven.pedido p WHERE x.codigo_empresa = "
        "p.codigo_empresa AND c.sequencial_pedido = p.sequencial_pedido AND p.sequencial_romaneio = :sequencial_romaneio "
        "ORDER BY p.sequencial_pedido, c.numero_container, c.lacre_sif, c.lacre";
    q.paramByName("sequencial_romaneio").setAsFloat(romaneioDe(r));
    q.open();
    // The values of the container found replace what was typed in these three fields on an edit.
    // Only orders whose company has a PARAMETRO_EXPORTACAO row can supply one.
    if (!q.isEmpty()) {
      r.fieldByName("NUMERO_CONTAINER").setValue(q.fieldByName("NUMERO_CONTAINER").value());
      r.fieldByName("NUMERO_LACRE_AGENCIA").setValue(q.fieldByName("NUMERO_LACRE_AGENCIA").value());
      r.fieldByName("NUMERO_LACRE").setValue(q.fieldByName("NUMERO_LACRE").value());
    } else {
      // Without a container its number and the agency's seal are cleared, while NUMERO_LACRE keeps
      // its value, since a manifest can have a seal of its own.
      r.fieldByName("NUMERO_CONTAINER").clear();
      r.fieldByName("NUMERO_LACRE_AGENCIA").clear();
    }
  });
  // ValidaTransportadoraEData has already refused a null date, so the question has a new date to
  // show. It is asked only on an edit that really changes the value.
  const db::Field& data = r.fieldByName("DATA");
  if (!(data.value() == data.oldValue())) {
    const QString de = QString::fromStdString(data.oldValue().asString());
    const QString para = QString::fromStdString(data.asString());
    if (ui::prompts().message(ui::MsgKind::Information,
                              QStringLiteral("A Data do Romaneio Foi Alterada de: ") + de + QStringLiteral(" para ") +
                                  para + QStringLiteral(" deseja Continuar?"),
                              ui::MsgButtons::YesNo) != ui::mrYes)
      ui::silentAbort();
  }
}

// Without multiCte the operation type has no use and is wiped, even if one was given. With it,
// null, 0 and negative values are refused.
std::optional<RecusaRomaneio> ValidaTipoOperacao(db::Dataset& r, const ContextoValidacaoRomaneio& c) {
  if (!c.multiCte) {
    r.fieldByName("ID_TIPO_OPERACAO_TRANSP").clear();
    return std::nullopt;
  }
  if (r.fieldByName("ID_TIPO_OPERACAO_TRANSP").isNull() || r.fieldByName("ID_TIPO_OPERACAO_TRANSP").asFloat() <= 0)
    return RecusaRomaneio::de(
        ui::MsgKind::Information,
        QStringLiteral("Operação não permitida! É obrigatório informar o Tipo Operação. Por favor verifique."),
        CampoRomaneio::TipoOperacao);
  return std::nullopt;
}

// NormalizaRomaneio follows the read-only checks so that the container data are not overwritten,
// nor the date question asked, for a row those checks refuse. ValidaTipoOperacao comes last, so
// its refusal reaches a row that has already been normalised. A new check that only reads belongs
// before NormalizaRomaneio.
std::optional<RecusaRomaneio> ValidaRomaneio(db::Dataset& r, const ContextoValidacaoRomaneio& c) {
  if (auto v = ValidaLacre(r)) return v;
  if (auto v = ValidaPedidoCTeRomaneio(r, c)) return v;
  if (auto v = ValidaExpedicaoTransbordoPlaca(r)) return v;
  if (auto v = ValidaConsultaSefaz(r, c)) return v;
  if (auto v = ValidaPesagem(r)) return v;
  if (auto v = ValidaEntidadesAtivas(r)) return v;
  if (auto v = ValidaVeiculo(r)) return v;
  if (auto v = ValidaPesagemExiste(r)) return v;
  if (auto v = ValidaTransportadoraEData(r, c)) return v;
  NormalizaRomaneio(r);
  return ValidaTipoOperacao(r, c);
}

}  // namespace varno::manifests
