/*
 * Lists credit-limit requests for a period and customer, and opens the editor on them. The filter
 * controls feed the three parameters of MainTable, and reabre copies them over and runs the query
 * again. New, change and delete are handed to the editor form, which works on this same MainTable,
 * so the two forms share one dataset and its current row. Changes are cached and written through
 * UPD_MainTable. On show, the company's parameter and the user's permission decide whether the
 * form may stay open.
 */
#include "approvals/U_Solicita_Alteracao_Limite_Credito.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QToolButton>
#include <memory>

#include "approvals/U_Solicita_Alteracao_Limite_Credito_Detalhe.h"
#include "common/RotinasBanco.h"
#include "forms/U_PesquisaGlobal5.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/Prompts.h"

namespace varno::approvals {

TF_Solicita_Alteracao_Limite_Credito* F_Solicita_Alteracao_Limite_Credito = nullptr;

// Customer 0 means no filter: decode then compares CODIGO_CLIENTE with itself, which holds for
// each customer, while 123 leaves only customer 123. DATA holds a time of day, so DATA_FINAL + 1
// is needed to take in the whole last day: with 10 March as the end, a request made on 10 March at
// 15:00 is still found. The DECODE texts are also compared in code, where "Pendente" selects the
// red colour, so changing one here means changing it there.
const char* SqlSolicitacoesLimite() {
  return "SELECT L.ID_LIMITE_SOLICITACAO, L.CODIGO_CLIENTE, L.DATA, L.USUARIO, L.VALOR_SOLICITADO, L.MOTIVO,\n"
         "  L.SITUACAO, DECODE(L.SITUACAO, 'P', 'Pendente', 'E', 'Em Avaliação', 'A', 'Aprovada',\n"
         "    'C', 'Recusada') Info_Situacao,\n"
         "  L.DATA_SITUACAO, L.VALOR_ANTERIOR, L.VALOR_APROVADO, L.VALOR_RECOMENDADO, L.OBSERVACAO,\n"
         "  L.SEQUENCIAL_SITUACAO_CLIENTE, L.SITUACAO_APROVADA, L.DATA_APROVACAO, L.USUARIO_APROVACAO, L.ORIGEM,\n"
         "  DECODE(L.ORIGEM, 'MA', 'Manual', 'TE', 'Telemarketing', 'EN', 'Entidade Novo',\n"
         "    'ES', 'Entidade Solicitação', 'PD', 'Pedido Desktop', 'PW', 'Pedido Web',\n"
         "    'FC', 'Perfil Cliente') ORIGEM_SOLICITACAO,\n"
         "  C.TIPO_PESSOA, C.CGC, C.RAZAO_SOCIAL, C.NOME_FANTAZIA\n"
         "FROM VARNO_FIN.LIMITE_SOLICITACAO L, VARNO_FIN.CLIENTE C\n"
         "WHERE C.CODIGO_CLIENTE = L.CODIGO_CLIENTE\n"
         "  AND C.CODIGO_CLIENTE = decode(:codigo_cliente,0,c.codigo_cliente,:codigo_cliente)\n"
         "  AND L.DATA BETWEEN :DATA_INICIO AND :DATA_FINAL + 1\n"
         "ORDER BY L.DATA";
}

// Same codes and texts as the DECODE of SITUACAO in the list query; the two must be kept in step.
// The comparison is case-sensitive.
QString DescricaoSituacaoSolicitacao(const QString& s) {
  if (s == QLatin1String("P")) return QStringLiteral("Pendente");
  if (s == QLatin1String("E")) return QString::fromUtf8("Em Avaliação");
  if (s == QLatin1String("A")) return QStringLiteral("Aprovada");
  if (s == QLatin1String("C")) return QStringLiteral("Recusada");
  return QString();
}

// Repeats the DECODE of ORIGEM for rows that were inserted in memory and so never went through the
// query. A new origin has to be added in both places.
QString DescricaoOrigemSolicitacao(const QString& o) {
  static const std::pair<const char*, const char*> t[] = {
      {"MA", "Manual"},        {"TE", "Telemarketing"}, {"EN", "Entidade Novo"}, {"ES", "Entidade Solicitação"},
      {"PD", "Pedido Desktop"}, {"PW", "Pedido Web"},   {"FC", "Perfil Cliente"}};
  for (const auto& [k, v] : t)
    if (o == QLatin1String(k)) return QString::fromUtf8(v);
  return QString();
}

// The column order matters: callers ask for field 1 as the result, which is the customer code, and
// field 2, the company name, as the default search field.
QString SqlPesquisaClienteLimite() {
  return QString::fromUtf8(
      "SELECT /*PRG# 9086*/ C.CODIGO_CLIENTE \"Código\", C.RAZAO_SOCIAL \"Razão Social\", C.CGC \"CNPJ\" "
      "FROM VARNO_FIN.CLIENTE C ORDER BY C.RAZAO_SOCIAL");
}

TF_Solicita_Alteracao_Limite_Credito::TF_Solicita_Alteracao_Limite_Credito(QWidget* parent) : TF_EntryGrid5(parent) {
  setObjectName(QStringLiteral("F_Solicita_Alteracao_Limite_Credito"));
  setWindowTitle(QString::fromUtf8("Solicitação de Limite de Crédito"));

  auto* filtro = new QWidget(this);
  auto* g = new QGridLayout(filtro);
  edtDataInicial = new QDateEdit(filtro);
  edtDataInicial->setObjectName(QStringLiteral("edtDataInicial"));
  edtDataInicial->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  edtDataFinal = new QDateEdit(filtro);
  edtDataFinal->setObjectName(QStringLiteral("edtDataFinal"));
  edtDataFinal->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  edtCliente = new ui::TNumEdit(filtro);
  edtCliente->setObjectName(QStringLiteral("edtCliente"));
  edtCliente->setDecimals(0);
  B_ClienteSolicitaLimite = new QToolButton(filtro);
  B_ClienteSolicitaLimite->setObjectName(QStringLiteral("B_ClienteSolicitaLimite"));
  B_ClienteSolicitaLimite->setText(QStringLiteral("..."));
  lblCliente = new QLabel(QStringLiteral("< Todos >"), filtro);
  lblCliente->setObjectName(QStringLiteral("lblCliente"));
  g->addWidget(new QLabel(QString::fromUtf8("Período"), filtro), 0, 0);
  g->addWidget(edtDataInicial, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("a"), filtro), 0, 2);
  g->addWidget(edtDataFinal, 0, 3);
  g->addWidget(new QLabel(QStringLiteral("Cliente"), filtro), 1, 0);
  g->addWidget(edtCliente, 1, 1);
  g->addWidget(B_ClienteSolicitaLimite, 1, 2);
  g->addWidget(lblCliente, 1, 3);
  formLayout()->addWidget(filtro);

