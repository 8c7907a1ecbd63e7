#pragma once
// The figures of a printed order that are worked out line by line (freight share, IPI,
// item totals, the decimals of its unit prices) and the file a printout preview goes to.
#include <QString>
#include <vector>

namespace varno::orders {

// One item line as the printout reads it.
struct ItemImpressao {
  double valorTotal = 0;     // VALOR_TOTAL (already rounded to cents)
  double valorUnitario = 0;  // VALOR_UNITARIO
  double aliqIpi = 0;        // ALIQ_IPI (%)
};

// What the printout adds to each line.
struct FiscalItem {
  double rateioFrete = 0;  // RATEIO_FRETE
  double valorIpi = 0;     // VALOR_IPI
  double totalItem = 0;    // TOTAL_ITEM
};

struct FiscalPedido {
  double totalItemGeral = 0;  // TOTAL_ITEM_GERAL: the sum of the lines' values
  int qtdeDecimal = 0;        // QTDE_DECIMAL: the most decimals among the unit prices
  std::vector<FiscalItem> itens;
};

// The lines of one order. The freight ('C' orders only) is shared in proportion to the
// lines' values; an order whose lines are worth nothing shares it equally.
FiscalPedido CalculaFiscalPedido(const std::vector<ItemImpressao>& itens, double valorFrete, const QString& tipoFrete);

// The unit price as the report layouts print it: "#,0.00" below three decimals in
// the order, "#,0.0000" from three on.
QString FormataPrecoRelatorio(double valor, int qtdeDecimal);

// A new file in the user's private temporary folder, created exclusively (mode 0600,
// no link followed); a name already there gets a number. Its path.
QString CriaArquivoTemporario(const QString& nome, const QString& extensao);

}  // namespace varno::orders
