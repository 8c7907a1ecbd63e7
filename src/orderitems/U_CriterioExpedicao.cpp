// Shipping criteria of an order item and the loading attributes on the same tab.
#include "orderitems/U_CriterioExpedicao.h"

#include "orderitems/U_CriterioExpedicao_Sql.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "common/RotinasBanco.h"
#include "orderitems/RegrasItem.h"
#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"
#include "orderitems/U_ReservaCaixaPalete_Sql.h"
#include "platform/db/DateTime.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Prompts.h"

namespace varno::orderitems {

// Keeps the shipping criteria of one order item, together with the item's sales order and
// destination market. CriteriosItem holds the cached criteria list, hooks itself into the item
// screen and opens the dialog that edits one row. Before the dialog opens, the item is saved if it
// was being edited, and the quantity limit and change flag are left in the screen's fields. The
// post then goes through the before-post handler, which fills the kind and checks the sum against
// that limit. The two radio buttons are the shared state that decides between dates and batch in
// the dialog, the grid and the stored row.
QString numeroTexto(double v) {
  QString t = QString::number(v, 'f', 6);
  if (t.contains(QLatin1Char('.'))) {
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
  }
  if (t == QStringLiteral("-0")) t = QStringLiteral("0");
  return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

std::optional<RecusaCriterio> recusaQuantidadeCriterio(double somaGravada, double pesoAnterior,
                                                       double quantidadeDialogo, double quantidadePedido,
                                                       bool alterando) {
  // On a change the stored sum still contains the old quantity of the same criterion, so it is
  // taken out before the new one goes in. With 100 stored, 30 of it from this criterion, and 50
  // typed, the total is 120 and passes for an order of 120. As a new criterion the same 50 would
  // give 150 and be refused. An equal total is accepted.
  const double total = somaGravada - (alterando ? pesoAnterior : 0) + quantidadeDialogo;
  if (Milesimos(total) <= Milesimos(quantidadePedido)) return std::nullopt;
  return RecusaCriterio::de(ui::MsgKind::Warning,
                            QStringLiteral("Quantidade do critério(") + numeroTexto(total) +
                                QStringLiteral(") deve ser menor ou igual a quantidade do Pedido(") +
                                numeroTexto(quantidadePedido) + QStringLiteral(")!!") + QStringLiteral("\r\r") +
                                QStringLiteral("Obs: Aqui é considerado a quantidade da composição do produto."));
}

// The first failed check decides the message and the field that gets the focus; nullopt means the
// dialog may save. Dates take precedence: with comData set the batch is not looked at.
std::optional<RecusaCriterio> recusaDialogoCriterio(bool comData, bool comLote, const db::Value& dataInicial,
                                                    const db::Value& dataFinal, const QString& numeroLote) {
  const auto recusa = [](const QString& mensagem, CampoCriterio foco) {
    return RecusaCriterio::de(ui::MsgKind::Information, mensagem, foco);
  };
  if (comData) {
    // Both null tests come before the comparison, which needs two real dates.
    if (dataInicial.isNull())
      return recusa(QStringLiteral("Data Inicial Deve Ser Preenchida."), CampoCriterio::DataInicial);
    if (dataFinal.isNull()) return recusa(QStringLiteral("Data Final Deve Ser Preenchida."), CampoCriterio::DataFinal);
    // Equal dates pass, so a period of a single day is allowed. When the order is wrong the focus
    // goes to the initial date.
    if (dataFinal.asDateTime() < dataInicial.asDateTime())
      return recusa(QStringLiteral("Data Inicial Deve Ser Menor Que a Data Final"), CampoCriterio::DataInicial);
  } else if (comLote && numeroLote.trimmed().isEmpty()) {
    return recusa(QStringLiteral("Número do Lote dev ser Preenchido."), CampoCriterio::NumeroLote);
  }
  return std::nullopt;
}

// ---- the criterion dialog ----

TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao::TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao(
    ui::DataSource& ds, bool comData, QWidget* owner)
    : forms::TF_DetailGrid5(owner) {
  setObjectName(QStringLiteral("F_DigitacaoPedidoDetalheProdutoCriterioExpedicao"));
  setWindowTitle(QStringLiteral("Detalhes Critério Expedição"));
  ui_.pnlData = new QFrame(this);
  ui_.pnlData->setObjectName(QStringLiteral("pnlData"));
  auto* fd = new QFormLayout(ui_.pnlData);
  ui_.OstrelDBDateTimeEdit1 = new ui::DbDateEdit(&ds, QStringLiteral("DATA_INICIAL"), ui_.pnlData);
  ui_.OstrelDBDateTimeEdit1->setObjectName(QStringLiteral("OstrelDBDateTimeEdit1"));
  ui_.OstrelDBDateTimeEdit2 = new ui::DbDateEdit(&ds, QStringLiteral("DATA_FINAL"), ui_.pnlData);
  ui_.OstrelDBDateTimeEdit2->setObjectName(QStringLiteral("OstrelDBDateTimeEdit2"));
  fd->addRow(QStringLiteral("Data Inicial"), ui_.OstrelDBDateTimeEdit1);
  fd->addRow(QStringLiteral("Data Final"), ui_.OstrelDBDateTimeEdit2);
  formLayout()->addWidget(ui_.pnlData);
  ui_.pnlNumeroLote = new QFrame(this);
  ui_.pnlNumeroLote->setObjectName(QStringLiteral("pnlNumeroLote"));
  auto* fl = new QFormLayout(ui_.pnlNumeroLote);
  ui_.DBEdit1 = new ui::DbEdit(&ds, QStringLiteral("NUMERO_LOTE"), ui_.pnlNumeroLote);
  ui_.DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
  fl->addRow(QStringLiteral("Número Lote"), ui_.DBEdit1);
  formLayout()->addWidget(ui_.pnlNumeroLote);
  auto* q = new QFrame(this);
  auto* fq = new QFormLayout(q);
  ui_.DBEdit4 = new ui::DbEdit(&ds, QStringLiteral("QUANTIDADE"), q);
  ui_.DBEdit4->setObjectName(QStringLiteral("DBEdit4"));
  fq->addRow(QStringLiteral("Quantidade"), ui_.DBEdit4);
  formLayout()->addWidget(q);
  ui_.pnlData->setVisible(comData);
  ui_.pnlNumeroLote->setVisible(!comData);
  // Both panels are built and bound to the same data source; comData decides which is shown, and
  // the first field follows it so that the focus does not start on a hidden control.
  FirstTabField = comData ? static_cast<QWidget*>(ui_.OstrelDBDateTimeEdit1) : ui_.DBEdit1;
  // The handler set so far is kept and run first, so this dialog's FormShow adds to it and does
  // not replace it.
  auto base = onShow;
  onShow = [this, base] {
    if (base) base();
    FormShow();
  };
  // Connections from the save button and the menu action to this dialog are dropped before the new
  // ones are made. Otherwise a click could run an earlier handler as well and save without the
  // date and batch checks.
  QObject::disconnect(B_Grava, &QToolButton::clicked, this, nullptr);
  QObject::disconnect(Grava1, &QAction::triggered, this, nullptr);
  ui::connectGuarded(B_Grava, &QToolButton::clicked, this, [this](auto&&...) { B_GravaClick(); });
  ui::connectGuarded(Grava1, &QAction::triggered, this, [this](auto&&...) { B_GravaClick(); });
}

void TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao::FormShow() {
  // Only a new criterion gets today as both dates; when an existing one is changed the stored
  // dates stay. isHidden tells whether the panel was explicitly hidden, so the answer does not
  // depend on the window already being on screen.
  if (MainTable && MainTable->state() == db::DatasetState::Insert && !ui_.pnlData->isHidden()) {
    const db::DateTime hoje = db::DateTime::now().date();
    MainTable->fieldByName("DATA_INICIAL").setValue(db::Value(hoje));
    MainTable->fieldByName("DATA_FINAL").setValue(db::Value(hoje));
  }
}

// Runs the dialog's own checks on the row's values and hands over to the inherited save if they
// pass. The quantity limit is not checked here but later, when the row is posted.
void TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao::B_GravaClick() {
  ExecutaOnExit();
  if (MainTable) {
    // The visible panel stands for the kind of criterion, as the constructor set it, so the dialog
    // needs no field of its own for it.
    const auto r = recusaDialogoCriterio(!ui_.pnlData->isHidden(), !ui_.pnlNumeroLote->isHidden(),
                                         MainTable->fieldByName("DATA_INICIAL").value(),
                                         MainTable->fieldByName("DATA_FINAL").value(),
                                         QString::fromStdString(MainTable->fieldByName("NUMERO_LOTE").asString()));
    if (r) {
      ui::mostraRecusa(*r);
      QWidget* w = r->foco == CampoCriterio::DataInicial ? static_cast<QWidget*>(ui_.OstrelDBDateTimeEdit1)
                   : r->foco == CampoCriterio::DataFinal ? static_cast<QWidget*>(ui_.OstrelDBDateTimeEdit2)
                                                         : ui_.DBEdit1;
      w->setFocus();
      // Ends the click before the inherited save is reached, leaving the dialog open with the
      // focus on the field to correct.
      ui::silentAbort();
    }
  }
  TF_DetailGridBase::B_GravaClick();
}

// ---- the item screen's part ----

CriteriosItem::CriteriosItem(TF_DigitacaoPedidoDetalheProduto& tela) : QObject(&tela), tela_(tela) {
  setObjectName(QStringLiteral("CriteriosItem"));
  Q_CriterioExpedicao.setName("Q_CriterioExpedicao");
  Q_CriterioExpedicao.sql().setText(sql::CriteriosDoItem);
  Upd_CriterioExpedicao.insertSql().setText(sql::InsereCriterio);
  Upd_CriterioExpedicao.modifySql().setText(sql::ModificaCriterio);
  Upd_CriterioExpedicao.deleteSql().setText(sql::ExcluiCriterio);
  Q_CriterioExpedicao.setUpdateObject(&Upd_CriterioExpedicao);
  // A criterion another desk changed or deleted since the list read it is not overwritten.
  Upd_CriterioExpedicao.setCheckConflicts(true);
  Q_CriterioExpedicao.setCachedUpdates(true);
  // These hooks run for whatever posts, inserts or deletes a row of the query, not just for the
  // dialog. After a post or delete the radio buttons are set again, since the list may have become
  // empty or gained its first row.
  Q_CriterioExpedicao.afterInsert = [this](db::Dataset&) { Q_CriterioExpedicaoAfterInsert(); };
  Q_CriterioExpedicao.beforePost = [this](db::Dataset&) { Q_CriterioExpedicaoBeforePost(); };
  Q_CriterioExpedicao.afterPost = [this](db::Dataset&) { AtualizaCriterio(); };
  Q_CriterioExpedicao.afterDelete = [this](db::Dataset&) { AtualizaCriterio(); };
  DS_CriterioExpedicao.setDataset(&Q_CriterioExpedicao);
  Q_PesoComposicao.setName("Q_PesoComposicao");
  Q_PesoComposicao.sql().setText(sql::PesoComposicao);

  ui::DataSource* ds = &tela.DS_Item;
  auto* aba = &tela.TabSheet2();
  auto* v = qobject_cast<QVBoxLayout*>(aba->layout());
  auto* topo = new QFrame(aba);
  topo->setObjectName(QStringLiteral("pnlCriterioTopo"));
  auto* ft = new QVBoxLayout(topo);
  ui_.DBCheckBox1 = new ui::DbCheckBox(QStringLiteral("Permite Carregar Produção Dia"), ds,
                                       QStringLiteral("PERMITE_CARREGAR_PRODUCAO_DIA"), topo);
  ui_.DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
  // The field stores the text 1 or 0, not a boolean.
  ui_.DBCheckBox1->setValues(QStringLiteral("1"), QStringLiteral("0"));
  ft->addWidget(ui_.DBCheckBox1);
  if (v) v->insertWidget(0, topo);
  ui_.DBCheckBox2 = new ui::DbCheckBox(QStringLiteral("Desativar Validação da Ordem de Venda"), ds,
                                       QStringLiteral("DESATIVAR_CONTRATO"), &tela.pnlDesativarValidacaoOrdemVenda());
  ui_.DBCheckBox2->setObjectName(QStringLiteral("DBCheckBox2"));
  ui_.DBCheckBox2->setValues(QStringLiteral("1"), QStringLiteral("0"));
  if (auto* f = qobject_cast<QFormLayout*>(tela.pnlDesativarValidacaoOrdemVenda().layout())) f->addRow(ui_.DBCheckBox2);
  ui_.DescOrdemVenda = new ui::DbText(ds, QStringLiteral("DESC_ORDEM_VENDA"), tela.DBEdit9().parentWidget());
  ui_.DescOrdemVenda->setObjectName(QStringLiteral("DESC_ORDEM_VENDA"));
  if (auto* h = tela.DBEdit9().parentWidget()->layout()) h->addWidget(ui_.DescOrdemVenda);
  if (auto* h = tela.dbedtDestinoAbate().parentWidget()->layout())
    h->addWidget(new ui::DbText(ds, QStringLiteral("DESCRICAO_DESTINO_ABATE"), tela.dbedtDestinoAbate().parentWidget()));

  auto* grupo = new QGroupBox(QStringLiteral(" FIFO / FEFO "), aba);
  grupo->setObjectName(QStringLiteral("gbFifoFefo"));
  auto* g = new QVBoxLayout(grupo);
  auto* radios = new QHBoxLayout();
  ui_.RBDataProducao = new QRadioButton(QStringLiteral("Data de Produção"), grupo);
  ui_.RBDataProducao->setObjectName(QStringLiteral("RBDataProducao"));
  ui_.RbDataValidade = new QRadioButton(QStringLiteral("Data de Validade"), grupo);
  ui_.RbDataValidade->setObjectName(QStringLiteral("RbDataValidade"));
  ui_.RBDataProducao->setAutoExclusive(false);
  ui_.RbDataValidade->setAutoExclusive(false);
  // Production date is the starting choice, so an item without criteria begins in date mode.
  ui_.RBDataProducao->setChecked(true);
  radios->addWidget(ui_.RBDataProducao);
  radios->addWidget(ui_.RbDataValidade);
  radios->addStretch();
  g->addLayout(radios);
  auto* botoes = new QHBoxLayout();
  const auto botao = [grupo, botoes](const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, grupo);
    b->setObjectName(QString::fromUtf8(nome));
    botoes->addWidget(b);
    return b;
  };
  ui_.B_Adiciona = botao("B_Adiciona", QStringLiteral("Adiciona"));
  ui_.B_Altera = botao("B_Altera", QStringLiteral("Altera"));
  ui_.B_Exclui = botao("B_Exclui", QStringLiteral("Exclui"));
  botoes->addStretch();
  g->addLayout(botoes);
  ui_.DBGrid1 = new ui::DataGrid(grupo);
  ui_.DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  ui_.DBGrid1->setDataSource(&DS_CriterioExpedicao);
  ui_.DBGrid1->setReadOnly(true);
  ui_.DBGrid1->addColumn(ui::readOnlyColumn("DATA_INICIAL", QStringLiteral("Data Inicial")));
  ui_.DBGrid1->addColumn(ui::readOnlyColumn("DATA_FINAL", QStringLiteral("Data Final")));
  ui_.DBGrid1->addColumn(ui::readOnlyColumn("QUANTIDADE", QStringLiteral("Quantidade")));
  g->addWidget(ui_.DBGrid1);
  // Placed just ahead of the last entry of the page's layout. The strip inserted at the top above
  // guarantees at least one entry, so the index cannot go below zero.
  if (v) v->insertWidget(v->count() - 1, grupo);

  // One of the two kinds as radio buttons are: clicking one selects it and clears the other;
  // clicking the selected one keeps it (only an automatic batch criterion leaves both clear,
  // which is why the two are not left to Qt's own exclusivity).
  ui::connectGuarded(ui_.RBDataProducao, &QRadioButton::clicked, this, [this](bool) {
    ui_.RBDataProducao->setChecked(true);
    ui_.RbDataValidade->setChecked(false);
    AjustaColunasCriterio();
  });
  ui::connectGuarded(ui_.RbDataValidade, &QRadioButton::clicked, this, [this](bool) {
    ui_.RbDataValidade->setChecked(true);
    ui_.RBDataProducao->setChecked(false);
    AjustaColunasCriterio();
  });
  ui::connectGuarded(ui_.B_Adiciona, &QPushButton::clicked, this, [this](auto&&...) { b_adicionaClick(); });
  ui::connectGuarded(ui_.B_Altera, &QPushButton::clicked, this, [this](auto&&...) { b_alteraClick(); });
  ui::connectGuarded(ui_.B_Exclui, &QPushButton::clicked, this, [this](auto&&...) { B_ExcluiClick(); });
  ui::connectGuarded(&tela.b_OrdemVenda(), &QToolButton::clicked, this, [this](auto&&...) { b_OrdemVendaClick(); });
  ui::connectGuarded(&tela.btnDestinoAbate(), &QToolButton::clicked, this, [this](auto&&...) { btnDestinoAbateClick(); });
  ui_.DBCheckBox2->onChange = [this](QWidget*) { DBCheckBox2Click(); };
  tela.DBEdit9().onExit = [this](QWidget*) { DBEdit9Exit(); };
  tela.dbedtDestinoAbate().onExit = [this](QWidget*) { dbedtDestinoAbateExit(); };
  // The screen's key handler is copied before it is replaced and still gets the keys not handled
  // here. F3 opens the search of the edit it was pressed in; if that search button is disabled,
  // the key goes on to the earlier handler.
  auto teclas = tela.onKeyDown;
  tela.onKeyDown = [this, teclas](QWidget* alvo, QKeyEvent* e, bool& tratado) {
    if (e->key() == Qt::Key_F3 && alvo == &tela_.DBEdit9() && tela_.b_OrdemVenda().isEnabled()) {
      b_OrdemVendaClick();
      tratado = true;
    } else if (e->key() == Qt::Key_F3 && alvo == &tela_.dbedtDestinoAbate() && tela_.btnDestinoAbate().isEnabled()) {
      btnDestinoAbateClick();
      tratado = true;
    } else if (teclas) {
      teclas(alvo, e, tratado);
    }
  };
  // Left for the screen to call when the criteria of its current item must be read. The list is
  // opened first because the radio buttons are set from its current row.
  tela.carregaCriterios = [this] {
    AbreCriterioExpedicao();
    AtualizaCriterio();
  };
  // Disables the controls that change criteria and the day's production switch. The grid stays
  // enabled, so the criteria can still be looked at.
  tela.travaCriterios = [this] {
    for (QWidget* w : std::initializer_list<QWidget*>{ui_.DBCheckBox1, ui_.B_Adiciona, ui_.B_Altera, ui_.B_Exclui})
      w->setEnabled(false);
  };
}

// The dataset is looked up at each call and not kept, so a change of dataset in the screen's data
// source is followed. One must be assigned, since the pointer is dereferenced unchecked.
db::Dataset& CriteriosItem::item() { return *tela_.DS_Item.dataset(); }

// Reads the list again for the item on which the screen stands. The query is closed first so that
// the new key takes effect on opening. Radio buttons and columns are not touched here, so callers
// follow with AtualizaCriterio.
void CriteriosItem::AbreCriterioExpedicao() {
  Q_CriterioExpedicao.close();
  Q_CriterioExpedicao.paramByName("SEQUENCIAL_ITEM_PEDIDO").setValue(item().fieldByName("SEQUENCIAL_ITEM_PEDIDO").value());
  Q_CriterioExpedicao.open();
}

// The count comes from the database by the item's key, not from the values on screen. Quantities
// typed but not saved are not seen, which is why the callers run gravaItemAntes first.
double CriteriosItem::quantidadeComposicao() {
  Q_PesoComposicao.close();
  Q_PesoComposicao.paramByName("sequencial_item_pedido").setValue(item().fieldByName("SEQUENCIAL_ITEM_PEDIDO").value());
  Q_PesoComposicao.open();
  return Q_PesoComposicao.fieldByName("QUANTIDADE").asFloat();
}

// Brings the radio buttons in line with the list. An empty list frees them and keeps the last
// choice. With a criterion present they are locked and show the kind of the current row, so a new
// criterion takes the same kind as that row.
void CriteriosItem::AtualizaCriterio() {
  if (Q_CriterioExpedicao.isEmpty()) {
    ui_.RBDataProducao->setEnabled(true);
    ui_.RbDataValidade->setEnabled(true);
  } else {
    ui_.RBDataProducao->setEnabled(false);
    ui_.RbDataValidade->setEnabled(false);
    const std::string criterio = Q_CriterioExpedicao.fieldByName("CRITERIO").asString();
    // P marks production date and V expiry date. Any other value, such as the L of a batch, leaves
    // both clear, and the rest of the class reads two clear buttons as batch mode.
    ui_.RBDataProducao->setChecked(criterio == "P");
    ui_.RbDataValidade->setChecked(criterio == "V");
  }
  AjustaColunasCriterio();
}

void CriteriosItem::AjustaColunasCriterio() {
  const bool datas = ui_.RBDataProducao->isChecked() || ui_.RbDataValidade->isChecked();
  for (int i = 0; i < 3 && i < ui_.DBGrid1->columnCount(); ++i) {
    // The column is taken as a copy, so it has to be put back with setColumn for the change to
    // show.
    ui::GridColumn c = ui_.DBGrid1->column(i);
    c.visible = i < 2 ? datas : !datas;
    ui_.DBGrid1->setColumn(i, c);
  }
}

// Saves a pending edit of the item, because the composition count and the criteria work from the
// stored item. If the save leaves edit state, the item is put back into it so that the user can go
// on typing. An item that was not being edited is left alone.
void CriteriosItem::gravaItemAntes() {
  db::Dataset& q = item();
  if (q.isEditing()) {
    tela_.Grava();
    if (!q.isEditing()) q.edit();
  }
}

void CriteriosItem::b_adicionaClick() {
  // An item tied to a FIFO campaign is refused before anything is saved or opened.
  if (item().fieldByName("ID_CAMPANHA_FIFO").asFloat() != 0) {
    ui::prompts().message(ui::MsgKind::Warning,
                          QStringLiteral("Para a campanha FIFO o critério de Expedição será incluido automaticamente!"),
                          ui::MsgButtons::Yes);
    ui::silentAbort();
  }
  // The kind of criterion is fixed here from the radio buttons; the dialog does not change panels
  // while it is open.
  auto d = std::make_unique<TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao>(
      DS_CriterioExpedicao, ui_.RBDataProducao->isChecked() || ui_.RbDataValidade->isChecked(), &tela_);
  gravaItemAntes();
  // Marks an insertion, so the before-post check ignores a peso_anterior left by an earlier
  // change.
  tela_.situacao_alteracao = 0;
  // Must follow gravaItemAntes: read earlier, the limit would come from the quantity before the
  // edit.
  tela_.quantidade_pedido = quantidadeComposicao();
  dialogo = d.get();
  // Clears the dialogo pointer on every way out, exceptions included. Being declared after the
  // dialog it is destroyed first, so the pointer is never left aimed at a deleted dialog.
  struct Solta {
    CriteriosItem& c;
    ~Solta() { c.dialogo = nullptr; }
  } solta{*this};
  d->NovoRegistro(Q_CriterioExpedicao);
  // Reads the list back from the database after the dialog, then sets the radio buttons from what
  // was really stored.
  AbreCriterioExpedicao();
  AtualizaCriterio();
}

void CriteriosItem::b_alteraClick() {
  if (Q_CriterioExpedicao.isEmpty()) return;
  // Criteria flagged as automatic are closed to changes by hand; B_ExcluiClick applies the same
  // rule to deletion.
  if (Q_CriterioExpedicao.fieldByName("AUTOMATICO").asFloat() == 1) {
    ui::prompts().message(ui::MsgKind::Warning,
                          QStringLiteral("Critério de Expedição incluido automaticamente, não será possível Alterar !"),
                          ui::MsgButtons::Yes);
    ui::silentAbort();
  }
  auto d = std::make_unique<TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao>(
      DS_CriterioExpedicao, ui_.RBDataProducao->isChecked() || ui_.RbDataValidade->isChecked(), &tela_);
  gravaItemAntes();
  tela_.peso_anterior = static_cast<int>(std::trunc(Q_CriterioExpedicao.fieldByName("QUANTIDADE").asFloat()));
  // Tells the before-post check to take the old quantity out of the stored sum. The old quantity
  // is read before the dialog opens, since editing overwrites the field in the row.
  tela_.situacao_alteracao = 1;
  tela_.quantidade_pedido = quantidadeComposicao();
  dialogo = d.get();
  struct Solta {
    CriteriosItem& c;
    ~Solta() { c.dialogo = nullptr; }
  } solta{*this};
  d->AlteraRegistro(Q_CriterioExpedicao);
}

void CriteriosItem::B_ExcluiClick() {
  if (Q_CriterioExpedicao.isEmpty()) return;
  if (Q_CriterioExpedicao.fieldByName("AUTOMATICO").asFloat() == 1) {
    ui::prompts().message(ui::MsgKind::Warning,
                          QStringLiteral("Critério de Expedição incluido automaticamente, não será possível Excluir !"),
                          ui::MsgButtons::Yes);
    ui::silentAbort();
  }
  auto d = std::make_unique<TF_DigitacaoPedidoDetalheProdutoCriterioExpedicao>(
      DS_CriterioExpedicao, ui_.RBDataProducao->isChecked() || ui_.RbDataValidade->isChecked(), &tela_);
  // Reads the list again however the deletion ends, so the grid shows what the database holds even
  // after a failure or a refusal. The destructor swallows exceptions because it may run while
  // another one is passing, and letting one out would end the program.
  struct Reabre {
    CriteriosItem& c;
    ~Reabre() {
      try {
        c.AbreCriterioExpedicao();
        c.AtualizaCriterio();
      } catch (...) {
      }
    }
  } reabre{*this};
  d->ExcluiRegistro(Q_CriterioExpedicao, true, 0);
}

// Gives the new row its key and ties it to the item at once, before the user types anything.
void CriteriosItem::Q_CriterioExpedicaoAfterInsert() {
  Q_CriterioExpedicao.fieldByName("ID_CRITERIO_EXPEDICAO").setAsFloat(common::ProximoSequencial("Varno_Ven.SQ_Criterio_Expedicao"));
  Q_CriterioExpedicao.fieldByName("SEQUENCIAL_ITEM_PEDIDO").setValue(item().fieldByName("SEQUENCIAL_ITEM_PEDIDO").value());
}

// Completes the row and applies the quantity limit. The fields are filled before the early return
// for items not counted in units, because those need the kind and the cleared columns too.
void CriteriosItem::Q_CriterioExpedicaoBeforePost() {
  db::Dataset& c = Q_CriterioExpedicao;
  c.fieldByName("USUARIO_CRIACAO").setAsString(common::RetornaUsuario());
  const bool datas = ui_.RBDataProducao->isChecked() || ui_.RbDataValidade->isChecked();
  // The fields of the other kind are emptied, so a row does not carry both a period and a batch
  // number.
  if (datas) c.fieldByName("NUMERO_LOTE").setValue(db::Value());
  else {
    c.fieldByName("DATA_INICIAL").setValue(db::Value());
    c.fieldByName("DATA_FINAL").setValue(db::Value());
  }
  c.fieldByName("CRITERIO")
      .setAsString(ui_.RBDataProducao->isChecked()   ? "P"
                   : ui_.RbDataValidade->isChecked() ? "V"
                                                     : "L");
  // The item reads "UN" until its screen shows it as "U".
  const std::string tipo = item().fieldByName("TIPO_UNIDADE_MEDIDA").asString();
  // The limit is counted in units; items with another unit type are stored without it.
  if (tipo != "U" && tipo != "UN") return;
  // The criteria of the item stored so far are counted under its order's lock (the save's
  // transaction holds it to the end): two desks adding criteria to one item take turns and
  // never pass its quantity together.
  db::exec(sql::kTravaPedidoDoItem, {{"SEQUENCIAL_ITEM_PEDIDO", item().fieldByName("SEQUENCIAL_ITEM_PEDIDO").value()}});
  const double gravada =
      db::scalar(sql::SomaCriterios, {{"SEQUENCIAL_ITEM_PEDIDO", item().fieldByName("SEQUENCIAL_ITEM_PEDIDO").value()}})
          .asFloat();
  // The limit and the flag were set by the button that opened the dialog. With 80 stored, a new
  // criterion of 30 and a limit of 100, the total of 110 is refused and the abort stops the post.
  if (const auto r = recusaQuantidadeCriterio(gravada, tela_.peso_anterior, c.fieldByName("QUANTIDADE").asFloat(),
                                              tela_.quantidade_pedido, tela_.situacao_alteracao == 1)) {
    ui::mostraRecusa(*r);
    ui::silentAbort();
  }
}

// Switches the sales order's edit, description and search button against the check box. An item
// already shipped is left untouched, controls included.
void CriteriosItem::DBCheckBox2Click() {
  db::Dataset& q = item();
  if (q.fieldByName("EXPEDIDO").asFloat() != 0) return;
  const bool desativa = ui_.DBCheckBox2->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{&tela_.DBEdit9(), ui_.DescOrdemVenda, &tela_.b_OrdemVenda()})
    w->setEnabled(!desativa);
  QPalette p = tela_.DBEdit9().palette();
  p.setColor(QPalette::Base, desativa ? QColor(0xF0, 0xF0, 0xF0) : QColor(Qt::white));
  tela_.DBEdit9().setPalette(p);
  // The sales order is cleared only while the item is being edited. Outside that state just the
  // controls change and the stored order stays.
  if (desativa && q.isEditing()) {
    q.fieldByName("ID_ORDEM_VENDA").setValue(db::Value());
    q.fieldByName("DESC_ORDEM_VENDA").setValue(db::Value());
  }
}