  gridManutencaoCredito = new ui::DataGrid(this);
  gridManutencaoCredito->setObjectName(QStringLiteral("gridManutencaoCredito"));
  gridManutencaoCredito->setDataSource(&DS_MainTable);
  gridManutencaoCredito->setReadOnly(true);
  // The order of this table is the column order that the bands below count on. Valor, Data and
  // Usuário occur twice, and the band title tells the request's from the approval's.
  for (const auto& [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
           {"ID_LIMITE_SOLICITACAO", "ID"}, {"ORIGEM_SOLICITACAO", "Origem"}, {"CODIGO_CLIENTE", "Código Cliente"},
           {"RAZAO_SOCIAL", "Razão Social"}, {"DATA", "Data"}, {"USUARIO", "Usuário"}, {"MOTIVO", "Motivo"},
           {"VALOR_SOLICITADO", "Valor"}, {"VALOR_APROVADO", "Valor"}, {"DATA_APROVACAO", "Data"},
           {"USUARIO_APROVACAO", "Usuário"}, {"Info_Situacao", "Situação"}}) {
    ui::GridColumn c;
    c.fieldName = QString::fromUtf8(campo);
    c.title = QString::fromUtf8(titulo);
    gridManutencaoCredito->addColumn(c);
  }
  // Each band gives its first column and its number of columns: 0 to 7 are the request (ID to
  // VALOR_SOLICITADO), 8 to 11 the approval (VALOR_APROVADO to Info_Situacao). Adding a column
  // means adjusting these numbers.
  gridManutencaoCredito->setBands({{QString::fromUtf8("Solicitação"), 0, 8}, {QString::fromUtf8("Aprovação"), 8, 4}});
  // Pending requests in red; the selected row white on dark blue.
  gridManutencaoCredito->onRowStyle = [this](int row, ui::CellStyle& st) {
    if (!MainTable.active()) return;
    if (MainTable.fieldByName("Info_Situacao").asStringAt(row) == "Pendente") st.text = QColor(Qt::red);
    // Tested after the pending colour so that it wins: a selected pending row is white on blue,
    // since red would be hard to read there.
    if (row == MainTable.currentRow()) {
      st.text = QColor(Qt::white);
      st.background = QColor(10, 36, 106);
    }
  };
  formLayout()->addWidget(gridManutencaoCredito, 1);
  cxGridBandTV = gridManutencaoCredito;

