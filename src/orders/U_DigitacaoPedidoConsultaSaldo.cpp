/*
 * Shows the stock balance per product for one sales region or one sales team, and prints the same
 * rows as a report. On show, the form reads the company, start date and region or team from the
 * order list form, and a company parameter picks the query: "R" for region, "E" for team. The
 * chosen query feeds the grid through DS_ConsultaEstoque. Printing reuses that open query instead
 * of running it again, so FormShow has to come first. Both queries give the product and quantity
 * columns the same names, which lets one grid and one report layout serve both.
 */
#include "orders/U_DigitacaoPedidoConsultaSaldo.h"

#include <QDateEdit>

#include "common/RotinasBanco.h"
#include "forms/U_Preview.h"
#include "orders/U_DigitacaoPedido.h"
#include "platform/db/DbError.h"
#include "platform/db/Value.h"
#include "platform/ui/Abort.h"

namespace varno::orders {

TF_DigitacaoPedidoConsultaSaldo* F_DigitacaoPedidoConsultaSaldo = nullptr;

namespace {

// Shared by both queries, which also sort by this alias. Code 123 with description ABC gives
// "000123-ABC"; the leading zeros make the text order follow the numeric order of the codes. The
// text ends in a comma, so another column must follow it.
const char* const kColunasProduto =
    "       SUBSTR(LPAD(DP.CODIGO_PRODUTO, 6, '0') || '-' || SUBSTR(PR.DESCRICAO, 1, 200), 1, 210)"
    " DESCRICAO_PRODUTO,\n";

}  // namespace

TF_DigitacaoPedidoConsultaSaldo::TF_DigitacaoPedidoConsultaSaldo(QWidget* parent)
    : forms::TF_Single_Form5(parent), DS_ConsultaEstoque(nullptr, this) {
  setObjectName(QStringLiteral("F_DigitacaoPedidoConsultaSaldo"));
  setWindowTitle(QStringLiteral("Consulta Saldo Estoque"));
  F_DigitacaoPedidoConsultaSaldo = this;
  Q_ConsultaEstoqueR.setName("Q_ConsultaEstoqueR");
  // The first literal is wrapped in std::string because two C strings cannot be joined with +.
  // Balance example: initial 100, reallocated 20 and sold 30 give ESTOQUE 120 and DISPONIVEL 90.
  // NVL counts a missing quantity as 0, since one null would make the whole sum null.
  Q_ConsultaEstoqueR.sql() = std::string(
      "SELECT /*PRG# 0263*/ USER USUARIO, DV.DATA,\n"
      "       TO_CHAR(RV.SEQUENCIAL_REGIAO_VENDA, 'FM000') || ' - ' || RV.DESCRICAO REGIAO_VENDA,\n") +
      kColunasProduto +
      "       NVL(DR.QUANTIDADE_INICIAL, 0) + NVL(DR.QUANTIDADE_REALOCADA, 0) ESTOQUE,\n"
      "       NVL(DR.VENDIDO, 0) VENDIDOS,\n"
      "       NVL(DR.QUANTIDADE_INICIAL, 0) + NVL(DR.QUANTIDADE_REALOCADA, 0) - NVL(DR.VENDIDO, 0) DISPONIVEL\n"
      "  FROM VARNO_VEN.DISPONIBILIDADE_VENDA DV, VARNO_VEN.DISPONIBILIDADE_PRODUTO DP,\n"
      "       VARNO_VEN.DISPONIBILIDADE_REGIAO DR, VARNO_FIN.REGIAO_VENDA RV, VARNO_VEN.PRODUTO PR\n"
      " WHERE DV.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
      "   AND DV.DATA = TRUNC(:DATA)\n"
      "   AND DP.ID_DISPONIBILIDADE_VENDA = DV.ID_DISPONIBILIDADE_VENDA\n"
      "   AND DR.ID_DISPONIBILIDADE_PRODUTO = DP.ID_DISPONIBILIDADE_PRODUTO\n"
      "   AND DR.SEQUENCIAL_REGIAO_VENDA = :REGIAO_VENDA\n"
      "   AND RV.SEQUENCIAL_REGIAO_VENDA = DR.SEQUENCIAL_REGIAO_VENDA\n"
      "   AND PR.CODIGO_PRODUTO = DP.CODIGO_PRODUTO\n"
      "   AND DR.QUANTIDADE_INICIAL > 0\n"
      " ORDER BY DESCRICAO_PRODUTO";
  Q_ConsultaEstoqueE.setName("Q_ConsultaEstoqueE");
  // Same shape as the region query, but the heading column is EQUIPE_VENDA and the team code
  // arrives as text, hence TO_NUMBER. A new quantity column has to be added to both queries,
  // because the grid and report look fields up by name.
  Q_ConsultaEstoqueE.sql() = std::string(
      "SELECT /*PRG# 0263*/ USER USUARIO, DV.DATA,\n"
      "       EV.CODIGO_EQUIPE_VENDA || ' - ' || EV.DESCRICAO EQUIPE_VENDA,\n") +
      kColunasProduto +
      "       NVL(DE.QUANTIDADE_INICIAL, 0) + NVL(DE.QUANTIDADE_REALOCADA, 0) ESTOQUE,\n"
      "       NVL(DE.VENDIDO, 0) VENDIDOS,\n"
      "       NVL(DE.QUANTIDADE_INICIAL, 0) + NVL(DE.QUANTIDADE_REALOCADA, 0) - NVL(DE.VENDIDO, 0) DISPONIVEL\n"
      "  FROM VARNO_VEN.DISPONIBILIDADE_VENDA DV, VARNO_VEN.DISPONIBILIDADE_PRODUTO DP,\n"
      "       VARNO_VEN.DISPONIBILIDADE_EQUIPE_VENDA DE, VARNO_VEN.EQUIPE_VENDA EV, VARNO_VEN.PRODUTO PR\n"
      " WHERE DV.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
      "   AND DV.DATA = TRUNC(:DATA)\n"
      "   AND DP.ID_DISPONIBILIDADE_VENDA = DV.ID_DISPONIBILIDADE_VENDA\n"
      "   AND DE.ID_DISPONIBILIDADE_PRODUTO = DP.ID_DISPONIBILIDADE_PRODUTO\n"
      "   AND DE.CODIGO_EQUIPE_VENDA = TO_NUMBER(:CODIGO_EQUIPE_VENDA)\n"
      "   AND EV.CODIGO_EQUIPE_VENDA = DE.CODIGO_EQUIPE_VENDA\n"
      "   AND PR.CODIGO_PRODUTO = DP.CODIGO_PRODUTO\n"
      "   AND DE.QUANTIDADE_INICIAL > 0\n"
      " ORDER BY DESCRICAO_PRODUTO";

  DBGrid1 = new ui::DataGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setDataSource(&DS_ConsultaEstoque);
  DBGrid1->setReadOnly(true);
  auto col = [](const char* f, const QString& t, int w, bool numero) {
    ui::GridColumn c;
    c.fieldName = QString::fromLatin1(f);
    c.title = t;
    c.width = w;
    if (numero) c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
  };
  DBGrid1->addColumn(col("DESCRICAO_PRODUTO", QString::fromUtf8("Descrição Produto"), 380, false));
  DBGrid1->addColumn(col("ESTOQUE", QStringLiteral("Alocado "), 90, true));
  DBGrid1->addColumn(col("VENDIDOS", QStringLiteral("Vendidos"), 90, true));
  DBGrid1->addColumn(col("DISPONIVEL", QStringLiteral("Saldo p/ Venda"), 100, true));
  DBGrid1->onCellStyle = [](int, int column, ui::CellStyle& style) {
    // Columns count from 0, so 3 is DISPONIVEL; inserting a column before it means changing this
    // index.
    if (column == 3) style.background = QColor(0xE0, 0xE0, 0xE0);  // the balance column is shaded
  };
  formLayout()->addWidget(DBGrid1, 1);

  SpeedButton1 = new QToolButton(ToolBar1);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setText(QStringLiteral("&Imprime"));
  SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // Inserts ahead of the first toolbar action. On an empty toolbar value(0) gives null, and Qt
  // then appends the button.
  ToolBar1->insertWidget(ToolBar1->actions().value(0), SpeedButton1);
  ui::connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this](bool) { SpeedButton1Click(); });
  onShow = [this] { FormShow(); };
}

