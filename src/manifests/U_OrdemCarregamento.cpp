/*
 * Shows one manifest's orders in loading sequence, lets the user type each order's position, and
 * prints the same list. FormShow loads the rows through abreLista and arranges the columns. From
 * then on each posted row goes through Q_Pedido_RomaneioAfterPost, which checks and stores it as
 * one movement on the manifest. The dataset caches its edits, so a post alone writes nothing and a
 * refused edit is dropped by cancelling the cache and reading the list again. The opener must fill
 * in the manifest and its settings before the form is shown. Printing uses a second query whose
 * sort follows the positions or the last column heading clicked.
 */
#include "manifests/U_OrdemCarregamento.h"

#include <QPrinter>
#include <QTableView>
#include <memory>

#include "common/RotinasBanco.h"
#include "common/RotinasTexto.h"
#include "forms/DatasetRowSource.h"
#include "forms/U_Preview.h"
#include "manifests/U_MontagemRegras.h"
#include "manifests/U_Montagem_Sql.h"
#include "manifests/U_MovimentoPedido.h"
#include "platform/report/Report.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Prompts.h"

namespace varno::manifests {

// The constructor does not set this pointer, so creating a form leaves it null until its opener
// stores the form here.
TF_Romaneio_Detalhe_Ordem_Carregamento* F_Romaneio_Detalhe_Ordem_Carregamento = nullptr;

namespace {

const char* const kTrechos[][2] = {
    {"P_ORDER_CARREGAMENTO", "ORDEM_CARREGAMENTO"}, {"P_ORDER_PEDIDO", "NUMERO_PEDIDO"},
    {"P_ORDER_CLIENTE", "CODIGO_CLIENTE"},          {"P_ORDER_FANTAZIA", "NOME_FANTAZIA"},
    {"P_ORDER_RAZAO", "RAZAO_SOCIAL"},              {"P_ORDER_ENTREGA", "DESCRICAO_SETOR_ENTREGA"},
    {"P_ORDER_ENDERECO", "ENDERECO"},               {"P_ORDER_BAIRRO", "BAIRRO"},
    {"P_ORDER_PESO", "PESO_BRUTO"},                 {"P_ORDER_CIDADE", "CIDADE"},
    {"P_ORDER_VALOR_TOTAL", "VALOR_TOTAL"},         {"P_ORDER_VALOR_FATURAR", "VALOR_TOTAL_FATURAR"}};

// Gives PreparaRelatorio the complete set of sort fragments to switch off before it enables at
// most one.
QStringList todosTrechos() {
  QStringList l;
  for (const auto& t : kTrechos) l << QString::fromLatin1(t[0]);
  return l;
}

}  // namespace

// The field name is compared in upper case, so "cidade" finds P_ORDER_CIDADE. A field without a
// pair, such as HORARIO_RECEBIMENTO, gives an empty string, which PreparaRelatorio takes as no
// sort to enable.
QString TF_Romaneio_Detalhe_Ordem_Carregamento::TrechoOrdenacao(const QString& campo) {
  for (const auto& t : kTrechos)
    if (campo.toUpper() == QLatin1String(t[1])) return QString::fromLatin1(t[0]);
  return QString();
}

TF_Romaneio_Detalhe_Ordem_Carregamento::TF_Romaneio_Detalhe_Ordem_Carregamento(QWidget* parent)
    : forms::TF_Single_Form(parent) {
  setObjectName(QStringLiteral("F_Romaneio_Detalhe_Ordem_Carregamento"));
  setWindowTitle(QStringLiteral("Detalhes Ordem Carregamento"));
  Q_Pedido_Romaneio.setName("Q_Pedido_Romaneio");
  Q_Pedido_Romaneio.sql() = sql::PedidoRomaneio();
  // With cached updates a post stays in memory until applyUpdates. That lets the after-post
  // handler ask its question and take the manifest's lock before the database is touched.
  Q_Pedido_Romaneio.setCachedUpdates(true);
  // A position lands only on an order still on this manifest: another user may have moved it.
  Upd_Pedido_Romaneio.modifySql() =
      "UPDATE VARNO_VEN.PEDIDO SET ORDEM_CARREGAMENTO = :ORDEM_CARREGAMENTO WHERE SEQUENCIAL_PEDIDO = "
      ":OLD_SEQUENCIAL_PEDIDO AND SEQUENCIAL_ROMANEIO = :OLD_NUMERO_ROMANEIO";
  Q_Pedido_Romaneio.setUpdateObject(&Upd_Pedido_Romaneio);
  // The formats are set after each open because abreLista closes and reopens this query several
  // times during the life of the form.
  Q_Pedido_Romaneio.afterOpen = [](db::Dataset& d) {
    d.fieldByName("VALOR_TOTAL").setDisplayFormat(",0.00");
    d.fieldByName("VALOR_TOTAL_FATURAR").setDisplayFormat(",0.00");
    d.fieldByName("ORDEM_CARREGAMENTO").setDisplayFormat(kFormatoPosicao);
    d.fieldByName("PESO_BRUTO").setDisplayFormat("###,##0.00");
  };
  // This handler is what saves an edit; without it a typed position would stay in the cache.
  Q_Pedido_Romaneio.afterPost = [this](db::Dataset&) { Q_Pedido_RomaneioAfterPost(); };
  // Rows are never added here.
  Q_Pedido_Romaneio.afterInsert = [](db::Dataset& d) { d.cancel(); };
  Q_Relatorio.setName("Q_Relatorio");
  Q_Relatorio.sql() = sql::RelatorioOrdemCarregamento();
  Q_Relatorio.afterOpen = [](db::Dataset& d) { d.fieldByName("ORDEM_CARREGAMENTO").setDisplayFormat(kFormatoPosicao); };

  B_Visualiza = new QToolButton(this);
  B_Visualiza->setObjectName(QStringLiteral("B_Visualiza"));
  B_Visualiza->setText(QStringLiteral("&Visualiza"));
  B_Print = new QToolButton(this);
  B_Print->setObjectName(QStringLiteral("B_Print"));
  B_Print->setText(QStringLiteral("&Imprime"));
  ToolBar1->addWidget(B_Visualiza);
  ToolBar1->addWidget(B_Print);
  // Both buttons share one routine: true shows the preview, false prints at once.
  ui::connectGuarded(B_Visualiza, &QToolButton::clicked, this, [this](bool) { B_PrintClick(true); });
  ui::connectGuarded(B_Print, &QToolButton::clicked, this, [this](bool) { B_PrintClick(false); });

  cxgOrdemCarregamento = new ui::DataGrid(this);
  cxgOrdemCarregamento->setObjectName(QStringLiteral("cxgOrdemCarregamento"));
  cxgOrdemCarregamento->setDataSource(&DS_Pedido_Romaneio);
  auto coluna = [](const char* campo, const char* titulo, bool somenteLeitura = true) {
    ui::GridColumn c;
    c.fieldName = QString::fromLatin1(campo);
    c.title = QString::fromUtf8(titulo);
    c.readOnly = somenteLeitura;
    return c;
  };
  // The position must stay column 0. The row click, the read-only switch in FormShow and the cell
  // colour all address it by that index. It is also the one column added as editable.
  cxgOrdemCarregamento->addColumn(coluna("ORDEM_CARREGAMENTO", "Ordem Embarque", false));
  for (const auto& [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
           {"NUMERO_PEDIDO", "Pedido"}, {"CODIGO_CLIENTE", "Cliente"}, {"NOME_FANTAZIA", "Fantasia"},
           {"RAZAO_SOCIAL", "Razão Social"}, {"DESCRICAO_SETOR_ENTREGA", "Setor Entrega"},
           {"HORARIO_RECEBIMENTO", "Horário Recebimento"}, {"ENDERECO", "Endereço "}, {"BAIRRO", "Bairro"},
           {"PESO_BRUTO", "Peso Bruto"}, {"CIDADE", "Cidade"}, {"VALOR_TOTAL", "Valor Total"},
           {"VALOR_TOTAL_FATURAR", "Total a Faturar"}}) {
    ui::GridColumn c = coluna(campo, titulo);
    if (QLatin1String(campo) == QLatin1String("PESO_BRUTO")) {
      c.footer = ui::GridColumn::Footer::Sum;
      c.footerFormat = QStringLiteral("###,##0.00");
    }
    cxgOrdemCarregamento->addColumn(c);
  }
  cxgOrdemCarregamento->setFooterVisible(true);
  // Checks only the position column; nullopt accepts the text, and a message from RecusaPosicao
  // refuses it.
  cxgOrdemCarregamento->onValidate = [this](int col, const QString& texto) -> std::optional<QString> {
    if (cxgOrdemCarregamento->column(col).fieldName != QLatin1String("ORDEM_CARREGAMENTO")) return std::nullopt;
    return RecusaPosicao(texto);
  };
  cxgOrdemCarregamento->onTitleClick = [this](int col) {
    ColumnHeaderClick(cxgOrdemCarregamento->column(col).fieldName);
  };
  // A click anywhere in a row goes to that row's position and opens its editor.
  QObject::connect(cxgOrdemCarregamento->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
    QTableView* v = cxgOrdemCarregamento->view();
    const QModelIndex posicao = v->model()->index(i.row(), 0);
    v->setCurrentIndex(posicao);
    // FormShow makes the column read-only for a routed manifest; a click then still selects the
    // position cell but opens no editor.
    if (!cxgOrdemCarregamento->column(0).readOnly) v->edit(posicao);
  });
  formLayout()->addWidget(cxgOrdemCarregamento, 1);
  onShow = [this] { FormShow(); };
  onCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
}

