/*
 * Shows the card transactions of one order in a read-only grid. The constructor builds the query,
 * a data source over it and the grid bound to that source, but loads no rows. FormShow binds
 * VSequencialPedido and opens the query, so the order number has to be set before the form is
 * shown. Opening the query then triggers the handler that formats VALOR.
 */
#include "payment/U_HistoricoTransacaoPagamento.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/db/Field.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSource.h"

namespace varno::payment {

TF_HistoricoTransacaoPagamento* F_HistoricoTransacaoPagamento = nullptr;

TF_HistoricoTransacaoPagamento::TF_HistoricoTransacaoPagamento(QWidget* parent) : forms::TF_Single_Form5(parent) {
  setObjectName(QStringLiteral("F_HistoricoTransacaoPagamento"));
  setWindowTitle(QStringLiteral("Histórico Transação Pagamento"));
  resize(900, 420);

  Q_HistoricoTransacaoPagamento.setName("Q_HistoricoTransacaoPagamento");
  auto& sql = Q_HistoricoTransacaoPagamento.sql();
  sql.add("SELECT DECODE(HTC.OPERACAO, 'A', 'Pré-Autorização Crédito', 'C', 'Cancelamento',");
  sql.add("              'P', 'Consulta Pré-Autorização', 'F', 'Consulta Faturamento',");
  sql.add("              'V', 'Captura de Valor', '') OPERACAO,");
  sql.add("       HTC.DATA, HTC.DATA_EVENTO, HTC.VIGENCIA_AUTORIZACAO, HTC.VALOR,");
  // DECODE pairs each code with a label and ends with a default: status 3 gives 'Negado', while a
  // code outside 1 to 7 gives 'Chargeback'.
  sql.add("       DECODE(HTC.STATUS, 1, 'Pendente', 2, 'Pago', 3, 'Negado', 4, 'Expirado', 5, 'Cancelado',");
  sql.add("              6, 'Não Finalizado', 7, 'Autorizado', 'Chargeback') STATUS,");
  sql.add("       M.SIGNIFICADO MOTIVO");
  sql.add("  FROM VARNO_VEN.HISTORICO_TRANSACAO_CARTAO HTC, VARNO_VEN.MOTIVO_AUTORIZACAO_PAGAMENTO M");
  // The (+) outer join keeps a history row whose reason has no match in M; its MOTIVO is then
  // null.
  sql.add(" WHERE HTC.MOTIVO = M.CODIGO_RESPOSTA(+)");
  sql.add("   AND HTC.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
  sql.add(" ORDER BY HTC.DATA, HTC.DATA_EVENTO");
  Q_HistoricoTransacaoPagamento.afterOpen = [this](db::Dataset&) { Q_HistoricoTransacaoPagamentoAfterOpen(); };
  DS_HistoricoTransacaoPagamento = new ui::DataSource(&Q_HistoricoTransacaoPagamento, this);
  DS_HistoricoTransacaoPagamento->setObjectName(QStringLiteral("DS_HistoricoTransacaoPagamento"));

  cxGridTransacao = new ui::DataGrid(this);
  cxGridTransacao->setObjectName(QStringLiteral("cxGridTransacao"));
  cxGridTransacao->setDataSource(DS_HistoricoTransacaoPagamento);
  cxGridTransacao->setReadOnly(true);
  struct Coluna {
    const char* field;
    const char* title;
    int width;
  };
  // The field names must match the column names or aliases of the query above, so renaming an
  // alias means changing it here too.
  for (const Coluna& c : {Coluna{"OPERACAO", "Operação", 0}, Coluna{"DATA", "Data", 0},
                          Coluna{"DATA_EVENTO", "Data Evento", 0}, Coluna{"VIGENCIA_AUTORIZACAO", "Vigência", 0},
                          Coluna{"VALOR", "Valor", 0}, Coluna{"STATUS", "Status", 85},
                          Coluna{"MOTIVO", "Motivo", 190}}) {
    ui::GridColumn col;
    col.fieldName = QString::fromLatin1(c.field);
    col.title = QString::fromUtf8(c.title);
    col.width = c.width;
    col.readOnly = true;
    cxGridTransacao->addColumn(col);
  }
  // Headers centred; the columns share the form's width.
  cxGridTransacao->view()->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  cxGridTransacao->view()->horizontalHeader()->setStretchLastSection(true);
  QVBoxLayout* fl = formLayout();
  // A trailing spacer is removed so that the grid gets the free height; takeAt hands over
  // ownership of the item, hence the delete.
  if (fl->count() > 0 && fl->itemAt(fl->count() - 1)->spacerItem()) delete fl->takeAt(fl->count() - 1);
  fl->addWidget(cxGridTransacao, 1);

  onShow = [this] { FormShow(); };
}

TF_HistoricoTransacaoPagamento::~TF_HistoricoTransacaoPagamento() {
  runDestroy();
  // The query is a member and is destroyed before the base class deletes child objects, so the
  // data source must let go of it first.
  DS_HistoricoTransacaoPagamento->setDataset(nullptr);
}

void TF_HistoricoTransacaoPagamento::FormShow() {
  forms::TF_Single_Form5::FormShow();
  // Closing first makes a repeated show run the query again with the current order.
  Q_HistoricoTransacaoPagamento.close();
  Q_HistoricoTransacaoPagamento.paramByName("SEQUENCIAL_PEDIDO").setAsFloat(VSequencialPedido);
  Q_HistoricoTransacaoPagamento.open();
}

void TF_HistoricoTransacaoPagamento::Q_HistoricoTransacaoPagamentoAfterOpen() {
  Q_HistoricoTransacaoPagamento.fieldByName("VALOR").setDisplayFormat(",0.00");
}

}  // namespace varno::payment