TF_DigitacaoPedidoConsultaSaldo::~TF_DigitacaoPedidoConsultaSaldo() {
  // Detached here because the destructor body runs before the members are destroyed, so the data
  // source never points at a query that is already gone.
  DS_ConsultaEstoque.setDataset(nullptr);
  if (F_DigitacaoPedidoConsultaSaldo == this) F_DigitacaoPedidoConsultaSaldo = nullptr;
}

// F_DigitacaoPedido must point to a live form with Q_Empresa open, as the search values are read
// from it each time this form is shown.
void TF_DigitacaoPedidoConsultaSaldo::FormShow() {
  TF_DigitacaoPedido& lista = *F_DigitacaoPedido;
  const db::Value empresa = lista.Q_Empresa.fieldByName("CODIGO_EMPRESA").value();
  vFiltro_digitacao_pedido = QString::fromStdString(
      common::RetornaValorCampo("VARNO_VEN.PARAMETROS", "FILTRO_DIGITACAO_PEDIDO", "CODIGO_EMPRESA", "", empresa)
          .asString());
  const QDate inicio = lista.dataInicial();
  const db::DateTime data = db::DateTime::fromDate(inicio.year(), inicio.month(), inicio.day());
  if (vFiltro_digitacao_pedido == "R") {
    bool ok = false;
    const int regiao = lista.RegVenda().toInt(&ok);
    // Thrown before the data source or query is touched, so a bad region leaves the grid as it
    // was. "12" passes; "1A" and an empty text do not.
    if (!ok) throw db::DbError("'" + lista.RegVenda().toStdString() + "' is not a valid integer value");
    DS_ConsultaEstoque.setDataset(&Q_ConsultaEstoqueR);
    // Closed before the parameters are set, so that reopening runs the query with the new company,
    // date and region.
    Q_ConsultaEstoqueR.close();
    Q_ConsultaEstoqueR.paramByName("CODIGO_EMPRESA").setValue(empresa);
    Q_ConsultaEstoqueR.paramByName("DATA").setValue(data);
    Q_ConsultaEstoqueR.paramByName("REGIAO_VENDA").setValue(regiao);
    Q_ConsultaEstoqueR.open();
  } else if (vFiltro_digitacao_pedido == "E") {
    DS_ConsultaEstoque.setDataset(&Q_ConsultaEstoqueE);
    Q_ConsultaEstoqueE.close();
    Q_ConsultaEstoqueE.paramByName("CODIGO_EMPRESA").setValue(empresa);
    Q_ConsultaEstoqueE.paramByName("DATA").setValue(data);
    // Trimmed and bound as text, so " 15 " is sent as "15" and the query converts it. Unlike the
    // region, the code is not checked for being a number here.
    Q_ConsultaEstoqueE.paramByName("CODIGO_EQUIPE_VENDA").setValue(lista.EqpVenda().trimmed().toStdString());
    Q_ConsultaEstoqueE.open();
  }
}

