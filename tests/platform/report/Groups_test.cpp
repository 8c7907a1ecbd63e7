#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ToolRun.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"

using namespace varno::report;
using namespace varno::report::test;

namespace {

// Orders with their items, one row per item, ordered by company and order.
MemRowSource items(const QList<std::tuple<int, int, int>>& ordersCompanyCount) {
  MemRowSource rows({{"EMPRESA", "", ColumnType::Integer},
                     {"PEDIDO", "", ColumnType::Integer},
                     {"ITEM", "", ColumnType::Text},
                     {"VALOR", "", ColumnType::Number}});
  for (const auto& [company, order, count] : ordersCompanyCount)
    for (int i = 1; i <= count; ++i)
      rows.addRow({qint64(company), qint64(order), QString("item%1-%2").arg(order).arg(i), 1000.0 * i + 0.5});
  return rows;
}

Report orderReport(const RowSource& rows) {
  Report r;
  r.setSource(&rows);
  Group& g = r.addGroup("PEDIDO");
  g.header.height = 8;
  g.header.add(Element::fieldText({0, 0, 60, 8}, "PEDIDO")).format = [](const QVariant& v) {
    return "Pedido: " + v.toString();
  };
  g.footer.height = 8;
  Element count = Element::total({0, 0, 60, 8}, {}, Aggregate::Count, 0);
  count.text = "Itens: ";
  g.footer.add(count);
  Element sum = Element::total({100, 0, 60, 8}, "VALOR");
  sum.text = "TOTAL ";
  g.footer.add(sum);
  r.band(BandKind::Detail).height = 6;
  r.band(BandKind::Detail).add(Element::fieldText({10, 0, 40, 6}, "ITEM"));
  r.band(BandKind::Detail).add(Element::fieldText({60, 0, 40, 6}, "VALOR")).decimals = 2;
  r.band(BandKind::Summary).height = 8;
  Element all = Element::total({100, 0, 60, 8}, "VALOR");
  all.text = "GERAL ";
  r.band(BandKind::Summary).add(all);
  r.band(BandKind::PageFooter).height = 8;
  r.band(BandKind::PageFooter).add(Element::system({0, 0, 60, 8}, SysData::PageNofM, "Pag.: "));
  Element pageSum = Element::total({100, 0, 60, 8}, "VALOR");
  pageSum.text = "PAGINA ";
  r.band(BandKind::PageFooter).add(pageSum);
  return r;
}

class Groups : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString pdf(const Document& doc) {
    const QString file = dir.filePath("g.pdf");
    doc.writePdf(file);
    return file;
  }
  QString allText(const Document& doc) {
    const QString file = pdf(doc);
    QString t;
    for (int p = 1; p <= doc.pageCount(); ++p) t += pdfPageText(file, p);
    return t;
  }
};

// Positions of the texts, which must appear in this order.
void expectInOrder(const QString& text, const QStringList& parts) {
  qsizetype at = 0;
  for (const QString& p : parts) {
    const qsizetype found = text.indexOf(p, at);
    ASSERT_GE(found, 0) << "missing or out of order: " << p.toStdString() << "\n" << text.toStdString();
    at = found + p.size();
  }
}

TEST_F(Groups, HeaderItemsFooterWithTotalsPerGroup) {
  const MemRowSource rows = items({{1, 7, 2}, {1, 8, 3}, {1, 9, 1}});
  const QString text = allText(orderReport(rows).prepare());
  expectInOrder(text, {"Pedido: 7", "item7-1", "1.000,50", "item7-2", "Itens: 2", "TOTAL 3.001,00",
                       "Pedido: 8", "item8-1", "item8-3", "Itens: 3", "TOTAL 6.001,50",
                       "Pedido: 9", "item9-1", "Itens: 1", "TOTAL 1.000,50", "GERAL 10.003,00", "PAGINA 10.003,00"});
  EXPECT_EQ(text.count("Pedido: "), 3);
}

TEST_F(Groups, OneGroupPerPageAndTwoPerPage) {
  const MemRowSource rows = items({{1, 7, 2}, {1, 8, 3}, {1, 9, 1}});
  Report one = orderReport(rows);
  one.groups()[0].newPage = true;
  const Document d1 = one.prepare();
  ASSERT_EQ(d1.pageCount(), 3);
  const QString f1 = pdf(d1);
  for (int p = 1; p <= 3; ++p) {
    const QString t = pdfPageText(f1, p);
    EXPECT_EQ(t.count("Pedido: "), 1) << p;
    EXPECT_TRUE(t.contains(QString("Pedido: %1").arg(6 + p)));
  }
  EXPECT_TRUE(pdfPageText(f1, 2).contains("PAGINA 6.001,50")) << "page totals cover the page's rows";

  Report two = orderReport(rows);
  two.groups()[0].newPageBefore = [](int n) { return n > 0 && n % 2 == 0; };
  const Document d2 = two.prepare();
  ASSERT_EQ(d2.pageCount(), 2);
  const QString f2 = pdf(d2);
  EXPECT_EQ(pdfPageText(f2, 1).count("Pedido: "), 2);
  EXPECT_TRUE(pdfPageText(f2, 2).contains("Pedido: 9"));
}

TEST_F(Groups, HeaderRepeatsOnTheNextPageWhenAsked) {
  const MemRowSource rows = items({{1, 7, 60}});
  Report r = orderReport(rows);
  EXPECT_EQ(allText(r.prepare()).count("Pedido: 7"), 1);
  r.groups()[0].repeatHeader = true;
  const Document doc = r.prepare();
  ASSERT_EQ(doc.pageCount(), 2);
  const QString file = pdf(doc);
  expectInOrder(pdfPageText(file, 2), {"Pedido: 7", "item7-"});
}

TEST_F(Groups, NestedGroupsCloseInnerFirst) {
  const MemRowSource rows = items({{1, 7, 1}, {1, 8, 1}, {2, 8, 2}});
  Report r = orderReport(rows);
  // Company outside, order inside: order 8 of company 2 is a new group too.
  Group company;
  company.field = "EMPRESA";
  company.header.height = 8;
  company.header.add(Element::fieldText({0, 0, 60, 8}, "EMPRESA")).format = [](const QVariant& v) {
    return "Empresa: " + v.toString();
  };
  company.footer.height = 8;
  Element sum = Element::total({100, 0, 60, 8}, "VALOR");
  sum.text = "EMPRESA TOTAL ";
  company.footer.add(sum);
  r.groups().prepend(company);
  const QString text = allText(r.prepare());
  expectInOrder(text, {"Empresa: 1", "Pedido: 7", "Itens: 1", "Pedido: 8", "Itens: 1", "EMPRESA TOTAL 2.001,00",
                       "Empresa: 2", "Pedido: 8", "item8-2", "Itens: 2", "TOTAL 3.001,00", "EMPRESA TOTAL 3.001,00",
                       "GERAL 5.002,00"});
}

TEST_F(Groups, UnknownKeyIsAnError) {
  const MemRowSource rows = items({{1, 7, 1}});
  Report r = orderReport(rows);
  r.addGroup("NAO_EXISTE");
  EXPECT_THROW(r.prepare(), ReportError);
}

}  // namespace
