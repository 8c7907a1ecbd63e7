// Re-invoicing orders of a return bulletin: their manifest (born released and shipped)
// and the undoing of an order whose products could not be added.
#include <QRegularExpression>
#include <stdexcept>

#include "common/RotinasBanco.h"
#include "manifests/U_Romaneio.h"
#include "platform/db/Query.h"

namespace varno::manifests {

namespace {

// Never returns: it throws a new std::runtime_error holding the user text, a carriage return and
// the message of the cause. Callers use it inside a catch block, so whatever type was caught, the
// layers above see a runtime_error.
[[noreturn]] void falha(const char* texto, const std::exception& e) {
  throw std::runtime_error(std::string(texto) + "\r" + e.what());
}

// Keeps a null column null on its way to the insert; asFloat alone would turn it into a plain
// number.
db::Value numeroOuNulo(const db::Field& f) { return f.isNull() ? db::Value() : db::Value(f.asFloat()); }
db::Value textoOuNulo(const db::Field& f) { return f.isNull() ? db::Value() : db::Value(f.asString()); }
// Null stays null here as well; other plates pass through FormataPlacaRefaturamento before they
// are stored.
db::Value placa(const db::Field& f) {
  if (f.isNull()) return db::Value();
  return db::Value(FormataPlacaRefaturamento(QString::fromStdString(f.asString())).toStdString());
}

// Ties order, manifest and bulletin together without duplicates. The update writes back the value
// it filters on, so an existing row keeps its data, and the insert runs only when no row has the
// same three keys. The block commits by itself, closing the transaction of the session it runs on.
// All three parameters are doubles in the order manifest, order, bulletin, so swapped arguments
// would still compile.
void RelacionarPedidoRefaturado(double romaneio, double pedido, double boletim) {
  try {
    db::exec(
        "begin\n"
        "  update varno_ven.boletim_pedido_refaturado set sequencial_pedido = :sequencial_pedido\n"
        "   where id_boletim_ocorrencia_dev = :id_boletim_ocorrencia_dev\n"
        "     and sequencial_romaneio = :sequencial_romaneio and sequencial_pedido = :sequencial_pedido;\n"
        "  insert into varno_ven.boletim_pedido_refaturado (id_boletim_pedido_refaturado, id_boletim_ocorrencia_dev,\n"
        "                                                   sequencial_romaneio, sequencial_pedido)\n"
        "  select varno_ven.sq_boletim_pedido_refaturado.nextval, :id_boletim_ocorrencia_dev, :sequencial_romaneio,\n"
        "         :sequencial_pedido from dual\n"
        "   where not exists (select 1 from varno_ven.boletim_pedido_refaturado b\n"
        "                      where b.id_boletim_ocorrencia_dev = :id_boletim_ocorrencia_dev\n"
        "                        and b.sequencial_romaneio = :sequencial_romaneio\n"
        "                        and b.sequencial_pedido = :sequencial_pedido);\n"
        "  commit;\n"
        "end;",
        {{"sequencial_pedido", db::Value(pedido)},
         {"id_boletim_ocorrencia_dev", db::Value(boletim)},
         {"sequencial_romaneio", db::Value(romaneio)}});
  } catch (const std::exception& e) {
    falha("Problemas ao Relacionar o Pedido Refaturado ao Boletim de Ocorrência! ", e);
  }
}

// Copies the pending flag and its text from the database into the open bulletin dataset. The text
// is SIM only for REFATURAMENTO = 1 with PENDENTE_REFATURAMENTO = 0; 1 and 1 gives NÃO, and so
// does a null in either column, because the comparison is then not true.
void ConsultarPendenciaRefaturamento(HolderRefaturamento& holder) {
  if (!holder.boletim || !holder.boletim->active()) return;
  db::Query q;
  q.sql() =
      "SELECT B.PENDENTE_REFATURAMENTO,\n"
      "       CASE WHEN B.REFATURAMENTO = 1 AND B.PENDENTE_REFATURAMENTO = 0 THEN 'SIM' ELSE 'NÃO' END DESC_RAFATURAMENTO\n"
      "  FROM VARNO_VEN.BOLETIM_OCORRENCIA_DEV B\n"
      " WHERE B.ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM_OCORRENCIA_DEV";
  q.paramByName("ID_BOLETIM_OCORRENCIA_DEV")
      .setValue(holder.boletim->fieldByName("ID_BOLETIM_OCORRENCIA_DEV").value());
  q.open();
  // The fields are set only when a row came back and the dataset is in edit mode; otherwise the
  // values on screen stay as they were.
  if (q.isEmpty() || !holder.boletim->isEditing()) return;
  holder.boletim->fieldByName("PENDENTE_REFATURAMENTO").setValue(q.fieldByName("PENDENTE_REFATURAMENTO").value());
  holder.boletim->fieldByName("DESC_RAFATURAMENTO").setValue(q.fieldByName("DESC_RAFATURAMENTO").value());
}

}  // namespace

// Puts a blank after the third character of a seven-character plate: " ABC1234 " becomes "ABC
// 1234". Any other length, such as "ABC 1234" with its eight characters, comes back exactly as
// given, outer blanks included.
QString FormataPlacaRefaturamento(const QString& placa) {
  const QString t = placa.trimmed();
  if (t.size() != 7) return placa;
  return t.left(3) + ' ' + t.mid(3, 4);
}

// Finds a manifest this bulletin can go on using, or 0 when there is none. Links whose order has
// status F, or has an outgoing invoice with status C, are passed over. Of the rest, the link with
// the lowest id wins, since only the first row is read.
double BuscarRomaneioRefaturamento(double idBoletim) {
  db::Query q;
  q.sql() =
      "SELECT BPR.SEQUENCIAL_ROMANEIO\n"
      "  FROM VARNO_VEN.BOLETIM_PEDIDO_REFATURADO BPR\n"
      " WHERE BPR.ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM_OCORRENCIA_DEV\n"
      "   AND NOT EXISTS (SELECT 1 FROM VARNO_VEN.PEDIDO P\n"
      "                    WHERE P.SEQUENCIAL_PEDIDO = BPR.SEQUENCIAL_PEDIDO AND P.SITUACAO = 'F')\n"
      "   AND NOT EXISTS (SELECT 1 FROM VARNO_MAT.NOTA_SAIDA NS\n"
      "                    WHERE NS.SEQUENCIAL_PEDIDO = BPR.SEQUENCIAL_PEDIDO AND NS.SITUACAO = 'C')\n"
      " ORDER BY BPR.ID_BOLETIM_PEDIDO_REFATURADO";
  q.paramByName("ID_BOLETIM_OCORRENCIA_DEV").setAsFloat(idBoletim);
  q.open();
  return q.isEmpty() ? 0 : q.fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
}

// Puts the order on the bulletin's manifest, creating one only if BuscarRomaneioRefaturamento
// returns 0. Later orders of the same bulletin therefore share the manifest, and its vehicle data
// stays as first inserted. Both datasets must be present even when a manifest is reused, because
// the check comes before the search.
void GerarRomaneioRefaturamento(HolderRefaturamento& holder, double idBoletim, double sequencialPedido) {
  if (!holder.pedido || !holder.veiculo) throw std::invalid_argument("Refaturamento sem pedido ou veículo.");
  double romaneio = BuscarRomaneioRefaturamento(idBoletim);
  if (romaneio == 0) {
    try {
      const double novo = common::ProximoSequencial("Varno_Ven.SQ_Romaneio");
      db::Dataset& p = *holder.pedido;
      db::Dataset& v = *holder.veiculo;
      // Data takes the database clock, while Data_Saida takes the issue date of the order. Company
      // and sales region also come from the order; plates, seal and carrier come from the vehicle
      // dataset.
      db::exec(
          "Insert Into /*PRG# 8339*/ Varno_Ven.Romaneio (Sequencial_Romaneio, Codigo_Empresa, Data, Data_Saida,\n"
          "  Sequencial_Regiao_Venda, Usuario_visto, placa_veiculo, numero_lacre, sequencial_transportadora, liberado,\n"
          "  uf_placa, placa_carreta, placa_carreta2, codigo_veiculo, expedido)\n"
          "Values (:Sequencial_Romaneio, :Codigo_Empresa, SYSDATE, :Data_Saida, :Sequencial_Regiao_Venda, :Usuario_visto,\n"
          "  :placa_veiculo, :numero_lacre, :sequencial_transportadora, 1, :uf_placa, :placa_carreta, :placa_carreta2,\n"
          "  :codigo_veiculo, 1)",
          {{"Sequencial_Romaneio", db::Value(novo)},
           {"Codigo_Empresa", p.fieldByName("Codigo_Empresa").value()},
           {"Data_Saida", p.fieldByName("Data_Emissao").value()},
           {"Sequencial_Regiao_Venda", p.fieldByName("Sequencial_regiao_venda").value()},
           {"Usuario_visto", db::Value(common::RetornaUsuario())},
           {"placa_veiculo", placa(v.fieldByName("placa_veiculo"))},
           {"numero_lacre", textoOuNulo(v.fieldByName("numero_lacre"))},
           {"sequencial_transportadora", numeroOuNulo(v.fieldByName("sequencial_transportadora"))},
           {"uf_placa", db::Value(v.fieldByName("uf_placa").asString())},
           {"placa_carreta", placa(v.fieldByName("placa_carreta"))},
           {"placa_carreta2", placa(v.fieldByName("placa_carreta2"))},
           {"codigo_veiculo", numeroOuNulo(v.fieldByName("codigo_veiculo"))}});
      // Assigned only after the insert has succeeded, so the linking below never gets a number
      // whose row was not written.
      romaneio = novo;
    } catch (const std::exception& e) {
      falha("Problemas ao Gerar o Romaneio! ", e);
    }
  }
  if (romaneio > 0) {
    // The link goes first, and its block commits, so the order update below belongs to a later
    // transaction.
    RelacionarPedidoRefaturado(romaneio, sequencialPedido, idBoletim);
    try {
      // Closes the order, then sets its manifest with loading position 0. Unlike the link block,
      // this one holds no commit.
      db::exec(
          "begin update /*PRG# 8339*/ varno_ven.pedido set fechado = 1 where sequencial_pedido = :sequencial_pedido ; "
          "update /*PRG# 8339*/ varno_ven.pedido set ordem_carregamento = :ordem_carregamento , sequencial_romaneio = "
          ":sequencial_romaneio where sequencial_pedido = :sequencial_pedido ; end ;",
          {{"sequencial_pedido", db::Value(sequencialPedido)},
           {"ordem_carregamento", db::Value(0)},
           {"sequencial_romaneio", db::Value(romaneio)}});
    } catch (const std::exception& e) {
      falha("Problemas ao Relacionar o Pedido com o Romaneio! ", e);
    }
  }
}

// Removes an order together with its items and bulletin links, then refreshes the bulletin on
// screen. The manifest row itself is left in place.
void DesfazerRefaturamento(HolderRefaturamento& holder, double sequencialPedido) {
  if (!holder.boletim) throw std::invalid_argument("Refaturamento sem boletim.");
  std::string bloco = "begin\n";
  db::ParamValues valores{{"sequencial_pedido", db::Value(sequencialPedido)}};
  // With manterPendente set, the bulletin keeps its pending flag; otherwise the flag is cleared in
  // the same block that deletes the order. The extra parameter is added along with the only
  // statement that names it, so text and bindings match in both cases.
  if (!holder.manterPendente) {
    bloco +=
        "  update varno_ven.boletim_ocorrencia_dev set pendente_refaturamento = 0 where id_boletim_ocorrencia_dev = "
        ":id_boletim_ocorrencia_dev;\n";
    valores.emplace_back("id_boletim_ocorrencia_dev",
                         holder.boletim->fieldByName("id_boletim_ocorrencia_dev").value());
  }
  // Links and items go before the order row they refer to, and the quantities are zeroed while the
  // item rows still exist. The link delete filters by order alone, so it covers every bulletin the
  // order is tied to. The commit stands last, so it is reached only if all the statements before
  // it succeeded.
  bloco +=
      "  delete /*PRG# 8321*/ from varno_ven.boletim_pedido_refaturado where sequencial_pedido = :sequencial_pedido;\n"
      "  update varno_ven.item_pedido set expedido = 0, quantidade_expedido = 0, quantidade_peso = 0\n"
      "   where sequencial_pedido = :sequencial_pedido;\n"
      "  delete from varno_ven.item_pedido where sequencial_pedido = :sequencial_pedido;\n"
      "  delete from varno_ven.pedido where sequencial_pedido = :sequencial_pedido;\n"
      "  commit;\n"
      "end;";
  db::exec(bloco, valores);
  // Must follow the block, so that the query reads the flag as it stands after the undo.
  ConsultarPendenciaRefaturamento(holder);
}

}  // namespace varno::manifests