void CriteriosItem::b_OrdemVendaClick() {
  if (!tela_.b_OrdemVenda().isEnabled()) return;
  tela_.DBEdit9().setFocus();
  const QString texto =
      QString::fromStdString(sql::PesquisaOrdemVenda(static_cast<long long>(tela_.sequencial_produto)));
  // A screen without a search function gives null, which is handled like a search closed without a
  // choice: nothing changes.
  const db::Value v = tela_.pesquisa ? tela_.pesquisa(QStringLiteral("Pesquisa"), texto, 1, 2, 3) : db::Value();
  if (v.isNull()) return;
  db::Dataset& q = item();
  if (!q.isEditing()) q.edit();
  q.fieldByName("ID_ORDEM_VENDA").setValue(v);
  // Setting the field from code does not leave the edit, so the exit handler is called directly to
  // bring the description.
  DBEdit9Exit();
}

// Fills the description from the typed key, only during an edit, so merely passing through the
// field changes nothing. An empty key matches no row in SQL.
void CriteriosItem::DBEdit9Exit() {
  db::Dataset& q = item();
  if (!q.isEditing()) return;
  q.fieldByName("DESC_ORDEM_VENDA").setValue(
      db::scalar("SELECT DESCRICAO FROM VARNO_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA = :ID",
                 {{"ID", q.fieldByName("ID_ORDEM_VENDA").value()}}));
}

