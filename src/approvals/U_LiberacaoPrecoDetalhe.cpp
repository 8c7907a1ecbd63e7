/*
 * Edits one price release in a form bound to the list's own data set, so what is typed here goes
 * straight into the list's current record. Leaving a key field turns the typed code into the
 * internal key and description, then may fill in defaults or reload the reference price. A search
 * button writes the chosen code into the field and runs that same exit by hand. FormShow sets
 * locks and flags from the record's state and then, when order entry has left data in
 * vLiberacaoTelaPedido, replays the exits in dependency order: representative, client, table,
 * product, term, quantity. A refused step throws ui::Abort, which ends the chain at that point.
 */
#include "approvals/U_LiberacaoPrecoDetalhe.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <memory>

#include "approvals/U_LiberacaoPreco.h"
#include "common/RotinasBanco.h"
#include "forms/RotinasForm.h"
#include "forms/U_PesquisaGlobal5.h"
#include "platform/db/Format.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Prompts.h"

namespace varno::approvals {

TF_LiberacaoPrecoDetalhe* F_LiberacaoPrecoDetalhe = nullptr;

// ------------------------------------------------------------------ shared rules

namespace {

// The client's terms that the table admits; :SEQUENCIAL_CONDICAO_PAGAMENTO narrows it to one term.
const char* kCondicoesCliente =
    "FROM VARNO_FIN.CLIENTE C, VARNO_FIN.CONDICAO_SITUACAO S, VARNO_VEN.CONDICAO_PAGAMENTO CP,\n"
    "  VARNO_VEN.TABELA_PRECO T\n"
    "WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
    "  AND S.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE\n"
    "  AND CP.SEQUENCIAL_CONDICAO_PAGAMENTO = S.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
    "  AND T.SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO\n"
    "  AND ((T.TIPO_PRECO = 'CA' AND EXISTS (SELECT 1 FROM VARNO_VEN.TABELA_PRECO_CONDICAO TC\n"
    "          WHERE TC.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
    "            AND TC.SEQUENCIAL_CONDICAO_PAGAMENTO = S.SEQUENCIAL_CONDICAO_PAGAMENTO))\n"
    "    OR (T.TIPO_PRECO = 'CO' AND EXISTS (SELECT 1 FROM VARNO_VEN.ITEM_PRECO IP\n"
    "          WHERE IP.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
    "            AND IP.SEQUENCIAL_CONDICAO_PAGAMENTO = S.SEQUENCIAL_CONDICAO_PAGAMENTO))\n"
    "    OR T.TIPO_PRECO = 'UN')\n";

const QString kCondicaoInvalida =
    QString::fromUtf8("Esta Condição de Pagamento não está cadastrada para a tabela de preço informada !");

}  // namespace

// Adds one term to the shared condition and takes any returned row as a yes. The client's
// situation must list the term, and the table must admit it: type 'CA' through
// TABELA_PRECO_CONDICAO, 'CO' through an ITEM_PRECO row with that term, 'UN' without further test.
// A table of another type admits no term.
bool CondicaoValida(double codigoCliente, double sequencialTabela, double sequencialCondicao) {
  return db::withQuery([&](db::Query& q) {
    q.sql().setText(std::string("SELECT 1 ") + kCondicoesCliente +
                    "  AND S.SEQUENCIAL_CONDICAO_PAGAMENTO = :SEQUENCIAL_CONDICAO_PAGAMENTO");
    q.paramByName("CODIGO_CLIENTE").setValue(codigoCliente);
    q.paramByName("SEQUENCIAL_TABELA_PRECO").setValue(sequencialTabela);
    q.paramByName("SEQUENCIAL_CONDICAO_PAGAMENTO").setValue(sequencialCondicao);
    q.open();
    return !q.isEmpty();
  });
}

// The text still holds :CODIGO_CLIENTE and :SEQUENCIAL_TABELA_PRECO. PreenchePrazoPadrao binds
// them, while SpeedButton4Click replaces them with numbers. The column order and aliases are part
// of the contract: the search returns column 2, the code, and PreenchePrazoPadrao reads both
// columns by alias. DISTINCT matters too, since a repeated term would spoil the test for exactly
// one row.
QString SqlCondicoesValidas(bool somentePrincipal) {
  return QString::fromUtf8("SELECT DISTINCT CP.DESCRICAO \"Descrição\", CP.CODIGO_CONDICAO_PAGAMENTO \"Código\"\n") +
         QString::fromUtf8(kCondicoesCliente) + (somentePrincipal ? "  AND S.PRINCIPAL = 1\n" : "");
}

// Computes the price a release is measured against, for one product in one table, under a term and
// a quantity. Without a surcharge row for the term the percentages are 0 and the price passes
// unrounded. The quantity matters just for tables that vary by sold unit; elsewhere V.PRECO is
// taken as it stands.
std::optional<PrecoReferencia> BuscaPrecoReferencia(double sequencialTabela, double sequencialProduto,
                                                    double sequencialCondicao, double unidade) {
  return db::withQuery([&](db::Query& q) -> std::optional<PrecoReferencia> {
    // In a table that varies by unit, the base is first reduced by its permitted discount, then
    // the amount of the quantity's band is added. The last filled band is open-ended: with FAIXA1
    // = 10, FAIXA2 = 50 and FAIXA3 null, both 30 and 80 get VLR_DESCONTO_FAIXA2. Surcharge and
    // discount limit are each taken from that same price, not one on top of the other: 90 with 5%
    // and 2% at precision 2 gives 90 + 4.50 - 1.80 = 92.70.
    q.sql().setText(
        "SELECT X.PRECO\n"
        "     + CASE WHEN X.ACRESCIMO <> 0 THEN ROUND(X.PRECO * X.ACRESCIMO / 100, X.PRECISAO) ELSE 0 END\n"
        "     - CASE WHEN X.LIMITE_DESCONTO <> 0 THEN ROUND(X.PRECO * X.LIMITE_DESCONTO / 100, X.PRECISAO) ELSE 0 END"
        " PRECO,\n"
        "       X.PRECO_CUSTO, X.VENDA_LIBERADA\n"
        "FROM (SELECT CASE WHEN NVL(V.VARIACAO_UNIDADE_VENDIDA, 0) = 1 THEN\n"
        "               CASE WHEN (:UNIDADE <= V.FAIXA1) OR (V.FAIXA2 IS NULL) THEN B.BASE + V.VLR_DESCONTO_FAIXA\n"
        "                    WHEN (:UNIDADE <= V.FAIXA2) OR (V.FAIXA3 IS NULL) THEN B.BASE + V.VLR_DESCONTO_FAIXA2\n"
        "                    WHEN (:UNIDADE <= V.FAIXA3) OR (V.FAIXA4 IS NULL) THEN B.BASE + V.VLR_DESCONTO_FAIXA3\n"
        "                    WHEN (:UNIDADE <= V.FAIXA4) OR (V.FAIXA5 IS NULL) THEN B.BASE + V.VLR_DESCONTO_FAIXA4\n"
        "                    WHEN (:UNIDADE <= V.FAIXA5) OR (V.FAIXA6 IS NULL) THEN B.BASE + V.VLR_DESCONTO_FAIXA5\n"
        "                    ELSE B.BASE + V.VLR_DESCONTO_FAIXA6 END\n"
        "             ELSE NVL(V.PRECO, 0) END PRECO,\n"
        "             NVL(TC.ACRESCIMO, 0) ACRESCIMO, CAST(NVL(TC.PRECISAO, 0) AS INTEGER) PRECISAO,\n"
        "             NVL(TC.LIMITE_DESCONTO, 0) LIMITE_DESCONTO,\n"
        "             NVL(V.PRECO_CUSTO, 0) PRECO_CUSTO, V.VENDA_LIBERADA\n"
        "        FROM VARNO_VEN.V_TABELA_PRECO_VARIACAO V\n"
        "        JOIN (SELECT W.SEQUENCIAL_TABELA_PRECO, W.SEQUENCIAL_PRODUTO,\n"
        "                     CASE WHEN NVL(W.PERMITE_DESCONTO, 0) = 1 THEN W.PRECO - W.PRECO * NVL(W.DESCONTO, 0) / 100\n"
        "                          ELSE W.PRECO END BASE\n"
        "                FROM VARNO_VEN.V_TABELA_PRECO_VARIACAO W) B\n"
        "          ON B.SEQUENCIAL_TABELA_PRECO = V.SEQUENCIAL_TABELA_PRECO\n"
        "         AND B.SEQUENCIAL_PRODUTO = V.SEQUENCIAL_PRODUTO\n"
        "        LEFT JOIN VARNO_VEN.TABELA_PRECO_CONDICAO TC\n"
        "          ON TC.SEQUENCIAL_TABELA_PRECO = V.SEQUENCIAL_TABELA_PRECO\n"
        "         AND TC.SEQUENCIAL_CONDICAO_PAGAMENTO = :SEQUENCIAL_CONDICAO_PAGAMENTO\n"
        "       WHERE V.SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO\n"
        "         AND V.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO) X");
    q.paramByName("SEQUENCIAL_TABELA_PRECO").setValue(sequencialTabela);
    q.paramByName("SEQUENCIAL_PRODUTO").setValue(sequencialProduto);
    q.paramByName("SEQUENCIAL_CONDICAO_PAGAMENTO").setValue(sequencialCondicao);
    q.paramByName("UNIDADE").setValue(unidade);
    q.open();
    // No row means the table does not carry the product. That is kept apart from a price of 0, so
    // the caller can leave its fields as they are.
    if (q.isEmpty()) return std::nullopt;
    // VENDA_LIBERADA travels as a raw value, so a null in the table reaches the release as null
    // instead of turning into 0.
    return PrecoReferencia{q.fieldByName("PRECO").asFloat(), q.fieldByName("PRECO_CUSTO").asFloat(),
                           q.fieldByName("VENDA_LIBERADA").value()};
  });
}

// ------------------------------------------------------------------ editor

namespace {

// Field names arrive as UTF-8 because several, such as "Número Tabela", carry accents; a Latin-1
// conversion would not match them. The Qt parent owns the new edit.
ui::DbEdit* addEdit(QFormLayout* l, QWidget* parent, ui::DataSource* ds, const char* name, const char* campo,
                    const QString& rotulo) {
  auto* e = new ui::DbEdit(ds, QString::fromUtf8(campo), parent);
  e->setObjectName(QString::fromUtf8(name));
  l->addRow(rotulo, e);
  return e;
}

// Puts a search button beside an edit that already sits in a form row. The edit is moved into a
// small box with the button, and the box takes over the edit's place in the row. It must therefore
// run after addEdit. The move also changes the edit's parent to the box, so a second call for the
// same edit would find no form layout and leave its button unplaced.
QToolButton* addBusca(QWidget* parent, const char* name, const QString& hint, QWidget* junto) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromUtf8(name));
  b->setToolTip(hint);
  b->setText(QStringLiteral("..."));
  if (auto* l = junto->parentWidget()->layout()) {
    if (auto* fl = qobject_cast<QFormLayout*>(l)) {
      int row = -1;
      QFormLayout::ItemRole role;
      // The row has to be read while the edit is still in the layout. removeWidget empties the
      // cell but keeps the row and its label, so the box can go back to the same index.
      fl->getWidgetPosition(junto, &row, &role);
      auto* box = new QWidget(parent);
      auto* h = new QHBoxLayout(box);
      h->setContentsMargins(0, 0, 0, 0);
      fl->removeWidget(junto);
      h->addWidget(junto);
      h->addWidget(b);
      fl->setWidget(row, QFormLayout::FieldRole, box);
    }
  }
  return b;
}

