// Statements of the store-chain distribution and of the store chooser.
#include "orderitems/DistribuicaoRede_Sql.h"

#include <functional>

namespace varno::orderitems::sql {
namespace {

// Builds the SQL that reads and writes an order's distribution rows. The 50 slots are separate
// columns, so porSlot repeats a fragment for slots 1 to 50 with the separator only between them,
// and armasSlots uses it to turn those columns into (store, slot) rows for the lookups and the
// chooser's list. The long statements are built once, on first use, and handed out by reference.
// The 50 here is independent of SlotsDistribuicao, so the two must change together. Writers of the
// store set run the lock statement first, in the same transaction.
std::string porSlot(const std::function<std::string(const std::string&)>& f, const char* sep) {
  std::string s;
  for (int n = 1; n <= 50; ++n) {
    if (n > 1) s += sep;
    s += f(std::to_string(n));
  }
  return s;
}

const char* const ItensDoPedido =
    "SELECT I.SEQUENCIAL_ITEM_PEDIDO FROM VARNO_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO";

// A slot's store: every row of the order carries the same one, so the smallest code is that store.
std::string armasSlots() {
  return porSlot(
      [](const std::string& n) {
        // An aggregate without GROUP BY gives one row even when nothing matches; HAVING drops it
        // when the slot is empty. MIN skips nulls, so rows holding 120, 120 and NULL still give
        // 120, even before a new item's row has its stores.
        return "SELECT MIN(D.CODIGO_CLIENTE_" + n + ") CODIGO_CLIENTE, " + n +
               " COLUNA FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE D WHERE D.SEQUENCIAL_ITEM_PEDIDO IN (" + ItensDoPedido +
               ") HAVING MIN(D.CODIGO_CLIENTE_" + n + ") IS NOT NULL";
      },
      "\nUNION ALL\n");
}

}  // namespace

const std::string& ItemDistribuicaoRede() {
  static const std::string s = [] {
    std::string q = "SELECT /*PRG#4189*/ PDR.ID_PEDIDO_DISTRIBUICAO_REDE, IT.SEQUENCIAL_ITEM_PEDIDO,\n";
    q += porSlot([](const std::string& n) { return "PDR.CODIGO_CLIENTE_" + n; }, ", ") + ",\n";
    q += porSlot([](const std::string& n) { return "PDR.QUANTIDADE_" + n; }, ", ") + ",\n";
    // The alias changes the spelling from NOME_FANTAZIA to NOME_FANTASIA_n, the name
    // ColunasDistribuicao looks up.
    q += porSlot([](const std::string& n) { return "CL" + n + ".NOME_FANTAZIA NOME_FANTASIA_" + n; }, ", ") + ",\n";
    // Without NVL one empty slot would make the whole sum null.
    q += porSlot([](const std::string& n) { return "NVL(PDR.QUANTIDADE_" + n + ", 0)"; }, " + ") +
         " TOTAL_DISTRIBUIDO,\n";
    // QUANTIDADE_ITEM is in units, PESO_ITEM in kilograms. Shipped items use the shipped figures,
    // or QUANTIDADE when those are null or zero. An item sold by weight with quantity 25 and
    // average weight 10 counts as 2.5 units; quantity 5 would give 0.5 and is raised to 1. NULLIF
    // turns a zero weight into null, which avoids a division by zero and also ends at 1. A unit
    // item of 4 at 2.5 weighs 10.
    q += "PR.CODIGO_PRODUTO, PR.DESCRICAO, IT.QUANTIDADE,\n"
         "DECODE(IT.TIPO_UNIDADE_MEDIDA, 'P', 'KG', 'UN') TIPO_UNIDADE_MEDIDA,\n"
         "CASE WHEN IT.EXPEDIDO = 1 THEN DECODE(NVL(IT.QUANTIDADE_EXPEDIDO, 0), 0, IT.QUANTIDADE, IT.QUANTIDADE_EXPEDIDO)\n"
         "     WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN NVL(IT.QUANTIDADE, 1)\n"
         "     WHEN IT.QUANTIDADE / NULLIF(NVL(IT.PESO_MEDIO_ESTOQUE, NVL(PR.PESO_LIQUIDO, 0)), 0) >= 1\n"
         "       THEN IT.QUANTIDADE / NULLIF(NVL(IT.PESO_MEDIO_ESTOQUE, NVL(PR.PESO_LIQUIDO, 0)), 0)\n"
         "     ELSE 1 END QUANTIDADE_ITEM,\n"
         "CASE WHEN IT.EXPEDIDO = 1 THEN DECODE(NVL(IT.QUANTIDADE_PESO, 0), 0, IT.QUANTIDADE, IT.QUANTIDADE_PESO)\n"
         "     WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN IT.QUANTIDADE * NVL(IT.PESO_MEDIO_ESTOQUE, NVL(PR.PESO_LIQUIDO, 0))\n"
         "     ELSE NVL(IT.QUANTIDADE, 0) END PESO_ITEM\n"
         "FROM VARNO_VEN.ITEM_PEDIDO IT\n"
         "JOIN VARNO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO\n"
         "LEFT JOIN VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE PDR ON PDR.SEQUENCIAL_ITEM_PEDIDO = IT.SEQUENCIAL_ITEM_PEDIDO\n";
    // One customer join per slot. They are outer joins because an inner one would drop every item
    // that has an empty slot.
    q += porSlot(
        [](const std::string& n) {
          return "LEFT JOIN VARNO_FIN.CLIENTE CL" + n + " ON CL" + n + ".CODIGO_CLIENTE = PDR.CODIGO_CLIENTE_" + n;
        },
        "\n");
    q += "\nWHERE IT.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO";
    return q;
  }();
  return s;
}

// Stores are not written here, so saving quantities cannot change the order's store set. The key
// must be present: an item without a distribution row would match nothing.
const std::string& ModificaDistribuicaoRede() {
  static const std::string s =
      "update VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE set " +
      porSlot([](const std::string& n) { return "QUANTIDADE_" + n + " = :QUANTIDADE_" + n; }, ", ") +
      " where ID_PEDIDO_DISTRIBUICAO_REDE = :OLD_ID_PEDIDO_DISTRIBUICAO_REDE";
  return s;
}

const std::string& LocalizaColunaPedido() {
  static const std::string s = "SELECT CLA.CODIGO_CLIENTE, CLA.COLUNA FROM (\n" + armasSlots() + ") CLA ORDER BY CLA.COLUNA";
  return s;
}

const std::string& LocalizaColunaLoja() {
  static const std::string s =
      "SELECT CLA.COLUNA FROM (\n" + armasSlots() + ") CLA WHERE CLA.CODIGO_CLIENTE = :CODIGO_CLIENTE";
  return s;
}

// The chain is found through the head office number: the order customer's CGC_MATRIZ, or its own
// CGC when that is null. SELECIONADO and OLD_SELECAO start equal, so a later difference marks a
// change. The latest history entry gives the blocking state, with the higher id deciding between
// equal dates and 'D' when there is none. Stores without a slot sort last through 9999.
const std::string& RedesLojas() {
  static const std::string s =
      "SELECT TMP.*, DECODE(TMP.SITUACAO_CLIENTE, 'B', 'Bloqueado', 'Desbloqueado') DESCRICAO_SIT_CLIENTE FROM (\n"
      "SELECT DECODE(CLA.COLUNA, NULL, 0, 1) SELECIONADO, DECODE(CLA.COLUNA, NULL, 0, 1) OLD_SELECAO,\n"
      "       (SELECT COUNT(1) FROM (\n" + armasSlots() + ") X) QTDE_ADICIONADA,\n"
      "       CLA.COLUNA, CL.CODIGO_CLIENTE, CL.CGC, CL.NOME_FANTAZIA, CL.RAZAO_SOCIAL,\n"
      "       NVL((SELECT H.TIPO FROM VARNO_FIN.HISTORICO_BLOQUEIO_CLIENTE H\n"
      "             WHERE H.CODIGO_CLIENTE = CL.CODIGO_CLIENTE\n"
      "             ORDER BY H.DATA DESC, H.ID_HISTORICO_BLOQUEIO DESC FETCH FIRST 1 ROWS ONLY), 'D') SITUACAO_CLIENTE\n"
      "  FROM VARNO_FIN.CLIENTE CL\n"
      "  JOIN VARNO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
      "  JOIN VARNO_FIN.CLIENTE CLM ON CLM.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
      "  LEFT JOIN (\n" + armasSlots() + ") CLA ON CLA.CODIGO_CLIENTE = CL.CODIGO_CLIENTE\n"
      " WHERE CL.CGC_MATRIZ = NVL(CLM.CGC_MATRIZ, CLM.CGC)) TMP\n"
      "ORDER BY NVL(TMP.COLUNA, 9999) ASC, TMP.RAZAO_SOCIAL ASC, TMP.CODIGO_CLIENTE ASC";
  return s;
}

// Can be repeated without harm: with three items of which one has a row, it inserts two, and a
// second run inserts none. Stores and quantities are not set.
const char* const InsereLinhasDistribuicao =
    "INSERT INTO VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE (ID_PEDIDO_DISTRIBUICAO_REDE, SEQUENCIAL_ITEM_PEDIDO)\n"
    "SELECT VARNO_VEN.SQ_PEDIDO_DISTRIBUICAO_REDE.NEXTVAL, IT.SEQUENCIAL_ITEM_PEDIDO\n"
    "  FROM VARNO_VEN.ITEM_PEDIDO IT\n"
    " WHERE IT.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
    "   AND NOT EXISTS (SELECT 1 FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE D\n"
    "                    WHERE D.SEQUENCIAL_ITEM_PEDIDO = IT.SEQUENCIAL_ITEM_PEDIDO)";

const char* const ExcluiLinhasDistribuicao =
    "DELETE FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE WHERE SEQUENCIAL_ITEM_PEDIDO IN\n"
    "  (SELECT I.SEQUENCIAL_ITEM_PEDIDO FROM VARNO_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)";

// The row stays locked until the transaction commits or rolls back; a second session running this
// for the same order waits here.
const char* const TravaPedidoDistribuicao =
    "SELECT 1 FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO FOR UPDATE";

// The assignments become part of the SQL text, so they may hold only column names from ColunaSlot,
// NULL and parameter names; values travel as parameters.
std::string AtualizaDistribuicaoDoPedido(const std::string& atribuicoes) {
  return "UPDATE VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE SET " + atribuicoes +
         " WHERE SEQUENCIAL_ITEM_PEDIDO IN (SELECT I.SEQUENCIAL_ITEM_PEDIDO FROM VARNO_VEN.ITEM_PEDIDO I WHERE "
         "I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)";
}

}  // namespace varno::orderitems::sql
