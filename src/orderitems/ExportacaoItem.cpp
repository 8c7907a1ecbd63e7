// Export data of an order item.
#include "orderitems/ExportacaoItem.h"

#include "orderitems/ExportacaoItem_Sql.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "common/RotinasBanco.h"
#include "forms/U_PesquisaGlobal5.h"
#include "orderitems/RegrasItem.h"
#include "orderitems/U_CriterioExpedicao.h"
#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Prompts.h"

namespace varno::orderitems {

namespace {

// Builds the item screen's export tab with its reference dialog, and blocks a save or close whose
// references do not match the item's kilograms. The ExportacaoItem constructor wires the cached
// reference query, moves the button panel into the invoice box and hands the screen three
// callbacks. ConfiguraAbaExportacao decides from the order's category what is shown and loads the
// references. The three buttons store the item first, run the dialog on the shared query, then
// reread it. A reference is checked when it is posted, while the total is checked later against
// the stored rows.
ui::DbEdit* edita(QFormLayout* f, QWidget* pai, ui::DataSource* ds, const char* legenda, const char* nome, const char* campo) {
  auto* e = new ui::DbEdit(ds, QString::fromUtf8(campo), pai);
  e->setObjectName(QString::fromUtf8(nome));
  f->addRow(QString::fromUtf8(legenda), e);
  return e;
}
}  // namespace

std::optional<RecusaExportacao> recusaQuantidadeExportacao(double exportado, double esperado) {
  const long long diferenca = Milesimos(exportado) - Milesimos(esperado);
  // There is no tolerance: one thousandth more or less is already refused.
  if (diferenca == 0) return std::nullopt;
  return RecusaExportacao::de(
      ui::MsgKind::Error,
      QStringLiteral("Atenção! Na aba exportação, a quantidade informada que será exportada está ") +
          (diferenca > 0 ? QStringLiteral("maior que") : QStringLiteral("menor que")) +
          QStringLiteral(" a quantidade do item do Pedido! Quantidade exportada:") + numeroTexto(exportado) +
          QStringLiteral(", Quantidade do pedido:") + numeroTexto(esperado) + QStringLiteral(".  Por Favor verifique!"),
      CampoExportacao::Volta);
}

// Returns the first refusal it meets, so a reference lacking both values reports the R.E. and the
// quantity comes up at the next attempt.
std::optional<RecusaExportacao> recusaReferenciaExportacao(const QString& numeroRe, double quantidadeExportada) {
  if (numeroRe.isEmpty())
    return RecusaExportacao::de(
        ui::MsgKind::Error,
        QStringLiteral("Atenção! É obrigatório informar o Número Registro de Exportação (R.E.)! Por favor verifique!"),
        CampoExportacao::NumeroRe);
  // Zero is refused along with negative quantities; 0.001 passes.
  if (quantidadeExportada <= 0)
    return RecusaExportacao::de(
        ui::MsgKind::Error, QStringLiteral("Atenção! A quantidade exportada deve ser maior que zero! Por favor verifique!"),
        CampoExportacao::QuantidadeExportada);
  return std::nullopt;
}

// ---- the reference dialog ----

TF_DigitacaoPedidoDetalheProdutoExportacao::TF_DigitacaoPedidoDetalheProdutoExportacao(
    ui::DataSource& ds, TF_DigitacaoPedidoDetalheProduto& tela)
    : forms::TF_DetailGrid5(&tela), tela_(tela) {
  setObjectName(QStringLiteral("F_DigitacaoPedidoDetalheProdutoExportacao"));
  setWindowTitle(QStringLiteral("Detalhe Itens Exportação"));
  auto* painel = new QFrame(this);
  auto* f = new QFormLayout(painel);
  // The edits bind to the data source passed in, which is the tab's own reference query, so typing
  // here changes that query's current row.
  ui_.DBEditRE = edita(f, painel, &ds, "Número R.E.", "DBEditRE", "NUMERO_RE");
  ui_.DBEditnota = edita(f, painel, &ds, "Chave Nota de Entrada", "DBEditnota", "SEQUENCIAL_NOTA_ENTRADA");
  ui_.btnNE = new QToolButton(painel);
  ui_.btnNE->setObjectName(QStringLiteral("btnNE"));
  ui_.btnNE->setText(QStringLiteral("..."));
  f->addRow(QString(), ui_.btnNE);
  // These four texts cannot be typed; DBEditnotaExit fills their fields from the invoice found.
  f->addRow(QStringLiteral("Nota de Entrada"), new ui::DbText(&ds, QStringLiteral("NOTA_ENTRADA"), painel));
  f->addRow(QStringLiteral("Série"), new ui::DbText(&ds, QStringLiteral("SERIE"), painel));
  f->addRow(QStringLiteral("Data de Entrada"), new ui::DbText(&ds, QStringLiteral("DATA_ENTRADA"), painel));
  f->addRow(QStringLiteral("Fornecedor"), new ui::DbText(&ds, QStringLiteral("FORNECEDOR"), painel));
  ui_.DBEditqtd = edita(f, painel, &ds, "Quantidade Exportada", "DBEditqtd", "QUANTIDADE_EXPORTADA");
  formLayout()->addWidget(painel);
  FirstTabField = ui_.DBEditRE;
  ui::connectGuarded(ui_.btnNE, &QToolButton::clicked, this, [this](auto&&...) { btnNEClick(); });
  ui_.DBEditnota->onExit = [this](QWidget*) { DBEditnotaExit(); };
  // F3 in the invoice edit does the same as the "..." button and is marked as handled; other keys,
  // and F3 elsewhere, pass through untouched.
  onKeyDown = [this](QWidget* alvo, QKeyEvent* e, bool& tratado) {
    if (e->key() == Qt::Key_F3 && alvo == ui_.DBEditnota) {
      btnNEClick();
      tratado = true;
    }
  };
  // The default search builds a new dialog per call and destroys it on return, also when Open
  // throws.
  pesquisa = [this](const QString& sql, const db::ParamValues& params) -> db::Value {
    auto d = std::make_unique<forms::TF_PesquisaGlobal5>(this);
    return d->Open(sql, 1, 1, 3, forms::pgSingle, QString(), params);
  };
}

// Nenhum and Volta belong to no edit of this dialog, so they leave the focus where it is. A hidden
// or disabled edit is skipped too.
void TF_DigitacaoPedidoDetalheProdutoExportacao::foca(CampoExportacao campo) {
  ui::DbEdit* e = campo == CampoExportacao::NumeroRe              ? ui_.DBEditRE
                  : campo == CampoExportacao::QuantidadeExportada ? ui_.DBEditqtd
                                                                  : nullptr;
  if (e && e->isVisible() && e->isEnabled()) e->setFocus();
}

void TF_DigitacaoPedidoDetalheProdutoExportacao::btnNEClick() {
  ui_.DBEditnota->setFocus();
  db::Dataset& item = *tela_.DS_Item.dataset();
  // The search is bound to the product code shown on the screen and to the current item's key.
  // With no search function set, the result is null and counts as cancelled.
  const db::Value v =
      pesquisa ? pesquisa(QString::fromUtf8(sql::PesquisaNotasExportacao),
                          {{"CODIGO_PRODUTO", db::Value(tela_.textoProduto().toStdString())},
                           {"SEQUENCIAL_ITEM_PEDIDO", item.fieldByName("SEQUENCIAL_ITEM_PEDIDO").value()}})
               : db::Value();
  // A cancelled search leaves before the record is put into edit, so it stays unmodified.
  if (v.isNull() || !MainTable) return;
  if (!MainTable->isEditing()) MainTable->edit();
  MainTable->fieldByName("SEQUENCIAL_NOTA_ENTRADA").setValue(v);
  // Setting the field in code does not make the user leave the edit, so the exit handler is called
  // directly to load the invoice's number, series, date and supplier.
  DBEditnotaExit();
}

// Looks the typed or chosen invoice up again by its key and copies its descriptive fields into the
// reference. A reference without an invoice runs no query.
void TF_DigitacaoPedidoDetalheProdutoExportacao::DBEditnotaExit() {
  if (!MainTable || MainTable->fieldByName("SEQUENCIAL_NOTA_ENTRADA").isNull()) return;
  db::Query nota;
  nota.sql().setText(sql::NotaExportacao);
  nota.paramByName("SEQUENCIAL_NOTA_ENTRADA").setValue(MainTable->fieldByName("SEQUENCIAL_NOTA_ENTRADA").value());
  nota.open();
  // The abort keeps the copy below from running on an empty result.
  if (nota.isEmpty()) {
    ui::prompts().warning(QStringLiteral(
        "Atenção, nota não encontrada no sistema ou já foi exportado todo o saldo deste item! Por favor verifique!"));
    ui::silentAbort();
  }
  for (const char* c : {"NOTA_ENTRADA", "DATA_ENTRADA", "SERIE", "FORNECEDOR"})
    MainTable->fieldByName(c).setValue(nota.fieldByName(c).value());
}

// ---- the item screen's tab ----

ExportacaoItem::ExportacaoItem(TF_DigitacaoPedidoDetalheProduto& tela) : QObject(&tela), tela_(tela) {
  setObjectName(QStringLiteral("ExportacaoItem"));
  Q_ItemPedidoExportacao.setName("Q_ItemPedidoExportacao");
  Q_ItemPedidoExportacao.sql().setText(sql::ReferenciasExportacao);
  // The query also returns columns of the invoice and the supplier, so inserts, changes and
  // deletes go through these three explicit statements.
  Upd_ItemPedidoExportacao.insertSql().setText(sql::InsereReferenciaExportacao);
  Upd_ItemPedidoExportacao.modifySql().setText(sql::ModificaReferenciaExportacao);
  Upd_ItemPedidoExportacao.deleteSql().setText(sql::ExcluiReferenciaExportacao);
  Q_ItemPedidoExportacao.setUpdateObject(&Upd_ItemPedidoExportacao);
  // A reference another desk changed or deleted since the tab read it is not overwritten.
  Upd_ItemPedidoExportacao.setCheckConflicts(true);
  Q_ItemPedidoExportacao.setCachedUpdates(true);
  DS_ItemPedidoExportacao.setDataset(&Q_ItemPedidoExportacao);
  // The formats are set after opening, when the fields exist, and so are applied again at each
  // reread.
  Q_ItemPedidoExportacao.afterOpen = [](db::Dataset& q) {
    q.fieldByName("QUANTIDADE_EXPORTADA").setDisplayFormat("###,###0.000");
    q.fieldByName("QUANTIDADE").setDisplayFormat("###,###0.000");
  };
  // A new reference gets its own sequence number, the current item's key and the material of the
  // item's product. The item must therefore already have its key and product code. A reference
  // cancelled after this point leaves a gap in the sequence.
  Q_ItemPedidoExportacao.afterInsert = [this](db::Dataset& q) {
    q.fieldByName("ID_ITEM_PEDIDO_EXPORTACAO").setAsFloat(common::ProximoSequencial("varno_Ven.sq_item_pedido_exportacao"));
    q.fieldByName("SEQUENCIAL_ITEM_PEDIDO").setValue(item().fieldByName("SEQUENCIAL_ITEM_PEDIDO").value());
    q.fieldByName("CODIGO_MATERIAL").setValue(
        db::scalar("SELECT CODIGO_MATERIAL FROM VARNO_VEN.PRODUTO WHERE CODIGO_PRODUTO = :C",
                   {{"C", db::Value(item().fieldByName("CODIGO_PRODUTO").asString())}}));
  };
  // Last check before a reference enters the cache. The abort at the end cancels the post, so the
  // refused row stays in the dialog for correction.
  Q_ItemPedidoExportacao.beforePost = [this](db::Dataset& q) {
    // Only a missing number is refused (as typed: a number of blanks is one).
    const QString re = QString::fromStdString(q.fieldByName("NUMERO_RE").asString());
    const auto r = recusaReferenciaExportacao(re, q.fieldByName("QUANTIDADE_EXPORTADA").asFloat());
    if (!r) return;
    ui::mostraRecusa(*r);
    // The focus moves after the message has been closed, and only when the dialog is on screen,
    // because the post can also be started without it.
    if (auto* d = F_DigitacaoPedidoDetalheProdutoExportacao; d && d->isVisible()) d->foca(r->foco);
    ui::silentAbort();
  };

  auto* aba = &tela.TabSheetExport();
  // The cast gives null when the tab has another kind of layout. The uses of v below test for
  // that, and the widgets then exist without being placed by it.
  auto* v = qobject_cast<QVBoxLayout*>(aba->layout());
  auto* topo = new QFrame(aba);
  auto* ft = new QFormLayout(topo);
  ft->addRow(QStringLiteral("Produto"), new ui::DbText(&tela.DS_Item, QStringLiteral("NOME"), topo));
  auto* linhaQtd = new QHBoxLayout();
  ui_.lblQuantExpt = new QLabel(topo);
  ui_.lblQuantExpt->setObjectName(QStringLiteral("lblQuantExpt"));
  ui_.lblpesoexpr = new QLabel(QStringLiteral("Quilos"), topo);
  ui_.lblpesoexpr->setObjectName(QStringLiteral("lblpesoexpr"));
  linhaQtd->addWidget(ui_.lblQuantExpt);
  linhaQtd->addWidget(ui_.lblpesoexpr);
  ft->addRow(QStringLiteral("Quantidade"), linhaQtd);
  ui_.DBEditdrAWN = edita(ft, topo, &tela.DS_Item, "Drawnback", "DBEditdrAWN", "NUMERO_DRAWNBACK");
  // Position 0 puts the item's figures above what the screen has already placed on the tab.
  if (v) v->insertWidget(0, topo);
  ui_.GroupBoxExp = new QGroupBox(QStringLiteral("Nota Entrada Referenciada (Exportação Indireta)"), aba);
  ui_.GroupBoxExp->setObjectName(QStringLiteral("GroupBoxExp"));
  auto* g = new QVBoxLayout(ui_.GroupBoxExp);
  ui_.grdExportacao = new ui::DataGrid(ui_.GroupBoxExp);
  ui_.grdExportacao->setObjectName(QStringLiteral("grdExportacao"));
  ui_.grdExportacao->setDataSource(&DS_ItemPedidoExportacao);
  // References are not edited in the grid; they go through the dialog, where the invoice lookup
  // runs.
  ui_.grdExportacao->setReadOnly(true);
  ui_.grdExportacao->addColumn(ui::readOnlyColumn("ESPECIE", QStringLiteral("Espécie")));
  ui_.grdExportacao->addColumn(ui::readOnlyColumn("SERIE", QStringLiteral("Série")));
  ui_.grdExportacao->addColumn(ui::readOnlyColumn("NOTA_ENTRADA", QStringLiteral("Documento")));
  ui_.grdExportacao->addColumn(ui::readOnlyColumn("FORNECEDOR", QStringLiteral("Fornecedor")));
  ui_.grdExportacao->addColumn(ui::readOnlyColumn("DATA_ENTRADA", QStringLiteral("Emissão")));
  ui_.grdExportacao->addColumn(ui::readOnlyColumn("QUANTIDADE", QStringLiteral("Qtd. Compra")));
  // The footer sum lets the user compare the exported total with the quantity shown at the top of
  // the tab.
  ui::GridColumn soma = ui::readOnlyColumn("QUANTIDADE_EXPORTADA", QStringLiteral("Qtd. Exportada"));
  soma.footer = ui::GridColumn::Footer::Sum;
  soma.footerFormat = QStringLiteral(" ,0.000;- ,0.000");
  ui_.grdExportacao->addColumn(soma);
  ui_.grdExportacao->addColumn(ui::readOnlyColumn("NUMERO_RE", QStringLiteral("Nro. RE")));
  g->addWidget(ui_.grdExportacao);
  auto* botoes = new QHBoxLayout(&tela.Panel5expindireta());
  const auto botao = [&tela, botoes](const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, &tela.Panel5expindireta());
    b->setObjectName(QString::fromUtf8(nome));
    botoes->addWidget(b);
    return b;
  };
  ui_.btnincluiNEEXP = botao("btnincluiNEEXP", QStringLiteral("Incluir"));
  ui_.btnAlteraItemExp = botao("btnAlteraItemExp", QStringLiteral("Alterar"));
  ui_.btnexcluiItemExp = botao("btnexcluiItemExp", QStringLiteral("Excluir"));
  botoes->addStretch();
  // The button panel belongs to the screen's tab. It leaves the tab's layout and becomes a child
  // of the box, so hiding the box also hides the three buttons.
  if (v) v->removeWidget(&tela.Panel5expindireta());
  tela.Panel5expindireta().setParent(ui_.GroupBoxExp);
  g->addWidget(&tela.Panel5expindireta());
  if (v) v->addWidget(ui_.GroupBoxExp);
  if (v) v->addStretch();

