// The order list's own gestures: new and change with their permission checks, the
// focused row's button states, selection marks, the item detail and the export.
#include <QAction>
#include <QHBoxLayout>
#include <QToolBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "common/RotinasBanco.h"
#include "forms/RotinasForm.h"
#include "orders/U_DigitacaoPedido.h"
#include "platform/db/Value.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Prompts.h"

namespace varno::orders {

namespace {

QString txt(db::Dataset& d, const char* campo) { return QString::fromStdString(d.fieldByName(campo).asString()); }

// A number as the original's field text: whole numbers without decimals, a comma otherwise.
QString numero(db::Dataset& d, const char* campo) {
  const db::Field& f = d.fieldByName(campo);
  if (f.isNull()) return QString();
  const double v = f.asFloat();
  if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(static_cast<qlonglong>(v));
  return QString::number(v, 'g', 15).replace('.', ',');
}

double direito(db::Query& q, const char* campo) {
  if (!q.active() || q.isEmpty()) return 0;
  const db::Field* f = q.findField(campo);
  return f ? f->asFloat() : 0;
}

// Walks every row that passes the list's filter with the controls off, then goes back.
template <class F>
void percorre(db::Query& m, F&& passo) {
  const int linha = m.recNo();
  m.disableControls();
  try {
    for (m.first(); !m.eof(); m.next()) passo();
  } catch (...) {
    if (linha > 0 && linha <= m.recordCount()) m.setRecNo(linha);
    m.enableControls();
    throw;
  }
  if (linha > 0 && linha <= m.recordCount()) m.setRecNo(linha);
  m.enableControls();
}

}  // namespace

void TF_DigitacaoPedido::criaDetalheEBotoes() {
  // The item detail of the focused order: read only, with its sums; hidden until expanded.
  view_ItemPedido = new ui::DataGrid(this);
  view_ItemPedido->setObjectName(QStringLiteral("view_ItemPedido"));
  view_ItemPedido->setDataSource(&DS_ItemPedido);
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
  view_ItemPedido->setVisible(false);
  Q_ItemPedido.setFilter([this](db::Dataset& d) {
    if (!MainTable.active() || MainTable.isEmpty()) return false;
    return d.fieldByName("SEQUENCIAL_PEDIDO").asFloat() == MainTable.fieldByName("SEQUENCIAL_PEDIDO").asFloat();
  });
  formLayout()->addWidget(view_ItemPedido);

  auto* rodape = new QHBoxLayout;
  auto botao = [&](QPushButton*& b, const char* nome, const QString& texto) {
    b = new QPushButton(texto, this);
    b->setObjectName(QString::fromLatin1(nome));
    rodape->addWidget(b);
  };
  botao(b_SelecionarTodos, "b_SelecionarTodos", QStringLiteral("Selecionar Todos"));
  botao(b_DesmarcarTodos, "b_DesmarcarTodos", QStringLiteral("Desmarcar Todos"));
  botao(b_InverterSelecao, "b_InverterSelecao", QString::fromUtf8("Inverter Seleção"));
  botao(btnExportaExcel, "btnExportaExcel", QStringLiteral("Exportar para Excel"));
  botao(b_Expandir, "b_Expandir", QString::fromUtf8("Expandir Ítens"));
  botao(b_Retrair, "b_Retrair", QString::fromUtf8("Retrair Ítens"));
  rodape->addStretch(1);
  formLayout()->addLayout(rodape);

  SetClickHandler(b_SelecionarTodos, [this] { b_SelecionarTodosClick(); });
  SetClickHandler(b_DesmarcarTodos, [this] { b_DesmarcarTodosClick(); });
  SetClickHandler(b_InverterSelecao, [this] { b_InverterSelecaoClick(); });
  SetClickHandler(btnExportaExcel, [this] { btnExportaExcelClick(); });
  SetClickHandler(b_Expandir, [this] { b_ExpandirClick(); });
  SetClickHandler(b_Retrair, [this] { b_RetrairClick(); });
  ui::connectGuarded(grd_Pedido, &ui::DataGrid::cellDoubleClicked, this, [this](int, int) { view_PedidoCellDblClick(); });
  MainTable.afterScroll = [this](db::Dataset&) { view_PedidoFocusedRecordChanged(); };
  // Orders are never deleted from the list.
  for (QAction* a : ToolBar1->actions())
    if (ToolBar1->widgetForAction(a) == B_Exclui) a->setVisible(false);
  Exclui1->setVisible(false);
}

std::optional<QString> RecusaAlteracaoPedido(const PedidoParaAlterar& p) {
  const bool expedido = p.condicaoPedido == "EXPEDIDO" || p.modoEmbarque > 0;
  if (!expedido) {
    // An approved order of a category that needs approval changes only with that right.
    if (p.catgNecessitaAprovacao == "S" && p.situacao == "A" && p.situacaoPed == "Aprovado" &&
        p.alteraPedidoAprovado != 1)
      return QString::fromUtf8(
          "ATENÇÃO! Usuário sem permissão para alterar pedido Aprovado! Verifique as permissões do funcionário!");
    return std::nullopt;
  }
  if (p.alterarPedidos != 1)
    return QString::fromUtf8(
        "ATENÇÃO! Usuário sem permissão para alterar pedido Expedido! Verifique as permissões do funcionário!");
  return std::nullopt;
}

void TF_DigitacaoPedido::pesquisaERetorna(const db::Value& sequencialPedido) {
  ChamadaTelaDetalhe = true;
  try {
    B_LocalizaClick();
  } catch (...) {
    ChamadaTelaDetalhe = false;
    throw;
  }
  ChamadaTelaDetalhe = false;
  if (!sequencialPedido.isNull() && MainTable.active()) MainTable.locate("SEQUENCIAL_PEDIDO", sequencialPedido);
}

void TF_DigitacaoPedido::B_NovoClick() {
  novo = true;
  altera = false;
  db::Value chave;
  try {
    AbreNovoPedido(*this);
  } catch (...) {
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
  auto abre = [&] {
    try {
      AbreAlteracaoPedido(*this);
    } catch (...) {
      pesquisaERetorna(chave);
      throw;
    }
  };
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
      alteraRecusada_ = chave;
      B_Altera->setEnabled(ControlesDaLista(estadoLista()).altera);
      ui::prompts().warning(*recusa);
    } else {
      abre();
    }
  }
  pesquisaERetorna(chave);
}