  MainTable.sql().setText(SqlSolicitacoesLimite());
  // MainTable is a join, so its changes are held in memory and written by the statements of
  // UPD_MainTable, which touch LIMITE_SOLICITACAO alone. A post is not enough; applyUpdates sends
  // the rows.
  MainTable.setCachedUpdates(true);
  MainTable.setUpdateObject(&UPD_MainTable);
  // Writes just the request's own columns. Customer data and the DECODE texts are also fields of
  // the row, but they are there for display and are not stored.
  UPD_MainTable.insertSql().setText(
      "INSERT INTO VARNO_FIN.LIMITE_SOLICITACAO (ID_LIMITE_SOLICITACAO, CODIGO_CLIENTE, DATA, USUARIO, MOTIVO,\n"
      "  VALOR_SOLICITADO, SITUACAO, ORIGEM)\n"
      "VALUES (:ID_LIMITE_SOLICITACAO, :CODIGO_CLIENTE, :DATA, :USUARIO, :MOTIVO, :VALOR_SOLICITADO, :SITUACAO,\n"
      "  :ORIGEM)");
  // The status is written back as read: a request another desk approved or refused meanwhile
  // (or changed, or deleted) is a conflict and keeps that desk's decision.
  UPD_MainTable.modifySql().setText(
      "UPDATE VARNO_FIN.LIMITE_SOLICITACAO SET MOTIVO = :MOTIVO, VALOR_SOLICITADO = :VALOR_SOLICITADO,\n"
      "  SITUACAO = :SITUACAO\n"
      "WHERE ID_LIMITE_SOLICITACAO = :OLD_ID_LIMITE_SOLICITACAO");
  UPD_MainTable.deleteSql().setText(
      "DELETE FROM VARNO_FIN.LIMITE_SOLICITACAO WHERE ID_LIMITE_SOLICITACAO = :OLD_ID_LIMITE_SOLICITACAO");
  UPD_MainTable.setCheckConflicts(true);
  MainTable.afterOpen = [this](db::Dataset& d) { MainTableAfterOpen(d); };
  MainTable.afterInsert = [this](db::Dataset& d) { MainTableAfterInsert(d); };

  Q_ValidaUsuario.setName("Q_ValidaUsuario");
  // Both facts come in one row: whether the company uses credit analysis control, and whether this
  // user may request credit. The inner join returns no row when the user has no permission record
  // for the company.
  Q_ValidaUsuario.sql().setText(
      "SELECT P.ATIVAR_CONTROLE_ANALI_CREDITO, AC.SOLICITAR_CREDITO\n"
      "FROM VARNO_VEN.PARAMETROS P, VARNO_VEN.PERMISSAO_ANALISE_CREDITO AC\n"
      "WHERE P.CODIGO_EMPRESA = AC.CODIGO_EMPRESA\n"
      "  AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
      "  AND AC.USUARIO = :USER");

  SetClickHandler(B_Novo, [this] { B_NovoClick(); });
  SetClickHandler(B_Altera, [this] { B_AlteraClick(); });
  SetClickHandler(B_Exclui, [this] { B_ExcluiClick(); });
  SetClickHandler(B_Localiza, [this] { B_LocalizaClick(); });
  SetClickHandler(B_ClienteSolicitaLimite, [this] { B_ClienteSolicitaLimiteClick(); });
  ui::connectGuarded(gridManutencaoCredito, &ui::DataGrid::cellDoubleClicked, this,
                     [this](int, int) { B_AlteraClick(); });
  ui::connectGuarded(edtCliente, &QLineEdit::editingFinished, this, [this] { edtClienteExit(); });
  onShow = [this] { FormShow(); };
  // F3 in the customer field does the same as the search button beside it.
  onF3 = [this](QWidget* alvo) {
    if (alvo == edtCliente) B_ClienteSolicitaLimite->click();
  };
  // Runs the search in the shared dialog, or in a temporary one owned by the unique_ptr when no
  // shared one exists. The title is set back afterwards because the shared dialog is used by
  // others. A null result means nothing was chosen. The editor calls this function too.
  pesquisa = [this](const QString& caption, const QString& sql, int r, int d, int o) -> db::Value {
    std::unique_ptr<forms::TF_PesquisaGlobal5> propria;
    forms::TF_PesquisaGlobal5* dialogo = forms::F_PesquisaGlobal5;
    if (!dialogo) {
      propria = std::make_unique<forms::TF_PesquisaGlobal5>(this);
      dialogo = propria.get();
    }
    dialogo->setWindowTitle(caption);
    const db::Value v = dialogo->Open(sql, r, d, o, forms::pgWordSearch, QString());
    dialogo->setWindowTitle(QStringLiteral("Pesquisa"));
    return v;
  };

