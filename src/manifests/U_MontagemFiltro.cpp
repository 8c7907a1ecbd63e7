// The rules of the assembly window's filter: its criteria, the values each offers and the
// condition each puts on the upper list.
#include <QStringList>

#include "manifests/U_MontagemRomaneio.h"
#include "manifests/U_Montagem_Sql.h"

namespace varno::manifests {

// Positions in this list are the codes used by the functions below, so a new entry in the middle
// would shift their meaning. "< Nenhum >" is last: position 10 with filter "R", and 9 otherwise.
QStringList ItensCriterio(const QString& filtroDigitacao) {
  QStringList l = {QStringLiteral("Região Venda"),       QStringLiteral("Agente de Vendas"),
                   QStringLiteral("Pedido"),             QStringLiteral("Cliente"),
                   QStringLiteral("Nome Fantasia"),      QStringLiteral("Cidade"),
                   QStringLiteral("Categoria Pedido"),   QStringLiteral("Data Preferência Faturamento"),
                   QStringLiteral("Setor de Entrega")};
  if (filtroDigitacao == QLatin1String("R")) l << QStringLiteral("Setor de Venda");
  l << QStringLiteral("< Nenhum >");
  return l;
}

// False means no criterion is applied: the "< Nenhum >" position of each mode, or any position
// under an unknown filter.
bool CriterioAplica(const QString& filtroDigitacao, int posicao) {
  if (filtroDigitacao == QLatin1String("E")) return posicao != 9;
  if (filtroDigitacao == QLatin1String("R")) return posicao != 10;
  return false;
}

std::string SqlValoresCriterio(const QString& filtroDigitacao, int posicao) {
  return sql::ValoresCriterio(posicao, filtroDigitacao == QLatin1String("R"));
}

// nome comes without the colon, and the caller binds it. An empty result means there is no
// condition to add.
QString CondicaoCriterio(const QString& filtroDigitacao, int posicao, const QString& nome) {
  const QString v = ":" + nome;
  switch (posicao) {
    case 0: return "V.SEQUENCIAL_REGIAO_VENDA = " + v;
    case 1: return "V.CODIGO_REPRESENTANTE = " + v;
    case 2: return "V.SEQUENCIAL_PEDIDO = " + v;
    case 3:
    case 4: return "V.CODIGO_CLIENTE = " + v;
    // The city value appears twice under one name. LOCAL_ENTREGA above 0 looks at the client's
    // delivery places, and 0 at the client's own city.
    case 5:
      return "((V.LOCAL_ENTREGA > 0 AND EXISTS (SELECT 1 FROM VARNO_FIN.LOCAL_ENTREGA L WHERE L.CODIGO_CLIENTE = "
             "V.CODIGO_CLIENTE AND L.CODIGO_CIDADE = " + v + ")) OR (V.LOCAL_ENTREGA = 0 AND V.CODIGO_CIDADE = " + v + "))";
    case 6: return "V.SEQUENCIAL_CATEGORIA_PEDIDO = " + v;
    // Only the column loses its time of day, so the bound date must be at midnight to match.
    case 7: return "TRUNC(V.PREFERENCIA_FATURAMENTO) = " + v;
    case 8: return "V.ID_SETOR_ENTREGA = " + v;
    case 9: return filtroDigitacao == QLatin1String("R") ? "V.SEQUENCIAL_SETOR_VENDA = " + v : QString();
    default: return QString();
  }
}

}  // namespace varno::manifests