// Shows the message, moves the focus if the target can take it, and then throws without exception.
// Callers rely on this: code after a call to it runs just for accepted input, as where DBEdit5Exit
// dereferences its optional.
[[noreturn]] void avisa(ui::MsgKind kind, const QString& texto, QWidget* foco = nullptr) {
  ui::prompts().message(kind, texto);
  if (foco && foco->isEnabled()) foco->setFocus();
  throw ui::Abort();
}

const QString kAgenteInativo = QString::fromUtf8(
    "Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
const QString kClienteInativo = QString::fromUtf8(
    "Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");

}  // namespace

// Both forms work on one data source, so lista must not be null and has to outlive the editor,
// which keeps the bare pointer. The form rows are built first, then the search buttons that
// rearrange them, then the handlers that use both.
TF_LiberacaoPrecoDetalhe::TF_LiberacaoPrecoDetalhe(TF_LiberacaoPreco* lista, QWidget* parent)
    : TCF_LiberacaoPrecoDetalhe(parent), lista_(lista) {
  setObjectName(QStringLiteral("F_LiberacaoPrecoDetalhe"));
  setWindowTitle(QString::fromUtf8("Detalhes da Liberação de Preço"));
  ui::DataSource* ds = &lista_->DS_MainTable;

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* f1 = new QFormLayout(Panel1);
  DBEdit3 = addEdit(f1, Panel1, ds, "DBEdit3", "CODIGO_ENTIDADE_REPRESENTANTE", QStringLiteral("Representante"));
  f1->addRow(QString(), new ui::DbText(ds, QStringLiteral("Representante"), Panel1));
  DBEdit1 = addEdit(f1, Panel1, ds, "DBEdit1", "CODIGO_ENTIDADE_CLIENTE", QStringLiteral("Cliente"));
  f1->addRow(QString(), new ui::DbText(ds, QStringLiteral("Cliente"), Panel1));
  ckhLiberarRede = new ui::DbCheckBox(Panel1);
  ckhLiberarRede->setObjectName(QStringLiteral("ckhLiberarRede"));
  ckhLiberarRede->setText(QStringLiteral("Liberar Rede"));
  ckhLiberarRede->setDataSource(ds);
  ckhLiberarRede->setDataField(QStringLiteral("REDE"));
  f1->addRow(QString(), ckhLiberarRede);
  DBEdit5 = addEdit(f1, Panel1, ds, "DBEdit5", "Número Tabela", QString::fromUtf8("Tabela de Preço"));
  f1->addRow(QString(), new ui::DbText(ds, QString::fromUtf8("Tabela Preço"), Panel1));
  DBEdit6 = addEdit(f1, Panel1, ds, "DBEdit6", "CODIGO_CONDICAO_PAGAMENTO", QString::fromUtf8("Condição"));
  f1->addRow(QString(), new ui::DbText(ds, QString::fromUtf8("Condição Pagamento"), Panel1));
  DBEdit2 = addEdit(f1, Panel1, ds, "DBEdit2", "CODIGO_PRODUTO", QStringLiteral("Produto"));
  f1->addRow(QString(), new ui::DbText(ds, QStringLiteral("Produto"), Panel1));
  OstrelDBDateTimeEdit1 = new ui::DbDateEdit(Panel1);
  OstrelDBDateTimeEdit1->setObjectName(QStringLiteral("OstrelDBDateTimeEdit1"));
  OstrelDBDateTimeEdit1->setDataSource(ds);
  OstrelDBDateTimeEdit1->setDataField(QStringLiteral("Data"));
  f1->addRow(QStringLiteral("Data"), OstrelDBDateTimeEdit1);
  formLayout()->addWidget(Panel1);

  Panel2 = new QFrame(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  auto* f2 = new QFormLayout(Panel2);
  DBEdit9 = addEdit(f2, Panel2, ds, "DBEdit9", "PESO_MINIMO_LIBERACAO", QStringLiteral("Quantidade Prevista"));
  formLayout()->addWidget(Panel2);

  Panel3 = new QFrame(this);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  auto* f3 = new QFormLayout(Panel3);
  f3->addRow(QString::fromUtf8("Preço Anterior"), new ui::DbText(ds, QString::fromUtf8("Preço Anterior"), Panel3));
  DBEdit4 = new ui::DbEdit(ds, QString::fromUtf8("Preço Liberado"), Panel3);
  DBEdit4->setObjectName(QStringLiteral("DBEdit4"));
  Label_PrecoLiberado = new QLabel(QString::fromUtf8("Preço Liberado"), Panel3);
  f3->addRow(Label_PrecoLiberado, DBEdit4);
  DBChk_VendaLiberada = new ui::DbCheckBox(Panel3);
  DBChk_VendaLiberada->setObjectName(QStringLiteral("DBChk_VendaLiberada"));
  DBChk_VendaLiberada->setText(QString::fromUtf8("Forçar Venda Liberada"));
  DBChk_VendaLiberada->setToolTip(QString::fromUtf8(
      "A venda para o produto ficará liberada, independentemente de estar bloqueada na tabela de preços"));
  DBChk_VendaLiberada->setDataSource(ds);
  DBChk_VendaLiberada->setDataField(QStringLiteral("VENDA_LIBERADA"));
  f3->addRow(QString(), DBChk_VendaLiberada);
  f3->addRow(QString(), new ui::DbText(ds, QStringLiteral("PRECO_CUSTO_ANTERIOR"), Panel3));
  DBEdit8 = addEdit(f3, Panel3, ds, "DBEdit8", "PRECO_CUSTO_LIBERADO", QString::fromUtf8("Preço Custo Liberado"));
  cxDBCheckBox1 = new ui::DbCheckBox(Panel3);
  cxDBCheckBox1->setObjectName(QStringLiteral("cxDBCheckBox1"));
  cxDBCheckBox1->setText(QString::fromUtf8("Altera Preço Custo"));
  cxDBCheckBox1->setDataSource(ds);
  cxDBCheckBox1->setDataField(QStringLiteral("ALTERA_PRECO_CUSTO"));
  f3->addRow(QString(), cxDBCheckBox1);
  DBEdit7 = addEdit(f3, Panel3, ds, "DBEdit7", "COMISSAO", QString::fromUtf8("Comissão"));
  OstrelDBCheckBox1 = new ui::DbCheckBox(Panel3);
  OstrelDBCheckBox1->setObjectName(QStringLiteral("OstrelDBCheckBox1"));
  OstrelDBCheckBox1->setText(QString::fromUtf8("Altera Comissão"));
  OstrelDBCheckBox1->setDataSource(ds);
  OstrelDBCheckBox1->setDataField(QStringLiteral("ALTERA_COMISSAO"));
  f3->addRow(QString(), OstrelDBCheckBox1);
  f3->addRow(QString::fromUtf8("Usuário Liberação"),
             new ui::DbText(ds, QString::fromUtf8("Usuário Liberação"), Panel3));
  formLayout()->addWidget(Panel3);

  // These calls come after all the rows of Panel1 exist, because addBusca looks up each edit's
  // position in the finished layout.
  SpeedButton2 = addBusca(Panel1, "SpeedButton2", QStringLiteral("Pesquisa Representantes"), DBEdit3);
  SpeedButton8 = addBusca(Panel1, "SpeedButton8", QStringLiteral("Pesquisa Clientes"), DBEdit1);
  SpeedButton3 = addBusca(Panel1, "SpeedButton3", QString::fromUtf8("Pesquisa Tabela de Preços"), DBEdit5);
  SpeedButton4 = addBusca(Panel1, "SpeedButton4", QString::fromUtf8("Pesquisa Condições de Pagamento"), DBEdit6);
  SpeedButton1 = addBusca(Panel1, "SpeedButton1", QStringLiteral("Pesquisa Produtos"), DBEdit2);

  Q_Entidade.setName("Q_Entidade");
  Q_Entidade.sql().setText(
      "SELECT ID_ENTIDADE, FANTASIA FROM VARNO_VEN.ENTIDADE WHERE CODIGO_ENTIDADE = :CODIGO_ENTIDADE");

  DBEdit3->onExit = [this](QWidget*) { DBEdit3Exit(); };
  DBEdit1->onExit = [this](QWidget*) { DBEdit1Exit(); };
  DBEdit5->onExit = [this](QWidget*) { DBEdit5Exit(); };
  DBEdit6->onExit = [this](QWidget*) { DBEdit6Exit(); };
  DBEdit2->onExit = [this](QWidget*) { DBEdit2Exit(); };
  OstrelDBDateTimeEdit1->onExit = [this](QWidget*) { OstrelDBDateTimeEdit1Exit(); };
  DBEdit9->onExit = [this](QWidget*) { DBEdit9Exit(); };
  DBEdit4->onExit = [this](QWidget*) { DBEdit4Exit(); };
  ui::connectGuarded(OstrelDBCheckBox1, &QCheckBox::clicked, this, [this](bool) { OstrelDBCheckBox1Click(); });
  ui::connectGuarded(cxDBCheckBox1, &QCheckBox::clicked, this, [this](bool) { cxDBCheckBox1Click(); });
  ui::connectGuarded(SpeedButton2, &QToolButton::clicked, this, [this](bool) { SpeedButton2Click(); });
  ui::connectGuarded(SpeedButton8, &QToolButton::clicked, this, [this](bool) { SpeedButton8Click(); });
  ui::connectGuarded(SpeedButton3, &QToolButton::clicked, this, [this](bool) { SpeedButton3Click(); });
  ui::connectGuarded(SpeedButton4, &QToolButton::clicked, this, [this](bool) { SpeedButton4Click(); });
  ui::connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this](bool) { SpeedButton1Click(); });
  // F3 in a key field acts as its search button. The button's enabled state is the gate: it is off
  // for a stored release, for the term of a 'UN' table and whenever Panel1 is disabled, so the key
  // cannot be changed by this route either.
  onF3 = [this](QWidget* alvo) {
    const std::pair<QWidget*, QToolButton*> pares[] = {
        {DBEdit3, SpeedButton2}, {DBEdit1, SpeedButton8}, {DBEdit5, SpeedButton3},
        {DBEdit6, SpeedButton4}, {DBEdit2, SpeedButton1}};
    for (const auto& [campo, botao] : pares)
      if (alvo == campo && botao->isEnabled()) botao->click();
  };
  onShow = [this] { FormShow(); };
  onClose = [this](CloseAction& a) { FormClose(a); };
  FirstTabField = DBEdit3;

  // The search steps call this through a member, so the dialog can be replaced by another
  // function. result is the column whose value comes back, counted from 1: the term search passes
  // 2 because its code stands second. A null return means that nothing was chosen, and callers
  // then leave the record alone.
  pesquisa = [this](const QString& caption, const QString& sql, int result, int def, int op) -> db::Value {
    // The shared search dialog is used when it exists. Otherwise a temporary one is made, and this
    // pointer destroys it when the call ends.
    std::unique_ptr<forms::TF_PesquisaGlobal5> propria;
    forms::TF_PesquisaGlobal5* dialogo = forms::F_PesquisaGlobal5;
    if (!dialogo) {
      propria = std::make_unique<forms::TF_PesquisaGlobal5>(this);
      dialogo = propria.get();
    }
    dialogo->setWindowTitle(caption);
    const db::Value v = dialogo->Open(sql, result, def, op, forms::pgWordSearch, QString());
    // The shared dialog lives on after the call, so its neutral title is put back for the next
    // user.
    dialogo->setWindowTitle(QStringLiteral("Pesquisa"));
    return v;
  };
}