// Builds the layout in bands and binds fields by column name to linhas, which stays owned by the
// caller. porRegiao must match the query behind linhas, because it selects both the heading and
// the field read.
report::Report TF_DigitacaoPedidoConsultaSaldo::montaRelatorio(bool porRegiao, const report::RowSource* linhas) const {
  using report::Element;
  report::Report r;
  r.title = QStringLiteral("Saldo Estoque");
  r.setSource(linhas);
  const double w = r.bodyWidth();
  report::FontSpec titulo;
  titulo.pointSize = 14;
  titulo.bold = true;
  report::FontSpec negrito;
  negrito.bold = true;
  report::Band& cab = r.band(report::BandKind::PageHeader);
  cab.height = 30;
  // The company logo, loaded once; a missing or broken one is left out.
  try {
    if (auto logo = common::RetornaLogotipoEmpresa()) cab.add(Element::picture(QRectF(0, 0, 40, 18), *logo));
  } catch (const std::exception&) {
  }
  // Leaves 45 free on each side, which centres the title on the page and clears the 40-wide logo:
  // with a body width of 190 it runs from 45 to 145.
  cab.add(Element::label(QRectF(45, 0, w - 90, 8), QStringLiteral("Saldo Estoque"), titulo, Qt::AlignCenter));
  cab.add(Element::label(QRectF(45, 12, 35, 6), porRegiao ? QString::fromUtf8("Região de Venda:")
                                                          : QStringLiteral("Equipe de Venda:"), negrito));
  // REGIAO_VENDA exists in the region query alone and EQUIPE_VENDA in the team query alone, so
  // this choice and the label above go together.
  cab.add(Element::fieldText(QRectF(80, 12, 80, 6), porRegiao ? "REGIAO_VENDA" : "EQUIPE_VENDA"));
  cab.add(Element::label(QRectF(45, 19, 35, 6), QStringLiteral("Data:"), negrito));
  cab.add(Element::fieldText(QRectF(80, 19, 40, 6), QStringLiteral("DATA")));
  report::Band& colunas = r.band(report::BandKind::ColumnHeader);
  colunas.height = 7;
  // The detail band repeats these positions and widths (0, 110, 135, 160), so move a heading and
  // its field together. The last column takes what is left: 30 for a body width of 190.
  colunas.add(Element::label(QRectF(0, 0, 110, 6), QStringLiteral("Produto"), negrito));
  colunas.add(Element::label(QRectF(110, 0, 25, 6), QStringLiteral("Alocado"), negrito, Qt::AlignRight | Qt::AlignVCenter));
  colunas.add(Element::label(QRectF(135, 0, 25, 6), QStringLiteral("Vendido"), negrito, Qt::AlignRight | Qt::AlignVCenter));
  colunas.add(Element::label(QRectF(160, 0, w - 160, 6), QStringLiteral("Saldo para Venda"), negrito,
                             Qt::AlignRight | Qt::AlignVCenter));
  colunas.add(Element::hline(6.5, 0, w));
  report::Band& det = r.band(report::BandKind::Detail);
  det.height = 5;
  det.add(Element::fieldText(QRectF(0, 0, 110, 5), QStringLiteral("DESCRICAO_PRODUTO")));
  const Qt::Alignment dir = Qt::AlignRight | Qt::AlignVCenter;
  Element e = Element::fieldText(QRectF(110, 0, 25, 5), QStringLiteral("ESTOQUE"), {}, dir);
  e.decimals = 3;
  det.add(e);
  e = Element::fieldText(QRectF(135, 0, 25, 5), QStringLiteral("VENDIDOS"), {}, dir);
  e.decimals = 3;
  det.add(e);
  e = Element::fieldText(QRectF(160, 0, w - 160, 5), QStringLiteral("DISPONIVEL"), {}, dir);
  e.decimals = 3;
  det.add(e);
  report::Band& rod = r.band(report::BandKind::PageFooter);
  rod.height = 8;
  rod.add(Element::hline(0.5, 0, w));
  rod.add(Element::label(QRectF(0, 1.5, 40, 5), QStringLiteral("Saldo Estoque")));
  rod.add(Element::system(QRectF(45, 1.5, 45, 5), report::SysData::Date, QString::fromUtf8("Emissão: ")));
  rod.add(Element::system(QRectF(95, 1.5, 30, 5), report::SysData::PageNumber, QStringLiteral("Pag.: ")));
  rod.add(Element::label(QRectF(130, 1.5, 18, 5), QString::fromUtf8("Usuário:")));
  // The name comes from USER in the query, so it is the database session's user.
  rod.add(Element::fieldText(QRectF(148, 1.5, w - 148, 5), QStringLiteral("USUARIO")));
  return r;
}