  // The dialog works on this object's data source, so the query and its events are set up before
  // it is created.
  F_DigitacaoPedidoDetalheProdutoExportacao = new TF_DigitacaoPedidoDetalheProdutoExportacao(DS_ItemPedidoExportacao, tela);
  ui::connectGuarded(ui_.btnincluiNEEXP, &QPushButton::clicked, this, [this](auto&&...) { btnincluiNEEXPClick(); });
  ui::connectGuarded(ui_.btnAlteraItemExp, &QPushButton::clicked, this, [this](auto&&...) { btnAlteraItemExpClick(); });
  ui::connectGuarded(ui_.btnexcluiItemExp, &QPushButton::clicked, this, [this](auto&&...) { btnexcluiItemExpClick(); });
  // Fires on a change to whichever tab, not just the export one, so the handler must cope with a
  // closed item dataset.
  ui::connectGuarded(&tela.PageControl1(), &QTabWidget::currentChanged, this, [this](int) { PageControl1Change(); });
  // The screen reaches this part through these three functions. They capture this object, so it
  // has to live as long as the screen may call them.
  tela.configuraExportacao = [this] { ConfiguraAbaExportacao(); };
  tela.validaQuantidadeExpIndireta = [this] { validaQuantidadeExpIndireta(); };
  tela.exportacaoComNotaVisivel = [this] { return abaComNotaVisivel(); };
}

