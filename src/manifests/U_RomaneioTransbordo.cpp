/*
 * Splits a master manifest's load into child manifests, each with its own carrier, vehicle, crew
 * and orders. ConfiguraTransbordo prepares the editor's child query (statements, defaults, checks)
 * and its list and buttons, and has to run before they are used. The buttons open a child form
 * that edits the current row of that same query, so editor and form share one dataset and the
 * checks sit in its beforePost. The form's field exits fill in names, plate and crew from the
 * codes typed. After a child is added, changed or deleted the editor's orders and weights are read
 * again.
 */
#include "manifests/U_RomaneioTransbordo.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/RotinasBanco.h"
#include "forms/C_EntryGrid2.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_RomaneioCampos.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "manifests/U_Romaneio_Detalhe_Sql.h"
#include "manifests/U_RomaneioTransbordo_Sql.h"
#include "manifests/U_TransbordoMover.h"
#include "platform/db/Transacao.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Prompts.h"

namespace varno::manifests {

// The child form last handed out by EditorTransbordo. The query's beforePost uses it to find the
// control to focus, and the form's destructor clears it.
TF_Romaneio_Detalhe_Transbordo* F_Romaneio_Detalhe_Transbordo = nullptr;

// Shown on leaving the carrier field, where it only warns, and returned as a refusal when the row
// is posted.
const QString kSemMetodoFreteTransbordo = QStringLiteral(
    "Atenção! É necessário configurar o Método de Cálculo Frete Transbordo para esta Transportadora! Verifique "
    "cadastro de Transportadora, aba Frete Venda!");

namespace {

using db::Value;

const QString kTransportadoraInativa = QStringLiteral(
    "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! ");
const QString kMotoristaInativo =
    QStringLiteral("Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
const QString kEntregadorInativo =
    QStringLiteral("Atenção! Esse Entregador encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");

QString qs(const std::string& s) { return QString::fromStdString(s); }

RecusaRomaneio recusa(const QString& texto, CampoRomaneio campo) {
  return RecusaRomaneio::de(ui::MsgKind::Error, texto, campo);
}

// What the editor keeps for its transshipment tab.
class AbaTransbordo : public QObject {
 public:
  // The editor owns this object as its Qt parent, so the update object outlives
  // ConfiguraTransbordo, which gives its address to the query.
  explicit AbaTransbordo(QObject* pai) : QObject(pai) { setObjectName(QStringLiteral("AbaTransbordo")); }
  db::UpdateSql Upd_RomaneioTransbordo;
  ui::DataGrid* grdTransbordo = nullptr;
};

// Text made only of blanks counts as empty too.
bool vazio(const db::Field& f) { return qs(f.asString()).trimmed().isEmpty(); }

// Whatever is not one of the two codes tested falls to Entregador2, so another crew column would
// need its own test here.
CampoRomaneio campoDoCodigo(const char* codigo) {
  const QLatin1String c(codigo);
  if (c == QLatin1String("CODIGO_MOTORISTA")) return CampoRomaneio::Motorista;
  if (c == QLatin1String("CODIGO_ENTREGADOR")) return CampoRomaneio::Entregador;
  return CampoRomaneio::Entregador2;
}

}  // namespace

// ------------------------------------------------------------------ rules

bool PossuiMetodoFreteTransbordo(double transportadora, double empresa) {
  // A null result counts as no method configured.
  return !db::scalar(
              kSqlMetodoFreteTransbordo,
              {{"T", Value(transportadora)}, {"E", Value(empresa)}})
              .isNull();
}

// Returns the first refusal found: carrier missing, no freight method, carrier inactive, then the
// crew in field order. The freight method depends on the row's own CODIGO_EMPRESA, so the company
// must be set before posting; onNewRecord does that for new children.
std::optional<RecusaRomaneio> ValidaRomaneioTransbordo(const db::Dataset& filho) {
  const db::Field& t = filho.fieldByName("SEQUENCIAL_TRANSPORTADORA");
  if (t.isNull() || vazio(t))
    return recusa(QStringLiteral("Atenção! É obrigatório informar uma transportadora!"), CampoRomaneio::Transportadora);
  const double transportadora = t.asFloat();
  if (!PossuiMetodoFreteTransbordo(transportadora, filho.fieldByName("CODIGO_EMPRESA").asFloat()))
    return recusa(kSemMetodoFreteTransbordo, CampoRomaneio::Transportadora);
  if (transportadora > 0) {
    // Only a carrier row read as inactive refuses here; a code that finds no row goes on to the
    // crew checks.
    const auto dados = LeTransportadora(transportadora);
    if (dados && !dados->ativa) return recusa(kTransportadoraInativa, CampoRomaneio::Transportadora);
  }
  struct Pessoa {
    const char* campo;
    const QString* mensagem;
    CampoRomaneio controle;
  };
  // Both delivery fields share one message; the control in each entry is what sends the focus to
  // the right one.
  for (const Pessoa& p : {Pessoa{"CODIGO_MOTORISTA", &kMotoristaInativo, CampoRomaneio::Motorista},
                          Pessoa{"CODIGO_ENTREGADOR", &kEntregadorInativo, CampoRomaneio::Entregador},
                          Pessoa{"CODIGO_ENTREGADOR2", &kEntregadorInativo, CampoRomaneio::Entregador2}}) {
    const db::Field& f = filho.fieldByName(p.campo);
    // The crew is optional: a null, zero or negative code is skipped, so a child can be posted
    // without a driver.
    if (f.isNull() || f.asFloat() <= 0) continue;
    // The call needs somewhere to put the name, but only the refusal counts here; funcionarioExit
    // is what shows the name.
    db::Value nome;
    if (auto r = VerificaFuncionario(f.value(), *p.mensagem, p.controle, nome)) return r;
  }
  return std::nullopt;
}

// ------------------------------------------------------------------ the editor's tab

void ReabreCargaTransbordo(TF_Romaneio_Detalhe& ed) {
  // Closing and opening runs the query again, so the editor shows the orders as the database holds
  // them now; the weights follow.
  ed.Q_Pedido.close();
  ed.Q_Pedido.open();
  ed.AbrePeso();
}

namespace {

// Change button and the editor's check box after the children list changed.
void estadoAposAlterar(TF_Romaneio_Detalhe& ed, bool alteraBotao) {
  // With children in the list, the split mark can be changed only when the master's
  // ALTERA_TRANSBORDO is above zero; without children it is free again.
  const bool filhos = !ed.Q_RomaneioTransbordo.isEmpty();
  if (filhos)
    ed.componentRef<QCheckBox>(QStringLiteral("chk_Transbordo"))
        .setEnabled(ed.Romaneio().fieldByName("ALTERA_TRANSBORDO").asFloat() > 0);
  else
    ed.componentRef<QCheckBox>(QStringLiteral("chk_Transbordo")).setEnabled(true);
  // A post passes true and a deletion false, so deleting a child leaves this button as it was.
  if (alteraBotao) ed.componentRef<QPushButton>(QStringLiteral("b_montagem")).setEnabled(filhos);
}

}  // namespace

// Call it once per editor, after the tab's widgets exist: they are looked up by name, and a second
// call would add the columns and connections again.
void ConfiguraTransbordo(TF_Romaneio_Detalhe& ed) {
  auto* a = new AbaTransbordo(&ed);
  db::Query& q = ed.Q_RomaneioTransbordo;
  q.sql() = sql::RomaneioTransbordo();
  // Changes wait in the query until applyUpdates sends them through the three statements below,
  // which is what lets a refused deletion be undone with cancelUpdates.
  q.setCachedUpdates(true);
  db::UpdateSql& u = a->Upd_RomaneioTransbordo;
  u.insertSql() = kSqlInsereTransbordo;
  u.modifySql() = kSqlAlteraTransbordo;
  u.deleteSql() = kSqlExcluiTransbordo;
  // A child another desk changed or deleted since the list read it is not overwritten.
  u.setCheckConflicts(true);
  q.setUpdateObject(&u);
  q.onNewRecord = [&ed](db::Dataset& d) {
    db::Dataset& r = ed.Romaneio();
    d.fieldByName("CODIGO_EMPRESA").setAsFloat(ed.Empresa());
    d.fieldByName("TRANSBORDO_CARGA").setAsFloat(1);
    // The region is copied only when positive; otherwise the child's region stays unset instead of
    // taking a zero.
    if (r.fieldByName("SEQUENCIAL_REGIAO_VENDA").asFloat() > 0)
      d.fieldByName("SEQUENCIAL_REGIAO_VENDA").setValue(r.fieldByName("SEQUENCIAL_REGIAO_VENDA").value());
    // This makes the row a child: it holds the master's own number, so the master needs that
    // number before a child is started.
    d.fieldByName("SEQUENCIAL_ROMANEIO_MESTRE").setValue(r.fieldByName("SEQUENCIAL_ROMANEIO").value());
    // Copied once, when the row is created; this handler does not carry later changes of the
    // master to its children.
    for (const char* c : {"DATA", "DATA_SAIDA", "FRETE", "TIPO_TRANSPORTE", "EXPEDIDO", "LIBERADO"})
      d.fieldByName(c).setValue(r.fieldByName(c).value());
    // The number is taken when the row starts, not when it is saved, so the form can show it at
    // once. A child given up before posting leaves its number unused.
    d.fieldByName("SEQUENCIAL_ROMANEIO").setAsFloat(common::ProximoSequencial("VARNO_VEN.SQ_ROMANEIO"));
  };
  // The checks run whichever form posts the child row.
  q.beforePost = [](db::Dataset& d) {
    if (auto r = ValidaRomaneioTransbordo(d)) {
      ui::mostraRecusa(*r);
      // The row can be posted while the child form is hidden or not yet built, so focus moves only
      // when the form is visible and has a control for the refused field.
      if (F_Romaneio_Detalhe_Transbordo && F_Romaneio_Detalhe_Transbordo->isVisible())
        if (QWidget* w = F_Romaneio_Detalhe_Transbordo->controle(r->foco)) w->setFocus();
      // The abort is what stops the post; showing the refusal alone would let it go on.
      ui::silentAbort();
    }
  };
  q.afterPost = [&ed](db::Dataset& d) {
    // The list now holds at least this child, so the change button becomes usable.
    estadoAposAlterar(ed, true);
    common::InsereClausulaIn(1, Value(d.fieldByName("SEQUENCIAL_ROMANEIO").asFloat()));
  };

  // The list (its columns here) and its buttons, laid out by the tab's form.
  a->grdTransbordo = &ed.componentRef<ui::DataGrid>(QStringLiteral("grdTransbordo"));
  // The list only shows and selects; a child is changed in its own form.
  a->grdTransbordo->setReadOnly(true);
  a->grdTransbordo->setRowSelect(true);
  for (auto [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
           {"SEQUENCIAL_ROMANEIO", "Romaneio"},
           {"SEQUENCIAL_TRANSPORTADORA", "Transportadora"},
           {"RAZAO_SOCIAL_TRANSPORTADORA", "Razão Social Transportadora"},
           {"CODIGO_VEICULO", "Veículo"},
           {"VEICULO_DESCRICAO", "Descrição Veículo"},
           {"PLACA_VEICULO", "Placa"},
           {"CODIGO_MOTORISTA", "Motorista"},
           {"MOTORISTA_NOME", "Nome Motorista"},
           {"CODIGO_ENTREGADOR", "Entregador"},
           {"ENTREGADOR_NOME", "Nome Entregador"}}) {
    ui::GridColumn c;
    c.fieldName = QString::fromLatin1(campo);
    // The titles carry accents and are read as UTF-8; the column names above are plain ASCII.
    c.title = QString::fromUtf8(titulo);
    c.readOnly = true;
    a->grdTransbordo->addColumn(c);
  }
  // Keep the guarded connection for these handlers: they can throw, as ExcluiRomaneioTransbordo
  // does after a refused deletion, and Qt does not support exceptions leaving a slot.
  ui::connectGuarded(&ed.componentRef<QPushButton>(QStringLiteral("b_incluitransbordo")), &QPushButton::clicked, &ed,
                     [&ed](auto&&...) { IncluiRomaneioTransbordo(ed); });
  ui::connectGuarded(&ed.componentRef<QPushButton>(QStringLiteral("b_excluitransbordo")), &QPushButton::clicked, &ed,
                     [&ed](auto&&...) { ExcluiRomaneioTransbordo(ed); });
  ui::connectGuarded(&ed.componentRef<QPushButton>(QStringLiteral("b_montagem")), &QPushButton::clicked, &ed,
                     [&ed](auto&&...) { AlteraRomaneioTransbordo(ed); });
  ui::connectGuarded(&ed.componentRef<QCheckBox>(QStringLiteral("chk_Transbordo")), &QCheckBox::clicked, &ed,
                     [&ed](auto&&...) { TransbordoCargaClick(ed); });
}

// Works only from the box's present state, so it can also be called directly after code sets the
// box, since setChecked does not emit clicked.
void TransbordoCargaClick(TF_Romaneio_Detalhe& ed) {
  // A split load is a master itself: it takes no master manifest.
  const bool marcado = ed.componentRef<QCheckBox>(QStringLiteral("chk_Transbordo")).isChecked();
  auto& abas = ed.componentRef<QTabWidget>(QStringLiteral("PageControl1"));
  // The tab is hidden, not removed, so it keeps its index and its widgets can still be found by
  // name.
  abas.setTabVisible(abas.indexOf(&ed.componentRef<QWidget>(QStringLiteral("TabTransbordo"))), marcado);
  ed.componentRef<QWidget>(QStringLiteral("edtRomaneioMestre")).setEnabled(!marcado);
  ed.componentRef<QWidget>(QStringLiteral("b_romaneio_mestre")).setEnabled(!marcado);
}

// Each editor has one child form, built on first use and reused afterwards, so flags and enabled
// state carry over from the last opening and callers must set them again. The global is set on
// each call, to point at the form of the editor in use.
TF_Romaneio_Detalhe_Transbordo& EditorTransbordo(TF_Romaneio_Detalhe& ed) {
  auto* f = ed.findChild<TF_Romaneio_Detalhe_Transbordo*>(QString(), Qt::FindDirectChildrenOnly);
  if (!f) f = new TF_Romaneio_Detalhe_Transbordo(ed);
  F_Romaneio_Detalhe_Transbordo = f;
  return *f;
}

void IncluiRomaneioTransbordo(TF_Romaneio_Detalhe& ed) {
  // The master is saved before the child starts, because the child refers to it by number; Altera
  // then puts the editor back in edit. If the save throws, no child is started.
  ed.Grava();
  ed.Altera();
  TF_Romaneio_Detalhe_Transbordo& f = EditorTransbordo(ed);
  // Both values must be set before the form opens: FormShow and DBEdit2Exit read them to tell a
  // new child from an old one and a changed carrier from the same one.
  f.novo = true;
  f.old_transportadora = 0;
  // The reused form may still be read-only from an earlier AlteraRomaneioTransbordo.
  f.Habilita(true);
  // Reads the load again on every way out of the function, including when NovoRegistro throws.
  struct Reabre {
    TF_Romaneio_Detalhe& ed;
    ~Reabre() {
      try {
        // Destructors are noexcept by default, so an error escaping from here would end the
        // program; it is dropped instead.
        ReabreCargaTransbordo(ed);
      } catch (...) {
      }
    }
  } reabre{ed};
  f.NovoRegistro(ed.Q_RomaneioTransbordo);
}

void AlteraRomaneioTransbordo(TF_Romaneio_Detalhe& ed) {
  // An empty list has no current row to open, so the call does nothing and says nothing.
  if (ed.Q_RomaneioTransbordo.isEmpty()) return;
  TF_Romaneio_Detalhe_Transbordo& f = EditorTransbordo(ed);
  f.novo = false;
  db::Dataset& r = ed.Romaneio();
  // Read-only only when SEQUENCIAL_NOTA_SAIDA is 1 and ALTERA_TRANSBORDO is 0. For example 1 and 0
  // opens for viewing, while 1 and 1, or 0 and 0, opens for editing.
  const bool editavel =
      r.fieldByName("SEQUENCIAL_NOTA_SAIDA").asFloat() != 1 || r.fieldByName("ALTERA_TRANSBORDO").asFloat() != 0;
  f.Habilita(editavel);
  // The same reload on every way out as in IncluiRomaneioTransbordo, done also when the child was
  // only viewed.
  struct Reabre {
    TF_Romaneio_Detalhe& ed;
    ~Reabre() {
      try {
        ReabreCargaTransbordo(ed);
      } catch (...) {
      }
    }
  } reabre{ed};
  f.AlteraRegistro(ed.Q_RomaneioTransbordo);
}

void ExcluiRomaneioTransbordo(TF_Romaneio_Detalhe& ed) {
  db::Query& q = ed.Q_RomaneioTransbordo;
  if (q.active() && !q.isEmpty()) {
    // Asked first: the child goes at once, without the parent's save.
    // The record editors' own question.
    if (ui::prompts().message(ui::MsgKind::Confirmation, QStringLiteral("Deseja excluir registro?"),
                              ui::MsgButtons::YesNo) != ui::mrYes)
      return;
    try {
      // The order matters. remove takes the row out of the cached list, applyUpdates sends the
      // deletion inside the transaction, and commitUpdates forgets the cached change only after
      // the commit. Until then cancelUpdates can still bring the row back.
      db::Transacao t(q.connection());
      q.remove();
      q.applyUpdates();
      t.commit();
      q.commitUpdates();
    } catch (...) {
      // Refused by the server (orders still on the child): the row comes back to the list.
      q.cancelUpdates();
      ReabreCargaTransbordo(ed);
      // Thrown again so that the server's reason is not lost and the steps for a successful
      // deletion below are skipped.
      throw;
    }
    estadoAposAlterar(ed, false);
  } else {
    ui::prompts().warning(QStringLiteral("Não existe nenhum registro para ser excluído!"),
                          QStringLiteral(".:: Advertência ::."));
  }
  // Reached after a deletion and after the warning, but not when the question is answered no.
  ReabreCargaTransbordo(ed);
}

// ------------------------------------------------------------------ child editor

TF_Romaneio_Detalhe_Transbordo::TF_Romaneio_Detalhe_Transbordo(TF_Romaneio_Detalhe& editor)
    : forms::TF_DetailGrid2(&editor), editor_(editor) {
  setObjectName(QStringLiteral("F_Romaneio_Detalhe_Transbordo"));
  setWindowTitle(QStringLiteral("Detalhes Romaneio Transbordo"));
  Q_Pedido.setName("Q_Pedido");
  Q_Pedido.sql() = sql::PedidoTransbordo();
  Q_Peso.setName("Q_Peso");
  Q_Peso.sql() = sql::PesoTransbordo();
  // The builders run in this order because each needs what came before: the tabs need
  // PageControl1, and ligaSaidas and ligaPesquisas use the edits and buttons the tabs create.
  montaNumero();
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  formLayout()->addWidget(PageControl1, 1);
  montaAbaGeral();
  montaAbaCarga();
  mover = new TF_Romaneio_Detalhe_Pedido_Transbordo(*this);
  F_Romaneio_Detalhe_Pedido_Transbordo = mover;
  ligaSaidas();
  ligaPesquisas();
  onShow = [this] { FormShow(); };
  FirstTabField = DBEdit2;
  // Opens wide enough for the names and the load's columns, within a 1366x768 screen.
  resize(QSize(760, 560).expandedTo(minimumSizeHint()).boundedTo(QSize(1366, 728)));
}

// The child's number over the tabs, never typed.
void TF_Romaneio_Detalhe_Transbordo::montaNumero() {
  // Bound to the editor's data source, so the form follows the current row of the editor's list
  // and has no copy to keep in step.
  ui::DataSource* ds = &editor_.DS_RomaneioTransbordo;
  auto* topo = new QHBoxLayout;
  topo->setContentsMargins(8, 6, 8, 6);
  topo->setSpacing(8);
  topo->addWidget(new QLabel(QStringLiteral("Número"), this));
  edtNumero = new ui::DbEdit(ds, QStringLiteral("SEQUENCIAL_ROMANEIO"), this);
  edtNumero->setObjectName(QStringLiteral("edtNumero"));
  edtNumero->setReadOnly(true);
  edtNumero->setFocusPolicy(Qt::NoFocus);
  topo->addWidget(edtNumero);
  topo->addStretch(1);
  formLayout()->addLayout(topo);
}

// "Geral": carrier, vehicle and crew, each a code with its search button and its name; plate and notes.
void TF_Romaneio_Detalhe_Transbordo::montaAbaGeral() {
  ui::DataSource* ds = &editor_.DS_RomaneioTransbordo;
  TabGeral = new QWidget(PageControl1);
  auto* g = new QGridLayout(TabGeral);
  int linha = 0;
  // Adds one row to the grid: label, code box, then a search button and a read-only name when
  // their pointers are given. Button and name come back through those pointers, and the code box
  // is the return value.
  auto campo = [&](const char* nomeEdit, const char* field, const char* rotulo, QToolButton** botao,
                   const char* nomeBotao, ui::DbEdit** descricao, const char* campoDescricao) {
    g->addWidget(new QLabel(QString::fromUtf8(rotulo), TabGeral), linha, 0);
    auto* e = new ui::DbEdit(ds, QString::fromLatin1(field), TabGeral);
    e->setObjectName(QString::fromLatin1(nomeEdit));
    e->setMaximumWidth(90);
    g->addWidget(e, linha, 1);
    if (botao) {
      *botao = new QToolButton(TabGeral);
      (*botao)->setObjectName(QString::fromLatin1(nomeBotao));
      (*botao)->setText(QStringLiteral("..."));
      g->addWidget(*botao, linha, 2);
    }
    if (descricao) {
      *descricao = new ui::DbEdit(ds, QString::fromLatin1(campoDescricao), TabGeral);
      (*descricao)->setReadOnly(true);
      (*descricao)->setFocusPolicy(Qt::NoFocus);
      // Names and vehicle descriptions show whole (the longest run to about 40 characters).
      (*descricao)->setMinimumWidth((*descricao)->fontMetrics().averageCharWidth() * 40 + 12);
      g->addWidget(*descricao, linha, 3);
    }
    // Each call takes the next row, so the order of the calls below is the order on screen.
    ++linha;
    return e;
  };
  DBEdit2 = campo("DBEdit2", "SEQUENCIAL_TRANSPORTADORA", "Transportadora", &b_transportadora, "b_transportadora",
                  &edtRazaoSocial, "RAZAO_SOCIAL_TRANSPORTADORA");
  edtVeiculo = campo("edtVeiculo", "CODIGO_VEICULO", "Veículo", &b_veiculo, "b_veiculo", &edtVeiculoDescricao,
                     "VEICULO_DESCRICAO");
  edtMotorista = campo("edtMotorista", "CODIGO_MOTORISTA", "Motorista", &b_motorista, "b_motorista",
                       &edtMotoristaNome, "MOTORISTA_NOME");
  edtEntregador = campo("edtEntregador", "CODIGO_ENTREGADOR", "Entregador 1", &b_entregador, "b_entregador",
                        &edtEntregadorNome, "ENTREGADOR_NOME");
  edtEntregador2 = campo("edtEntregador2", "CODIGO_ENTREGADOR2", "Entregador 2", &b_entregador2, "b_entregador2",
                         &edtEntregadorNome2, "ENTREGADOR_NOME2");
  g->addWidget(new QLabel(QStringLiteral("Placa Veículo / UF"), TabGeral), linha, 0);
  edtPlaca = new ui::DbEdit(ds, QStringLiteral("PLACA_VEICULO"), TabGeral);
  edtPlaca->setObjectName(QStringLiteral("edtPlaca"));
  edtPlaca->setCharCase(ui::DbEdit::CharCase::Upper);
  edtUF = new ui::DbEdit(ds, QStringLiteral("UF_PLACA"), TabGeral);
  edtUF->setObjectName(QStringLiteral("edtUF"));
  edtUF->setCharCase(ui::DbEdit::CharCase::Upper);
  edtUF->setMaximumWidth(40);
  auto* placa = new QHBoxLayout;
  placa->addWidget(edtPlaca);
  placa->addWidget(edtUF);
  g->addLayout(placa, linha++, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Observações"), TabGeral), linha, 0);
  DBMemo1 = new ui::DbMemo(ds, QStringLiteral("OBSERVACOES"), TabGeral);
  DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
  g->addWidget(DBMemo1, linha++, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Observações Nota"), TabGeral), linha, 0);
  DBMemo2 = new ui::DbMemo(ds, QStringLiteral("OBSERVACAO_NOTA_GERAL"), TabGeral);
  DBMemo2->setObjectName(QStringLiteral("DBMemo2"));
  // The hint comes from the editor's box of the same name, so that box must exist before this form
  // is built.
  DBMemo2->setToolTip(editor_.componentRef<QWidget>(QStringLiteral("DBMemo2")).toolTip());
  g->addWidget(DBMemo2, linha++, 1, 1, 3);
  // Only the column of names grows with the window; the code boxes stay within 90 pixels.
  g->setColumnStretch(3, 1);
  PageControl1->addTab(TabGeral, QStringLiteral("G&eral"));
}

// "Carga": the child's own orders, read only, with the assembly button and the totals.
void TF_Romaneio_Detalhe_Transbordo::montaAbaCarga() {
  TabCarga = new QWidget(PageControl1);
  auto* lc = new QVBoxLayout(TabCarga);
  auto* barra = new QHBoxLayout;
  B_Montagem = new QPushButton(QStringLiteral("&Montagem"), TabCarga);
  B_Montagem->setObjectName(QStringLiteral("B_Montagem"));
  barra->addWidget(B_Montagem);
  lblTotais = new QLabel(TabCarga);
  lblTotais->setObjectName(QStringLiteral("lblTotais"));
  barra->addWidget(lblTotais, 1);
  lc->addLayout(barra);
  grdCarga = new ui::DataGrid(TabCarga);
  grdCarga->setObjectName(QStringLiteral("grdCarga"));
  // This is the form's own order list, filled by AbrePedidoPeso for the child's number; the
  // editor's Q_Pedido is a separate query.
  grdCarga->setDataSource(&DS_Pedido);
  grdCarga->setReadOnly(true);
  grdCarga->setRowSelect(true);
  for (auto [c, t] : std::initializer_list<std::pair<const char*, const char*>>{{"NUMERO_PEDIDO", "Pedido"},
                                                                                {"CGC", "CNPJ"},
                                                                                {"NOME_FANTAZIA", "Fantasia"},
                                                                                {"RAZAO_SOCIAL", "Cliente"},
                                                                                {"VALOR_PEDIDO", "Valor Total"},
                                                                                {"CODIGO_REPRESENTANTE", "Agente"}}) {
    ui::GridColumn col;
    col.fieldName = QString::fromLatin1(c);
    col.title = QString::fromUtf8(t);
    col.readOnly = true;
    grdCarga->addColumn(col);
  }
  grdCarga->onTitleClick = [this](int coluna) { forms::OrdenaPorColuna(grdCarga, coluna); };
  auto* detalhes = new QAction(QStringLiteral("&Detalhes"), this);
  detalhes->setObjectName(QStringLiteral("Detalhes1"));
  detalhes->setShortcut(QKeySequence(Qt::Key_Return));
  // Limits the Return key to the grid and its children, so pressing it in another field of the
  // form does not open the assembly.
  detalhes->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  grdCarga->setContextMenuPolicy(Qt::ActionsContextMenu);
  grdCarga->addAction(detalhes);
  ui::connectGuarded(detalhes, &QAction::triggered, this, [this](auto&&...) {
    // The shortcut does not pass through the button, so the button's state is tested here; without
    // this a child opened read-only could still be assembled.
    if (B_Montagem->isEnabled()) B_MontagemClick();
  });
  lc->addWidget(grdCarga, 1);
  PageControl1->addTab(TabCarga, QStringLiteral("&Carga"));
}

// The three crew fields share funcionarioExit and differ only in their columns and message.
void TF_Romaneio_Detalhe_Transbordo::ligaSaidas() {
  DBEdit2->onExit = [this](QWidget*) { DBEdit2Exit(); };
  edtVeiculo->onExit = [this](QWidget*) { edtVeiculoExit(); };
  edtMotorista->onExit = [this](QWidget*) {
    funcionarioExit("CODIGO_MOTORISTA", "MOTORISTA_NOME", kMotoristaInativo);
  };
  edtEntregador->onExit = [this](QWidget*) {
    funcionarioExit("CODIGO_ENTREGADOR", "ENTREGADOR_NOME", kEntregadorInativo);
  };
  edtEntregador2->onExit = [this](QWidget*) {
    funcionarioExit("CODIGO_ENTREGADOR2", "ENTREGADOR_NOME2", kEntregadorInativo);
  };
  ui::connectGuarded(B_Montagem, &QPushButton::clicked, this, [this](auto&&...) { B_MontagemClick(); });
  ui::connectGuarded(grdCarga, &ui::DataGrid::cellDoubleClicked, this, [this](int, int) {
    // The same test as for the shortcut, since a double click does not pass through the button
    // either.
    if (B_Montagem->isEnabled()) B_MontagemClick();
  });
}

// Searches through the editor's search service, from the buttons and from F3.
void TF_Romaneio_Detalhe_Transbordo::ligaPesquisas() {
  // Connects one search button. The inner lambda captures by value because it runs long after this
  // function and its local texts are gone.
  auto pesquisa = [this](QToolButton* b, const char* campoCodigo, const QString& texto, int resultado,
                         PesquisaCampo::Dialogo d, ui::DbEdit* edit) {
    const QString c = QString::fromLatin1(campoCodigo);
    ui::connectGuarded(b, &QToolButton::clicked, this, [this, c, texto, resultado, d, edit](auto&&...) {
      // The search service is optional; without one the buttons do nothing.
      if (!editor_.servicos().pesquisa) return;
      PesquisaCampo p{c, d, texto, resultado, 1, {}};
      const db::Value v = editor_.servicos().pesquisa(editor_, p);
      // A null answer leaves the row untouched, without even putting it in edit.
      if (v.isNull()) return;
      db::Dataset& f = Filho();
      // The edit state is needed for the value and for the exit handler below, which returns at
      // once when the row is not being edited.
      if (!f.isEditing()) f.edit();
      f.fieldByName(c.toStdString()).setValue(v);
      // Setting the field from code does not count as leaving the control, so the exit is run by
      // hand to give a chosen code the same checks and fills as a typed one.
      if (edit && edit->onExit) edit->onExit(edit);
    });
  };
  using D = PesquisaCampo::Dialogo;
  pesquisa(b_transportadora, "SEQUENCIAL_TRANSPORTADORA",
           QString::fromUtf8(kSqlPesquisaTransportadoraTransbordo),
           2, D::Global, DBEdit2);
  pesquisa(b_veiculo, "CODIGO_VEICULO",
           QString::fromUtf8(kSqlPesquisaVeiculoTransbordo),
           2, D::Global5, edtVeiculo);
  const QString funcionarios = QString::fromUtf8(kSqlPesquisaFuncionario);
  pesquisa(b_motorista, "CODIGO_MOTORISTA", funcionarios, 2, D::Global, edtMotorista);
  pesquisa(b_entregador, "CODIGO_ENTREGADOR", funcionarios, 2, D::Global, edtEntregador);
  pesquisa(b_entregador2, "CODIGO_ENTREGADOR2",
           QString::fromUtf8(kSqlPesquisaFuncionarioTransbordo),
           2, D::Global, edtEntregador2);
  // F3 runs the field's search whether or not its button is enabled.
  onF3 = [this](QWidget* alvo) {
    const std::pair<QWidget*, QToolButton*> pares[] = {{DBEdit2, b_transportadora},
                                                       {edtVeiculo, b_veiculo},
                                                       {edtMotorista, b_motorista},
                                                       {edtEntregador, b_entregador},
                                                       {edtEntregador2, b_entregador2}};
    // clicked is emitted directly because click() does nothing on a disabled button.
    for (const auto& [edit, botao] : pares)
      if (alvo == edit) emit botao->clicked();
  };
}

// Each global is cleared only if it still points to this form's object, as another editor's form
// may have replaced it. Left as it was, the pointer read in beforePost would dangle.
TF_Romaneio_Detalhe_Transbordo::~TF_Romaneio_Detalhe_Transbordo() {
  if (F_Romaneio_Detalhe_Pedido_Transbordo == mover) F_Romaneio_Detalhe_Pedido_Transbordo = nullptr;
  if (F_Romaneio_Detalhe_Transbordo == this) F_Romaneio_Detalhe_Transbordo = nullptr;
}

// The row being edited belongs to the editor's query, so a change made here shows in the editor's
// list as well.
db::Dataset& TF_Romaneio_Detalhe_Transbordo::Filho() const { return editor_.Q_RomaneioTransbordo; }

// The first loop reaches every edit box, the names and the number included, so the last loop has
// to come after it to make those read-only again.
void TF_Romaneio_Detalhe_Transbordo::Habilita(bool editavel) {
  // Edit boxes stay enabled read-only (their text can be copied); the rest is disabled.
  for (ui::DbEdit* e : findChildren<ui::DbEdit*>()) e->setReadOnly(!editavel);
  for (ui::DbMemo* m : {DBMemo1, DBMemo2}) m->setEnabled(editavel);
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{b_transportadora, b_veiculo, b_motorista,
                                                                    b_entregador, b_entregador2, B_Montagem, B_Grava,
                                                                    B_Novo})
    b->setEnabled(editavel);
  // Descriptions and the number are never typed; leaving stays possible.
  for (ui::DbEdit* e : {edtNumero, edtRazaoSocial, edtVeiculoDescricao, edtMotoristaNome, edtEntregadorNome,
                        edtEntregadorNome2})
    e->setReadOnly(true);
  B_Sair->setEnabled(true);
}

// Reads the child's orders and totals again from the row as it stands, posted or not. The weights
// depend on the vehicle, transport type and carrier as well as the number, so the exits of those
// codes call this after a change.
void TF_Romaneio_Detalhe_Transbordo::AbrePedidoPeso() {
  const db::Dataset& f = Filho();
  Q_Pedido.close();
  Q_Pedido.paramByName("SEQUENCIAL_ROMANEIO").setValue(f.fieldByName("SEQUENCIAL_ROMANEIO").value());
  Q_Pedido.open();
  Q_Peso.close();
  Q_Peso.paramByName("SEQUENCIAL_ROMANEIO").setValue(f.fieldByName("SEQUENCIAL_ROMANEIO").value());
  Q_Peso.paramByName("CODIGO_VEICULO").setValue(f.fieldByName("CODIGO_VEICULO").value());
  Q_Peso.paramByName("TIPO_TRANSPORTE").setAsString(f.fieldByName("TIPO_TRANSPORTE").asString());
  Q_Peso.paramByName("SEQUENCIAL_TRANSPORTADORA").setValue(f.fieldByName("SEQUENCIAL_TRANSPORTADORA").value());
  Q_Peso.open();
  // The four texts go into one arg call, which replaces all the places in one pass, so a "%"
  // inside a value cannot be taken for a place.
  lblTotais->setText(QStringLiteral("Pedidos: %1   Valor: %2   Peso Bruto: %3   Peso Líquido: %4")
                         .arg(qs(Q_Peso.fieldByName("QUANTIDADE_TOTAL").displayText()),
                              qs(Q_Peso.fieldByName("VALOR_TOTAL").displayText()),
                              qs(Q_Peso.fieldByName("PESO_BRUTO").displayText()),
                              qs(Q_Peso.fieldByName("PESO_LIQUIDO").displayText())));
}

void TF_Romaneio_Detalhe_Transbordo::FormShow() {
  PageControl1->setCurrentWidget(TabGeral);
  DBEdit2->setFocus();
  TF_DetailGridBase::FormShow();
  // Keeps the carrier the row opened with, for DBEdit2Exit to compare; for a new child it stays at
  // the 0 set by IncluiRomaneioTransbordo.
  if (!novo) old_transportadora = Filho().fieldByName("SEQUENCIAL_TRANSPORTADORA").asFloat();
  AbrePedidoPeso();
}

// Fills the carrier's name, then decides whether the plate follows the carrier. An inactive
// carrier aborts, while a missing freight method only shows its message and ends the exit.
void TF_Romaneio_Detalhe_Transbordo::DBEdit2Exit() {
  db::Dataset& f = Filho();
  if (!f.isEditing()) return;
  const db::Field& t = f.fieldByName("SEQUENCIAL_TRANSPORTADORA");
  if (t.isNull() || vazio(t)) {
    // Emptying the code clears only the name; plate and totals keep their last values.
    f.fieldByName("RAZAO_SOCIAL_TRANSPORTADORA").clear();
    return;
  }
  const auto dados = LeTransportadora(t.asFloat());
  if (dados) {
    // Set before the refusal, so the name of the inactive carrier is in view beside the message.
    f.fieldByName("RAZAO_SOCIAL_TRANSPORTADORA").setValue(dados->razaoSocial);
    if (!dados->ativa) {
      ui::prompts().error(kTransportadoraInativa);
      ui::silentAbort();
    }
  } else {
    f.fieldByName("RAZAO_SOCIAL_TRANSPORTADORA").clear();
  }
  // Returning here leaves plate and totals as they were; the refusal itself comes from
  // ValidaRomaneioTransbordo when the row is posted.
  if (!PossuiMetodoFreteTransbordo(t.asFloat(), f.fieldByName("CODIGO_EMPRESA").asFloat())) {
    ui::prompts().error(kSemMetodoFreteTransbordo);
    return;
  }
  // The plate follows the carrier when it is blank, when the child is new, or when the carrier
  // differs from the one at opening. A child opened with carrier 12 and its own plate keeps that
  // plate on leaving 12, but takes the plate of 15 when 15 is typed.
  if (dados && (vazio(f.fieldByName("PLACA_VEICULO")) || novo || t.asFloat() != old_transportadora)) {
    f.fieldByName("PLACA_VEICULO").setValue(dados->placa);
    f.fieldByName("UF_PLACA").setValue(dados->uf);
  }
  AbrePedidoPeso();
}

void TF_Romaneio_Detalhe_Transbordo::edtVeiculoExit() {
  db::Dataset& f = Filho();
  if (!f.isEditing()) return;
  const db::Field& v = f.fieldByName("CODIGO_VEICULO");
  if (v.isNull() || vazio(v)) {
    f.fieldByName("VEICULO_DESCRICAO").clear();
  } else {
    f.fieldByName("VEICULO_DESCRICAO")
        .setValue(db::scalar("SELECT SUBSTR(VARNO_FRO.DESCRICAO_EQUIPAMENTO(:V), 1, 30) FROM DUAL", {{"V", v.value()}}));
  }
  // Done before the early return below, because the totals depend on the vehicle even when its
  // code was just cleared.
  AbrePedidoPeso();
  // The defaults apply only when driver and first delivery person are both blank, so a crew
  // already given is not replaced; in that case the plate is left alone too.
  if (v.isNull() || vazio(v) || !vazio(f.fieldByName("CODIGO_MOTORISTA")) || !vazio(f.fieldByName("CODIGO_ENTREGADOR")))
    return;
  // The vehicle's default crew.
  db::withQuery([&](db::Query& q) {
    q.sql() = kSqlEquipeVeiculo;
    q.paramByName("V").setValue(v.value());
    q.open();
    // Leaves only the lambda; a vehicle without a crew row changes nothing.
    if (q.isEmpty()) return;
    // Code and name are set together, and a null code leaves both of the child's fields as they
    // are.
    if (!q.fieldByName("CODIGO_MOTORISTA").isNull()) {
      f.fieldByName("CODIGO_MOTORISTA").setValue(q.fieldByName("CODIGO_MOTORISTA").value());
      f.fieldByName("MOTORISTA_NOME").setValue(q.fieldByName("MOTORISTA_NOME").value());
    }
    if (!q.fieldByName("CODIGO_ENTREGADOR").isNull()) {
      f.fieldByName("CODIGO_ENTREGADOR").setValue(q.fieldByName("CODIGO_ENTREGADOR").value());
      f.fieldByName("ENTREGADOR_NOME").setValue(q.fieldByName("ENTREGADOR_NOME").value());
    }
    // A plate already there, such as the one taken from the carrier, wins over the vehicle's.
    if (vazio(f.fieldByName("PLACA_VEICULO"))) {
      f.fieldByName("PLACA_VEICULO").setValue(q.fieldByName("PLACA").value());
      f.fieldByName("UF_PLACA").setValue(q.fieldByName("UF_PLACA").value());
    }
  });
}

// Shared exit of the crew fields: codigo and nome are the columns to read and to fill, and
// mensagem is the text used if the employee is inactive.
void TF_Romaneio_Detalhe_Transbordo::funcionarioExit(const char* codigo, const char* nome, const QString& mensagem) {
  db::Dataset& f = Filho();
  if (!f.isEditing()) return;
  const db::Field& c = f.fieldByName(codigo);
  if (c.isNull() || vazio(c)) {
    f.fieldByName(nome).clear();
    return;
  }
  db::Value lido;
  const auto r = VerificaFuncionario(c.value(), mensagem, campoDoCodigo(codigo), lido);
  // Set before the refusal is shown, so the name on screen belongs to the code being refused.
  f.fieldByName(nome).setValue(lido);
  if (r) {
    ui::mostraRecusa(*r);
    ui::silentAbort();
  }
}

// Turns a refusal's field into this form's widget; callers must be ready for null.
QWidget* TF_Romaneio_Detalhe_Transbordo::controle(CampoRomaneio campo) const {
  switch (campo) {
    case CampoRomaneio::Transportadora: return DBEdit2;
    case CampoRomaneio::Veiculo: return edtVeiculo;
    case CampoRomaneio::Motorista: return edtMotorista;
    case CampoRomaneio::Entregador: return edtEntregador;
    case CampoRomaneio::Entregador2: return edtEntregador2;
    default: return nullptr;  // the child has no control of its own for the others
  }
}

void TF_Romaneio_Detalhe_Transbordo::B_MontagemClick() {
  // Saving comes first, so a child refused by the checks in beforePost does not get as far as the
  // mover; Altera then returns the row to edit.
  Grava();
  Altera();
  mover->Mostra();
  // The orders may have changed while the mover was open, so list and totals are read again.
  AbrePedidoPeso();
}

}  // namespace varno::manifests