// Returns the list's live record, not a copy. Each setValue in this form is at once visible to the
// list's own handlers.
db::Dataset& TF_LiberacaoPrecoDetalhe::ds() const { return lista_->MainTable; }

bool TF_LiberacaoPrecoDetalhe::tabelaDescentralizada() const { return lista_->TabelaDescentralizada(); }

// Hidden or disabled widgets are passed over, so callers can ask for the focus without first
// checking which locks are in force.
void TF_LiberacaoPrecoDetalhe::focusBack(QWidget* w) {
  if (w && w->isEnabled() && w->isVisible()) w->setFocus();
}

// Returns 0 for an unknown code. The query is left open on purpose of its caller: saidaEntidade
// reads FANTASIA from this same row afterwards, so nothing may reopen Q_Entidade in between.
double TF_LiberacaoPrecoDetalhe::entidadeId(double codigoEntidade) {
  Q_Entidade.close();
  Q_Entidade.paramByName("CODIGO_ENTIDADE").setValue(codigoEntidade);
  Q_Entidade.open();
  return Q_Entidade.isEmpty() ? 0 : Q_Entidade.fieldByName("ID_ENTIDADE").asFloat();
}

// ---- field exits ----

void TF_LiberacaoPrecoDetalhe::saidaEntidade(bool agente) {
  // Shared exit of the representative and client fields. It goes from the typed entity code to
  // ID_ENTIDADE, and from there to the key in REPRESENTANTE or CLIENTE. An entity can exist
  // without having that role, which is why the second lookup decides whether the code is accepted.
  db::Dataset& d = ds();
  const db::Field& codigo = d.fieldByName(agente ? "CODIGO_ENTIDADE_REPRESENTANTE" : "CODIGO_ENTIDADE_CLIENTE");
  // A null or zero code, or a record that DadosAlterados does not report as changed, skips the
  // lookup. The defaults below are still tried.
  if (!codigo.isNull() && codigo.asFloat() != 0 && forms::DadosAlterados(&d)) {
    const double id = entidadeId(codigo.asFloat());
    const db::Value v = agente ? common::RetornaValorCampo("VARNO_FIN.REPRESENTANTE", "CODIGO_REPRESENTANTE",
                                                           "ID_ENTIDADE", "", db::Value(id))
                               : common::RetornaValorCampo("VARNO_FIN.CLIENTE", "CODIGO_CLIENTE", "ID_ENTIDADE", "",
                                                           db::Value(id));
    QWidget* campo = agente ? static_cast<QWidget*>(DBEdit3) : DBEdit1;
    // The refusal comes before any key or name is written, and it also keeps the defaults from
    // being loaded for a wrong code.
    if (v.isNull())
      avisa(ui::MsgKind::Warning,
            agente ? QString::fromUtf8("Representante não cadastrado!") : QString::fromUtf8("Cliente não cadastrado!"),
            campo);
    d.fieldByName(agente ? "CODIGO_REPRESENTANTE" : "CODIGO_CLIENTE").setValue(v);
    d.fieldByName(agente ? "Representante" : "Cliente").setValue(Q_Entidade.fieldByName("FANTASIA").value());
    // Key and name are already in the record here, so they stay when an inactive entity is
    // refused. The abort still prevents PreencheDadosPadrao from running.
    if (common::EntidadeAtiva(id) == 0) avisa(ui::MsgKind::Error, agente ? kAgenteInativo : kClienteInativo);
  }
  PreencheDadosPadrao();
}

