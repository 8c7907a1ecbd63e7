// The order list's grids and its own gestures: the grids' run-time columns and colours, new and
// change with their permission checks, the focused row's button states, selection marks, the item
// detail and the export.
#include <QToolButton>
#include <cmath>
#include <map>

#include "common/RotinasBanco.h"
#include "forms/RotinasForm.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedido_Partes.h"
#include "platform/db/Value.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Prompts.h"

namespace varno::orders {

namespace {

// Works on MainTable, the order query whose current row decides what the buttons allow and which
// items the detail shows. A change of focused row recomputes the button states and, when the
// detail is visible, refilters Q_ItemPedido. Opening an order for change goes through the contract
// test and, when origem is "CA", through RecusaAlteracaoPedido. New and change both end in
// pesquisaERetorna, which searches again and goes back to a key. Marking and counting walk the
// rows through percorre, and the marking raises vSelecao so that the post handlers tell a tick
// from an order being saved.
QString txt(db::Dataset& d, const char* campo) { return QString::fromStdString(d.fieldByName(campo).asString()); }

// A number as the original's field text: whole numbers without decimals, a comma otherwise.
QString numero(db::Dataset& d, const char* campo) {
  const db::Field& f = d.fieldByName(campo);
  // A null gives an empty text, so it stays distinct from "0" in the log line.
  if (f.isNull()) return QString();
  const double v = f.asFloat();
  // The 1e15 bound keeps the cast to qlonglong in range. So 1250.0 becomes "1250" and 12.5 becomes
  // "12,5", while a whole 1e15 falls through to the general format and comes out as "1e+15".
  if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(static_cast<qlonglong>(v));
  return QString::number(v, 'g', 15).replace('.', ',');
}

// Reads a numeric right from the query's current row. A closed or empty query and an absent column
// all give 0, which the checks treat as not granted because they compare with exactly 1.
double direito(db::Query& q, const char* campo) {
  if (!q.active() || q.isEmpty()) return 0;
  const db::Field* f = q.findField(campo);
  return f ? f->asFloat() : 0;
}

// Walks every row that passes the list's filter with the controls off, then goes back.
template <class F>
void percorre(db::Query& m, F&& passo) {
  // The position is kept as a record number, not a key, so the step passed in must not reorder the
  // rows or make them leave the filter, or the return may land on another order.
  const int linha = m.recNo();
  m.disableControls();
  try {
    for (m.first(); !m.eof(); m.next()) passo();
  } catch (...) {
    // The row is restored before the controls come back on, in the failing path as in the normal
    // one, so the screen does not wake up on the row where the walk stopped. The range test skips
    // the return when there was no current row or fewer rows remain.
    if (linha > 0 && linha <= m.recordCount()) m.setRecNo(linha);
    m.enableControls();
    throw;
  }
  if (linha > 0 && linha <= m.recordCount()) m.setRecNo(linha);
  m.enableControls();
}

}  // namespace

QColor lista::corDaSituacao(const QString& situacao) {
  static const std::map<QString, QColor> cores = {
      {QStringLiteral("Incompleto"), Qt::red},
      {QStringLiteral("Pendente"), QColor(0x1E, 0x90, 0xFF)},
      {QStringLiteral("Aprovado"), Qt::blue},
      {QString::fromUtf8("Em Expedição"), QColor(0x00, 0xFF, 0x80)},
      {QStringLiteral("Faturado"), Qt::gray},
      {QStringLiteral("Cancelado"), QColor(0x8C, 0x00, 0x8C)},
      {QStringLiteral("Reprovado"), QColor(0xFF, 0x6F, 0x28)},
      {QStringLiteral("Expedido"), QColor(0x00, 0x80, 0x00)}};
  // The match is exact, accents and case included. A status not in the map gives an invalid
  // QColor, which the row styling tests with isValid to keep the grid's own text colour.
  const auto it = cores.find(situacao);
  return it == cores.end() ? QColor() : it->second;
}

// The orders' columns in their bands (the selection column on the right), the footer sums and
// the rows in their status's colour.
void TF_DigitacaoPedido::colunasDosPedidos() {
  ui::DataGrid* grd_Pedido = ui_->grd_Pedido;
  grd_Pedido->setStyleSheetName(QStringLiteral("Default2"));
  {
    using C = ui::GridColumn;
    auto col = [](const char* f, const QString& t) {
      C c;
      c.fieldName = QString::fromLatin1(f);
      c.title = t;
      c.readOnly = true;
      return c;
    };
    // The order of this list matters: the bands below address the columns by position, counted
    // from 0. These 34 take positions 0 to 33 and SELECIONA, added last, takes 34. A column
    // inserted or removed here shifts the bands after it.
    const std::vector<C> cols = {
        col("CODIGO_EMPRESA", "Emp."), col("NUMERO_PEDIDO", QString::fromUtf8("Nº Pedido")),
        col("SITUACAO_PED", QString::fromUtf8("Situação")),
        col("SEQUENCIAL_ROMANEIO", "Romaneio"), col("SEQUENCIAL_CATEGORIA_PEDIDO", "Categoria"),
        col("CODIGO_CLIENTE", "Cliente"), col("NOME_CLIENTE", "Nome"), col("DATA_ENTREGA", "Data Entrega"),
        col("PESO", "Peso Total"), col("VALOR_TOTAL_GRID", "Valor Total"), col("TOTAL_DESCONTOS", "Desconto"),
        col("CODIGO_REPRESENTANTE", "Agente Vendas"), col("NOME_FANTASIA_REPRESENTANTE", "Nome"),
        col("DESCRICAO_TABELA_PRECO", QString::fromUtf8("Tabela de Preço")),
        col("DESCRICAO_CONDICAO_PAGAMENTO", QString::fromUtf8("Condição Pagamento")),
        col("DESCRICAO_ESPECIE_COBRANCA", QString::fromUtf8("Espécie Cobrança")),
        col("REGIAO_VENDA", QString::fromUtf8("Região de Venda")), col("CGC_CLIENTE", "CNPJ/CPF"),
        col("TIPO_PESSOA", "Tipo Pessoa"), col("CEP", "CEP"), col("CIDADE", "Cidade"), col("UF", "UF"),
        col("DATA_FATURAMENTO", "Data"), col("NR_NF", "Nota Fiscal"), col("ESPECIE", QString::fromUtf8("Espécie")),
        col("SERIE", QString::fromUtf8("Série")), col("SITUACAO_NF", QString::fromUtf8("Situação")),
        col("MODELO_NF", "Modelo"), col("USUARIO_CRIACAO", QString::fromUtf8("Usuário")),
        col("DATA_CRIACAO_TRATADA", "Data"), col("USUARIO_ALTERACAO", QString::fromUtf8("Usuário")),
        col("DATA_ALTERACAO", "Data"), col("DATA_CANCELAMENTO", "Data"),
        col("USUARIO_CANCELAMENTO", QString::fromUtf8("Usuário"))};
    for (C c : cols) {
      if (c.fieldName == "PESO") {
        c.footer = C::Footer::Sum;
        c.footerFormat = ",0.000";
      } else if (c.fieldName == "TOTAL_DESCONTOS" || c.fieldName == "VALOR_TOTAL_GRID") {
        c.footer = C::Footer::Sum;
        c.footerFormat = ",0.00";
      } else if (c.fieldName == "NUMERO_PEDIDO") {
        // "12 Pedidos", nothing for an empty list
        c.footer = C::Footer::Count;
        c.footerFormat = QString::fromUtf8(",0\" Pedidos\";;\"\"");
      } else if (c.fieldName == "CODIGO_EMPRESA") {
        c.footer = C::Footer::Count;
        // The format is quoted text without a digit placeholder, so this footer serves as a label
        // for the order count in the next column.
        c.footerFormat = QStringLiteral("\"Quantidade->\"");
      }
      grd_Pedido->addColumn(c);
    }
    grd_Pedido->setFooterVisible(true);
    C imprime = col("SELECIONA", "Imprime");
    // The one column of this grid that accepts input; the others come out of col as read only.
    imprime.readOnly = false;
    imprime.checkBox = true;
    grd_Pedido->addColumn(imprime);
    // Each band is a title, a first column and a number of columns, and together they cover the
    // grid without gaps: "Pedido" starts at 3 and takes 8, so it ends at 10 and the next starts at
    // 11. The counts must go on adding up to 35.
    grd_Pedido->setBands({{"", 0, 3},
                          {"Pedido", 3, 8},
                          {QString::fromUtf8("Condições Comerciais"), 11, 5},
                          {"Cliente", 16, 6},
                          {"Faturamento", 22, 6},
                          {QString::fromUtf8("Criação"), 28, 2},
                          {QString::fromUtf8("Alteração"), 30, 2},
                          {"Cancelamento", 32, 2},
                          {"", 34, 1}});
    grd_Pedido->setFrozenColumns(3);
  }
  // The status is read for the row being painted, not for the current one. The order of the steps
  // sets the priority: status colour first, then the grey of odd rows, then the focused row, which
  // replaces both text and background.
  grd_Pedido->onRowStyle = [this](int row, ui::CellStyle& st) {
    if (!MainTable.active()) return;
    const QColor cor =
        lista::corDaSituacao(QString::fromStdString(MainTable.fieldByName("SITUACAO_PED").displayTextAt(row)));
    if (cor.isValid()) st.text = cor;
    if (row % 2 == 1) st.background = QColor(0xF4, 0xF4, 0xF4);
    if (row == MainTable.currentRow()) {
      st.text = Qt::white;
      st.background = QColor(0x0A, 0x24, 0x6A);
    }
  };
}

// The item detail of the focused order: read only, with its sums; hidden until expanded.
void TF_DigitacaoPedido::colunasDosItens() {
  ui::DataGrid* view_ItemPedido = ui_->view_ItemPedido;
  view_ItemPedido->setReadOnly(true);
  {
    using C = ui::GridColumn;
    auto col = [](const char* f, const QString& t, C::Footer rodape = C::Footer::None, const char* formato = "") {
      C c;
      c.fieldName = QString::fromLatin1(f);
      c.title = t;
      c.readOnly = true;
      c.footer = rodape;
      c.footerFormat = QString::fromLatin1(formato);
      return c;
    };
    for (const C& c : {col("CODIGO_PRODUTO", "Produto"), col("DESCRICAO_PRODUTO", QString::fromUtf8("Descrição")),
                       col("TIPO_UNIDADE", "Unidade"),
                       col("QUANTIDADE", "Quantidade", C::Footer::Sum, ",0.000"),
                       col("QUANTIDADE_ORIGINAL", "Qtde. Original", C::Footer::Sum, ",0.000"),
                       col("QUANTIDADE_CORTADA", "Qtde. Cortada"), col("QUANTIDADE_EXPEDIDO", "Qtde. Expedida"),
                       col("QUANTIDADE_PESO", "Qtde. Pesada"), col("PESO", "Peso", C::Footer::Sum, ",0.000"),
                       col("PESO_BRUTO", "Peso Bruto"), col("VALOR_UNITARIO", QString::fromUtf8("Valor Unitário")),
                       col("VALOR_TOTAL", "Valor Total", C::Footer::Sum, ",0.00"),
                       col("QTDE_LIBERACOES", QString::fromUtf8("Liberações")), col("QTDE_LOTES", "Lotes"),
                       col("POSSUI_COMPOSICAO", QString::fromUtf8("Composição"))})
      view_ItemPedido->addColumn(c);
  }
  view_ItemPedido->setFooterVisible(true);
  // The predicate compares with MainTable's current row at the moment it runs, so its result goes
  // stale when the focus moves; view_PedidoFocusedRecordChanged switches the filter off and on to
  // run it again. With no order in the list no item passes.
  Q_ItemPedido.setFilter([this](db::Dataset& d) {
    if (!MainTable.active() || MainTable.isEmpty()) return false;
    return d.fieldByName("SEQUENCIAL_PEDIDO").asFloat() == MainTable.fieldByName("SEQUENCIAL_PEDIDO").asFloat();
  });
}

// Decides from the values in p alone and returns nullopt when the change may go on. A shipped
// order, by its condition or by a modoEmbarque above 0, depends on alterarPedidos and never looks
// at the approval right. For example, modoEmbarque 1 with alterarPedidos 0 is refused even if
// alteraPedidoAprovado is 1.
std::optional<RecusaPedido> RecusaAlteracaoPedido(const PedidoParaAlterar& p) {
  const bool expedido = p.condicaoPedido == "EXPEDIDO" || p.modoEmbarque > 0;
  if (!expedido) {
    // An approved order of a category that needs approval changes only with that right.
    if (p.catgNecessitaAprovacao == "S" && p.situacao == "A" && p.situacaoPed == "Aprovado" &&
        p.alteraPedidoAprovado != 1)
      return recusa(ui::MsgKind::Warning,
                    QString::fromUtf8("ATENÇÃO! Usuário sem permissão para alterar pedido Aprovado! Verifique as "
                                      "permissões do funcionário!"));
    return std::nullopt;
  }
  if (p.alterarPedidos != 1)
    return recusa(ui::MsgKind::Warning,
                  QString::fromUtf8("ATENÇÃO! Usuário sem permissão para alterar pedido Expedido! Verifique as "
                                    "permissões do funcionário!"));
  return std::nullopt;
}

void TF_DigitacaoPedido::pesquisaERetorna(const db::Value& sequencialPedido) {
  // Raised while the search moves through rows, so that the focus handler does not forget a
  // refused order. It is lowered on failure too, otherwise later row changes by the user would not
  // clear the refusal.
  ChamadaTelaDetalhe = true;
  try {
    B_LocalizaClick();
  } catch (...) {
    ChamadaTelaDetalhe = false;
    throw;
  }
  ChamadaTelaDetalhe = false;
  // Runs with the flag already down. Returning to the refused order keeps the refusal because the
  // keys are equal, while landing on another order clears it. A null key leaves the row where the
  // search put it.
  if (!sequencialPedido.isNull() && MainTable.active()) MainTable.locate("SEQUENCIAL_PEDIDO", sequencialPedido);
}

void TF_DigitacaoPedido::B_NovoClick() {
  novo = true;
  altera = false;
  db::Value chave;
  try {
    AbreNovoPedido(*this);
  } catch (...) {
    // The key is read after the editor has ended, since the row that is current then is the one to
    // return to. B_AlteraClick does the reverse and takes its key before opening.
    if (MainTable.active() && !MainTable.isEmpty()) chave = MainTable.fieldByName("SEQUENCIAL_PEDIDO").value();
    pesquisaERetorna(chave);
    throw;
  }
  if (MainTable.active() && !MainTable.isEmpty()) chave = MainTable.fieldByName("SEQUENCIAL_PEDIDO").value();
  pesquisaERetorna(chave);
}

void TF_DigitacaoPedido::B_AlteraClick() {
  db::Query& m = MainTable;
  if (!m.active() || m.isEmpty()) return;
  // A contract order is never opened for change, however the action was reached.
  if (!txt(m, "ID_CONTRATO").trimmed().isEmpty()) return;
  const db::Value chave = m.fieldByName("SEQUENCIAL_PEDIDO").value();
  // Composed before the editor opens, so it carries the order's values as the list showed them
  // before the change.
  Log = QString::fromUtf8("(Alteração): Pedido: ") + txt(m, "NUMERO_PEDIDO") +
        QString::fromUtf8(" - Usuário: ") + QString::fromStdString(common::RetornaUsuario()) +
        "; Data: " + QString::fromStdString(common::RetornaDataHoraServidor().format("dd/mm/yyyy")) +
        "; Cliente: " + numero(m, "CODIGO_CLIENTE") + "-" + txt(m, "NOME_FANTASIA_CLIENTE") +
        "; Agente: " + numero(m, "CODIGO_REPRESENTANTE") + "-" + txt(m, "NOME_FANTASIA_REPRESENTANTE") +
        "; Valor: " + numero(m, "VALOR_TOTAL") + "; Cond Pagto: " + txt(m, "CODIGO_CONDICAO_PAGAMENTO") + "-" +
        txt(m, "DESCRICAO_CONDICAO_PAGAMENTO") + "; Peso: " + numero(m, "PESO") +
        "; Qtde Itens: " + numero(m, "QUANTIA_ITENS") + "; Categoria Pedido: " +
        numero(m, "SEQUENCIAL_CATEGORIA_PEDIDO");
  BuscaPermissaoUsuario();
  novo = false;
  altera = true;
  // A failing editor refreshes the list here and passes the error on, which skips the refresh at
  // the end of the method; either way the list is searched once.
  auto abre = [&] {
    try {
      AbreAlteracaoPedido(*this);
    } catch (...) {
      pesquisaERetorna(chave);
      throw;
    }
  };
  // Other origins open the editor without asking RecusaAlteracaoPedido; the contract test above
  // applies to them as well.
  if (origem != "CA") {
    abre();
  } else {
    PedidoParaAlterar p;
    p.condicaoPedido = txt(m, "CONDICAO_PEDIDO");
    p.modoEmbarque = m.fieldByName("MODO_EMBARQUE").asFloat();
    p.catgNecessitaAprovacao = txt(m, "CATG_NECESSITA_APROVACAO");
    p.situacao = txt(m, "SITUACAO");
    p.situacaoPed = txt(m, "SITUACAO_PED");
    p.alteraPedidoAprovado = direito(Q_VerificaPermissao, "ALTERA_PEDIDO_APROVADO");
    p.alterarPedidos = direito(Q_VerificaPermissao, "ALTERAR_PEDIDOS");
    if (const auto recusa = RecusaAlteracaoPedido(p)) {
      // The refused key is stored before estadoLista is read and before the message appears, so
      // the button's state is already settled while the user reads it.
      alteraRecusada_ = chave;
      B_Altera->setEnabled(ControlesDaLista(estadoLista()).altera);
      ui::prompts().message(recusa->tipo, recusa->mensagem);
    } else {
      abre();
    }
  }
  pesquisaERetorna(chave);
}

void TF_DigitacaoPedido::view_PedidoCellDblClick() { B_AlteraClick(); }

void TF_DigitacaoPedido::view_PedidoFocusedRecordChanged() {
  db::Query& m = MainTable;
  // Walks made by percorre disable the controls, so they leave here before the permission lookup
  // instead of repeating it for each row passed.
  if (!m.active() || m.controlsDisabled()) return;
  BuscaPermissaoUsuario();
  if (m.isEmpty()) return;
  const db::Value chave = m.fieldByName("SEQUENCIAL_PEDIDO").value();
  // The refresh after a refusal passes other rows on its way back: those do not count.
  if (!ChamadaTelaDetalhe && !alteraRecusada_.isNull() && !(chave == alteraRecusada_)) alteraRecusada_ = db::Value();
  const ControlesLista c = ControlesDaLista(estadoLista());
  // gerarRomaneio is optional: without a value the button keeps the state it has, unlike the other
  // two, which are set each time.
  ui_->B_GerarRomaneio->setEnabled(c.gerarRomaneio.value_or(ui_->B_GerarRomaneio->isEnabled()));
  ui_->B_Cancela->setEnabled(c.cancela);
  B_Altera->setEnabled(c.altera);
  if (ui::DataGrid* view_ItemPedido = ui_->view_ItemPedido; !view_ItemPedido->isHidden()) {
    // Switching the filter off and on makes the items be tested again against the newly focused
    // order. A hidden detail skips this and is brought up to date by b_ExpandirClick.
    Q_ItemPedido.setFiltered(false);
    Q_ItemPedido.setFiltered(true);
    view_ItemPedido->invalidate();
  }
}

void TF_DigitacaoPedido::B_CarregamentoClick() {
  // The button's enabled state is the condition itself, so it also holds when this is reached by
  // another route than the button.
  if (!ui_->B_GerarRomaneio->isEnabled()) return;
  AbreGerarRomaneio(*this);
}

int TF_DigitacaoPedido::contaSelecionados() {
  db::Query& m = MainTable;
  if (!m.active() || m.isEmpty()) return 0;
  int n = 0;
  // One field reference serves the whole walk, as it reads the value of whichever row is current.
  const db::Field& f = m.fieldByName("SELECIONA");
  percorre(m, [&] {
    if (f.asFloat() == 1) ++n;
  });
  return n;
}

void TF_DigitacaoPedido::marcaSelecao(int valor) {
  db::Query& m = MainTable;
  if (!m.active() || m.isEmpty()) return;
  try {
    percorre(m, [&] {
      // Rows already at the wanted value are not posted: with five rows and two ticked,
      // marcaSelecao(1) posts three.
      if (m.fieldByName("SELECIONA").asFloat() == valor) return;
      m.edit();
      m.fieldByName("SELECIONA").setValue(db::Value(static_cast<double>(valor)));
      // Must be raised for each row, before its post: MainTableBeforePost sees it and skips the
      // order rules, and MainTableAfterPost commits the mark and lowers it again. Raised just once
      // before the walk, it would leave the second row to be checked as an order save.
      vSelecao = true;
      m.post();
    });
  } catch (...) {
    // A post that fails may leave the flag up, and the next real save of an order would then skip
    // its rules.
    vSelecao = false;
    throw;
  }
  vSelecao = false;
  ui_->grd_Pedido->invalidate();
}

void TF_DigitacaoPedido::inverteSelecao() {
  db::Query& m = MainTable;
  if (!m.active() || m.isEmpty()) return;
  try {
    percorre(m, [&] {
      // Anything other than 1 counts as unticked and becomes 1. Since the value differs on each
      // row, none is skipped as in marcaSelecao, and vSelecao follows the same per-row rule.
      const double novo = m.fieldByName("SELECIONA").asFloat() == 1 ? 0 : 1;
      m.edit();
      m.fieldByName("SELECIONA").setValue(db::Value(novo));
      vSelecao = true;
      m.post();
    });
  } catch (...) {
    vSelecao = false;
    throw;
  }
  vSelecao = false;
  ui_->grd_Pedido->invalidate();
}

void TF_DigitacaoPedido::b_ExpandirClick() {
  // Shown first, because the handler called next ignores a hidden detail and the items would stay
  // filtered for an earlier order.
  ui_->view_ItemPedido->setVisible(true);
  view_PedidoFocusedRecordChanged();
}

void TF_DigitacaoPedido::b_RetrairClick() {
  ui_->view_ItemPedido->setVisible(false);
}

void TF_DigitacaoPedido::btnExportaExcelClick() {
  if (!MainTableOriginal.isEmpty()) forms::ExportaGridExcel(*ui_->grd_Pedido);
}

}  // namespace varno::orders