void CriteriosItem::btnDestinoAbateClick() {
  if (!tela_.btnDestinoAbate().isEnabled()) return;
  tela_.dbedtDestinoAbate().setFocus();
  const db::Value v =
      tela_.pesquisa ? tela_.pesquisa(QStringLiteral("Pesquisa"), QString::fromUtf8(sql::PesquisaDestinoAbate), 1, 2, 3)
                     : db::Value();
  if (v.isNull()) return;
  db::Dataset& q = item();
  if (!q.isEditing()) q.edit();
  q.fieldByName("ID_DESTINO_ABATE").setValue(v);
  dbedtDestinoAbateExit();
}

// Runs in every state of the item: a value that must change puts the item in edit state.
void CriteriosItem::dbedtDestinoAbateExit() {
  db::Dataset& q = item();
  // Writes only a value that differs. Leaving the field without a change therefore does not put
  // the item into edit state.
  const auto poe = [&q](const char* campo, const db::Value& v) {
    db::Field& f = q.fieldByName(campo);
    if (f.value() == v) return;
    if (!q.isEditing()) q.edit();
    f.setValue(v);
  };
  // An empty destination is allowed: the description is emptied with it and no lookup is made.
  if (q.fieldByName("ID_DESTINO_ABATE").isNull()) {
    poe("DESCRICAO_DESTINO_ABATE", db::Value());
    return;
  }
  // A null ATIVO counts as active, so a market is turned away only if it is missing or explicitly
  // marked otherwise.
  const db::Value d = db::scalar(
      "SELECT DESCRICAO FROM VARNO_PEC.DESTINO_ABATE WHERE ID_DESTINO_ABATE = :ID AND NVL(ATIVO,1) = 1 ",
      {{"ID", q.fieldByName("ID_DESTINO_ABATE").value()}});
  if (d.isNull()) {
    ui::prompts().warning(QStringLiteral("Destino Abate não cadastrado ou inativo!"));
    // Cleared before the abort, which ends the handler, so the rejected key does not remain in the
    // item.
    poe("ID_DESTINO_ABATE", db::Value());
    ui::silentAbort();
  }
  poe("DESCRICAO_DESTINO_ABATE", d);
}

}  // namespace varno::orderitems