void TF_LiberacaoPrecoDetalhe::DBEdit3Exit() { saidaEntidade(true); }
void TF_LiberacaoPrecoDetalhe::DBEdit1Exit() { saidaEntidade(false); }

void TF_LiberacaoPrecoDetalhe::DBEdit5Exit() {
  db::Dataset& d = ds();
  const std::string numero = d.fieldByName("Número Tabela").asString();
  // An empty number or "0" means that no table has been chosen yet, so it is not reported as
  // unknown.
  if (numero.empty() || numero == "0" || !forms::DadosAlterados(&d)) return;
  // With decentralised tables the number is looked up within the record's company, so
  // CODIGO_EMPRESA must be filled before this exit runs. CarregaDadosTelaPedido sets it first for
  // that reason.
  const bool descentralizada = tabelaDescentralizada();
  struct Tabela {
    db::Value seq, descricao;
    std::string tipo;
    double variacao = 0;
  };
  const auto t = db::withQuery([&](db::Query& q) -> std::optional<Tabela> {
    q.sql().setText(std::string("SELECT SEQUENCIAL_TABELA_PRECO, DESCRICAO, TIPO_PRECO, "
                                "NVL(VARIACAO_UNIDADE_VENDIDA, 0) VARIACAO_UNIDADE_VENDIDA "
                                "FROM VARNO_VEN.TABELA_PRECO WHERE NUMERO_TABELA = :NUMERO_TABELA") +
                    (descentralizada ? " AND CODIGO_EMPRESA = :CODIGO_EMPRESA " : ""));
    q.paramByName("NUMERO_TABELA").setValue(d.fieldByName("Número Tabela").value());
    if (descentralizada) q.paramByName("CODIGO_EMPRESA").setValue(d.fieldByName("CODIGO_EMPRESA").value());
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return Tabela{q.fieldByName("SEQUENCIAL_TABELA_PRECO").value(), q.fieldByName("DESCRICAO").value(),
                  q.fieldByName("TIPO_PRECO").asString(), q.fieldByName("VARIACAO_UNIDADE_VENDIDA").asFloat()};
  });
  if (!t) avisa(ui::MsgKind::Warning, QString::fromUtf8("Tabela de preço não cadastrada!"), DBEdit5);
  d.fieldByName("SEQUENCIAL_TABELA_PRECO").setValue(t->seq);
  d.fieldByName("Tabela Preço").setValue(t->descricao);
  // A 'UN' table takes no payment term, so its term fields are emptied and locked. Other types,
  // for instance 'CA' or 'CO', open them.
  ConfiguraCondicaoPagamento(t->tipo != "UN");
  ConfiguraQuantidadePrevista(t->variacao == 1);
}