void TF_DigitacaoPedidoConsultaSaldo::previewRelatorio(db::Query& q, bool porRegiao) {
  // Nothing is printed until FormShow has opened this query.
  if (!q.active()) return;
  // Declared before the report and the preview guard. Locals are destroyed in reverse order, so
  // the preview goes first and the row source last.
  forms::DatasetRowSource linhas(q);
  const report::Report r = montaRelatorio(porRegiao, &linhas);
  auto* preview = new forms::TF_Preview(this);
  forms::F_Preview = preview;
  // Deletes the preview when the function ends, even if Execute throws; otherwise it would live on
  // as a child of this form. F_Preview is cleared only if it still points to this preview.
  struct Libera {
    forms::TF_Preview* p;
    ~Libera() {
      if (forms::F_Preview == p) forms::F_Preview = nullptr;
      delete p;
    }
  } libera{preview};
  preview->Execute(r);
}

// Uses the filter stored by the last FormShow, so the printout follows the query chosen for the
// grid. Any other filter value prints nothing.
void TF_DigitacaoPedidoConsultaSaldo::SpeedButton1Click() {
  if (vFiltro_digitacao_pedido == "R")
    previewRelatorio(Q_ConsultaEstoqueR, true);
  else if (vFiltro_digitacao_pedido == "E")
    previewRelatorio(Q_ConsultaEstoqueE, false);
}

}  // namespace varno::orders
