/*
 * Looks up what is typed into a manifest's fields (carrier, vehicle, employee, master manifest,
 * weighing, CT-e order, sector, warehouse) and decides whether it may stand. The checks return an
 * empty optional when the value is accepted, otherwise a refusal holding the message kind, its
 * text and the field it belongs to; showing it is left to the caller. Names and plates found on
 * the way come back through reference parameters or small structs. The readers return default
 * structs or an empty optional when no row matches, and nothing is kept between calls.
 */
#include "manifests/U_RomaneioCampos.h"

#include "common/RotinasBanco.h"
#include "manifests/U_Romaneio_Detalhe_Sql.h"
#include "platform/db/Query.h"

namespace varno::manifests {

using db::Value;

// An empty optional means no carrier has this number, which is different from a carrier that
// exists but is inactive. RecusaTransportadora judges that second case from the struct returned
// here, without reading the database again.
std::optional<DadosTransportadora> LeTransportadora(double transportadora) {
  return db::withQuery([&](db::Query& q) -> std::optional<DadosTransportadora> {
    q.sql() =
        "SELECT RAZAO_SOCIAL, GERAR_CONHECIMENTO_TRANSPORTE, UTILIZA_SISTEMA_MONITORAMENTO, ID_ENTIDADE,\n"
        "       PLACA_VEICULO, UF_PLACA\n"
        "  FROM VARNO_VEN.TRANSPORTADORA WHERE SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA";
    q.paramByName("SEQUENCIAL_TRANSPORTADORA").setAsFloat(transportadora);
    q.open();
    if (q.isEmpty()) return std::nullopt;
    DadosTransportadora t;
    // These columns stay as database values rather than text or numbers, so the caller can still
    // tell a null from an empty or zero entry.
    t.razaoSocial = q.fieldByName("RAZAO_SOCIAL").value();
    t.monitoramento = q.fieldByName("UTILIZA_SISTEMA_MONITORAMENTO").value();
    t.placa = q.fieldByName("PLACA_VEICULO").value();
    t.uf = q.fieldByName("UF_PLACA").value();
    t.geraConhecimento = q.fieldByName("GERAR_CONHECIMENTO_TRANSPORTE").asFloat() == 1;
    // Whether the carrier is active is decided by its linked entity, not by a column of the
    // carrier row.
    t.ativa = common::EntidadeAtiva(q.fieldByName("ID_ENTIDADE").asFloat()) == 1;
    return t;
  });
}

std::optional<RecusaRomaneio> RecusaTransportadora(const DadosTransportadora& t) {
  if (t.ativa) return std::nullopt;
  return RecusaRomaneio::de(
      ui::MsgKind::Error,
      QStringLiteral("Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de "
                     "Entidades! "),
      CampoRomaneio::Transportadora);
}

// Replaces every hyphen with a space and changes nothing else: "ABC-1234" becomes "ABC 1234",
// while "ABC1234" stays as it is.
QString PlacaDoVeiculo(const QString& numeroPlaca) { return QString(numeroPlaca).replace('-', ' '); }

// Fills veiculo only when the vehicle is accepted. On either refusal the caller's struct keeps its
// earlier contents, so test the result before using it.
std::optional<RecusaRomaneio> VerificaVeiculo(const db::Value& codigo, DadosVeiculo& veiculo) {
  return db::withQuery([&](db::Query& q) -> std::optional<RecusaRomaneio> {
    q.sql() =
        "SELECT SUBSTR(VARNO_FRO.DESCRICAO_EQUIPAMENTO(E.CODIGO_EQUIPAMENTO), 1, 30) DESCRICAO, E.NUMERO_PLACA,\n"
        "       E.UF_PLACA, E.ATIVO_INATIVO\n"
        "  FROM VARNO_FRO.EQUIPAMENTO E WHERE E.CODIGO_EQUIPAMENTO = :CODIGO_VEICULO";
    q.paramByName("CODIGO_VEICULO").setValue(codigo);
    q.open();
    if (q.isEmpty())
      return RecusaRomaneio::de(ui::MsgKind::Warning, QStringLiteral("Atenção! Veículo não localizado. Verifique!"),
                                CampoRomaneio::Veiculo);
    // Only exactly "A" counts as active; any other content of the column refuses the vehicle.
    if (q.fieldByName("ATIVO_INATIVO").asString() != "A")
      return RecusaRomaneio::de(ui::MsgKind::Warning,
                                QStringLiteral("Atenção! Veículo encontra-se Inativo no sistema. Verifique!"),
                                CampoRomaneio::Veiculo);
    veiculo.descricao = q.fieldByName("DESCRICAO").value();
    veiculo.placa = PlacaDoVeiculo(QString::fromStdString(q.fieldByName("NUMERO_PLACA").asString()));
    veiculo.uf = QString::fromStdString(q.fieldByName("UF_PLACA").asString());
    return std::nullopt;
  });
}

// Serves several employee fields, so the caller supplies the refusal text and the field to blame.
// When an inactive employee is refused, nome has already been filled with the name.
std::optional<RecusaRomaneio> VerificaFuncionario(const db::Value& codigo, const QString& mensagem, CampoRomaneio campo,
                                                  db::Value& nome) {
  double entidade = 0;
  // Cleared before the query so that a code with no row leaves a null name instead of the one from
  // an earlier lookup.
  nome = Value();
  db::withQuery([&](db::Query& q) {
    q.sql() = "SELECT NOME, ID_ENTIDADE FROM VARNO_RH.FUNCIONARIO WHERE CODIGO_FUNCIONARIO = :CODIGO";
    q.paramByName("CODIGO").setValue(codigo);
    q.open();
    if (!q.isEmpty()) {
      nome = q.fieldByName("NOME").value();
      entidade = q.fieldByName("ID_ENTIDADE").asFloat();
    }
  });
  // An unknown code, or an employee without a name, is not refused here; the caller recognises it
  // by the null or empty nome. This also avoids asking about entity 0 when no row was read.
  if (nome.isNull() || nome.asString().empty()) return std::nullopt;
  if (common::EntidadeAtiva(entidade) == 1) return std::nullopt;
  return RecusaRomaneio::de(ui::MsgKind::Error, mensagem, campo);
}

// Accepts a master manifest only if it is among the candidates for the same company and day, by
// narrowing the shared candidate query to the one number. The rules for a valid master therefore
// stay in that query alone.
std::optional<RecusaRomaneio> VerificaRomaneioMestre(double empresa, const db::DateTime& dia, double mestre) {
  const bool candidato = db::withQuery([&](db::Query& q) {
    q.sql() = kSqlCandidatosMestre;
    // Appended as plain text, so the shared query must end inside its WHERE clause, with no ORDER
    // BY or GROUP BY after it, and must keep the alias C.
    q.sql().add(" AND C.SEQUENCIAL_ROMANEIO = :MESTRE");
    q.paramByName("CODIGO_EMPRESA").setAsFloat(empresa);
    q.paramByName("DATA_REFERENCIA").setAsDateTime(dia);
    q.paramByName("MESTRE").setAsFloat(mestre);
    q.open();
    return !q.isEmpty();
  });
  if (candidato) return std::nullopt;
  return RecusaRomaneio::de(ui::MsgKind::Information, QStringLiteral("Atenção! Romaneio mestre incompatível."),
                            CampoRomaneio::RomaneioMestre);
}

// Joins with " - " only when both parts are present: "ABC 1234" and "Motorista" give "ABC 1234 -
// Motorista". With one part empty the other stands alone, and with both empty the result is empty.
QString DescricaoRomaneioMestre(const QString& placa, const QString& motorista) {
  if (placa.isEmpty()) return motorista;
  if (motorista.isEmpty()) return placa;
  return placa + QStringLiteral(" - ") + motorista;
}

// Only a cancelled weighing is refused. An unknown id is accepted with existe left at its default,
// so the caller must look at existe before using the plate and state.
std::optional<RecusaRomaneio> VerificaPesagemInformada(const db::Value& id, DadosPesagem& pesagem) {
  return db::withQuery([&](db::Query& q) -> std::optional<RecusaRomaneio> {
    q.sql() =
        "SELECT P.PLACA, P.UF_PLACA, P.ID_PESAGEM, P.DATA_TARA, NVL(P.CANCELADO, 0) CANCELADO\n"
        "  FROM VARNO_PEC.PESAGEM P, VARNO_PEC.CATEGORIA_PESAGEM C\n"
        " WHERE C.ID_CATEGORIA_PESAGEM = P.ID_CATEGORIA_PESAGEM AND P.ID_PESAGEM = :ID_PESAGEM";
    q.paramByName("ID_PESAGEM").setValue(id);
    q.open();
    // Reset before any return, so neither an unknown nor a cancelled weighing leaves the plate of
    // a previous one behind.
    pesagem = DadosPesagem{};
    if (q.isEmpty()) return std::nullopt;
    if (q.fieldByName("CANCELADO").asFloat() == 1)
      return RecusaRomaneio::de(ui::MsgKind::Error,
                                QStringLiteral("ATENÇÃO! Pesagem Balanção informada foi Cancelada."),
                                CampoRomaneio::Pesagem);
    pesagem.existe = true;
    pesagem.placa = q.fieldByName("PLACA").value();
    pesagem.uf = q.fieldByName("UF_PLACA").value();
    return std::nullopt;
  });
}

// Turns the text result of VerificaPedidoCTe into the refusal form used by the other checks; an
// empty text means the order is accepted.
std::optional<RecusaRomaneio> VerificaPedidoCTeCampo(double id, double transportadora) {
  const QString erro = VerificaPedidoCTe(id, transportadora);
  if (erro.isEmpty()) return std::nullopt;
  return RecusaRomaneio::de(ui::MsgKind::Information, erro, CampoRomaneio::PedidoCTe);
}

Value NomeRegiaoVenda(const Value& regiao) {
  return db::scalar("SELECT DESCRICAO NOME FROM VARNO_FIN.REGIAO_VENDA WHERE SEQUENCIAL_REGIAO_VENDA = :CODIGO",
                    {{"CODIGO", regiao}});
}

// Searches by the code the user types and returns the internal id with the description. An unknown
// code gives the default struct, not an error.
DadosSetorEntrega LeSetorEntrega(const QString& codigo) {
  DadosSetorEntrega d;
  db::withQuery([&](db::Query& q) {
    q.sql() =
        "SELECT ID_SETOR_ENTREGA, DESCRICAO FROM VARNO_VEN.SETOR_ENTREGA WHERE CODIGO_SETOR_ENTREGA = :CODIGO_SETOR_ENTREGA";
    q.paramByName("CODIGO_SETOR_ENTREGA").setAsString(codigo.toStdString());
    q.open();
    if (!q.isEmpty()) {
      d.id = q.fieldByName("ID_SETOR_ENTREGA").value();
      d.descricao = q.fieldByName("DESCRICAO").value();
    }
  });
  return d;
}

DadosArmazem LeArmazem(const Value& armazem) {
  DadosArmazem d;
  db::withQuery([&](db::Query& q) {
    q.sql() = "SELECT NOME, FORMA_INTEGRACAO FROM VARNO_VEN.ARMAZEM_EXPORTACAO WHERE ID_ARMAZEM_EXPORTACAO = :ID";
    q.paramByName("ID").setValue(armazem);
    q.open();
    if (!q.isEmpty()) {
      d.nome = q.fieldByName("NOME").value();
      // Set only for integration form "W"; an unknown warehouse keeps the struct's default.
      d.web = q.fieldByName("FORMA_INTEGRACAO").asString() == "W";
    }
  });
  return d;
}

// Exact text comparison: "00:00" counts as no time, but "0:00" or an empty text does not.
bool HorarioSemValor(const QString& texto) { return texto == QLatin1String("00:00"); }

// existe tells a company with a parameter row from one without; in the second case the other
// members keep their defaults.
ParametrosRomaneio LeParametrosRomaneio(double empresa) {
  return db::withQuery([&](db::Query& q) {
    q.sql() = kSqlParametrosRomaneio;
    q.paramByName("CODIGO_EMPRESA").setAsFloat(empresa);
    q.open();
    ParametrosRomaneio p;
    if (q.isEmpty()) return p;
    p.existe = true;
    // The null test is kept beside the number because asFloat alone cannot show whether a carrier
    // was set at all.
    p.transportadoraNula = q.fieldByName("SEQUENCIAL_TRANSPORTADORA").isNull();
    p.transportadora = q.fieldByName("SEQUENCIAL_TRANSPORTADORA").asFloat();
    p.fretePadrao = QString::fromStdString(q.fieldByName("FRETE_PADRAO").asString());
    p.controleCsn = q.fieldByName("UTILIZA_CONTROLE_CSN").asFloat() == 1;
    p.seloFiscal = q.fieldByName("UTILIZA_SELO_FISCAL").asFloat() == 1;
    p.obrigaHorarioRecebimento = q.fieldByName("OBRIGA_INF_HORARIO_RECEBIMENTO").asFloat();
    p.horaSaidaFaturamento = q.fieldByName("HORA_SAIDA_FATURAMENTO").asFloat();
    return p;
  });
}

// Takes no company: one configuration row applies to all. Without a row the defaults are returned,
// with no existe flag set as LeParametrosRomaneio does.
ConfiguracaoRomaneio LeConfiguracaoRomaneio() {
  return db::withQuery([](db::Query& q) {
    q.sql() = kSqlConfiguracaoRomaneio;
    q.open();
    ConfiguracaoRomaneio c;
    if (q.isEmpty()) return c;
    c.ordemCarregamento = q.fieldByName("ORDEM_CARREGAMENTO_ROMANEIO").asFloat();
    c.usaLiberacao = q.fieldByName("UTILIZA_LIBERACAO_ROMANEIO").asFloat() == 1;
    return c;
  });
}

}  // namespace varno::manifests