void TF_DigitacaoPedido::view_PedidoCellDblClick() { B_AlteraClick(); }

void TF_DigitacaoPedido::view_PedidoFocusedRecordChanged() {
  db::Query& m = MainTable;
  if (!m.active() || m.controlsDisabled()) return;
  BuscaPermissaoUsuario();
  if (m.isEmpty()) return;
  const db::Value chave = m.fieldByName("SEQUENCIAL_PEDIDO").value();
  // The refresh after a refusal passes other rows on its way back: those do not count.
  if (!ChamadaTelaDetalhe && !alteraRecusada_.isNull() && !(chave == alteraRecusada_)) alteraRecusada_ = db::Value();
  const ControlesLista c = ControlesDaLista(estadoLista());
  B_GerarRomaneio->setEnabled(c.gerarRomaneio.value_or(B_GerarRomaneio->isEnabled()));
  B_Cancela->setEnabled(c.cancela);
  B_Altera->setEnabled(c.altera);
  if (view_ItemPedido && !view_ItemPedido->isHidden()) {
    Q_ItemPedido.setFiltered(false);
    Q_ItemPedido.setFiltered(true);
    view_ItemPedido->invalidate();
  }
}

void TF_DigitacaoPedido::B_CarregamentoClick() {
  if (!B_GerarRomaneio->isEnabled()) return;
  AbreGerarRomaneio(*this);
}

int TF_DigitacaoPedido::contaSelecionados() {
  db::Query& m = MainTable;
  if (!m.active() || m.isEmpty()) return 0;
  int n = 0;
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
      if (m.fieldByName("SELECIONA").asFloat() == valor) return;
      m.edit();
      m.fieldByName("SELECIONA").setValue(db::Value(static_cast<double>(valor)));
      vSelecao = true;
      m.post();
    });
  } catch (...) {
    vSelecao = false;
    throw;
  }
  vSelecao = false;
  grd_Pedido->invalidate();
}

void TF_DigitacaoPedido::inverteSelecao() {
  db::Query& m = MainTable;
  if (!m.active() || m.isEmpty()) return;
  try {
    percorre(m, [&] {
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
  grd_Pedido->invalidate();
}

void TF_DigitacaoPedido::b_ExpandirClick() {
  if (!view_ItemPedido) return;
  view_ItemPedido->setVisible(true);
  view_PedidoFocusedRecordChanged();
}

void TF_DigitacaoPedido::b_RetrairClick() {
  if (view_ItemPedido) view_ItemPedido->setVisible(false);
}

void TF_DigitacaoPedido::btnExportaExcelClick() {
  if (!MainTableOriginal.isEmpty()) forms::ExportaGridExcel(*grd_Pedido);
}

}  // namespace varno::orders