// Runs at each show: reads the list, stores the positions that were only proposed, then sets up
// the position column and the place of the receiving hours. The steps after the reading depend on
// the fields the opener filled in.
void TF_Romaneio_Detalhe_Ordem_Carregamento::FormShow() {
  vNomeCampoOrdenacao.clear();
  abreLista();
  // Orders that came without a previous manifest keep the position shown: one that had none
  // gets its customer's delivery sequence. Written under the manifest's lock, only where the
  // order and its position are still as read; otherwise the list shows what is stored now.
  InicializandoForm = true;
  // Collects the rows whose shown position differs from the stored one, together with the value
  // read, so that the write can tell whether someone changed it meanwhile. For example, an order
  // without a previous manifest showing 12 over a stored 3 is collected, while one showing 5 over
  // a stored 5 is skipped.
  std::vector<PosicaoMostrada> mostradas;
  const db::Field& posicao = Q_Pedido_Romaneio.fieldByName("ORDEM_CARREGAMENTO");
  for (int r = 0; r < Q_Pedido_Romaneio.recordCount(); ++r) {
    if (!Q_Pedido_Romaneio.fieldByName("ROMANEIO").isNullAt(r) || posicao.isNullAt(r)) continue;
    const double lida = Q_Pedido_Romaneio.fieldByName("ORDEM_GRAVADA").asFloatAt(r);
    if (lida == posicao.asFloatAt(r)) continue;
    mostradas.push_back({Q_Pedido_Romaneio.fieldByName("SEQUENCIAL_PEDIDO").asFloatAt(r), posicao.valueAt(r), lida});
  }
  // A count below the number sent means some order was no longer as read, so the list is loaded
  // again to show what is stored.
  if (!mostradas.empty() &&
      GravaPosicoesMostradas(numeroRomaneio, mostradas) < static_cast<int>(mostradas.size()))
    abreLista();
  Q_Pedido_Romaneio.first();
  // Looked up only when the opener left it empty. The answer is kept in the field, so a later show
  // of the same form does not ask again.
  if (!possuiRoteirizacao) possuiRoteirizacao = VerificaRoteirizacao(numeroRomaneio, empresa).possui;
  // The column is changed on a copy and handed back with setColumn below; altering the copy alone
  // would not change the grid.
  ui::GridColumn pos = cxgOrdemCarregamento->column(0);
  pos.readOnly = *possuiRoteirizacao;
  // The value 1 selects the title "Ordem Carregamento", anything else "Ordem Embarque".
  // MontaRelatorio makes the same choice for its heading, so both must change together.
  if (ordemCarregamentoRomaneio != 1) {
    pos.title = QStringLiteral("Ordem Embarque");
    pos.width = 70;
  } else {
    pos.title = QStringLiteral("Ordem Carregamento");
    pos.width = 100;
  }
  cxgOrdemCarregamento->setColumn(0, pos);
  // Editable positions get a pale yellow background and read-only ones white. The column is asked
  // each time a cell is styled, so the colour follows its current state.
  cxgOrdemCarregamento->onCellStyle = [this](int, int col, ui::CellStyle& s) {
    if (col != 0) return;
    s.background = cxgOrdemCarregamento->column(0).readOnly ? QColor(Qt::white) : QColor(0xFF, 0xFF, 0xE1);
  };
  InicializandoForm = false;
  // Receiving hours after "Total a Faturar", or after "Setor Entrega" where they are required.
  ui::DataGrid* g = cxgOrdemCarregamento;
  // The columns are rearranged in a vector and written back by index. Both searches go by field
  // name, so showing the form again gives the same order wherever the hours column stood before.
  // They count on the constructor having added these fields, since the results are used without a
  // check.
  std::vector<ui::GridColumn> cols;
  for (int i = 0; i < g->columnCount(); ++i) cols.push_back(g->column(i));
  auto horario = std::find_if(cols.begin(), cols.end(), [](const ui::GridColumn& c) {
    return c.fieldName == QLatin1String("HORARIO_RECEBIMENTO");
  });
  // Copied before the erase, which invalidates the iterator; the second search then runs on the
  // shortened vector. With 13 columns and the hours not required, "Total a Faturar" ends up at
  // index 11 and the hours at 12; when required, "Setor Entrega" is at 5 and the hours at 6.
  ui::GridColumn h = *horario;
  cols.erase(horario);
  const char* depois = obrigaHorarioRecebimento == 1 ? "DESCRICAO_SETOR_ENTREGA" : "VALOR_TOTAL_FATURAR";
  auto at = std::find_if(cols.begin(), cols.end(),
                         [&](const ui::GridColumn& c) { return c.fieldName == QLatin1String(depois); });
  cols.insert(at + 1, h);
  for (int i = 0; i < static_cast<int>(cols.size()); ++i) g->setColumn(i, cols[static_cast<size_t>(i)]);
}

