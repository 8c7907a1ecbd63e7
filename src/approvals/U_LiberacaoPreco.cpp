/*
 * Lists one company's price releases, checks each one before it is saved and hands new, edit and
 * delete requests to the detail editor. The band functions turn a previous and a released price
 * into a discount and compare it with the user's approval ranges; the post handler acts on their
 * verdict. The current row of Q_Empresa is the shared state: the list query, the parameter query
 * and the defaults of a new record all read the company from it. That row therefore has to move
 * before the list is reopened. A refused save shows a message and leaves by throwing Abort.
 */
#include "approvals/U_LiberacaoPreco.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <memory>

#include "approvals/U_LiberacaoPrecoDetalhe.h"
#include "approvals/U_LiberacaoPrecoProduto.h"
#include "common/RotinasBanco.h"
#include "common/RotinasTexto.h"
#include "forms/FormParts.h"
#include "platform/db/Format.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/Prompts.h"

namespace varno::approvals {

// The destructor sets this back to null when it points at the form being destroyed.
TF_LiberacaoPreco* F_LiberacaoPreco = nullptr;

namespace {

// Given when the user has no bands at all; kForaFaixa is for a user who has bands but none that
// holds the discount.
const QString kSemFaixa = QString::fromUtf8("Usuário não tem permissão para liberação de preço.");
const QString kForaFaixa = QString::fromUtf8("Usuário não tem permissão de liberação de preço de ");

// The text that ends the out-of-band message. For a percentage band it is the discount in its
// shortest form, so 12.50 prints as 12.5 followed by the percent sign, with the locale's decimal
// separator. For a value band it is the released price with four decimals.
QString medidaRecusa(const FaixaLiberacao& ultima, double p, double liberado) {
  if (ultima.porValor()) return QString::fromStdString(db::formatFloat("R$ ##,###,##0.0000", liberado));
  return QLocale().toString(p, 'g', QLocale::FloatingPointShortest) + QLatin1String("%");
}

// Never returns, so callers need no return or break after it. Throwing Abort from a before-post
// handler is what stops the save.
[[noreturn]] void recusa(ui::MsgKind kind, const QString& texto, QWidget* foco = nullptr) {
  ui::prompts().message(kind, texto);
  // The field to focus sits in the detail editor, which may be hidden or have the field disabled;
  // focus moves only when the field can take it.
  if (foco && foco->isVisible() && foco->isEnabled()) foco->setFocus();
  throw ui::Abort();
}

}  // namespace

// ------------------------------------------------------------------ bands

double PercentualDesconto(double anterior, double liberado) {
  // The discount is measured against the previous price: from 80.00 to 70.00 it is 10 / 80 * 100 =
  // 12.5. The previous price is the divisor, so it must not be zero.
  return common::ArredondaDecimais((anterior - liberado) / anterior * 100.0, 2);
}

// The same discount in money: from 80.00 to 70.00 it is 10.00. Bands whose porValor() is true are
// compared with this figure instead of the percentage.
double ValorDesconto(double anterior, double liberado) { return common::ArredondaDecimais(anterior - liberado, 2); }

namespace {
// Shared by the plain and the grouped evaluation, which differ only in the list they pass. The
// permission flag never changes whether a band matches; it only turns a refusal into ForaDaFaixa.
ResultadoAlcada avalia(const std::vector<FaixaLiberacao>& faixas, double anterior, double liberado, bool permite) {
  ResultadoAlcada r;
  // An equal or higher released price is no discount, so the result goes back with its default
  // values and the bands are not looked at.
  if (!(anterior > liberado)) return r;
  r.percentual = PercentualDesconto(anterior, liberado);
  r.valor = ValorDesconto(anterior, liberado);
  if (faixas.empty()) {
    // The message is filled in even when the permission lets the release through, so callers must
    // decide by alcada and not by whether there is a message.
    r.alcada = permite ? Alcada::ForaDaFaixa : Alcada::Recusada;
    r.mensagem = kSemFaixa;
    return r;
  }
  // The first band that holds the discount ends the search. Each band picks its own measure, so
  // one list can mix types: from 200.00 to 190.00, a percentage band is tested with 5 and a value
  // band with 10.
  for (const FaixaLiberacao& f : faixas) {
    const double medida = f.porValor() ? r.valor : r.percentual;
    // Both ends are inclusive and the measure has already been rounded, so a discount of exactly 5
    // fits a band of 0 to 5 as well as one of 5 to 10.
    if (f.minimo <= medida && medida <= f.maximo) {
      r.alcada = Alcada::NaFaixa;
      return r;
    }
  }
  r.alcada = permite ? Alcada::ForaDaFaixa : Alcada::Recusada;
  // back() is valid because an empty list has returned above. The last band decides whether the
  // message speaks of a percentage or a price, so the order of the list matters even when nothing
  // matches.
  r.mensagem = kForaFaixa + medidaRecusa(faixas.back(), r.percentual, liberado);
  return r;
}
}  // namespace

// Tests every band separately and in the order given, so a gap between two bands stays a gap.
// AvaliaAlcadaAgrupada closes such gaps within a type.
ResultadoAlcada AvaliaAlcada(const std::vector<FaixaLiberacao>& faixas, double anterior, double liberado,
                             bool permiteForaFaixa) {
  return avalia(faixas, anterior, liberado, permiteForaFaixa);
}

// Merges the bands of each type into one running from the lowest minimum to the highest maximum.
// Bands of 0 to 3 and 7 to 10 of one type become 0 to 10, so a discount of 5 that neither held is
// now inside.
std::vector<FaixaLiberacao> AgrupaFaixasPorTipo(const std::vector<FaixaLiberacao>& faixas) {
  std::map<QString, FaixaLiberacao> grupos;
  for (const FaixaLiberacao& f : faixas) {
    auto it = grupos.find(f.tipo);
    if (it == grupos.end()) {
      // The first band of a type is copied whole and becomes the group; later ones only widen its
      // limits.
      grupos.emplace(f.tipo, f);
    } else {
      it->second.minimo = std::min(it->second.minimo, f.minimo);
      it->second.maximo = std::max(it->second.maximo, f.maximo);
    }
  }
  std::vector<FaixaLiberacao> r;
  for (auto& [tipo, g] : grupos) r.push_back(g);
  // The map yields the groups in order of type. The stable sort keeps that order between groups
  // with the same minimum, which makes the last group predictable.
  std::stable_sort(r.begin(), r.end(), [](const auto& a, const auto& b) { return a.minimo < b.minimo; });
  return r;
}

ResultadoAlcada AvaliaAlcadaAgrupada(const std::vector<FaixaLiberacao>& faixas, double anterior, double liberado,
                                     bool permiteForaFaixa) {
  // With groups of 0 to 10 and 5 to 20, only the second is tested: a measure of 3 is out of band
  // although the first group holds it.
  const std::vector<FaixaLiberacao> grupos = AgrupaFaixasPorTipo(faixas);
  // Earlier groups never decide: only the one with the highest minimum is walked.
  std::vector<FaixaLiberacao> ultimo;
  // With no bands the list stays empty, and avalia then answers with the message for a user
  // without permission.
  if (!grupos.empty()) ultimo.push_back(grupos.back());
  return avalia(ultimo, anterior, liberado, permiteForaFaixa);
}

// Reads the bands tied to the database session's own user; both names are trimmed so that padding
// does not prevent a match. The order by minimum also settles which band comes last, and so the
// unit quoted in a refusal.
std::vector<FaixaLiberacao> FaixasUsuario() {
  std::vector<FaixaLiberacao> r;
  db::withQuery([&](db::Query& q) {
    q.sql().setText(
        "SELECT L.PERCENTUAL_MINIMO, L.PERCENTUAL_MAXIMO, L.TIPO_FAIXA "
        "FROM VARNO_VEN.FAIXA_LIBERACAO_PRECO L, VARNO_VEN.FAIXA_LIBERACAO_PRECO_USER U "
        "WHERE L.ID_FAIXA_LIBERACAO_PRECO = U.ID_FAIXA_LIBERACAO_PRECO "
        "AND TRIM(U.USUARIO) = TRIM(USER) "
        "ORDER BY L.PERCENTUAL_MINIMO");
    q.open();
    for (; !q.eof(); q.next())
      r.push_back({q.fieldByName("PERCENTUAL_MINIMO").asFloat(), q.fieldByName("PERCENTUAL_MAXIMO").asFloat(),
                   QString::fromStdString(q.fieldByName("TIPO_FAIXA").asString())});
  });
  return r;
}

bool PermitePrecoForaFaixa() {
  const db::Value v =
      db::scalar("SELECT PERMITE_PREC_FORA_FX_LIBERACAO FROM VARNO_RH.FUNCIONARIO WHERE USERNAME = TRIM(USER)");
  // A null permission counts as not granted; any value other than zero grants it.
  return !v.isNull() && v.asFloat() != 0;
}

// ------------------------------------------------------------------ list

const char* SqlListaLiberacoes() {
  // The quoted aliases are the dataset's field names: the grid columns, the insert and update
  // parameters and the handlers all use them, so a rename has to reach them all. The outer join on
  // the payment term keeps releases that have none. The FILTRO mark is replaced by
  // MainTableAfterInsert, which also relies on the descending order to find the latest release in
  // the first row.
  return "SELECT /*PRG#295*/ L.ID_LIBERACAO_PRECO, L.CODIGO_EMPRESA, L.CODIGO_CLIENTE, L.CODIGO_REPRESENTANTE,\n"
         "  EC.CODIGO_ENTIDADE CODIGO_ENTIDADE_CLIENTE, EC.FANTASIA \"Cliente\", EC.CGC CGC_CLIENTE,\n"
         "  EC.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE,\n"
         "  ER.CODIGO_ENTIDADE CODIGO_ENTIDADE_REPRESENTANTE, ER.FANTASIA \"Representante\",\n"
         "  ER.RAZAO_SOCIAL RAZAO_SOCIAL_REPRESENTANTE,\n"
         "  L.SEQUENCIAL_TABELA_PRECO, T.NUMERO_TABELA \"Número Tabela\", T.DESCRICAO \"Tabela Preço\",\n"
         "  NVL(T.VARIACAO_UNIDADE_VENDIDA, 0) VARIACAO_UNIDADE_VENDIDA,\n"
         "  L.SEQUENCIAL_CONDICAO_PAGAMENTO, CP.CODIGO_CONDICAO_PAGAMENTO, CP.DESCRICAO \"Condição Pagamento\",\n"
         "  L.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO \"Produto\",\n"
         "  L.DATA_VENCIMENTO \"Data\", L.PRECO_ANTERIOR \"Preço Anterior\", L.PRECO_LIBERADO \"Preço Liberado\",\n"
         "  L.PRECO_CUSTO_ANTERIOR, L.PRECO_CUSTO_LIBERADO, L.ALTERA_PRECO_CUSTO, L.COMISSAO, L.ALTERA_COMISSAO,\n"
         "  NVL(L.VENDA_LIBERADA, 1) VENDA_LIBERADA, L.LIBERADO_PRECO_FORA_ALCADA, L.USUARIO \"Usuário Liberação\",\n"
         "  L.PESO_MINIMO_LIBERACAO, L.REDE, L.SEQUENCIAL_ITEM_PEDIDO\n"
         "FROM VARNO_VEN.LIBERACAO_PRECO L, VARNO_VEN.TABELA_PRECO T, VARNO_FIN.CLIENTE C,\n"
         "  VARNO_FIN.REPRESENTANTE R, VARNO_VEN.ENTIDADE EC, VARNO_VEN.ENTIDADE ER, VARNO_VEN.PRODUTO P,\n"
         "  VARNO_VEN.CONDICAO_PAGAMENTO CP\n"
         "WHERE L.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
         "  AND T.SEQUENCIAL_TABELA_PRECO = L.SEQUENCIAL_TABELA_PRECO\n"
         "  AND C.CODIGO_CLIENTE = L.CODIGO_CLIENTE\n"
         "  AND R.CODIGO_REPRESENTANTE = L.CODIGO_REPRESENTANTE\n"
         "  AND EC.ID_ENTIDADE = C.ID_ENTIDADE\n"
         "  AND ER.ID_ENTIDADE = R.ID_ENTIDADE\n"
         "  AND P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"
         "  AND CP.SEQUENCIAL_CONDICAO_PAGAMENTO(+) = L.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
         "  /*FILTRO*/\n"
         "ORDER BY L.DATA_VENCIMENTO DESC, L.ID_LIBERACAO_PRECO DESC";
}

// Builds the widgets first, then the SQL and event handlers, and last the editor and the company
// data. The handlers are in place before any query is opened.
TF_LiberacaoPreco::TF_LiberacaoPreco(QWidget* parent) : TCF_LiberacaoPreco(parent) {
  setObjectName(QStringLiteral("F_LiberacaoPreco"));
  setWindowTitle(QString::fromUtf8("Liberação de Preço"));

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* l1 = new QHBoxLayout(Panel1);
  Label1 = new QLabel(QStringLiteral("Empresa"), Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  DBLookupComboBox1 = new QComboBox(Panel1);
  DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
  l1->addWidget(Label1);
  l1->addWidget(DBLookupComboBox1, 1);
  formLayout()->addWidget(Panel1);

  DBGrid1 = new ui::DataGrid(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setDataSource(&DS_MainTable);
  DBGrid1->setReadOnly(true);
  // The first name of each pair is the alias in the list query, accents included; the second is
  // the heading shown to the user.
  for (const auto& [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
           {"Data", "Data"}, {"Cliente", "Cliente"}, {"Produto", "Produto"}, {"Preço Anterior", "Anterior"},
           {"Preço Liberado", "Liberado"}, {"Representante", "Representante"}}) {
    ui::GridColumn c;
    c.fieldName = QString::fromUtf8(campo);
    c.title = QString::fromUtf8(titulo);
    DBGrid1->addColumn(c);
  }
  DBGrid1->onTitleClick = [this](int coluna) { CliqueTitulo(DBGrid1, coluna); };
  formLayout()->addWidget(DBGrid1, 1);

  Panel2 = new QFrame(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  auto* l2 = new QHBoxLayout(Panel2);
  SpeedButton1 = new QToolButton(Panel2);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setText(QString::fromUtf8("Planilha de Liberação"));
  l2->addWidget(SpeedButton1);
  l2->addStretch();
  formLayout()->addWidget(Panel2);
  // The panel with the spreadsheet button stays hidden until SetPainelVariacao turns it on.
  Panel2->setVisible(false);

  MainTable.sql().setText(SqlListaLiberacoes());
  // The list joins several tables, so edits are cached and written to LIBERACAO_PRECO alone by the
  // three statements of UPD_MainTable.
  MainTable.setCachedUpdates(true);
  MainTable.setUpdateObject(&UPD_MainTable);
  UPD_MainTable.insertSql().setText(
      "INSERT INTO VARNO_VEN.LIBERACAO_PRECO (ID_LIBERACAO_PRECO, CODIGO_CLIENTE, CODIGO_EMPRESA,\n"
      "  CODIGO_REPRESENTANTE, SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_CONDICAO_PAGAMENTO, SEQUENCIAL_PRODUTO,\n"
      "  PRECO_ANTERIOR, PRECO_LIBERADO, DATA_VENCIMENTO, COMISSAO, ALTERA_COMISSAO, PRECO_CUSTO_ANTERIOR,\n"
      "  PRECO_CUSTO_LIBERADO, ALTERA_PRECO_CUSTO, VENDA_LIBERADA, LIBERADO_PRECO_FORA_ALCADA,\n"
      "  PESO_MINIMO_LIBERACAO, REDE, SEQUENCIAL_ITEM_PEDIDO)\n"
      "VALUES (:ID_LIBERACAO_PRECO, :CODIGO_CLIENTE, :CODIGO_EMPRESA, :CODIGO_REPRESENTANTE,\n"
      "  :SEQUENCIAL_TABELA_PRECO, :SEQUENCIAL_CONDICAO_PAGAMENTO, :SEQUENCIAL_PRODUTO, :\"Preço Anterior\",\n"
      "  :\"Preço Liberado\", :\"Data\", :COMISSAO, :ALTERA_COMISSAO, :PRECO_CUSTO_ANTERIOR, :PRECO_CUSTO_LIBERADO,\n"
      "  :ALTERA_PRECO_CUSTO, :VENDA_LIBERADA, :LIBERADO_PRECO_FORA_ALCADA, :PESO_MINIMO_LIBERACAO, :REDE,\n"
      "  :SEQUENCIAL_ITEM_PEDIDO)");
  // The row is found by the OLD_ value of the key, that is, the key as it was read. A column
  // missing from the SET list is not written by an edit.
  UPD_MainTable.modifySql().setText(
      "UPDATE VARNO_VEN.LIBERACAO_PRECO SET PRECO_LIBERADO = :\"Preço Liberado\",\n"
      "  PRECO_CUSTO_LIBERADO = :PRECO_CUSTO_LIBERADO, ALTERA_PRECO_CUSTO = :ALTERA_PRECO_CUSTO,\n"
      "  ALTERA_COMISSAO = :ALTERA_COMISSAO, COMISSAO = :COMISSAO, VENDA_LIBERADA = :VENDA_LIBERADA,\n"
      "  LIBERADO_PRECO_FORA_ALCADA = :LIBERADO_PRECO_FORA_ALCADA, PESO_MINIMO_LIBERACAO = :PESO_MINIMO_LIBERACAO,\n"
      "  REDE = :REDE\n"
      "WHERE ID_LIBERACAO_PRECO = :OLD_ID_LIBERACAO_PRECO");
  UPD_MainTable.deleteSql().setText(
      "DELETE FROM VARNO_VEN.LIBERACAO_PRECO WHERE ID_LIBERACAO_PRECO = :OLD_ID_LIBERACAO_PRECO");
  // A release another desk changed or deleted since the list read it is not overwritten.
  UPD_MainTable.setCheckConflicts(true);
  MainTable.afterInsert = [this](db::Dataset& d) { MainTableAfterInsert(d); };
  MainTable.afterOpen = [this](db::Dataset& d) { MainTableAfterOpen(d); };
  MainTable.beforePost = [this](db::Dataset& d) { MainTableBeforePost(d); };

  Q_Empresa.setName("Q_Empresa");
  // Only companies the permission function accepts are offered. The label starts with the
  // zero-padded code, so ordering by the second column sorts by code: 7 gives 07 and comes before
  // 12.
  Q_Empresa.sql().setText(
      "SELECT CODIGO_EMPRESA, '('||to_char(codigo_empresa,'09')||') '||razao_social RAZAO_SOCIAL\n"
      "FROM VARNO_FIS.EMPRESA\n"
      "WHERE VARNO.PERMISSAO_EMPRESA(codigo_empresa) = 1\n"
      "ORDER BY 2");
  DS_Empresa.setDataset(&Q_Empresa);
  Q_Parametros.setName("Q_Parametros");
  Q_Parametros.sql().setText("SELECT * FROM VARNO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :codigo_empresa");
  Q_PermissaoUsuario.setName("Q_PermissaoUsuario");
  Q_PermissaoUsuario.sql().setText(
      "SELECT PERMITE_PREC_FORA_FX_LIBERACAO FROM VARNO_RH.FUNCIONARIO WHERE USERNAME = TRIM(USER)");

  // New, edit, delete and the double click share one handler, which tells them apart by the object
  // passed as Sender.
  SetClickHandler(B_Novo, [this] { B_NovoClick(B_Novo); });
  SetClickHandler(B_Altera, [this] { B_NovoClick(B_Altera); });
  SetClickHandler(B_Exclui, [this] { B_NovoClick(B_Exclui); });
  SetClickHandler(B_Localiza, [this] { B_LocalizaClick(); });
  SetClickHandler(B_Print, [this] { B_PrintClick(); });
  SetClickHandler(SpeedButton1, [this] { SpeedButton1Click(); });
  ui::connectGuarded(DBGrid1, &ui::DataGrid::cellDoubleClicked, this, [this](int, int) { B_NovoClick(DBGrid1); });
  // activated is emitted only when the user picks an item. Setting the index in code, as
  // SetEmpresa and this constructor do, does not reload the list.
  ui::connectGuarded(DBLookupComboBox1, QOverload<int>::of(&QComboBox::activated), this,
                     [this](int) { DBLookupComboBox1CloseUp(); });
  onShow = [this] { FormShow(); };
  onDestroy = [this] { FormDestroy(); };

  // FormCreate (the base's ran in its constructor)
  F_LiberacaoPrecoDetalhe = new TF_LiberacaoPrecoDetalhe(this, this);
  Q_Empresa.open();
  DBLookupComboBox1->clear();
  // Each item carries its company code as a double. SetEmpresa searches for that value and
  // DBLookupComboBox1CloseUp reads it back, so the type has to stay the same in all three places.
  for (Q_Empresa.first(); !Q_Empresa.eof(); Q_Empresa.next())
    DBLookupComboBox1->addItem(QString::fromStdString(Q_Empresa.fieldByName("RAZAO_SOCIAL").asString()),
                               Q_Empresa.fieldByName("CODIGO_EMPRESA").asFloat());
  // The loop leaves the query past its last row; going back to the first makes the current company
  // agree with item 0 of the combo box.
  Q_Empresa.first();
  if (!Q_Empresa.isEmpty()) DBLookupComboBox1->setCurrentIndex(0);
  abreParametros(EmpresaAtual());
}

TF_LiberacaoPreco::~TF_LiberacaoPreco() {
  // Called here because the members and the handlers that use them still exist; they are gone once
  // this destructor ends.
  runDestroy();
  if (F_LiberacaoPreco == this) F_LiberacaoPreco = nullptr;
}

// Takes the company from the query's current row, not from the combo box. Returns 0 when the query
// is closed or the user has no company.
double TF_LiberacaoPreco::EmpresaAtual() const {
  if (!Q_Empresa.active() || Q_Empresa.isEmpty()) return 0;
  return Q_Empresa.fieldByName("CODIGO_EMPRESA").asFloat();
}

// A closed query, a company without a parameter row, a missing column or any value other than 1
// all mean that tables are not tied to a company.
bool TF_LiberacaoPreco::TabelaDescentralizada() const {
  if (!Q_Parametros.active() || Q_Parametros.isEmpty()) return false;
  db::Field* f = Q_Parametros.findField("TABELA_PRECO_DESCENTRALIZADA");
  return f && f->asFloat() == 1;
}

void TF_LiberacaoPreco::SetPainelVariacao(bool on) {
  painelVariacao_ = on;
  Panel2->setVisible(on);
}

// The query is closed first, so that reopening it runs with the new company instead of keeping the
// previous row.
void TF_LiberacaoPreco::abreParametros(double empresa) {
  Q_Parametros.close();
  Q_Parametros.paramByName("codigo_empresa").setValue(empresa);
  Q_Parametros.open();
}

// Moves the query first and lets the combo box follow. A code that is not among the user's
// companies returns before the combo box changes. The list is not reloaded here; FormShow does
// that next.
void TF_LiberacaoPreco::SetEmpresa(double codigoEmpresa) {
  if (!Q_Empresa.active()) return;
  if (!Q_Empresa.locate("CODIGO_EMPRESA", db::Value(codigoEmpresa))) return;
  const int i = DBLookupComboBox1->findData(codigoEmpresa);
  if (i >= 0) DBLookupComboBox1->setCurrentIndex(i);
}

void TF_LiberacaoPreco::B_LocalizaClick() {
  TF_EntryGrid5::B_LocalizaClick();
  MainTable.close();
  MainTable.prepare();
  // The company is bound again on each search, because the current row of Q_Empresa may have moved
  // since the last one.
  MainTable.paramByName("CODIGO_EMPRESA").setValue(EmpresaAtual());
  MainTable.open();
}

void TF_LiberacaoPreco::B_NovoClick(QObject* Sender) {
  // FormDestroy sets the editor pointer to null, so a click that arrives after it does nothing.
  if (!F_LiberacaoPrecoDetalhe) return;
  if (Sender == B_Novo) {
    F_LiberacaoPrecoDetalhe->NovoRegistro(MainTable);
  } else if (Sender == B_Altera || Sender == DBGrid1) {
    F_LiberacaoPrecoDetalhe->AlteraRegistro(MainTable);
  } else if (Sender == B_Exclui) {
    // The delete button's enabled state is tested again here, so a disabled button also blocks a
    // delete that reaches this handler another way.
    if (B_Exclui->isEnabled()) F_LiberacaoPrecoDetalhe->ExcluiRegistro(MainTable, true, 0);
  }
}

void TF_LiberacaoPreco::FormShow() {
  TF_EntryGrid5::FormShow();
  // Without a session company the code becomes 0; if no company has that code, the combo box keeps
  // the selection it had. This has to come before the search, which reads the current company.
  SetEmpresa(common::RetornaEmpresa().isNull() ? 0 : common::RetornaEmpresa().asFloat());
  B_LocalizaClick();
}

void TF_LiberacaoPreco::FormDestroy() {
  TF_EntryGrid5::FormDestroy();
  delete F_LiberacaoPrecoDetalhe;
  // Clearing the pointer makes a repeated delete harmless, and MainTableBeforePost then passes no
  // field to focus.
  F_LiberacaoPrecoDetalhe = nullptr;
}

void TF_LiberacaoPreco::DBLookupComboBox1CloseUp() {
  const int i = DBLookupComboBox1->currentIndex();
  // The query has to move to the chosen company before the two calls below, since both take the
  // company from its current row. An index of -1 means nothing is selected and leaves the query
  // where it is.
  if (i >= 0) Q_Empresa.locate("CODIGO_EMPRESA", db::Value(DBLookupComboBox1->itemData(i).toDouble()));
  B_LocalizaClick();
  abreParametros(EmpresaAtual());
}

// Fills a new record before the user sees it. The key is taken now because the insert statement
// sends it as an ordinary value.
void TF_LiberacaoPreco::MainTableAfterInsert(db::Dataset& d) {
  d.fieldByName("ID_LIBERACAO_PRECO").setAsFloat(common::ProximoSequencial("VARNO_VEN.SQ_LIBERACAO_PRECO"));
  d.fieldByName("CODIGO_EMPRESA").setAsFloat(EmpresaAtual());
  // Only the date is kept, from the server's clock and not the workstation's.
  d.fieldByName("Data").setAsDateTime(common::RetornaDataHoraServidor().date());
  d.fieldByName("ALTERA_COMISSAO").setAsFloat(0);
  d.fieldByName("ALTERA_PRECO_CUSTO").setAsFloat(0);
  d.fieldByName("VENDA_LIBERADA").setAsFloat(0);
  d.fieldByName("REDE").setAsFloat(0);
  d.fieldByName("Usuário Liberação").setAsString(common::RetornaUsuario());

  const db::Value calculo = common::RetornaConfiguracao("calculo_faturamento");
  // The remaining defaults apply only to this calculation method; with any other, or none
  // configured, the client, agent, table and term stay empty.
  if (calculo.isNull() || calculo.asString() != "METODO_C") return;
  // A new release starts with the client, agent, table and term of the company's latest one.
  std::string sql = SqlListaLiberacoes();
  const std::string marca = "/*FILTRO*/";
  // The mark must be present in the list query: without it find returns npos and replace throws. A
  // null CANCELADO counts as not cancelled, so only releases on cancelled tables are left out.
  sql.replace(sql.find(marca), marca.size(), "AND NVL(T.CANCELADO, 0) <> 1");
  db::withQuery([&](db::Query& q) {
    q.sql().setText(sql);
    q.paramByName("CODIGO_EMPRESA").setValue(EmpresaAtual());
    q.open();
    // Leaves only the lambda: for a company's first release the record simply keeps the defaults
    // set above.
    if (q.isEmpty()) return;
    // The names and descriptions are copied along with the codes, so the new record shows readable
    // text without a further lookup.
    for (const char* campo :
         {"CODIGO_REPRESENTANTE", "CODIGO_CLIENTE", "SEQUENCIAL_TABELA_PRECO", "SEQUENCIAL_CONDICAO_PAGAMENTO",
          "CODIGO_ENTIDADE_REPRESENTANTE", "Representante", "CODIGO_ENTIDADE_CLIENTE", "Cliente", "Número Tabela",
          "Tabela Preço", "Condição Pagamento", "CODIGO_CONDICAO_PAGAMENTO"})
      d.fieldByName(campo).setValue(q.fieldByName(campo).value());
  });
}

void TF_LiberacaoPreco::MainTableAfterOpen(db::Dataset& d) {
  // The base handler runs first, so the formats set below are the last ones applied.
  TF_EntryGrid5::MainTableAfterOpen(d);
  for (const char* campo : {"Preço Anterior", "Preço Liberado", "PRECO_CUSTO_ANTERIOR", "PRECO_CUSTO_LIBERADO"})
    d.fieldByName(campo).setDisplayFormat("##,###,##0.0000");
  d.fieldByName("COMISSAO").setDisplayFormat("##,###,##0.00");
}

// Runs the numbered checks in order, and the first refusal ends the save. Several steps also write
// to the record, so what is stored can differ from what the user typed. A discount within the
// user's bands finishes at step 6.
void TF_LiberacaoPreco::MainTableBeforePost(db::Dataset& d) {
  TF_LiberacaoPrecoDetalhe* ed = F_LiberacaoPrecoDetalhe;
  const std::string usuario = common::RetornaUsuario();

  // 1, 2: client and agent entities must be active.
  auto entidadeAtiva = [](const db::Field& codigo) {
    // An empty or zero code has nothing to look up and passes. A code that is filled in but
    // matches no entity is checked as id 0.
    if (codigo.isNull() || codigo.asFloat() == 0) return true;
    const db::Value id =
        common::RetornaValorCampo("VARNO_VEN.ENTIDADE", "ID_ENTIDADE", "codigo_entidade", "", codigo.value());
    return common::EntidadeAtiva(id.isNull() ? 0 : id.asFloat()) != 0;
  };
  // Without the editor there is no field to focus, but the checks themselves do not depend on it.
  if (!entidadeAtiva(d.fieldByName("CODIGO_ENTIDADE_CLIENTE")))
    recusa(ui::MsgKind::Error, QString::fromUtf8("Atenção! Esse Cliente encontra-se inativado no Sistema. "
                                                 "Verificar o Cadastro de Entidades! "));
  if (!entidadeAtiva(d.fieldByName("CODIGO_ENTIDADE_REPRESENTANTE")))
    recusa(ui::MsgKind::Error, QString::fromUtf8("Atenção! Esse Agente encontra-se inativado no Sistema. "
                                                 "Verificar o Cadastro de Entidades! "));
  // 3, 4
  if (d.fieldByName("SEQUENCIAL_PRODUTO").isNull())
    recusa(ui::MsgKind::Error, QString::fromUtf8("Não foi informado o produto. Por favor, verifique!"),
           ed ? static_cast<QWidget*>(ed->DBEdit2) : nullptr);
  if (d.fieldByName("Preço Liberado").isNull())
    recusa(ui::MsgKind::Error, QString::fromUtf8("Não foi informado o Preço Liberado. Por favor, verifique!"),
           ed ? static_cast<QWidget*>(ed->DBEdit4) : nullptr);
  // 5
  d.fieldByName("LIBERADO_PRECO_FORA_ALCADA").setAsFloat(0);

  // 6: approval by the saving user's bands.
  const double anterior = d.fieldByName("Preço Anterior").asFloat();
  const double liberado = d.fieldByName("Preço Liberado").asFloat();
  // An equal or higher price needs no approval: it skips the bands, keeps the out-of-band flag at
  // 0 and goes on to step 7.
  if (anterior > liberado) {
    // Reopened on every save, so a permission changed while the screen is open takes effect. The
    // bands are read again for the same reason.
    Q_PermissaoUsuario.close();
    Q_PermissaoUsuario.open();
    const bool permite =
        !Q_PermissaoUsuario.isEmpty() && Q_PermissaoUsuario.fieldByName("PERMITE_PREC_FORA_FX_LIBERACAO").asFloat() != 0;
    // From 10.00 to 9.00 the discount is 10 percent or 1.00 in value. A percentage band of 0 to 10
    // accepts it and the save ends here; with only a band of 0 to 5 it is refused, or marked as
    // out of band if the user has the permission.
    const ResultadoAlcada r = AvaliaAlcada(FaixasUsuario(), anterior, liberado, permite);
    switch (r.alcada) {
      // No break is needed, because recusa always throws.
      case Alcada::Recusada:
        recusa(ui::MsgKind::Warning, r.mensagem);
      case Alcada::NaFaixa:
        // Within his bands the user's word is enough: the remaining checks are skipped.
        d.fieldByName("Usuário Liberação").setAsString(usuario);
        return;
      // The permission lets the save continue, but the record keeps the user's name and the flag,
      // and the remaining checks still apply.
      case Alcada::ForaDaFaixa:
        d.fieldByName("Usuário Liberação").setAsString(usuario);
        d.fieldByName("LIBERADO_PRECO_FORA_ALCADA").setAsFloat(1);
        break;
      case Alcada::SemDesconto:
        break;
    }
  }

  // 7: the table must exist (for the release's company when tables belong to one company).
  const bool descentralizada = TabelaDescentralizada();
  // The table is looked up by the number the user sees. The company parameter is bound only when
  // the condition that names it is part of the SQL.
  const bool tabelaExiste = db::withQuery([&](db::Query& q) {
    q.sql().setText(std::string("SELECT SEQUENCIAL_TABELA_PRECO, DESCRICAO, TIPO_PRECO FROM VARNO_VEN.TABELA_PRECO "
                                "WHERE NUMERO_TABELA = :NUMERO_TABELA ") +
                    (descentralizada ? " AND CODIGO_EMPRESA = :CODIGO_EMPRESA " : ""));
    q.paramByName("NUMERO_TABELA").setValue(d.fieldByName("Número Tabela").value());
    if (descentralizada) q.paramByName("CODIGO_EMPRESA").setValue(d.fieldByName("CODIGO_EMPRESA").value());
    q.open();
    return !q.isEmpty();
  });
  if (!tabelaExiste)
    recusa(ui::MsgKind::Error,
           QString::fromUtf8("Tabela de Preço não existente ou não permitida para a empresa selecionada! "));

  // 8: reference price again for a new release or a changed product or table.
  const bool varia = d.fieldByName("VARIACAO_UNIDADE_VENDIDA").asFloat() == 1;
  // Compares the current value with the one held before the edit, both as text, so the same test
  // serves any field type.
  auto difere = [&](const char* campo) {
    const db::Field& f = d.fieldByName(campo);
    return f.value().asString() != f.oldValue().asString();
  };
  // A new record always looks the price up; the state is tested first, so the comparisons with old
  // values matter only for an edit.
  if (d.state() == db::DatasetState::Insert || difere("SEQUENCIAL_PRODUTO") || difere("SEQUENCIAL_TABELA_PRECO")) {
    const auto ref = BuscaPrecoReferencia(
        d.fieldByName("SEQUENCIAL_TABELA_PRECO").asFloat(), d.fieldByName("SEQUENCIAL_PRODUTO").asFloat(),
        d.fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").asFloat(),
        varia ? d.fieldByName("PESO_MINIMO_LIBERACAO").asFloat() : 0.0);
    // When no reference price is found, the previous price and cost already in the record are left
    // as they are.
    if (ref) {
      d.fieldByName("Preço Anterior").setAsFloat(ref->PRECO);
      d.fieldByName("PRECO_CUSTO_ANTERIOR").setAsFloat(ref->PRECO_CUSTO);
    }
  }

  // 9: the term (none for tables of price type 'UN').
  const db::Value tipoPreco = common::RetornaValorCampo("VARNO_VEN.TABELA_PRECO", "TIPO_PRECO",
                                                        "SEQUENCIAL_TABELA_PRECO", "",
                                                        d.fieldByName("SEQUENCIAL_TABELA_PRECO").value());
  // Clearing the term stores a null, which the list's outer join accepts. For any other price type
  // the term must be valid for the client and the table.
  if (!tipoPreco.isNull() && tipoPreco.asString() == "UN") {
    d.fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").clear();
  } else if (!CondicaoValida(d.fieldByName("CODIGO_CLIENTE").asFloat(),
                             d.fieldByName("SEQUENCIAL_TABELA_PRECO").asFloat(),
                             d.fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").asFloat())) {
    recusa(ui::MsgKind::Warning, QString::fromUtf8("Esta Condição de Pagamento não está cadastrada para a tabela "
                                                   "de preço informada !"));
  }

  // 10: a table that varies by sold unit needs the forecast quantity.
  if (varia && d.fieldByName("PESO_MINIMO_LIBERACAO").asFloat() <= 0)
    recusa(ui::MsgKind::Error, QString::fromUtf8("A Tabela de Preço informada exige que seja informado a "
                                                 "Quantidade Prevista. Por favor verifique."));
}

// Opens the spreadsheet as a modal window and reloads the list once it closes.
void TF_LiberacaoPreco::SpeedButton1Click() {
  F_LiberacaoPrecoProduto = new TF_LiberacaoPrecoProduto(this);
  std::unique_ptr<TF_LiberacaoPrecoProduto> libera(F_LiberacaoPrecoProduto);
  // Locals are destroyed in reverse order, so if showModal throws, the global pointer is cleared
  // before libera deletes the form it points to.
  struct Limpa {
    ~Limpa() { F_LiberacaoPrecoProduto = nullptr; }
  } limpa;
  F_LiberacaoPrecoProduto->showModal();
  // The window is destroyed before the list is reopened. The reopened query uses the company
  // already bound by the last search.
  libera.reset();
  MainTable.close();
  MainTable.open();
}

void TF_LiberacaoPreco::B_PrintClick() {
  // Grid is set before the base handler is called, since that call does not say which grid to
  // print.
  Grid = DBGrid1;
  TF_EntryGrid5::B_PrintClick();
}

}  // namespace varno::approvals