void TF_LiberacaoPrecoDetalhe::DBEdit6Exit() {
  db::Dataset& d = ds();
  db::Field& codigo = d.fieldByName("CODIGO_CONDICAO_PAGAMENTO");
  // An empty term ends the exit without validation. This lets the focus pass through the field for
  // a 'UN' table, whose term has just been cleared.
  if (codigo.isNull() || codigo.asString().empty()) {
    codigo.clear();
    return;
  }
  if (codigo.asString() != "0" && forms::DadosAlterados(&d)) {
    d.fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO")
        .setValue(common::RetornaValorCampo("VARNO_VEN.CONDICAO_PAGAMENTO", "SEQUENCIAL_CONDICAO_PAGAMENTO",
                                            "CODIGO_CONDICAO_PAGAMENTO", "", codigo.value()));
    d.fieldByName("Condição Pagamento")
        .setValue(common::RetornaValorCampo("VARNO_VEN.CONDICAO_PAGAMENTO", "DESCRICAO",
                                            "CODIGO_CONDICAO_PAGAMENTO", "", codigo.value()));
  }
  // The test sits outside the change check, so a term that was valid before is tested again after
  // the client or the table has changed. It works on the internal key, not on the typed code.
  if (!CondicaoValida(d.fieldByName("CODIGO_CLIENTE").asFloat(), d.fieldByName("SEQUENCIAL_TABELA_PRECO").asFloat(),
                      d.fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").asFloat())) {
    ui::prompts().warning(kCondicaoInvalida);
    // All three term fields go together. Keeping the key while the code is blank would save a term
    // that the user no longer sees.
    d.fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").clear();
    d.fieldByName("Condição Pagamento").clear();
    d.fieldByName("CODIGO_CONDICAO_PAGAMENTO").clear();
    throw ui::Abort();
  }
}

void TF_LiberacaoPrecoDetalhe::DBEdit2Exit() {
  db::Dataset& d = ds();
  const db::Field& codigo = d.fieldByName("CODIGO_PRODUTO");
  if (!codigo.asString().empty()) {
    const db::Value seq =
        common::RetornaValorCampo("VARNO_VEN.PRODUTO", "SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO", "", codigo.value());
    if (seq.isNull()) avisa(ui::MsgKind::Warning, QString::fromUtf8("Produto não cadastrado!"), DBEdit2);
    d.fieldByName("SEQUENCIAL_PRODUTO").setValue(seq);
    d.fieldByName("Produto").setValue(
        common::RetornaValorCampo("VARNO_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO", "", codigo.value()));
  }
  // The product decides the reference price, so the price is reloaded here. This also happens for
  // an empty code.
  OstrelDBDateTimeEdit1Exit();
}

// The common price loader, called from the date, product and quantity exits and from the order
// loading. The date itself takes no part in the lookup. It works on new releases only: a stored
// one keeps the reference price recorded with it, even if the table has changed since.
void TF_LiberacaoPrecoDetalhe::OstrelDBDateTimeEdit1Exit() {
  db::Dataset& d = ds();
  if (d.state() != db::DatasetState::Insert) return;
  // The quantity counts only while the list's mark for variation by unit is set; otherwise 0 is
  // passed. The mark is asked instead of the panel, because the panel is hidden while order entry
  // keeps the list hidden.
  const double unidade = lista_->PainelVariacaoVisivel() ? d.fieldByName("PESO_MINIMO_LIBERACAO").asFloat() : 0.0;
  const auto ref = BuscaPrecoReferencia(d.fieldByName("SEQUENCIAL_TABELA_PRECO").asFloat(),
                                        d.fieldByName("SEQUENCIAL_PRODUTO").asFloat(),
                                        d.fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").asFloat(), unidade);
  // Without a reference the three fields keep what they had, which lets values taken over from an
  // order stand.
  if (!ref) return;
  d.fieldByName("Preço Anterior").setAsFloat(ref->PRECO);
  d.fieldByName("PRECO_CUSTO_ANTERIOR").setAsFloat(ref->PRECO_CUSTO);
  d.fieldByName("VENDA_LIBERADA").setValue(ref->VENDA_LIBERADA);
}

// A new quantity can fall into another band of the table and so change the reference price.
void TF_LiberacaoPrecoDetalhe::DBEdit9Exit() { OstrelDBDateTimeEdit1Exit(); }

void TF_LiberacaoPrecoDetalhe::DBEdit4Exit() {
  db::Dataset& d = ds();
  const double anterior = d.fieldByName("Preço Anterior").asFloat();
  const double liberado = d.fieldByName("Preço Liberado").asFloat();
  // From 100 down to 90 the bands are read and judged; from 100 to 100 or 110 there is no
  // discount, and the two database reads are spared.
  if (!(anterior > liberado)) return;
  // Advisory only: the save decides.
  const ResultadoAlcada r = AvaliaAlcada(FaixasUsuario(), anterior, liberado, PermitePrecoForaFaixa());
  // ForaDaFaixa also carries a text, but only a refusal is shown at this point.
  if (r.alcada == Alcada::Recusada) ui::prompts().warning(r.mensagem);
}

void TF_LiberacaoPrecoDetalhe::OstrelDBCheckBox1Click() {
  // Ativo is true between FormShow and FormClose. Outside that span the check boxes may change
  // with the record, and such changes must not touch the data.
  if (!Ativo) return;
  db::Dataset& d = ds();
  // The field is read instead of the widget, so FormShow can call this handler to bring the edit's
  // state in line with the loaded record.
  const bool marcado = d.fieldByName("ALTERA_COMISSAO").asFloat() == 1;
  DBEdit7->setEnabled(marcado);
  if (marcado) {
    focusBack(DBEdit7);
  } else if (d.isEditing()) {
    // Unticking resets the amount, so no commission stays behind with its flag off. The editing
    // test keeps a record that is merely being viewed unchanged.
    d.fieldByName("COMISSAO").setAsFloat(0);
  }
}

// Same pattern as the commission box, for the released cost price: the flag opens DBEdit8, and
// clearing it resets the cost to 0.
void TF_LiberacaoPrecoDetalhe::cxDBCheckBox1Click() {
  if (!Ativo) return;
  db::Dataset& d = ds();
  const bool marcado = d.fieldByName("ALTERA_PRECO_CUSTO").asFloat() == 1;
  DBEdit8->setEnabled(marcado);
  if (marcado) {
    focusBack(DBEdit8);
  } else if (d.isEditing()) {
    d.fieldByName("PRECO_CUSTO_LIBERADO").setAsFloat(0);
  }
}

// ---- searches ----

void TF_LiberacaoPrecoDetalhe::setCampoPorCodigo(const char* campo, const db::Value& valor) {
  db::Dataset& d = ds();
  // Picking from a search counts as a change, so a record in browse state is put into edit first.
  // Writing the field does not leave the widget, hence each search calls the matching exit itself
  // to fill in keys and descriptions.
  if (!d.isEditing()) d.edit();
  d.fieldByName(campo).setValue(valor);
}

void TF_LiberacaoPrecoDetalhe::SpeedButton2Click() {
  focusBack(DBEdit3);
  const db::Value v = pesquisa(QStringLiteral("Pesquisa Representantes"),
                               QString::fromUtf8("SELECT E.CODIGO_ENTIDADE \"Código\", E.FANTASIA \"Nome Fantasia\" "
                                                 "FROM VARNO_VEN.V_ENTIDADE E, VARNO_FIN.REPRESENTANTE R "
                                                 "WHERE R.ID_ENTIDADE = E.ID_ENTIDADE"),
                               1, 2, 3);
  if (v.isNull()) return;
  setCampoPorCodigo("CODIGO_ENTIDADE_REPRESENTANTE", v);
  DBEdit3Exit();
}

void TF_LiberacaoPrecoDetalhe::SpeedButton8Click() {
  focusBack(DBEdit1);
  // The filter uses the internal key that DBEdit3Exit stores, not the entity code on screen. The
  // representative must therefore be settled before clients can be searched. Format "0" writes the
  // key as plain digits for the SQL text.
  const std::string rep = db::formatFloat("0", ds().fieldByName("CODIGO_REPRESENTANTE").asFloat());
  const db::Value v = pesquisa(
      QStringLiteral("Pesquisa Clientes"),
      QString::fromUtf8("SELECT DISTINCT E.CODIGO_ENTIDADE \"Código\", E.FANTASIA \"Fantasia\", "
                        "E.RAZAO_SOCIAL \"Razão Social\", E.CGC \"CNPJ\" "
                        "FROM VARNO_FIN.CLIENTE C, VARNO_VEN.ENTIDADE E, VARNO_FIN.CLIENTE_REPRESENTANTE CR "
                        "WHERE E.ID_ENTIDADE = C.ID_ENTIDADE AND CR.CODIGO_CLIENTE = C.CODIGO_CLIENTE "
                        "AND CR.CODIGO_REPRESENTANTE = ") +
          QString::fromStdString(rep) + QStringLiteral(" ORDER BY 2"),
      1, 2, 3);
  if (v.isNull()) return;
  setCampoPorCodigo("CODIGO_ENTIDADE_CLIENTE", v);
  DBEdit1Exit();
}

void TF_LiberacaoPrecoDetalhe::SpeedButton3Click() {
  focusBack(DBEdit5);
  db::Dataset& d = ds();
  // Offers the tables linked to the representative. CANCELADO <> 1 is not true for a null in SQL,
  // so a table with a null CANCELADO is not offered.
  QString sql = QString::fromUtf8(
                    "SELECT T.NUMERO_TABELA \"Número Tabela\", T.DESCRICAO \"Descrição\" "
                    "FROM VARNO_VEN.TABELA_PRECO T, VARNO_VEN.TABELA_PRECO_REPRESENTANTE TR "
                    "WHERE TR.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO AND T.CANCELADO <> 1 "
                    "AND TR.CODIGO_REPRESENTANTE = ") +
                QString::fromStdString(db::formatFloat("0", d.fieldByName("CODIGO_REPRESENTANTE").asFloat()));
  if (tabelaDescentralizada())
    sql += QStringLiteral(" AND T.CODIGO_EMPRESA = ") +
           QString::fromStdString(db::formatFloat("0", lista_->EmpresaAtual()));
  const db::Value v = pesquisa(QString::fromUtf8("Pesquisa Tabela de Preços"), sql, 1, 1, 3);
  if (v.isNull()) return;
  setCampoPorCodigo("Número Tabela", v);
  DBEdit5Exit();
}

void TF_LiberacaoPrecoDetalhe::SpeedButton4Click() {
  focusBack(DBEdit6);
  db::Dataset& d = ds();
  // The search dialog takes no parameters: the two keys are numbers written as such.
  QString sql = SqlCondicoesValidas(false);
  // With client 57 the condition becomes C.CODIGO_CLIENTE = 57. After both replacements no
  // parameter is left, because the third one is added by CondicaoValida alone.
  sql.replace(QStringLiteral(":CODIGO_CLIENTE"),
              QString::fromStdString(db::formatFloat("0", d.fieldByName("CODIGO_CLIENTE").asFloat())));
  sql.replace(QStringLiteral(":SEQUENCIAL_TABELA_PRECO"),
              QString::fromStdString(db::formatFloat("0", d.fieldByName("SEQUENCIAL_TABELA_PRECO").asFloat())));
  // Column 2 is returned here, unlike in the other searches, since the description comes first in
  // this list.
  const db::Value v = pesquisa(QString::fromUtf8("Pesquisa Condições de Pagamento"), sql, 2, 1, 3);
  if (v.isNull()) return;
  setCampoPorCodigo("CODIGO_CONDICAO_PAGAMENTO", v);
  DBEdit6Exit();
}

void TF_LiberacaoPrecoDetalhe::SpeedButton1Click() {
  focusBack(DBEdit2);
  // DISTINCT is needed because ITEM_PRECO also carries a payment term, so a product can occur in
  // one table several times.
  const QString sql =
      QString::fromUtf8("SELECT DISTINCT P.CODIGO_PRODUTO \"Código\", P.DESCRICAO \"Descrição\" "
                        "FROM VARNO_VEN.PRODUTO P, VARNO_VEN.ITEM_PRECO I "
                        "WHERE I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND I.SEQUENCIAL_TABELA_PRECO = ") +
      QString::fromStdString(db::formatFloat("0", ds().fieldByName("SEQUENCIAL_TABELA_PRECO").asFloat()));
  const db::Value v = pesquisa(QStringLiteral("Pesquisa Produtos"), sql, 1, 2, 1);
  if (v.isNull()) return;
  setCampoPorCodigo("CODIGO_PRODUTO", v);
  DBEdit2Exit();
}

// ---- defaults ----

void TF_LiberacaoPrecoDetalhe::PreencheDadosPadrao() {
  db::Dataset& d = ds();
  // The defaults need both parties: the table is looked up by client, then by representative.
  // While either is missing, nothing is filled in.
  if (d.fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").isNull() || d.fieldByName("CODIGO_ENTIDADE_CLIENTE").isNull())
    return;
  // The table goes first, because the valid terms depend on it.
  PreencheTabelaPadrao();
  PreenchePrazoPadrao();
}

void TF_LiberacaoPrecoDetalhe::PreencheTabelaPadrao() {
  db::Dataset& d = ds();
  const bool descentralizada = tabelaDescentralizada();
  const std::string empresa = descentralizada ? " AND T.CODIGO_EMPRESA = :CODIGO_EMPRESA" : "";
  auto toma = [&](db::Query& q) {
    d.fieldByName("SEQUENCIAL_TABELA_PRECO").setValue(q.fieldByName("SEQUENCIAL_TABELA_PRECO").value());
    d.fieldByName("Número Tabela").setValue(q.fieldByName("NUMERO_TABELA").value());
    d.fieldByName("Tabela Preço").setValue(q.fieldByName("DESCRICAO").value());
  };
  // First choice is a table of the client. The sort puts one marked PADRAO on top, and the first
  // row is taken; if none is marked, any of his tables may come first. A table already in the
  // record is overwritten when the client has one of his own.
  db::withQuery([&](db::Query& q) {
    q.sql().setText("SELECT T.SEQUENCIAL_TABELA_PRECO, T.NUMERO_TABELA, T.DESCRICAO "
                    "FROM VARNO_FIN.CLIENTE_TABELA_PRECO C, VARNO_VEN.TABELA_PRECO T "
                    "WHERE C.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO "
                    "AND C.CODIGO_CLIENTE = :CODIGO_CLIENTE AND T.CANCELADO <> 1" +
                    empresa + " ORDER BY NVL(C.PADRAO, 0) DESC");
    q.paramByName("CODIGO_CLIENTE").setValue(d.fieldByName("CODIGO_CLIENTE").value());
    if (descentralizada) q.paramByName("CODIGO_EMPRESA").setValue(d.fieldByName("CODIGO_EMPRESA").value());
    q.open();
    if (!q.isEmpty()) toma(q);
  });
  // The representative's tables are tried only while the record still has no table number, so a
  // number found above or typed earlier is not replaced.
  if (!d.fieldByName("Número Tabela").isNull() || d.fieldByName("CODIGO_REPRESENTANTE").isNull()) return;
  db::withQuery([&](db::Query& q) {
    q.sql().setText("SELECT T.SEQUENCIAL_TABELA_PRECO, T.NUMERO_TABELA, T.DESCRICAO, COUNT(*) OVER () QTDE "
                    "FROM VARNO_VEN.TABELA_PRECO_REPRESENTANTE R, VARNO_VEN.TABELA_PRECO T "
                    "WHERE R.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO "
                    "AND R.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE AND T.CANCELADO <> 1" +
                    empresa);
    q.paramByName("CODIGO_REPRESENTANTE").setValue(d.fieldByName("CODIGO_REPRESENTANTE").value());
    if (descentralizada) q.paramByName("CODIGO_EMPRESA").setValue(d.fieldByName("CODIGO_EMPRESA").value());
    q.open();
    // QTDE is the total row count, repeated on each row, so the first row shows whether the choice
    // is unique. With one table it is taken; with two or more the field stays empty for the user
    // to decide.
    if (!q.isEmpty() && q.fieldByName("QTDE").asInteger() == 1) toma(q);
  });
}

void TF_LiberacaoPrecoDetalhe::PreenchePrazoPadrao() {
  db::Dataset& d = ds();
  auto lista = [&](bool principal, db::Query& q) {
    q.sql().setText(SqlCondicoesValidas(principal).toStdString());
    q.paramByName("CODIGO_CLIENTE").setValue(d.fieldByName("CODIGO_CLIENTE").value());
    q.paramByName("SEQUENCIAL_TABELA_PRECO").setValue(d.fieldByName("SEQUENCIAL_TABELA_PRECO").value());
    q.open();
  };
  auto toma = [&](db::Query& q) {
    // The list yields description and code but not the key, so the key is looked up by code. All
    // three fields must be set together, as validation uses the key.
    const db::Value codigo = q.fieldByName("Código").value();
    d.fieldByName("CODIGO_CONDICAO_PAGAMENTO").setValue(codigo);
    d.fieldByName("Condição Pagamento").setValue(q.fieldByName("Descrição").value());
    d.fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO")
        .setValue(common::RetornaValorCampo("VARNO_VEN.CONDICAO_PAGAMENTO", "SEQUENCIAL_CONDICAO_PAGAMENTO",
                                            "CODIGO_CONDICAO_PAGAMENTO", "", codigo));
  };
  // A single valid term is taken whether it is the principal one or not. With three valid terms
  // this pass declines, and the next one takes the term marked PRINCIPAL. If none is marked, the
  // term fields stay as they were.
  const bool feito = db::withQuery([&](db::Query& q) {
    lista(false, q);
    if (q.recordCount() != 1) return false;
    toma(q);
    return true;
  });
  if (feito) return;
  db::withQuery([&](db::Query& q) {
    lista(true, q);
    if (!q.isEmpty()) toma(q);
  });
}

void TF_LiberacaoPrecoDetalhe::ConfiguraCondicaoPagamento(bool condicao) {
  if (!condicao) {
    db::Dataset& d = ds();
    // Clearing fields needs an editable record. Only browse state is switched, so an insert in
    // progress is left as it is.
    if (d.state() == db::DatasetState::Browse) d.edit();
    d.fieldByName("CODIGO_CONDICAO_PAGAMENTO").clear();
    d.fieldByName("Condição Pagamento").clear();
    d.fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").clear();
  }
  // Locking is done by read-only, not by disabling. CarregaDadosTelaPedido later asks this
  // property to learn whether the table takes a term.
  DBEdit6->setReadOnly(!condicao);
  SpeedButton4->setEnabled(condicao);
  CondicaoAtiva = condicao;
}

void TF_LiberacaoPrecoDetalhe::ConfiguraQuantidadePrevista(bool variacao) {
  // The mark is set even when the record is just being viewed, since it drives both the panel and
  // the quantity passed to the price lookup. The fields below change only during editing.
  lista_->SetPainelVariacao(variacao);
  db::Dataset& d = ds();
  if (!d.isEditing()) return;
  // A quantity left over from another table would have no meaning for a table with one price, so
  // it is removed with the flag.
  if (!variacao) d.fieldByName("PESO_MINIMO_LIBERACAO").clear();
  d.fieldByName("VARIACAO_UNIDADE_VENDIDA").setAsFloat(variacao ? 1 : 0);
}

// ---- showing and loading ----

void TF_LiberacaoPrecoDetalhe::habilitaChaves(bool on) {
  // The keys of a stored release are made read-only but stay readable. Turning them on also
  // enables the widgets again, because an earlier loading from an order may have disabled them,
  // and lifting read-only alone would not undo that.
  for (ui::DbEdit* e : {DBEdit3, DBEdit1, DBEdit5, DBEdit6, DBEdit2, DBEdit9}) {
    e->setReadOnly(!on);
    if (on) e->setEnabled(true);
  }
  OstrelDBDateTimeEdit1->setReadOnly(!on);
  if (on) OstrelDBDateTimeEdit1->setEnabled(true);
  for (QToolButton* b : {SpeedButton2, SpeedButton8, SpeedButton3, SpeedButton4, SpeedButton1}) b->setEnabled(on);
}

void TF_LiberacaoPrecoDetalhe::FormShow() {
  forms::TF_DetailGrid5::FormShow();
  db::Dataset& d = ds();
  const bool inserindo = d.state() == db::DatasetState::Insert;
  habilitaChaves(inserindo);
  if (inserindo) {
    DBEdit4->setEnabled(true);
    DBChk_VendaLiberada->setEnabled(true);
  }
  // Must precede the two click handlers, which return at once while Ativo is false. They are
  // called here to set the commission and cost edits from the record's flags.
  Ativo = true;
  OstrelDBCheckBox1Click();
  cxDBCheckBox1Click();
  if (d.state() == db::DatasetState::Insert) CondicaoAtiva = true;
  // The mark belongs to the list and may still reflect the record shown before, so it is set from
  // this one before any price lookup can use it.
  ConfiguraQuantidadePrevista(d.fieldByName("VARIACAO_UNIDADE_VENDIDA").asFloat() == 1);
  if (!vLiberacaoTelaPedido.empty()) {
    // A refused step ends the loading there (its message was shown); what was set stays.
    try {
      CarregaDadosTelaPedido();
    } catch (const ui::Abort&) {
    }
  }
  // A release tied to an order item is for viewing when opened from the visible list, so all three
  // panels are disabled. When order entry drives the hidden list, the same record keeps its panels
  // enabled and the price can be changed.
  const bool doPedido = lista_->isVisible() && !d.fieldByName("SEQUENCIAL_ITEM_PEDIDO").isNull();
  Panel1->setEnabled(!doPedido);
  Panel2->setEnabled(!doPedido);
  Panel3->setEnabled(!doPedido);
  focusBack(DBEdit3);
}

void TF_LiberacaoPrecoDetalhe::FormClose(CloseAction& action) {
  forms::TF_DetailGrid5::FormClose(action);
  // From here on, check box changes caused by moving through the list no longer reach the record.
  Ativo = false;
}

void TF_LiberacaoPrecoDetalhe::CarregaDadosTelaPedido() {
  // The first entry is the one used. at() throws on an empty list, which FormShow rules out before
  // calling.
  const TLiberacaoTelaPedido& p = vLiberacaoTelaPedido.at(0);
  db::Dataset& d = ds();
  // Afterwards only price, forced sale, cost, commission and chain are the user's.
  auto trava = [this] {
    // Released price and forced sale are disabled with the rest and enabled again just below. The
    // cost, commission and chain controls are left out of the list, so they keep the state
    // FormShow gave them.
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit3, DBEdit1, DBEdit5, DBEdit6, DBEdit2, DBEdit9, DBEdit4,
                                                      OstrelDBDateTimeEdit1, DBChk_VendaLiberada})
      w->setEnabled(false);
    Label_PrecoLiberado->setEnabled(true);
    DBEdit4->setEnabled(true);
    DBChk_VendaLiberada->setEnabled(true);
    for (QToolButton* b : {SpeedButton2, SpeedButton8, SpeedButton3, SpeedButton4, SpeedButton1}) b->setEnabled(false);
  };

  // An existing release takes over just the new price from the order. Its keys, terms and
  // reference price stay as stored.
  if (d.state() != db::DatasetState::Insert) {
    if (!d.isEditing()) d.edit();
    d.fieldByName("Preço Liberado").setAsFloat(p.PRECO_LIBERADO);
    trava();
    return;
  }
  // The order of these steps matters. The company comes first for the table lookup. The
  // representative's exit finds no client yet and loads no defaults; the client's exit then may
  // fill in a default table and term, and the order's own table overwrites that default right
  // after.
  d.fieldByName("CODIGO_EMPRESA").setAsFloat(p.CODIGO_EMPRESA);
  d.fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").setAsFloat(p.CODIGO_REPRESENTANTE);
  DBEdit3Exit();
  d.fieldByName("CODIGO_ENTIDADE_CLIENTE").setAsFloat(p.CODIGO_CLIENTE);
  DBEdit1Exit();
  d.fieldByName("Número Tabela").setAsString(p.NUMERO_TABELA.toStdString());
  DBEdit5Exit();
  d.fieldByName("CODIGO_PRODUTO").setAsString(db::formatFloat("0", p.CODIGO_PRODUTO));
  DBEdit2Exit();
  // The product exit has just loaded a price without the order's term, so the order's own figures
  // are written after it.
  d.fieldByName("Preço Anterior").setAsFloat(p.PRECO_ANTERIOR);
  d.fieldByName("Preço Liberado").setAsFloat(p.PRECO_LIBERADO);
  d.fieldByName("Data").setAsDateTime(p.DATA);
  d.fieldByName("COMISSAO").setAsFloat(p.COMISSAO);
  d.fieldByName("ALTERA_COMISSAO").setAsFloat(p.ALTERA_COMISSAO);
  d.fieldByName("PRECO_CUSTO_ANTERIOR").setAsFloat(p.PRECO_CUSTO_ANTERIOR);
  d.fieldByName("PRECO_CUSTO_LIBERADO").setAsFloat(p.PRECO_CUSTO_LIBERADO);
  d.fieldByName("ALTERA_PRECO_CUSTO").setAsFloat(p.ALTERA_PRECO_CUSTO);
  d.fieldByName("VENDA_LIBERADA").setAsFloat(p.VENDA_LIBERADA);
  d.fieldByName("LIBERADO_PRECO_FORA_ALCADA").setAsFloat(p.LIBERADO_PRECO_FORA_ALCADA);
  d.fieldByName("SEQUENCIAL_ITEM_PEDIDO").setAsFloat(p.SEQUENCIAL_ITEM_PEDIDO);
  // DBEdit5Exit has left the term read-only for a 'UN' table, and then the order's term is not
  // taken over. Otherwise the key is written along with the code, because DBEdit6Exit validates by
  // key.
  if (!DBEdit6->isReadOnly()) {
    d.fieldByName("SEQUENCIAL_CONDICAO_PAGAMENTO").setAsFloat(p.SEQUENCIAL_CONDICAO_PAGAMENTO);
    d.fieldByName("CODIGO_CONDICAO_PAGAMENTO").setAsString(p.CODIGO_CONDICAO_PAGAMENTO.toStdString());
    DBEdit6Exit();
  }
  // The term can change the price, so the lookup is repeated now that it is known. If a reference
  // is found, it replaces the order's previous price, previous cost and VENDA_LIBERADA; if not,
  // the order's values remain.
  OstrelDBDateTimeEdit1Exit();
  d.fieldByName("PESO_MINIMO_LIBERACAO").setAsFloat(p.PESO_MINIMO_LIBERACAO);
  // The quantity has only now been set, so the price is read once more to reach the right band.
  // The price exit that follows compares against this final reference.
  DBEdit9Exit();
  DBEdit4Exit();
  B_Novo->setEnabled(false);
  Novo1->setEnabled(false);
  trava();
}

}  // namespace varno::approvals
