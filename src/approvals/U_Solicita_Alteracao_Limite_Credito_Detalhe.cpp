/*
 * Edits one credit-limit request, directly in the list form's MainTable, and shows the customer's
 * credit situation from a separate query. The list opens it for new and existing requests, and
 * DadosCliente opens it for a given customer and origin. DBE_CodigoExit is where a customer change
 * comes together: it copies the customer's data into the row and has abreSituacao reload the
 * credit panel. The form is reused, so controls locked for one request are unlocked again when it
 * closes. MainTable must point at an open dataset before the form is shown.
 */
#include "approvals/U_Solicita_Alteracao_Limite_Credito_Detalhe.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolButton>
#include <algorithm>

#include "approvals/U_Solicita_Alteracao_Limite_Credito.h"
#include "platform/db/Format.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DbControls.h"

namespace varno::approvals {

TF_Solicita_Alteracao_Limite_Credito_Detalhe* F_Solicita_Alteracao_Limite_Credito_Detalhe = nullptr;

namespace {
// Applied to the amounts of the credit panel, not to the requested limit.
const char* kFormatoValor = "#,###,###,##0.00";
constexpr int kMaxMotivo = 128;
}

TF_Solicita_Alteracao_Limite_Credito_Detalhe::TF_Solicita_Alteracao_Limite_Credito_Detalhe(
    TF_Solicita_Alteracao_Limite_Credito* lista, QWidget* parent)
    : TF_DetailGrid5(parent), lista_(lista) {
  setObjectName(QStringLiteral("F_Solicita_Alteracao_Limite_Credito_Detalhe"));
  setWindowTitle(QString::fromUtf8("Detalhes Solicitação de Limite de Crédito"));
  // The controls below keep this pointer, so the list must exist before the editor and outlive it.
  ui::DataSource* ds = &lista_->DS_MainTable;

  auto* dados = new QWidget(this);
  auto* f = new QFormLayout(dados);
  auto* linhaCodigo = new QWidget(dados);
  auto* h = new QHBoxLayout(linhaCodigo);
  h->setContentsMargins(0, 0, 0, 0);
  DBE_Codigo = new ui::DbEdit(ds, QStringLiteral("CODIGO_CLIENTE"), linhaCodigo);
  DBE_Codigo->setObjectName(QStringLiteral("DBE_Codigo"));
  B_ProcuraCliente = new QToolButton(linhaCodigo);
  B_ProcuraCliente->setObjectName(QStringLiteral("B_ProcuraCliente"));
  B_ProcuraCliente->setText(QStringLiteral("..."));
  h->addWidget(DBE_Codigo);
  h->addWidget(B_ProcuraCliente);
  f->addRow(QStringLiteral("Cliente"), linhaCodigo);
  lblCNPJ = new QLabel(QStringLiteral("CNPJ"), dados);
  lblCNPJ->setObjectName(QStringLiteral("lblCNPJ"));
  DBT_CNPJ = new ui::DbText(ds, QStringLiteral("CGC"), dados);
  DBT_CNPJ->setObjectName(QStringLiteral("DBT_CNPJ"));
  f->addRow(lblCNPJ, DBT_CNPJ);
  lblRazaoSocial = new QLabel(QString::fromUtf8("Razão Social"), dados);
  lblRazaoSocial->setObjectName(QStringLiteral("lblRazaoSocial"));
  DBT_RazaoSocial = new ui::DbText(ds, QStringLiteral("RAZAO_SOCIAL"), dados);
  DBT_RazaoSocial->setObjectName(QStringLiteral("DBT_RazaoSocial"));
  f->addRow(lblRazaoSocial, DBT_RazaoSocial);
  DBT_NomeFantasia = new ui::DbText(ds, QStringLiteral("NOME_FANTAZIA"), dados);
  DBT_NomeFantasia->setObjectName(QStringLiteral("DBT_NomeFantasia"));
  f->addRow(QStringLiteral("Nome Fantasia"), DBT_NomeFantasia);
  DBE_LimiteSolicitado = new ui::DbEdit(ds, QStringLiteral("VALOR_SOLICITADO"), dados);
  DBE_LimiteSolicitado->setObjectName(QStringLiteral("DBE_LimiteSolicitado"));
  f->addRow(QStringLiteral("Limite Solicitado"), DBE_LimiteSolicitado);
  DBM_Motivo = new ui::DbMemo(ds, QStringLiteral("MOTIVO"), dados);
  DBM_Motivo->setObjectName(QStringLiteral("DBM_Motivo"));
  f->addRow(QStringLiteral("Motivo"), DBM_Motivo);
  // The reason takes at most 128 characters, as its column.
  QObject::connect(DBM_Motivo, &QPlainTextEdit::textChanged, this, [this] {
    const QString t = DBM_Motivo->toPlainText();
    // The setPlainText below fires textChanged again; that second call finds a text within the
    // limit and ends here, which stops the recursion.
    if (t.size() <= kMaxMotivo) return;
    QTextCursor c = DBM_Motivo->textCursor();
    // setPlainText moves the cursor to the start, so the position is saved first and cut to the
    // new length. Pasting 10 characters at the end of 125 gives 135 with the cursor at 135; the
    // text is cut to 128 and the cursor lands at 128.
    const int pos = std::min<int>(c.position(), kMaxMotivo);
    DBM_Motivo->setPlainText(t.left(kMaxMotivo));
    c = DBM_Motivo->textCursor();
    c.setPosition(pos);
    DBM_Motivo->setTextCursor(c);
  });
  formLayout()->addWidget(dados);

  gbSolicitacao = new QGroupBox(QString::fromUtf8("Esta Solicitação"), this);
  gbSolicitacao->setObjectName(QStringLiteral("gbSolicitacao"));
  // A plain group box takes no focus by default. FormShow gives it the focus when an existing
  // request is edited, because the customer field is locked then.
  gbSolicitacao->setFocusPolicy(Qt::StrongFocus);
  auto* fs = new QFormLayout(gbSolicitacao);
  DBT_Situacao = new ui::DbText(ds, QStringLiteral("Info_Situacao"), gbSolicitacao);
  DBT_Situacao->setObjectName(QStringLiteral("DBT_Situacao"));
  fs->addRow(QString::fromUtf8("Situação"), DBT_Situacao);
  auto* solicitado = new QWidget(gbSolicitacao);
  auto* hs = new QHBoxLayout(solicitado);
  hs->setContentsMargins(0, 0, 0, 0);
  hs->addWidget(new ui::DbText(ds, QStringLiteral("USUARIO"), solicitado));
  hs->addWidget(new ui::DbText(ds, QStringLiteral("DATA_SITUACAO"), solicitado));
  fs->addRow(QStringLiteral("Solicitado Por"), solicitado);
  fs->addRow(QStringLiteral("Aprovado Por"), new ui::DbText(ds, QStringLiteral("USUARIO_APROVACAO"), gbSolicitacao));
  fs->addRow(QStringLiteral("Origem"), new ui::DbText(ds, QStringLiteral("ORIGEM_SOLICITACAO"), gbSolicitacao));
  formLayout()->addWidget(gbSolicitacao);

  gbSituacaoCliente = new QGroupBox(QString::fromUtf8("Situação do Cliente"), this);
  gbSituacaoCliente->setObjectName(QStringLiteral("gbSituacaoCliente"));
  auto* g = new QGridLayout(gbSituacaoCliente);
  g->addWidget(new QLabel(QStringLiteral("Cliente"), gbSituacaoCliente), 0, 1);
  lblRede = new QLabel(QStringLiteral("Rede"), gbSituacaoCliente);
  lblRede->setObjectName(QStringLiteral("lblRede"));
  g->addWidget(lblRede, 0, 2);
  DS_Situacao_Cliente.setDataset(&Q_Situacao_Cliente);
  // Each row holds a label, the field for the Cliente column and the field for the Rede column.
  // The names must match the columns of Q_Situacao_Cliente.
  const std::pair<const char*, std::pair<const char*, const char*>> linhas[] = {
      {"Saldo", {"VALOR_DISPONIVEL_EXIBICAO", "VALOR_DISPONIVEL_EXIBICAO"}},
      {"Débito", {"VALOR_DEBITO_FINANCEIRO", "VALOR_DEBITO_FINANCEIRO"}},
      {"Limite Crédito", {"VALOR_CREDITO_TOTAL", "VALOR_CREDITO_TOTAL"}},
      {"Tolerância Categ.", {"VALOR_TOLERANCIA_CTG", "VALOR_TOLERANCIA_CTG"}},
      {"Limite p/ Pedido", {"VALOR_LIMITE_PEDIDO", "VALOR_LIMITE_PEDIDO_REDE"}},
      {"Pedidos Pendentes", {"VALOR_DEBITO_PED_EXIBICAO", "VALOR_DEBITO_PED_EXIBICAO"}},
  };
  int row = 1;
  for (const auto& [rotulo, campos] : linhas) {
    g->addWidget(new QLabel(QString::fromUtf8(rotulo), gbSituacaoCliente), row, 0);
    auto* c = new ui::DbText(&DS_Situacao_Cliente, QString::fromUtf8(campos.first), gbSituacaoCliente);
    auto* r = new ui::DbText(&DS_Situacao_Cliente, QString::fromUtf8(campos.second), gbSituacaoCliente);
    g->addWidget(c, row, 1);
    g->addWidget(r, row, 2);
    // Kept so that abreSituacao can hide the Rede column and ValorSituacao can find a value by its
    // label.
    linhas_.push_back({QString::fromUtf8(rotulo), {c, r}});
    ++row;
  }
  DBT_DescricaoSituacao = new QLabel(gbSituacaoCliente);
  DBT_DescricaoSituacao->setObjectName(QStringLiteral("DBT_DescricaoSituacao"));
  // The six rows above take grid rows 1 to 6, so this text goes to row 7, across all three
  // columns.
  g->addWidget(DBT_DescricaoSituacao, row, 0, 1, 3);
  formLayout()->addWidget(gbSituacaoCliente);

  Q_Situacao_Cliente.setName("Q_Situacao_Cliente");
  // The inner SELECT names the amounts so that the outer one can add them up: available is credit
  // plus tolerance minus debt minus pending orders. With credit 10000, debt 3000, pending orders
  // 2000 and no order category, the tolerance is 0 and 5000 is left; a category with tolerance 5
  // on a limit of 10000 would add 500. The outer join keeps customers that have no situation
  // record. MAX returns one row even when no head office matches, and NVL turns its null into 0.
  Q_Situacao_Cliente.sql().setText(
      "SELECT X.*, NVL(X.VALOR_CREDITO_TOTAL, 0) + X.VALOR_TOLERANCIA_CTG - NVL(X.VALOR_DEBITO_FINANCEIRO, 0)\n"
      "       - NVL(X.VALOR_DEBITO_PED_EXIBICAO, 0) VALOR_DISPONIVEL_EXIBICAO\n"
      "FROM (SELECT S.DESCRICAO DESCRICAO_SITUACAO, C.CGC_MATRIZ,\n"
      "             VARNO_FIN.PKG_CLIENTE.LIMITE_CREDITO(C.CODIGO_CLIENTE) VALOR_CREDITO_TOTAL,\n"
      "             VARNO_FIN.PKG_CLIENTE.VALOR_DEBITO(C.CODIGO_CLIENTE) VALOR_DEBITO_FINANCEIRO,\n"
      "             VARNO_FIN.PKG_CLIENTE.PEDIDOS_PENDENTES(C.CODIGO_CLIENTE, 0, 0) VALOR_DEBITO_PED_EXIBICAO,\n"
      "             NVL(C.LIMITE_CREDITO, 0) * NVL((SELECT CP.TOLERANCIA / 100 FROM VARNO_VEN.CATEGORIA_PEDIDO CP\n"
      "                 WHERE CP.SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO), 0) VALOR_TOLERANCIA_CTG,\n"
      "             NVL(C.LIMITE_PEDIDO, 0) VALOR_LIMITE_PEDIDO,\n"
      "             NVL((SELECT MAX(M.LIMITE_PEDIDO) FROM VARNO_FIN.CLIENTE M WHERE M.CGC = C.CGC_MATRIZ), 0)\n"
      "               VALOR_LIMITE_PEDIDO_REDE\n"
      "        FROM VARNO_FIN.CLIENTE C, VARNO_FIN.SITUACAO_CLIENTE S\n"
      "       WHERE S.SEQUENCIAL_SITUACAO_CLIENTE(+) = C.SEQUENCIAL_SITUACAO_CLIENTE\n"
      "         AND C.CODIGO_CLIENTE = :CODIGO_CLIENTE) X");
  // Picks the amounts by their name prefix, in upper or lower case, so a new VALOR_ column is
  // formatted without a change here.
  Q_Situacao_Cliente.afterOpen = [](db::Dataset& d) {
    for (db::Field* fld : d.fields())
      if (fld->fieldName().rfind("VALOR_", 0) == 0 || fld->fieldName().rfind("valor_", 0) == 0)
        fld->setDisplayFormat(kFormatoValor);
  };

  DBE_Codigo->onExit = [this](QWidget*) { DBE_CodigoExit(); };
  ui::connectGuarded(B_ProcuraCliente, &QToolButton::clicked, this, [this](bool) { B_ProcuraClienteClick(); });
  onF3 = [this](QWidget* alvo) {
    if (alvo == DBE_Codigo && B_ProcuraCliente->isEnabled()) B_ProcuraCliente->click();
  };
  onShow = [this] { FormShow(); };
  onClose = [this](CloseAction& a) { FormClose(a); };
  FirstTabField = DBE_Codigo;
}

TF_Solicita_Alteracao_Limite_Credito_Detalhe::~TF_Solicita_Alteracao_Limite_Credito_Detalhe() {
  // Cleared only if it refers to this editor, so another instance stays reachable.
  if (F_Solicita_Alteracao_Limite_Credito_Detalhe == this) F_Solicita_Alteracao_Limite_Credito_Detalhe = nullptr;
}

// Finds the row by its exact label, accents included, and returns the text as displayed, with its
// number format. An unknown label gives an empty string.
QString TF_Solicita_Alteracao_Limite_Credito_Detalhe::ValorSituacao(const QString& linha, bool rede) const {
  for (const auto& [rotulo, textos] : linhas_)
    if (rotulo == linha) return (rede ? textos.second : textos.first)->text();
  return QString();
}

// Reloads the credit panel for one customer. A code without a customer gives no row, which hides
// the Rede column and empties the description.
void TF_Solicita_Alteracao_Limite_Credito_Detalhe::abreSituacao(const db::Value& cliente) {
  Q_Situacao_Cliente.close();
  Q_Situacao_Cliente.paramByName("CODIGO_CLIENTE").setValue(cliente);
  // A request has no order category. With null the category lookup finds nothing, and the
  // tolerance becomes 0.
  Q_Situacao_Cliente.paramByName("SEQUENCIAL_CATEGORIA_PEDIDO").setValue(db::Value());
  Q_Situacao_Cliente.open();
  // The Rede column makes sense only for a customer with a head office, that is, with CGC_MATRIZ
  // filled.
  const bool temMatriz = !Q_Situacao_Cliente.isEmpty() && !Q_Situacao_Cliente.fieldByName("CGC_MATRIZ").isNull();
  lblRede->setVisible(temMatriz);
  for (const auto& [rotulo, textos] : linhas_) textos.second->setVisible(temMatriz);
  // This is a plain label and not bound to the query, so it has to be set after each open.
  DBT_DescricaoSituacao->setText(
      Q_Situacao_Cliente.isEmpty()
          ? QString()
          : QString::fromStdString(Q_Situacao_Cliente.fieldByName("DESCRICAO_SITUACAO").asString()));
}

// F is a person, with the 11-digit CPF, and J a company, with the 14-digit CNPJ. Any other value,
// such as the empty type of an unknown customer, leaves labels and mask as they were.
void TF_Solicita_Alteracao_Limite_Credito_Detalhe::aplicaTipoPessoa(const QString& tipo) {
  if (tipo == QLatin1String("F")) {
    lblCNPJ->setText(QStringLiteral("CPF "));
    lblRazaoSocial->setText(QStringLiteral("Nome "));
    CgcMascara = QStringLiteral("999.999.999-99;0;_");
  } else if (tipo == QLatin1String("J")) {
    lblCNPJ->setText(QStringLiteral("CNPJ "));
    lblRazaoSocial->setText(QString::fromUtf8("Razão Social "));
    CgcMascara = QStringLiteral("99.999.999/9999-99;0;_");
  }
}

// Writes the amount into the edit as formatted text. FormShow calls it last, after the steps that
// may still change the row.
void TF_Solicita_Alteracao_Limite_Credito_Detalhe::ConfiguraMascaraValorSolicitado() {
  if (!MainTable || !MainTable->active()) return;
  DBE_LimiteSolicitado->setText(QString::fromStdString(
      db::formatFloat("###,###,##0.00", MainTable->fieldByName("VALOR_SOLICITADO").asFloat())));
}

// Opens the editor on a new request for a known customer, without the list being shown. The query
// runs with the parameters it already holds, which the list's constructor has set. The call
// returns when the dialog is closed.
void TF_Solicita_Alteracao_Limite_Credito_Detalhe::DadosCliente(const QString& AOrigem, double ACodigoCliente) {
  MainTable = &lista_->MainTable;
  db::Dataset& d = *MainTable;
  d.close();
  d.open();
  d.insert();
  d.fieldByName("CODIGO_CLIENTE").setAsFloat(ACodigoCliente);
  // Must come after the insert, whose handler sets the origin to MA. The description is set as
  // well, since the query computes it only for fetched rows.
  d.fieldByName("ORIGEM").setAsString(AOrigem.toStdString());
  d.fieldByName("ORIGEM_SOLICITACAO").setAsString(DescricaoOrigemSolicitacao(AOrigem).toStdString());
  DBE_CodigoExit();
  // Customer and origin are fixed by the caller, so neither another customer nor another new
  // request can be chosen. FormClose lifts these locks.
  B_Novo->setEnabled(false);
  DBE_Codigo->setEnabled(false);
  B_ProcuraCliente->setEnabled(false);
  Novo1->setEnabled(false);
  try {
    showModal();
  } catch (...) {
    // The dataset belongs to the list; an insert left pending there would still be open for its
    // next user.
    if (d.active() && d.isEditing()) d.cancel();
    throw;
  }
  // Closing without saving leaves the row in insert or edit state, and it is dropped here. After a
  // save there is nothing left to cancel.
  if (d.active() && d.isEditing()) d.cancel();
}

void TF_Solicita_Alteracao_Limite_Credito_Detalhe::FormShow() {
  TF_DetailGrid5::FormShow();
  db::Dataset& d = *MainTable;
  aplicaTipoPessoa(QString::fromStdString(d.fieldByName("TIPO_PESSOA").asString()));
  if (d.state() == db::DatasetState::Edit) {
    gbSolicitacao->setFocus();
    // The customer of an existing request stays as it is: the UPDATE statement writes the reason,
    // amount and status, so a changed customer would not be stored.
    DBE_Codigo->setEnabled(false);
    B_ProcuraCliente->setEnabled(false);
    B_Novo->setEnabled(false);
    Novo1->setEnabled(false);
    if (d.fieldByName("SITUACAO").asString() == "A") {
      // An approved request is not changed any more.
      DBE_LimiteSolicitado->setEnabled(false);
      DBM_Motivo->setEnabled(false);
      B_Grava->setEnabled(false);
      Grava1->setEnabled(false);
    }
  }
  abreSituacao(d.fieldByName("CODIGO_CLIENTE").value());
  QPalette pal = DBT_Situacao->palette();
  // Pending is red as in the list, any other status navy.
  pal.setColor(QPalette::WindowText,
               d.fieldByName("Info_Situacao").asString() == "Pendente" ? QColor(Qt::red) : QColor(0, 0, 128));
  DBT_Situacao->setPalette(pal);
  if (DBE_Codigo->isEnabled()) DBE_Codigo->setFocus();
  // A row still in browse state is put into edit by this call, which also loads its customer's
  // data.
  if (d.state() == db::DatasetState::Browse) DBE_CodigoExit();
  ConfiguraMascaraValorSolicitado();
}

// Runs when the code field is left, and is also called wherever code sets the customer. It reads
// the customer again because the joined columns of the row do not follow a change of
// CODIGO_CLIENTE by themselves.
void TF_Solicita_Alteracao_Limite_Credito_Detalhe::DBE_CodigoExit() {
  db::Dataset& d = *MainTable;
  if (d.state() == db::DatasetState::Browse) d.edit();
  const db::Value codigo = d.fieldByName("CODIGO_CLIENTE").value();
  db::withQuery([&](db::Query& q) {
    q.sql().setText(
        "SELECT C.CODIGO_CLIENTE, C.CGC, C.RAZAO_SOCIAL, C.NOME_FANTAZIA, C.TIPO_PESSOA FROM VARNO_FIN.CLIENTE C "
        "WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE");
    q.paramByName("CODIGO_CLIENTE").setValue(codigo);
    q.open();
    const bool achou = !q.isEmpty();
    // An unknown code sets these fields to null, so no data of the previous customer stays on
    // screen. They are display fields and not part of the INSERT or UPDATE.
    for (const char* campo : {"CGC", "RAZAO_SOCIAL", "NOME_FANTAZIA", "TIPO_PESSOA"})
      d.fieldByName(campo).setValue(achou ? q.fieldByName(campo).value() : db::Value());
    aplicaTipoPessoa(achou ? QString::fromStdString(q.fieldByName("TIPO_PESSOA").asString()) : QString());
  });
  // The credit situation follows the chosen customer.
  abreSituacao(codigo);
}

void TF_Solicita_Alteracao_Limite_Credito_Detalhe::B_ProcuraClienteClick() {
  if (DBE_Codigo->isEnabled()) DBE_Codigo->setFocus();
  const db::Value v = lista_->pesquisa(QStringLiteral("Pesquisa Clientes"), SqlPesquisaClienteLimite(), 1, 2, 3);
  // Nothing was chosen; the row keeps its customer and its state.
  if (v.isNull()) return;
  db::Dataset& d = *MainTable;
  if (!d.isEditing()) d.edit();
  d.fieldByName("CODIGO_CLIENTE").setValue(v);
  // Setting the field from code does not leave the edit, so the exit step is called directly.
  DBE_CodigoExit();
}

void TF_Solicita_Alteracao_Limite_Credito_Detalhe::callGrava() {
  TF_DetailGrid5::Grava();
  // Acts only if the row is still in insert state after the base's save. Since updates are cached,
  // post just stores the row in memory and applyUpdates writes it to the database.
  if (MainTable && MainTable->state() == db::DatasetState::Insert) {
    MainTable->post();
    MainTable->applyUpdates();
  }
}

// Undoes the locks set by FormShow and DadosCliente. A control that is newly disabled in either
// must be enabled here too, or it stays locked for the next request.
void TF_Solicita_Alteracao_Limite_Credito_Detalhe::habilitaTudo() {
  DBE_Codigo->setEnabled(true);
  B_ProcuraCliente->setEnabled(true);
  B_ProcuraCliente->setVisible(true);
  B_Novo->setEnabled(true);
  Novo1->setEnabled(true);
  DBE_LimiteSolicitado->setEnabled(true);
  DBM_Motivo->setEnabled(true);
  B_Grava->setEnabled(true);
  Grava1->setEnabled(true);
}

void TF_Solicita_Alteracao_Limite_Credito_Detalhe::FormClose(CloseAction& action) {
  TF_DetailGrid5::FormClose(action);
  // With None the form stays open, so the locks of the current request must remain.
  if (action != CloseAction::None) habilitaTudo();
}

}  // namespace varno::approvals