// Reads the list from the database with the opener's current settings. It serves the first load
// and also the way back after a refused edit, when the grid must show stored values again.
void TF_Romaneio_Detalhe_Ordem_Carregamento::abreLista() {
  Q_Pedido_Romaneio.close();
  Q_Pedido_Romaneio.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(numeroRomaneio);
  Q_Pedido_Romaneio.paramByName("ORDEM_CARREGAMENTO_ROMANEIO").setAsFloat(ordemCarregamentoRomaneio);
  Q_Pedido_Romaneio.open();
}

// Stores the position just posted, in three stages: look for another order on that position and
// ask, run the check and the write as one movement, then bring the cache and the list in line with
// the outcome.
void TF_Romaneio_Detalhe_Ordem_Carregamento::Q_Pedido_RomaneioAfterPost() {
  // Key and number are taken now because reopening the list further down moves the current row.
  const double pedido = Q_Pedido_Romaneio.fieldByName("SEQUENCIAL_PEDIDO").asFloat();
  const QString numero = QString::fromStdString(Q_Pedido_Romaneio.fieldByName("NUMERO_PEDIDO").asString());
  const db::Field& campo = Q_Pedido_Romaneio.fieldByName("ORDEM_CARREGAMENTO");
  // An emptied position (or 0) holds no place another order could share.
  const bool ocupa = !InicializandoForm && !campo.isNull() && campo.asFloat() > 0;
  const double posicao = campo.asFloat();
  // One position holds one order: a position another order holds is taken only by moving that
  // order and those after it up (asked before anything is written, with no lock held).
  bool reorganiza = false;
  if (ocupa)
    if (const auto outro = PedidoNaMesmaOrdem(numeroRomaneio, pedido, posicao)) {
      if (ui::prompts().message(ui::MsgKind::Confirmation,
                                QStringLiteral("Existe outro pedido com esta mesma ordem (Pedido: ") + *outro +
                                    QStringLiteral("), deseja reorganizar o mesmo e o(s) demais subsequente(s) ?"),
                                ui::MsgButtons::YesNo) != ui::mrYes) {
        // On a refusal the typed value leaves the cache, the stored list is read again, and the
        // cursor returns to the same order, since reopening loses the row.
        Q_Pedido_Romaneio.cancelUpdates();
        abreLista();
        Q_Pedido_Romaneio.locate("SEQUENCIAL_PEDIDO", db::Value(pedido));
        ui::prompts().information(QStringLiteral("A ordem do Pedido ") + numero +
                                  QStringLiteral(" não foi alterada: cada posição de carregamento pertence a um só "
                                                 "pedido."));
        return;
      }
      reorganiza = true;
    }
  // Under the manifest's lock, as every move of an order between manifests: a position is
  // written only while the order is still on this manifest, and a free position only while no
  // other user gave it meanwhile. Another user's position for an order still here is simply
  // replaced: each position is saved as it is typed.
  Visto visto;
  visto.pedido.numero = numero;
  visto.pedido.romaneio = numeroRomaneio;
  Movimento m;
  m.pedido = pedido;
  m.romaneios = {numeroRomaneio};
  // Repeats the search for another holder, this time on the movement's own connection, because the
  // first search ran before the lock. It is skipped once the user agreed to reorganize, as an
  // occupied position is then expected.
  m.confere = [&](db::Connection& c) -> std::optional<QString> {
    if (auto recusa = ConfereVisto(c, pedido, visto)) return recusa;
    if (ocupa && !reorganiza)
      if (const auto outro = PedidoNaMesmaOrdem(numeroRomaneio, pedido, posicao, c))
        return QStringLiteral("A posição ") + QString::number(posicao, 'g', 15) +
               QStringLiteral(" foi dada ao Pedido ") + *outro +
               QStringLiteral(" por outro usuário. Atualize a lista e verifique!");
    return std::nullopt;
  };
  // The edited row is written first, then the others are shifted around it; the order and its
  // position are passed along so the shift knows which one was just placed. Both belong to one
  // movement and must stay together, or two orders could be left sharing the position.
  m.grava = [&](db::Connection&) {
    Q_Pedido_Romaneio.applyUpdates();
    if (reorganiza) ReorganizaOrdemCarregamento(numeroRomaneio, pedido, posicao);
  };
  if (const auto recusa = ExecutaMovimento(m)) {
    Q_Pedido_Romaneio.cancelUpdates();
    abreLista();
    ui::prompts().error(*recusa);
    return;
  }
  // The cache is marked as saved only after the movement went through; on the refusal path above
  // it is cancelled instead.
  Q_Pedido_Romaneio.commitUpdates();
  if (!reorganiza) return;
  // Reorganizing changed other rows in the database, so the list is read again with the parameters
  // abreLista set. A plain position change touches just its own row and needs no reload.
  Q_Pedido_Romaneio.close();
  Q_Pedido_Romaneio.open();
  ui::prompts().information(QStringLiteral("Pedidos reorganizados !"));
}