db::Dataset& ExportacaoItem::item() { return *tela_.DS_Item.dataset(); }
db::Dataset& ExportacaoItem::pedido() { return tela_.itensPedido().editor().pedido(); }

// The box is tested with isHidden and not isVisible: isVisible is also false while another tab is
// in front, and the quantity check would then be skipped although the rule applies.
bool ExportacaoItem::abaComNotaVisivel() const {
  return tela_.PageControl1().isTabVisible(tela_.PageControl1().indexOf(&tela_.TabSheetExport())) &&
         !ui_.GroupBoxExp->isHidden();
}

// Closes before binding so that the reopened query reads the stored references of the item that is
// current now.
void ExportacaoItem::abreReferencias() {
  Q_ItemPedidoExportacao.close();
  Q_ItemPedidoExportacao.paramByName("SEQUENCIAL_ITEM_PEDIDO").setValue(item().fieldByName("SEQUENCIAL_ITEM_PEDIDO").value());
  Q_ItemPedidoExportacao.open();
}

// Starts with the tab and the box hidden and reveals them step by step, so an early return leaves
// the state reached so far and nothing from the previous order.
void ExportacaoItem::ConfiguraAbaExportacao() {
  QTabWidget* pc = &tela_.PageControl1();
  const int aba = pc->indexOf(&tela_.TabSheetExport());
  ui_.GroupBoxExp->hide();
  pc->setTabVisible(aba, false);
  // The setting must be 0 for the tab to appear; another value keeps it hidden.
  if (common::RetornaConfiguracao("UTILIZA_EXPORTACAO").asFloat() != 0) return;
  db::Query cat;
  cat.sql().setText(sql::CategoriaExportacao);
  cat.paramByName("S").setValue(pedido().fieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").value());
  cat.open();
  // A category that is not found is treated like one whose SUB_OPERACAO is not "EXP".
  if (cat.isEmpty() || cat.fieldByName("SUB_OPERACAO").asString() != "EXP") return;
  pc->setTabVisible(aba, true);
  // Without indirect export the tab stays with the drawback number alone. The box remains hidden,
  // which also switches the quantity check off.
  if (cat.fieldByName("VENDA_EXPORTACAO_INDIRETA").asFloat() != 1) return;
  ui_.GroupBoxExp->show();
  abreReferencias();
  db::Dataset& q = item();
  // The embark mode is forced to "B" only on a row already in edit and holding another value, so
  // showing the tab neither starts an edit nor marks an equal value as changed.
  if (q.isEditing() && q.fieldByName("MODO_EMBARQUE").asString() != "B") q.fieldByName("MODO_EMBARQUE").setAsString("B");
  tela_.OstrelDBRadioGroup2().setEnabled(false);
}

bool ExportacaoItem::emQuilos() {
  const std::string tipo = item().fieldByName("TIPO_UNIDADE_MEDIDA").asString();
  return tipo == "P" || tipo == "KG";
}

// Reads from the database by the item's key, so a weight still pending on the screen does not
// count until the item is stored.
double ExportacaoItem::pesoMedioGravado() {
  return db::scalar(sql::PesoMedioGravado, {{"S", item().fieldByName("SEQUENCIAL_ITEM_PEDIDO").value()}}).asFloat();
}

// Items measured in "P" or "KG" already hold kilograms in QUANTIDADE. Others multiply the item
// count by the average weight: 40 items with PESO_MEDIO 0 and a stored average of 12.5 give 40 *
// 12.5 = 500. The stored average is used only when the row's own is 0.
double ExportacaoItem::quantidadeEsperada() {
  db::Dataset& q = item();
  if (emQuilos()) return q.fieldByName("QUANTIDADE").asFloat();
  double w = q.fieldByName("PESO_MEDIO").asFloat();
  if (w == 0) w = pesoMedioGravado();
  return q.fieldByName("QUANTIDADE_ITEM").asFloat() * w;
}

// Applies while the invoice box is in use and the order's FECHADO is 0. The abort at the end stops
// the save or close that called it.
void ExportacaoItem::validaQuantidadeExpIndireta() {
  if (!abaComNotaVisivel() || pedido().fieldByName("FECHADO").asFloat() != 0) return;
  const double esperado = quantidadeEsperada();
  // The exported sum comes from the stored references, not from the grid, so a reference still in
  // the cache is not counted.
  const double exportado =
      db::scalar(sql::QuantidadeExportada, {{"S", item().fieldByName("SEQUENCIAL_ITEM_PEDIDO").value()}}).asFloat();
  if (const auto r = recusaQuantidadeExportacao(exportado, esperado)) {
    ui::mostraRecusa(*r);
    tela_.FocaEditAposMensagem();
    ui::silentAbort();
  }
}

// Refreshes the quantity shown at the top of the tab. It may save the item as a side effect, when
// a unit item has no average weight yet.
void ExportacaoItem::PageControl1Change() {
  db::Dataset* q = tela_.DS_Item.dataset();
  if (!q || !q->active()) return;
  if (emQuilos()) {
    ui_.lblpesoexpr->setText(QStringLiteral("Quilos"));
    ui_.lblQuantExpt->setText(numeroTexto(q->fieldByName("QUANTIDADE").asFloat()));
    return;
  }
  double w = q->fieldByName("PESO_MEDIO").asFloat();
  const std::string tipo = q->fieldByName("TIPO_UNIDADE_MEDIDA").asString();
  if ((tipo == "UN" || tipo == "U") && w == 0) {
    // Storing the row first lets the stored average be read just below. Grava may end the edit, so
    // it is resumed, and a type of "UN" becomes "U" at that point.
    if (q->isEditing()) {
      tela_.Grava();
      if (!q->isEditing()) q->edit();
      q->fieldByName("TIPO_UNIDADE_MEDIDA").setAsString("U");
    }
    w = pesoMedioGravado();
  }
  ui_.lblpesoexpr->setText(QStringLiteral("Unidade"));
  ui_.lblQuantExpt->setText(numeroTexto(q->fieldByName("QUANTIDADE_ITEM").asFloat() * w));
}

// References point to the item by its key, so pending changes of the item are stored before the
// dialog opens. If Grava throws, the caller's dialog does not open. The edit is resumed so the
// user can continue on the item.
void ExportacaoItem::gravaItemAntes() {
  db::Dataset& q = item();
  if (q.isEditing()) {
    tela_.Grava();
    if (!q.isEditing()) q.edit();
  }
}

void ExportacaoItem::btnincluiNEEXPClick() {
  gravaItemAntes();
  F_DigitacaoPedidoDetalheProdutoExportacao->NovoRegistro(Q_ItemPedidoExportacao);
  // The reread replaces what the dialog left in the query with the stored rows, also after a
  // cancelled entry.
  abreReferencias();
}

void ExportacaoItem::btnAlteraItemExpClick() {
  gravaItemAntes();
  // With no references there is no current row to change, so the dialog is skipped and the list is
  // just reread.
  if (!Q_ItemPedidoExportacao.isEmpty()) F_DigitacaoPedidoDetalheProdutoExportacao->AlteraRegistro(Q_ItemPedidoExportacao);
  abreReferencias();
}

void ExportacaoItem::btnexcluiItemExpClick() {
  gravaItemAntes();
  // Deleting needs a current row too; an empty list goes straight to the reread.
  if (!Q_ItemPedidoExportacao.isEmpty())
    F_DigitacaoPedidoDetalheProdutoExportacao->ExcluiRegistro(Q_ItemPedidoExportacao, true, 0);
  abreReferencias();
}

}  // namespace varno::orderitems
