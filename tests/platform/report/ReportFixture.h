#pragma once
// A listing shaped like the accounting-inconsistency report: header, column
// titles, a detail with a memo, summary and a footer with the print date and
// "Pag.: N de M".
#include <QDate>
#include <QString>

#include "platform/report/Report.h"
#include "platform/report/RowSource.h"

namespace varno::report::test {

inline MemRowSource inconsistencyRows(int count, const QString& longText = {}, int longRow = -1) {
  MemRowSource rows({{"CODIGO_EMPRESA", "Empresa", ColumnType::Integer},
                     {"ESPECIE", "Espécie", ColumnType::Text},
                     {"DOCUMENTO", "Documento", ColumnType::Text},
                     {"DATA", "Data", ColumnType::Date},
                     {"CHAVE", "Chave", ColumnType::Number},
                     {"DESCRICAO_ERRO", "Descrição", ColumnType::Text}});
  for (int i = 1; i <= count; ++i)
    rows.addRow({qint64(1), "NFS", QString("DOC%1").arg(i, 4, 10, QChar('0')), QDate(2024, 3, 1).addDays(i % 28),
                 1000.0 + i, i - 1 == longRow ? longText : QString("Conta sem rateio %1").arg(i)});
  return rows;
}

inline Report inconsistencyReport(const RowSource& rows) {
  Report r;
  r.title = "Relação Inconsistências Contabilização";
  r.setSource(&rows);
  r.setPrintDateTime(QDateTime(QDate(2024, 5, 6), QTime(14, 30, 0)));
  const double w = r.bodyWidth();
  FontSpec bold;
  bold.bold = true;
  FontSpec big = bold;
  big.pointSize = 12;

  Band& header = r.band(BandKind::PageHeader);
  header.height = 18;
  header.add(Element::label({0, 0, w, 8}, "Relação Inconsistências Contabilização", big, Qt::AlignCenter));
  header.add(Element::label({0, 10, 20, 5}, "Empresa:", bold));
  header.add(Element::label({20, 10, 80, 5}, "EMPRESA MODELO LTDA"));
  header.add(Element::label({100, 10, 20, 5}, "Período:", bold));
  header.add(Element::label({120, 10, 60, 5}, "06/05/2024 a 06/05/2024"));

  Band& titles = r.band(BandKind::ColumnHeader);
  titles.height = 6;
  const char* names[] = {"Empresa", "Espécie", "Documento", "Data", "Chave", "Descrição"};
  const double x[] = {0, 18, 36, 62, 84, 106};
  for (int i = 0; i < 6; ++i) titles.add(Element::label({x[i], 0, (i < 5 ? x[i + 1] : w) - x[i] - 1, 6}, names[i], bold));
  titles.add(Element::hline(5.8, 0, w));

  Band& detail = r.band(BandKind::Detail);
  detail.height = 5;
  detail.add(Element::fieldText({0, 0, 16, 5}, "CODIGO_EMPRESA", {}, Qt::AlignRight | Qt::AlignVCenter));
  detail.add(Element::fieldText({18, 0, 17, 5}, "ESPECIE"));
  detail.add(Element::fieldText({36, 0, 25, 5}, "DOCUMENTO"));
  detail.add(Element::fieldText({62, 0, 21, 5}, "data"));  // names match without regard to case
  detail.add(Element::fieldText({84, 0, 20, 5}, "CHAVE", {}, Qt::AlignRight | Qt::AlignVCenter));
  detail.add(Element::memo({106, 0.5, w - 106, 4.5}, "DESCRICAO_ERRO"));

  Band& summary = r.band(BandKind::Summary);
  summary.height = 7;
  summary.add(Element::label({0, 1, w, 5}, "Fim do relatório", bold));

  Band& footer = r.band(BandKind::PageFooter);
  footer.height = 8;
  footer.add(Element::hline(0.5, 0, w));
  footer.add(Element::label({0, 2, 40, 5}, "Varno"));
  footer.add(Element::system({60, 2, 60, 5}, SysData::DateTime, "Emissão: "));
  footer.add(Element::system({w - 40, 2, 40, 5}, SysData::PageNofM, "Pag.: ", {}, Qt::AlignRight | Qt::AlignVCenter));
  return r;
}

}  // namespace varno::report::test