// An edit still open is posted first, so it passes through the after-post handler, including its
// question, before the positions are examined. An inactive or empty list closes freely. For the
// FRIG line of business a repeated position keeps the form open; other companies skip that test.
void TF_Romaneio_Detalhe_Ordem_Carregamento::FormCloseQuery(bool& canClose) {
  canClose = true;
  if (Q_Pedido_Romaneio.isEditing()) Q_Pedido_Romaneio.post();
  if (!Q_Pedido_Romaneio.active() || Q_Pedido_Romaneio.isEmpty()) return;
  if (QString::fromStdString(common::RetornaRamoAtividade(empresa)) != QLatin1String("FRIG")) return;
  std::vector<double> posicoes;
  for (int r = 0; r < Q_Pedido_Romaneio.recordCount(); ++r)
    posicoes.push_back(Q_Pedido_Romaneio.fieldByName("ORDEM_CARREGAMENTO").asFloatAt(r));
  if (const auto repetida = PosicaoRepetida(posicoes)) {
    ui::prompts().message(ui::MsgKind::Warning, MensagemPosicaoRepetida(*repetida), ui::MsgButtons::Ok,
                          QStringLiteral(".:: Advertência ::."));
    canClose = false;
  }
}

// Remembers the column for the listing only; the rows in the grid are not sorted here. FormShow
// clears the choice.
void TF_Romaneio_Detalhe_Ordem_Carregamento::ColumnHeaderClick(const QString& campo) {
  vNomeCampoOrdenacao = campo;
}