  // Creation: the editor, and today as the period.
  F_Solicita_Alteracao_Limite_Credito_Detalhe = new TF_Solicita_Alteracao_Limite_Credito_Detalhe(this);
  edtDataInicial->setDate(QDate::currentDate());
  edtDataFinal->setDate(QDate::currentDate());
  // The query holds the filter's values from the start (the order editor reopens it as it is).
  MainTable.paramByName("codigo_cliente").setValue(0.0);
  const QDate hoje = QDate::currentDate();
  MainTable.paramByName("DATA_INICIO").setValue(db::DateTime::fromDate(hoje.year(), hoje.month(), hoje.day()));
  MainTable.paramByName("DATA_FINAL").setValue(db::DateTime::fromDate(hoje.year(), hoje.month(), hoje.day()));
}

TF_Solicita_Alteracao_Limite_Credito::~TF_Solicita_Alteracao_Limite_Credito() {
  runDestroy();
  // The editor edits this form's query: it cannot outlive it.
  if (F_Solicita_Alteracao_Limite_Credito_Detalhe) {
    // The editor's controls point at DS_MainTable, so it goes while this form's datasets still
    // exist.
    delete F_Solicita_Alteracao_Limite_Credito_Detalhe;
    F_Solicita_Alteracao_Limite_Credito_Detalhe = nullptr;
  }
  if (F_Solicita_Alteracao_Limite_Credito == this) F_Solicita_Alteracao_Limite_Credito = nullptr;
}

// Closes first, so that the new parameter values take effect with the open. An empty customer
// field reads as 0 and lists all customers.
void TF_Solicita_Alteracao_Limite_Credito::reabre() {
  MainTable.close();
  MainTable.paramByName("codigo_cliente").setValue(edtCliente->value());
  const QDate d1 = edtDataInicial->date(), d2 = edtDataFinal->date();
  MainTable.paramByName("DATA_INICIO").setValue(db::DateTime::fromDate(d1.year(), d1.month(), d1.day()));
  MainTable.paramByName("DATA_FINAL").setValue(db::DateTime::fromDate(d2.year(), d2.month(), d2.day()));
  MainTable.open();
}

void TF_Solicita_Alteracao_Limite_Credito::FormShow() {
  // The base opens MainTable: give it its parameters first.
  MainTable.paramByName("codigo_cliente").setValue(edtCliente->value());
  const QDate d1 = edtDataInicial->date(), d2 = edtDataFinal->date();
  MainTable.paramByName("DATA_INICIO").setValue(db::DateTime::fromDate(d1.year(), d1.month(), d1.day()));
  MainTable.paramByName("DATA_FINAL").setValue(db::DateTime::fromDate(d2.year(), d2.month(), d2.day()));
  TF_EntryGrid5::FormShow();
  reabre();
  Q_ValidaUsuario.close();
  const db::Value empresa = common::RetornaEmpresa();
  // Loaded before the check below, which reads this query without opening it.
  Q_ValidaUsuario.paramByName("CODIGO_EMPRESA").setValue(empresa);
  Q_ValidaUsuario.paramByName("USER").setValue(common::RetornaUsuario());
  Q_ValidaUsuario.open();
  VerificaAcessoSolicitacao();
}

// Access needs both flags to be non-zero. The control flag is tested first and decides the
// message: with it on and the permission off, the user is told about the permission. No row at all
// is handled like the control being off.
bool TF_Solicita_Alteracao_Limite_Credito::VerificaAcessoSolicitacao() {
  const bool temLinha = Q_ValidaUsuario.active() && !Q_ValidaUsuario.isEmpty();
  if (temLinha && Q_ValidaUsuario.fieldByName("ATIVAR_CONTROLE_ANALI_CREDITO").asFloat() != 0) {
    if (Q_ValidaUsuario.fieldByName("SOLICITAR_CREDITO").asFloat() != 0) return true;
    ui::prompts().error(QString::fromUtf8(
        "Atenção! Usuário concectado não possui permissão para Solicitar Crédito! Por favor, verifique em "
        "Parâmetros de Vendas, abas Crédito e Cobrança, Análise de Crédito."));
  } else {
    ui::prompts().error(QString::fromUtf8(
        "Atenção! Só é permitido utilizar esse programa se o Parâmetro de Vendas \"Ativar Controle de Análise de "
        "Crédito\" estiver marcado. Por favor, verifique!"));
  }
  // Queued because this runs inside the show handler: the close waits until the event loop is back
  // in control, instead of closing a form that is still being shown.
  QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
  return false;
}