// Starts from the original SQL text each time, so a sort enabled for an earlier print does not
// linger. One filled position among the rows is enough to sort by loading position, even when a
// heading such as "Cidade" was clicked; the clicked column counts only while no row has a
// position.
void TF_Romaneio_Detalhe_Ordem_Carregamento::PreparaRelatorio() {
  Q_Relatorio.close();
  std::string texto = sql::RelatorioOrdemCarregamento();
  QString q = QString::fromStdString(texto);
  q = common::HabilitaTrechoSQL(q, todosTrechos(), false);
  bool algumaPosicao = false;
  for (int r = 0; r < Q_Pedido_Romaneio.recordCount(); ++r)
    if (!Q_Pedido_Romaneio.fieldByName("ORDEM_CARREGAMENTO").isNullAt(r)) algumaPosicao = true;
  QString trecho;
  if (algumaPosicao) trecho = QStringLiteral("P_ORDER_CARREGAMENTO");
  else if (!vNomeCampoOrdenacao.isEmpty()) trecho = TrechoOrdenacao(vNomeCampoOrdenacao);
  if (!trecho.isEmpty()) q = common::HabilitaTrechoSQL(q, {trecho}, true);
  Q_Relatorio.sql() = q.toStdString();
  Q_Relatorio.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(numeroRomaneio);
  Q_Relatorio.open();
}

// Lays out the listing over the given row source. The report keeps working from that source when
// it is prepared, so the caller must keep it alive until printing or preview has ended.
report::Report TF_Romaneio_Detalhe_Ordem_Carregamento::MontaRelatorio(const report::RowSource* linhas) const {
  using report::Element;
  report::Report r;
  r.title = QStringLiteral("Listagem Detalhes Ordem Carregamento");
  r.setOrientation(QPageLayout::Landscape);
  r.setMargins(QMarginsF(6.35, 6.35, 6.35, 6.35));
  r.setSource(linhas);
  // Read after orientation and margins are set, because the body width depends on them and the
  // last column takes what is left.
  const double w = r.bodyWidth();
  report::FontSpec titulo;
  titulo.pointSize = 14;
  titulo.bold = true;
  report::FontSpec negrito;
  negrito.bold = true;
  report::Band& cab = r.band(report::BandKind::PageHeader);
  cab.height = 32;
  try {
    if (auto logo = common::RetornaLogotipoEmpresa()) cab.add(Element::picture(QRectF(0, 0, 34.4, 18), *logo));
  } catch (const std::exception&) {
    // a logo that cannot be read leaves the image empty
  }
  cab.add(Element::label(QRectF(40, 0, w - 80, 8), QStringLiteral("Listagem Detalhes Ordem Carregamento"), titulo,
                         Qt::AlignCenter));
  cab.add(Element::label(QRectF(40, 10, 25, 6), QStringLiteral("Romaneio:"), negrito));
  cab.add(Element::fieldText(QRectF(65, 10, 40, 6), QStringLiteral("NUMERO_ROMANEIO")));
  struct Col {
    const char* titulo;
    const char* campo;
    double x, largura;
  };
  // Each column starts where the previous one ends, for example 66 + 60 = 126, so changing one
  // width means moving those after it. The weight column takes the rest from 256, and the summary
  // band repeats 226 and 256 to put the total under it.
  const Col cols[] = {{ordemCarregamentoRomaneio != 1 ? "Ordem Embarque" : "Ordem Carregamento", "ORDEM_CARREGAMENTO", 0, 28},
                      {"Pedido", "NUMERO_PEDIDO", 28, 20},
                      {"Cliente", "CODIGO_CLIENTE", 48, 18},
                      {"Razão Social", "RAZAO_SOCIAL", 66, 60},
                      {"Setor Entrega", "DESCRICAO_SETOR_ENTREGA", 126, 30},
                      {"Endereço", "ENDERECO", 156, 45},
                      {"Bairro", "BAIRRO", 201, 25},
                      {"Cidade", "CIDADE", 226, 30},
                      {"Peso Bruto", "PESO_BRUTO", 256, w - 256}};
  for (const Col& c : cols)
    cab.add(Element::label(QRectF(c.x, 25, c.largura, 6), QString::fromUtf8(c.titulo), negrito));
  report::Band& det = r.band(report::BandKind::Detail);
  det.height = 5;
  for (const Col& c : cols) {
    Element e = Element::fieldText(QRectF(c.x, 0, c.largura, 5), QString::fromLatin1(c.campo));
    if (QLatin1String(c.campo) == QLatin1String("PESO_BRUTO")) {
      e.decimals = 2;
      e.alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    det.add(e);
  }
  report::Band& sum = r.band(report::BandKind::Summary);
  sum.height = 7;
  sum.add(Element::label(QRectF(226, 1, 30, 5), QStringLiteral("TOTAL"), negrito));
  sum.add(Element::total(QRectF(256, 1, w - 256, 5), QStringLiteral("PESO_BRUTO")));
  report::Band& rod = r.band(report::BandKind::PageFooter);
  rod.height = 7;
  rod.add(Element::label(QRectF(0, 1, 50, 5), QStringLiteral("QUIMBREL Software")));
  rod.add(Element::system(QRectF(100, 1, 50, 5), report::SysData::Date, QStringLiteral("Emissão: ")));
  rod.add(Element::system(QRectF(w - 30, 1, 30, 5), report::SysData::PageNumber, QStringLiteral("Pag.: ")));
  return r;
}

void TF_Romaneio_Detalhe_Ordem_Carregamento::B_PrintClick(bool visualiza) {
  PreparaRelatorio();
  // The adapter and the report are locals of this method; the adapter is declared first so that it
  // outlives the report reading from it.
  forms::DatasetRowSource linhas(Q_Relatorio);
  const report::Report r = MontaRelatorio(&linhas);
  if (!visualiza) {
    // A default QPrinter prints to the system's default printer, and no print dialog is shown.
    QPrinter impressora;
    r.prepare().print(impressora);
    return;
  }
  auto* preview = new forms::TF_Preview(this);
  forms::F_Preview = preview;
  // Deletes the preview on every way out, also when Execute throws. The global is cleared only if
  // it still points at this preview, so one that replaced it meanwhile is left alone.
  struct Libera {
    forms::TF_Preview* p;
    ~Libera() {
      if (forms::F_Preview == p) forms::F_Preview = nullptr;
      delete p;
    }
  } libera{preview};
  preview->Execute(r);
}

}  // namespace varno::manifests