// The customer's name is refreshed after the reopen, so the label also follows a code that was
// typed without leaving the field.
void TF_Solicita_Alteracao_Limite_Credito::B_LocalizaClick() {
  TF_EntryGrid5::B_LocalizaClick();
  reabre();
  edtClienteExit();
}

void TF_Solicita_Alteracao_Limite_Credito::B_NovoClick() {
  F_Solicita_Alteracao_Limite_Credito_Detalhe->NovoRegistro(MainTable);
  // Reads the list again from the database, so the new request appears if its date and customer
  // fit the current filter.
  B_LocalizaClick();
}

// Also reached by a double click in the grid. With an empty list there is no row to edit, and the
// editor is not opened.
void TF_Solicita_Alteracao_Limite_Credito::B_AlteraClick() {
  TF_EntryGrid5::B_AlteraClick();
  if (MainTable.active() && !MainTable.isEmpty())
    F_Solicita_Alteracao_Limite_Credito_Detalhe->AlteraRegistro(MainTable);
}

// The editor carries out the deletion on the current row, so as with a change, an empty list stops
// here.
void TF_Solicita_Alteracao_Limite_Credito::B_ExcluiClick() {
  TF_EntryGrid5::B_ExcluiClick();
  if (MainTable.active() && !MainTable.isEmpty())
    F_Solicita_Alteracao_Limite_Credito_Detalhe->ExcluiRegistro(MainTable, true, 0);
}

// Checks the typed code by looking up the customer's name. 0 stands for all customers and needs no
// lookup. When the lookup returns null, the user is warned, the field is emptied and gets the
// focus back for another try.
void TF_Solicita_Alteracao_Limite_Credito::edtClienteExit() {
  const double codigo = edtCliente->value();
  if (codigo == 0) {
    lblCliente->setText(QStringLiteral("< Todos >"));
    return;
  }
  const db::Value nome =
      common::RetornaValorCampo("VARNO_FIN.CLIENTE", "RAZAO_SOCIAL", "CODIGO_CLIENTE", "", db::Value(codigo));
  if (!nome.isNull()) {
    lblCliente->setText(QString::fromStdString(nome.asString()));
    return;
  }
  ui::prompts().warning(QString::fromUtf8("Cliente não Cadastrado no Sistema!"));
  edtCliente->clear();
  edtCliente->setFocus();
}

void TF_Solicita_Alteracao_Limite_Credito::B_ClienteSolicitaLimiteClick() {
  const db::Value v = pesquisa(QStringLiteral("Pesquisa Clientes"), SqlPesquisaClienteLimite(), 1, 2, 3);
  if (v.isNull()) return;
  edtCliente->setValue(v.asFloat());
  // Setting the value from code does not emit editingFinished, so the name lookup is called by
  // hand.
  edtClienteExit();
}

// Runs after each open, so both amounts keep their two decimals when the list is reopened.
void TF_Solicita_Alteracao_Limite_Credito::MainTableAfterOpen(db::Dataset& d) {
  TF_EntryGrid5::MainTableAfterOpen(d);
  d.fieldByName("VALOR_SOLICITADO").setDisplayFormat("###,###,##0.00");
  d.fieldByName("VALOR_APROVADO").setDisplayFormat("###,###,##0.00");
}

// Fills a new row before the user sees it: key, date, user, pending status and manual origin.
// Info_Situacao is computed by the SELECT and would stay empty in a row not yet fetched, so its
// text is set here along with the code. DadosCliente replaces the origin after the insert.
void TF_Solicita_Alteracao_Limite_Credito::MainTableAfterInsert(db::Dataset& d) {
  d.fieldByName("ID_LIMITE_SOLICITACAO").setAsFloat(common::ProximoSequencial("VARNO_FIN.SQ_LIMITE_SOLICITACAO"));
  d.fieldByName("DATA").setAsDateTime(common::RetornaDataHoraServidor());
  d.fieldByName("USUARIO").setAsString(common::RetornaUsuario());
  d.fieldByName("SITUACAO").setAsString("P");
  d.fieldByName("Info_Situacao").setAsString("Pendente");
  d.fieldByName("ORIGEM").setAsString("MA");
}

}  // namespace varno::approvals
